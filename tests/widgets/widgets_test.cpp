// The edit controls, spin buttons, panels and the message box hook, driven as a user would.
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "widgets/date_edit.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/panel.h"
#include "widgets/spin_buttons.h"
#include "widgets/text_edit.h"

using namespace gx::ui;

namespace {

// Types, pastes, clicks and moves the focus in real widgets, then compares their text, their value
// and the signals they sent. numberField() describes a number edit, and Form puts an edit in an
// active window beside a button, because moving the focus there is what commits an entry. The
// usual course is to set a starting value, attach spies, type over the selection, leave the edit
// and read the outcome. Widgets are made anew in each test, but the clipboard, the tooltip and the
// message handler belong to the whole process.
gx::FieldSpec numberField(gx::FieldKind kind, int digits, int decimals, double min, double max) {
    gx::FieldSpec f;
    f.key = "x";
    f.control = "numX";
    f.kind = kind;
    f.digits = digits;
    f.decimals = decimals;
    f.min = min;
    f.max = max;
    return f;
}

// A shown, active window with an edit under test and a second control to move the focus to.
struct Form {
    QWidget window;
    QPushButton* other;
    explicit Form(QWidget* edit) {
        auto* layout = new QVBoxLayout(&window);
        // The window becomes the owner and deletes the edit when the Form goes, so the edit must
        // come from new and must not be deleted by the test.
        edit->setParent(&window);
        layout->addWidget(edit);
        other = new QPushButton("other", &window);
        other->setObjectName("other");
        layout->addWidget(other);
        window.show();
        window.activateWindow();
    }
    // Focus changes reach widgets in the active window, so a test waits for this before it calls
    // setFocus(). It gives false if the window does not become active in time.
    bool active() { return QTest::qWaitForWindowActive(&window); }
};

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data
// first, to fill the table for its namesake.
class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void formatFixed_data();
    void formatFixed();
    void numberEditRefusesKeystrokes_data();
    void numberEditRefusesKeystrokes();
    void numberEditReportsEachTypedValue();
    void numberEditRefusesOutOfRangeOnCommit();
    void numberEditReadsTypedAndPastedAmounts_data();
    void numberEditReadsTypedAndPastedAmounts();
    void numberEditSaysWhenARangeRefuses();
    void resultsAreGrouped();
    void numberEditAcceptsCommitAndNormalises();
    void numberEditLeavesProgramValuesAlone();
    void numberEditEnterCommits();
    void dateEditCommit_data();
    void dateEditCommit();
    void dateEditLimitsMoveAtRunTime();
    void dateEditEmpty();
    void textEditCapsLength();
    void textEditDropsControlCharacters_data();
    void textEditDropsControlCharacters();
    void spinButtonsSignal();
    void panelShowsInFront();
    void messageHookRecordsAndFocuses();
};

void WidgetsTest::formatFixed_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    QTest::newRow("whole") << 42678.0 << 0 << "42678";
    QTest::newRow("two decimals") << 42678.0 << 2 << "42678.00";
    // Ties go to the even neighbour: 2.5 gives 2, while 3.5 in the next row gives 4.
    QTest::newRow("half to even down") << 2.5 << 0 << "2";
    QTest::newRow("half to even up") << 3.5 << 0 << "4";
    QTest::newRow("one decimal") << 20.880194 << 1 << "20.9";
    QTest::newRow("negative") << -1500.0 << 2 << "-1500.00";
    // The value rounds to zero at two decimals, and a zero is shown without the minus it would
    // otherwise keep.
    QTest::newRow("tiny negative has no sign") << -0.001 << 2 << "0.00";
    QTest::newRow("negative zero") << -0.0 << 0 << "0";
    // A double holds every whole number of this size exactly, so all fifteen digits must come
    // back.
    QTest::newRow("fifteen digits") << 999999999999999.0 << 0 << "999999999999999";
}

void WidgetsTest::formatFixed() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    QCOMPARE(gx::ui::formatFixed(value, decimals), shown);
}

void WidgetsTest::numberEditRefusesKeystrokes_data() {
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("third digit of two refused") << 2 << 0 << 0.0 << 99.0 << "123"
                                                << "12";
    QTest::newRow("eight digits") << 8 << 0 << 0.0 << 99999999.0 << "1234567890"
                                  << "12345678";
    // The point itself is let in, since zeros may follow it, and the 5 is then refused, leaving
    // "1.".
    QTest::newRow("decimals other than zeros refused in whole numbers") << 3 << 0 << 0.0 << 999.0 << "1.5"
                                                                        << "1.";
    QTest::newRow("third decimal refused") << 7 << 2 << 0.0 << 9999999.99 << "12.345"
                                           << "12.34";
    // A refused key is dropped and typing goes on: the second point disappears and the 3 becomes
    // the second decimal.
    QTest::newRow("second point refused") << 7 << 2 << 0.0 << 9999999.99 << "1.2.3"
                                          << "1.23";
    QTest::newRow("minus refused from 0 up") << 8 << 0 << 0.0 << 99999999.0 << "-5"
                                             << "5";
    QTest::newRow("minus accepted below 0") << 3 << 3 << -5.0 << 40.0 << "-4.25"
                                            << "-4.25";
    // A minimum and maximum that are both 0 mean no range at all, so the minus is accepted here
    // but refused in a field from 0 to 99999999.
    QTest::newRow("minus accepted without range") << 9 << 2 << 0.0 << 0.0 << "-10"
                                                  << "-10";
    QTest::newRow("letters refused") << 5 << 0 << 0.0 << 99999.0 << "1a2b"
                                     << "12";
    // The minus comes after the 1 and is dropped, so the 2 follows directly and gives 12.
    QTest::newRow("minus only first") << 3 << 0 << -100.0 << 100.0 << "1-2"
                                      << "12";
}

void WidgetsTest::numberEditRefusesKeystrokes() {
    QFETCH(int, digits);
    QFETCH(int, decimals);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // The kind follows the decimals, so the whole-number rows run through DecimalEdit too, with an
    // Integer field.
    DecimalEdit edit(
        numberField(decimals ? gx::FieldKind::Decimal : gx::FieldKind::Integer, digits, decimals, min, max));
    // Takes out the text the edit starts with, so that the digit count begins at nothing.
    edit.clear();
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), shown);
}

void WidgetsTest::numberEditReportsEachTypedValue() {
    IntegerEdit edit(numberField(gx::FieldKind::Integer, 8, 0, 0, 99999999));
    QCOMPARE(edit.objectName(), QString("numX"));
    QSignalSpy changed(&edit, &NumberEdit::valueChanged);
    edit.setValue(5); // the program speaking: no event
    QCOMPARE(changed.count(), 0);
    QCOMPARE(edit.text(), QString("5"));

    edit.selectAll();
    QTest::keyClicks(&edit, "370500");
    QCOMPARE(edit.value(), 370500.0);
    // How many reports come while typing is left open; the last one must carry the finished value.
    QVERIFY(changed.count() >= 1);
    QCOMPARE(changed.last().at(0).toDouble(), 370500.0);

    // Pasted figures with grouping spaces and a decimal comma are taken as meant, and shown
    // plain once committed.
    DecimalEdit money(numberField(gx::FieldKind::Decimal, 7, 2, 0, 9999999.99));
    QSignalSpy moneyChanged(&money, &NumberEdit::valueChanged);
    money.clear();
    // insert() is validated like user input, unlike setValue(), so the value signal is expected
    // here.
    money.insert("1 234,50");
    QCOMPARE(money.text(), QString("1 234,50"));
    // The value is known before the commit: the space is read as grouping and the comma as the
    // decimal point, while the text stays as it was pasted.
    QCOMPARE(money.value(), 1234.5);
    QCOMPARE(moneyChanged.last().at(0).toDouble(), 1234.5);
    money.commit();
    QCOMPARE(money.text(), QString("1 234.50")); // grouped once committed, as results are

    // Clearing the box reads as 0.
    money.selectAll();
    QTest::keyClick(&money, Qt::Key_Delete);
    QCOMPARE(money.value(), 0.0);
    QCOMPARE(moneyChanged.last().at(0).toDouble(), 0.0);
}

void WidgetsTest::numberEditReadsTypedAndPastedAmounts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("figure");
    QTest::addColumn<double>("value");
    // The directory macro has to be a string literal, because it is joined to the rest of the path
    // at compile time.
    QFile file(GROSSUP_CASES_DIR "/amounts/amount_text.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).object().value("cases").toArray();
    // Malformed JSON or a missing "cases" entry ends up as an empty array, which would leave the
    // test without rows. This makes it a failure.
    QVERIFY(!cases.isEmpty());
    for (const auto& c : cases) {
        const QJsonObject o = c.toObject();
        const QString text = o.value("text").toString();
        const int decimals = o.value("decimals").toInt();
        // A case with no "value" entry is text that is not a figure. Its value column then holds 0
        // and is never compared.
        QTest::addRow("'%s' with %d decimals", qPrintable(text), decimals)
            << text << decimals << o.contains("value") << o.value("value").toDouble();
    }
}

// The shared table of typed figures, through the real edit: pasted whole, then typed key by
// key. A figure gives its value; anything else leaves the value the edit held, with a beep and
// a tooltip saying what the edit takes (at the refused keystroke, or when committed).
void WidgetsTest::numberEditReadsTypedAndPastedAmounts() {
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QFETCH(bool, figure);
    QFETCH(double, value);
    // What the edit must fall back on. It is not 0, so a refused text cannot be mistaken for one
    // that was read as an empty box.
    constexpr double kHeld = 42;
    auto* edit = new DecimalEdit(decimals);
    Form form(edit);
    QVERIFY(form.active());
    QSignalSpy refused(edit, &NumberEdit::inputRefused);

    edit->setValue(kHeld);
    edit->setFocus();
    edit->selectAll();
    QGuiApplication::clipboard()->setText(text);
    // Replaces the selected text in one step, so the edit judges the whole text at once.
    QTest::keySequence(edit, QKeySequence::Paste);
    // Leaving the edit commits it; the text is grouped or put back at this point.
    form.other->setFocus();
    if (figure) {
        QCOMPARE(edit->value(), value);
        QCOMPARE(edit->text(), gx::ui::formatGrouped(value, decimals));
        QCOMPARE(refused.count(), 0);
    } else {
        QCOMPARE(edit->value(), kHeld);
        QCOMPARE(edit->text(), gx::ui::formatFixed(kHeld, decimals));
        // Exactly one refusal for the paste and the commit together, so the user is not told
        // twice.
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().toString(), edit->acceptsText());
        QTRY_COMPARE(QToolTip::text(), edit->acceptsText()); // shown once the focus has settled
    }

    // The second round counts from zero and starts again from the held value.
    refused.clear();
    edit->setValue(kHeld);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    form.other->setFocus();
    if (figure) {
        QCOMPARE(edit->value(), value);
        QCOMPARE(refused.count(), 0);
    } else {
        // Typing can be refused at several keys, and the keys that are let through may still form
        // a figure. So neither an exact count nor the value is checked in this branch.
        QVERIFY2(refused.count() >= 1, "typing it gives a refusal the user sees");
    }
}

// The Setup panel's "Employee UIF portion" takes 0 to 100: 150 goes back to what it was, and
// the edit says why instead of reverting silently.
void WidgetsTest::numberEditSaysWhenARangeRefuses() {
    // Three digits before the point let 150 be typed in full, so it is the range that refuses it,
    // on leaving.
    auto* edit = new DecimalEdit(numberField(gx::FieldKind::Decimal, 3, 3, 0, 100));
    Form form(edit);
    QVERIFY(form.active());
    edit->setValue(1);
    QSignalSpy refused(edit, &NumberEdit::inputRefused);
    QSignalSpy outOfRange(edit, &NumberEdit::outOfRange);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "150");
    form.other->setFocus();
    QCOMPARE(edit->value(), 1.0);
    // Both signals are sent for one refusal: outOfRange for the program and inputRefused with the
    // words for the user.
    QCOMPARE(outOfRange.count(), 1);
    QCOMPARE(refused.count(), 1);
    const QString said = refused.first().first().toString();
    // The message writes the entry and both limits with the decimals of the field, so 150 appears
    // as 150.000.
    QVERIFY2(said.startsWith("150.000 is outside") && said.contains("from 0.000 to 100.000"), qPrintable(said));
    QTRY_COMPARE(QToolTip::text(), said); // shown once the focus has settled

    // A window with its own message for the field turns the tooltip off.
    edit->setRangeCue(false);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "150");
    form.other->setFocus();
    // The entry is still refused and outOfRange goes from 1 to 2, but inputRefused stays at 1.
    QCOMPARE(outOfRange.count(), 2);
    QCOMPARE(refused.count(), 1);
}

void WidgetsTest::resultsAreGrouped() {
    // Groups of three are counted from the point and the minus takes no place in them: -100 stays
    // as it is, while -1500 becomes -1 500.00.
    const struct {
        double value;
        int decimals;
        const char* shown;
    } cases[] = {
        {8557.12, 2, "8 557.12"},      {989809603.0, 2, "989 809 603.00"}, {-1500.0, 2, "-1 500.00"},
        {999.0, 0, "999"},             {1000.0, 0, "1 000"},             {-100.0, 0, "-100"},
        {20.880194, 1, "20.9"},        {0.0, 2, "0.00"},                 {-0.001, 2, "0.00"},
        {2500000.5, 0, "2 500 000"}, // halves to even, as formatFixed
    };
    // One field serves all the cases, so a change of decimals has to take effect on the next
    // value.
    ResultField field(2);
    for (const auto& c : cases) {
        QCOMPARE(formatGrouped(c.value, c.decimals), QString(c.shown));
        field.setDecimals(c.decimals);
        field.setValue(c.value);
        QCOMPARE(field.text(), QString(c.shown));
        // Rounding touches the text alone: 20.880194 is shown as 20.9 and still read back in full.
        QCOMPARE(field.value(), c.value);
    }
}

void WidgetsTest::numberEditRefusesOutOfRangeOnCommit() {
    // Two digits allow entries up to 99 while the range ends at 40, so 45 can be typed and is
    // judged on commit.
    auto* edit = new IntegerEdit(numberField(gx::FieldKind::Integer, 2, 0, 0, 40));
    Form form(edit);
    QVERIFY(form.active());
    edit->setValue(10);
    QSignalSpy changed(edit, &NumberEdit::valueChanged);
    QSignalSpy refused(edit, &NumberEdit::outOfRange);
    QSignalSpy lost(edit, &NumberEdit::focusLost);

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "45"); // "4" is in range and reported; "45" is not
    QCOMPARE(refused.count(), 0); // nothing refused while typing
    QCOMPARE(edit->text(), QString("45"));
    QCOMPARE(edit->value(), 4.0);

    form.other->setFocus(); // leaving commits
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.at(0).at(0).toDouble(), 45.0);
    QCOMPARE(edit->text(), QString("10")); // back to the value held before the entry
    // The 4 that was reported on the way to 45 is not what the edit falls back on.
    QCOMPARE(edit->value(), 10.0);
    QCOMPARE(changed.last().at(0).toDouble(), 10.0); // and the model is told so
    QCOMPARE(lost.count(), 0);                       // a refused entry is not a lost focus

    // Below the minimum of a signed range.
    auto* rate = new DecimalEdit(numberField(gx::FieldKind::Decimal, 2, 3, -5, 40));
    // No value is set on this edit, so a refused entry takes it back to its initial 0, shown with
    // three decimals.
    Form rateForm(rate);
    QVERIFY(rateForm.active());
    QSignalSpy rateRefused(rate, &NumberEdit::outOfRange);
    rate->setFocus();
    rate->selectAll();
    // The negative minimum lets the minus be typed; -7.5 is then below -5 and refused on leaving.
    QTest::keyClicks(rate, "-7.5");
    rateForm.other->setFocus();
    QCOMPARE(rateRefused.count(), 1);
    QCOMPARE(rateRefused.at(0).at(0).toDouble(), -7.5);
    QCOMPARE(rate->text(), QString("0.000"));
    QCOMPARE(rate->value(), 0.0);
}

void WidgetsTest::numberEditAcceptsCommitAndNormalises() {
    auto* edit = new DecimalEdit(numberField(gx::FieldKind::Decimal, 7, 2, 0, 9999999.99));
    Form form(edit);
    QVERIFY(form.active());
    QSignalSpy lost(edit, &NumberEdit::focusLost);
    QSignalSpy gained(edit, &NumberEdit::focusGained);
    QSignalSpy refused(edit, &NumberEdit::outOfRange);
    // Showing the window may already have given the edit the focus. Moving it away first makes the
    // next setFocus() a real change.
    form.other->setFocus();
    // A baseline is compared instead of a fixed count, because the start-up focus may or may not
    // have been counted.
    const int gainedBefore = gained.count();
    edit->setFocus();
    QCOMPARE(gained.count(), gainedBefore + 1);
    // Drops the loss that moving the focus away above may have recorded.
    lost.clear();
    edit->selectAll();
    QTest::keyClicks(edit, "12");
    form.other->setFocus();
    QCOMPARE(refused.count(), 0);
    QCOMPARE(lost.count(), 1);
    // The commit fills in the missing decimals, so 12 becomes 12.00.
    QCOMPARE(edit->text(), QString("12.00"));
    QCOMPARE(edit->value(), 12.0);
}

void WidgetsTest::numberEditLeavesProgramValuesAlone() {
    // A two-digit field that shows a day count of 366 set by the program raises nothing when the
    // user only passes through it, but does for a value the user types.
    auto* edit = new IntegerEdit(numberField(gx::FieldKind::Integer, 2, 0, 0, 12));
    Form form(edit);
    QVERIFY(form.active());
    edit->setValue(366);
    QCOMPARE(edit->text(), QString("366"));
    QSignalSpy refused(edit, &NumberEdit::outOfRange);
    QSignalSpy lost(edit, &NumberEdit::focusLost);
    edit->setFocus();
    form.other->setFocus();
    // Nothing was typed, so there is no entry to judge, and leaving counts as an ordinary loss of
    // focus.
    QCOMPARE(refused.count(), 0);
    QCOMPARE(lost.count(), 1);
    QCOMPARE(edit->text(), QString("366"));

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "13");
    form.other->setFocus();
    QCOMPARE(refused.count(), 1);
    // The fallback is the earlier value even though it lies outside the range itself; it is not
    // moved to the nearest limit.
    QCOMPARE(edit->text(), QString("366"));
}

void WidgetsTest::numberEditEnterCommits() {
    IntegerEdit edit(numberField(gx::FieldKind::Integer, 3, 0, 0, 600));
    QSignalSpy refused(&edit, &NumberEdit::outOfRange);
    edit.selectAll();
    QTest::keyClicks(&edit, "601");
    // The edit stands alone with no window to move the focus in, so the key itself has to commit.
    QTest::keyClick(&edit, Qt::Key_Return);
    QCOMPARE(refused.count(), 1);
    // On the way to 601 the edit held 60, which is in range, yet the refusal goes back to the 0
    // from before the entry.
    QCOMPARE(edit.value(), 0.0);
    edit.selectAll();
    QTest::keyClicks(&edit, "600");
    QTest::keyClick(&edit, Qt::Key_Enter);
    // The count stays at 1: the maximum of 600 belongs to the range, and the keypad Enter commits
    // just as Return does.
    QCOMPARE(refused.count(), 1);
    QCOMPARE(edit.value(), 600.0);
}

void WidgetsTest::dateEditCommit_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome"); // accepted, notADate, outOfRange
    QTest::addColumn<QString>("shown");
    // The rows type digits alone and the edit supplies the slashes. This date is the first of the
    // range set in the test, so the limit itself is accepted.
    QTest::newRow("first day") << "01032024"
                               << "accepted"
                               << "01/03/2024";
    QTest::newRow("last day") << "28022025"
                              << "accepted"
                              << "28/02/2025";
    // A real date, one day before the range begins on 1 March 2024, so the range refuses it and
    // not the calendar.
    QTest::newRow("leap day in range") << "29022024"
                                       << "outOfRange"
                                       << "15/06/2024";
    QTest::newRow("no such day") << "31042024"
                                 << "notADate"
                                 << "15/06/2024";
    // 2025 is not a leap year, so this is no date at all; the calendar is asked before the range.
    QTest::newRow("no 29 Feb 2025") << "29022025"
                                    << "notADate"
                                    << "15/06/2024";
    QTest::newRow("month 13") << "01132024"
                              << "notADate"
                              << "15/06/2024";
    // A day and month without a year are refused on leaving, not completed.
    QTest::newRow("half typed") << "0103"
                                << "notADate"
                                << "15/06/2024";
    QTest::newRow("day after the year") << "01032025"
                                        << "outOfRange"
                                        << "15/06/2024";
    QTest::newRow("day before the year") << "29022024"
                                         << "outOfRange"
                                         << "15/06/2024";
}

void WidgetsTest::dateEditCommit() {
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    QFETCH(QString, shown);
    auto* edit = new DateEdit;
    edit->setObjectName("dtStartDate");
    Form form(edit);
    QVERIFY(form.active());
    edit->setDateRange(QDate(2024, 3, 1), QDate(2025, 2, 28));
    // Set before the spies exist, so the program's own date is in none of the counts.
    edit->setDate(QDate(2024, 6, 15));
    QSignalSpy changed(edit, &DateEdit::dateChanged);
    QSignalSpy notDate(edit, &DateEdit::notADate);
    QSignalSpy refused(edit, &DateEdit::outOfRange);
    QSignalSpy lost(edit, &DateEdit::focusLost);

    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Typing has to begin at the first digit of the day, wherever the deletion left the cursor.
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, typed);
    form.other->setFocus();

    QCOMPARE(edit->text(), shown);
    if (outcome == "accepted") {
        QCOMPARE(notDate.count() + refused.count(), 0);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(edit->date(), QDate::fromString(shown, "dd/MM/yyyy"));
        QCOMPARE(changed.last().at(0).toDate(), edit->date());
    } else {
        // A refusal raises one of the two signals, never both, and each exactly once.
        QCOMPARE(notDate.count(), outcome == "notADate" ? 1 : 0);
        QCOMPARE(refused.count(), outcome == "outOfRange" ? 1 : 0);
        // As with the number edits, a refused entry is not reported as a lost focus.
        QCOMPARE(lost.count(), 0);
        QCOMPARE(edit->date(), QDate(2024, 6, 15));
    }
}

void WidgetsTest::dateEditLimitsMoveAtRunTime() {
    // A start date whose latest date follows the end date: the limit set on focus decides.
    auto* start = new DateEdit;
    Form form(start);
    QVERIFY(form.active());
    start->setDateRange(QDate(2024, 3, 1), QDate(2025, 2, 28));
    start->setDate(QDate(2024, 3, 1));
    // Days are counted from 30 December 1899 as day 0, which makes 1 March 2024 day 45352. The
    // result is an optional, empty when the edit has no date.
    QCOMPARE(*start->dayNumber(), 45352.0);
    QSignalSpy refused(start, &DateEdit::outOfRange);
    // Replaces the date the way a user would and commits it by leaving the edit. The digits are
    // day, month and year, so "15062024" is 15 June 2024.
    auto type = [&](const QString& digits) {
        start->setFocus();
        start->selectAll();
        QTest::keyClick(start, Qt::Key_Delete);
        start->setCursorPosition(0);
        QTest::keyClicks(start, digits);
        form.other->setFocus();
    };

    // The latest date is now 31 May, so 15 June is refused and the edit returns to 1 March.
    start->setMaximumDate(QDate(2024, 5, 31));
    type("15062024");
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.last().at(0).toDate(), QDate(2024, 6, 15));
    QCOMPARE(start->date(), QDate(2024, 3, 1));

    start->setMaximumDate(QDate(2025, 2, 28)); // the end date moved on
    type("15062024");
    // Still the one refusal from before: the same digits pass once the limit has moved.
    QCOMPARE(refused.count(), 1);
    QCOMPARE(start->date(), QDate(2024, 6, 15));

    // Moving a limit past the date shown does not change it.
    start->setMinimumDate(QDate(2024, 7, 1));
    QCOMPARE(start->date(), QDate(2024, 6, 15));
    QCOMPARE(start->text(), QString("15/06/2024"));

    // The program may show a date outside the limits; only typing is judged.
    start->setDayNumber(45716);
    // Day 45716 is 364 days after 1 March 2024, day 45352, which gives 28 February 2025.
    QCOMPARE(start->text(), QString("28/02/2025"));
    QCOMPARE(gx::ui::dayNumberFromDate(QDate(1899, 12, 30)), 0.0);
    // Days before day 0 are negative: 1 January 1800 lies 36522 days earlier.
    QCOMPARE(gx::ui::dateFromDayNumber(-36522), QDate(1800, 1, 1));
}

void WidgetsTest::dateEditEmpty() {
    auto* edit = new DateEdit;
    Form form(edit);
    QVERIFY(form.active());
    // A new date edit holds no date until one is set or typed.
    QVERIFY(edit->isEmpty());
    QSignalSpy notDate(edit, &DateEdit::notADate);
    QSignalSpy changed(edit, &DateEdit::dateChanged);

    // Passing through an empty date edit is not an entry.
    edit->setFocus();
    form.other->setFocus();
    QCOMPARE(notDate.count(), 0);

    // Clearing a date is "not a date" unless empty is allowed.
    edit->setDate(QDate(2024, 3, 1));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    form.other->setFocus();
    QCOMPARE(notDate.count(), 1);
    // The refused clearing brings the former date back.
    QCOMPARE(edit->date(), QDate(2024, 3, 1));

    edit->setAllowEmpty(true);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    form.other->setFocus();
    // The count is unchanged, so this time the empty edit was accepted.
    QCOMPARE(notDate.count(), 1);
    QVERIFY(edit->isEmpty());
    QVERIFY(!edit->dayNumber());
    // The change is still announced, with a null date, so a receiver must be ready for one.
    QVERIFY(changed.last().at(0).toDate().isNull());
}

void WidgetsTest::textEditCapsLength() {
    gx::FieldSpec f;
    f.control = "txtCCRegNumber";
    f.kind = gx::FieldKind::Text;
    f.maxLength = 10;
    TextEdit edit(f);
    QSignalSpy changed(&edit, &TextEdit::valueChanged);
    // Spaces count towards the length: "ABC 123 GP" is exactly ten characters, and everything
    // after it is refused.
    QTest::keyClicks(&edit, "ABC 123 GP extra");
    QCOMPARE(edit.objectName(), QString("txtCCRegNumber"));
    QCOMPARE(edit.text(), QString("ABC 123 GP"));
    QCOMPARE(changed.last().at(0).toString(), QString("ABC 123 GP"));
}

void WidgetsTest::textEditDropsControlCharacters_data() {
    // What a text box keeps of a paste: the command line refuses a text with any C0, DEL or C1
    // character, so the box takes them out; everything else stays.
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::newRow("tab and line breaks") << QString("ABC\t123\r\nGP") << QString("ABC123GP");
    // The literals are split because a hex escape takes in every hex digit after it, and B and D
    // are hex digits. NUL is added as a QChar because it would end a plain literal.
    QTest::newRow("escape, NUL and DEL") << QString("A\x1b" "B") + QChar(0) + QString("C\x7f" "D") << QString("ABCD");
    // The C1 range runs from 0x80 to 0x9F; the second character is its upper end.
    QTest::newRow("C1 controls") << QString("Kei") + QChar(0x85) + QString("ser") + QChar(0x9F) << QString("Keiser");
    // 0xA0, the no-break space, comes directly after the C1 range and has to stay, as do the
    // accented letter and the curly apostrophe.
    QTest::newRow("letters and spaces stay")
        << QString("Ren") + QChar(0xE9) + QChar(0xA0) + QString("du Pl") + QChar(0x2019)
        << QString("Ren") + QChar(0xE9) + QChar(0xA0) + QString("du Pl") + QChar(0x2019);
}

void WidgetsTest::textEditDropsControlCharacters() {
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    gx::FieldSpec f;
    f.control = "txtCCMake";
    f.kind = gx::FieldKind::Text;
    f.maxLength = 30;
    TextEdit edit(f);
    QSignalSpy changed(&edit, &TextEdit::valueChanged);
    // One character goes in first, so the paste lands behind existing text and the cursor check
    // below means something.
    QTest::keyClicks(&edit, "x");
    QApplication::clipboard()->setText(pasted);
    edit.paste();
    QCOMPARE(edit.text(), "x" + kept);
    QCOMPARE(changed.last().at(0).toString(), "x" + kept);
    // The cursor has to count the characters kept, not those pasted: "ABC123GP" is eight long, so
    // it stands at 9 after the x.
    QCOMPARE(edit.cursorPosition(), static_cast<int>(kept.size()) + 1);
    // Typing on shows that the next key goes in directly after the pasted text.
    QTest::keyClicks(&edit, "y");
    QCOMPARE(edit.text(), "x" + kept + "y");
}

void WidgetsTest::spinButtonsSignal() {
    SpinButtons spin("spPeriod");
    QSignalSpy up(&spin, &SpinButtons::up);
    QSignalSpy down(&spin, &SpinButtons::down);
    // Two clicks up against one down, so exchanged signals would show in the counts.
    QTest::mouseClick(spin.upButton(), Qt::LeftButton);
    QTest::mouseClick(spin.upButton(), Qt::LeftButton);
    QTest::mouseClick(spin.downButton(), Qt::LeftButton);
    QCOMPARE(up.count(), 2);
    QCOMPARE(down.count(), 1);
    QCOMPARE(spin.findChild<QToolButton*>("up"), spin.upButton());
}

void WidgetsTest::panelShowsInFront() {
    QWidget window;
    window.resize(400, 300);
    auto* behind = new QLabel("behind", &window);
    behind->setGeometry(0, 0, 400, 300);
    auto* panel = new Panel("fraSetup", "Setup", &window);
    auto* layout = new QVBoxLayout(panel);
    auto* field = new QPushButton("O&K", panel);
    layout->addWidget(field);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!panel->isVisible());

    // Puts the label above the panel, so the checks below pass only if showInFront() raises the
    // panel as well as showing it.
    behind->raise();
    panel->showInFront();
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->title(), QString("Setup"));
    // In front: the panel is the top child at its centre, and centred in the window.
    QWidget* atCentre = window.childAt(panel->geometry().center());
    // childAt() gives the innermost child at the point, which may be the button inside the panel.
    QVERIFY(atCentre == panel || panel->isAncestorOf(atCentre));
    // Showing the panel also moves the focus into it, to its one control.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
    // The window is 400 wide, so its centre is at 200; the tolerance of one pixel takes up integer
    // rounding.
    QVERIFY(qAbs(panel->geometry().center().x() - 200) <= 1);
    // A child widget paints no background by default, and the label behind would show through.
    QVERIFY(panel->autoFillBackground());

    panel->hide();
    // With the panel hidden, the middle of the window belongs to the label again.
    QCOMPARE(window.childAt(QPoint(200, 150)), static_cast<QWidget*>(behind));
}

void WidgetsTest::messageHookRecordsAndFocuses() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new IntegerEdit;
    first->setObjectName("numFirst");
    auto* target = new DateEdit;
    target->setObjectName("dtEndDate");
    layout->addWidget(first);
    layout->addWidget(target);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    first->setFocus();

    gx::Message seenInOuter;
    int outerCalls = 0;
    // Installing a handler returns the one before it, kept here to be put back at the end.
    auto before = setMessageHandler([&](QWidget*, const gx::Message& m) {
        seenInOuter = m;
        ++outerCalls;
    });
    {
        // The recorder takes over as handler for this block alone, which is why the outer count
        // must stay at 0 inside it.
        MessageRecorder recorder;
        gx::Message m{"Incorrect Date", "The date entered is not correct", gx::Message::Icon::Error,
                      "dtEndDate"};
        showMessage(&window, m);
        QCOMPARE(recorder.count(), 1);
        QCOMPARE(recorder.last(), m);
        QCOMPARE(outerCalls, 0);
        // The fourth member of the message is an object name; after the message the widget of that
        // name gets the focus.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(target));

        // A focus target from a child: looked up in the whole window.
        showMessage(first, gx::Message{"", "x", gx::Message::Icon::Warning, "numFirst"});
        QCOMPARE(recorder.count(), 2);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(first));
        // An unknown target leaves the focus where it is.
        showMessage(&window, gx::Message{"", "y", gx::Message::Icon::None, "nothing"});
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(first));
    }
    // The recorder put the earlier handler back.
    showMessage(&window, gx::Message{"t", "z", gx::Message::Icon::Information, {}});
    QCOMPARE(outerCalls, 1);
    QCOMPARE(seenInOuter.text, std::string("z"));
    // The handler above refers to local variables, so it must not stay installed after this
    // function returns.
    setMessageHandler(before);
}

// Supplies main() and the QApplication that the widgets, the clipboard and the tooltips need.
QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
