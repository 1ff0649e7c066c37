// The loans window (frmLoans) and the loan buster (frmLoanBuster): the modes moving the solved
// field, the schedule grids, the out-of-range answers and the printouts.
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QPushButton>
#include <memory>
#include <QScrollBar>
#include <QTableWidget>

#include "business/ui/loan_buster_window.h"
#include "business/ui/loans_window.h"
#include "printing/preview_window.h"
#include "shell/ui/main_window.h"
#include "../../support/tax_window_support.h"
#include "widgets/message_box.h"

using gx::ui::LoanBusterWindow;
using gx::ui::LoansWindow;
using gx::ui::MessageRecorder;
using namespace gx::test;

namespace {

// The index is also the number in optLoanCalc(n), so kFields[mode] is the field that mode solves.
// The order must stay in step with the option buttons, as the tests use one number for both.
const char* const kFields[4] = {"numMonRePay", "numPrinAmount", "numPeriod", "numIntRate"}; // by mode

// The solved field can't be typed in, can't take the focus and is yellow. All three must hold, and
// a missing field counts as not solved.
bool isSolvedField(QWidget* w, const char* name) {
    auto* e = child<QLineEdit>(w, name);
    return e && e->isReadOnly() && e->focusPolicy() == Qt::NoFocus &&
           e->palette().color(QPalette::Base) == QColor(Qt::yellow);
}

// Not the plain opposite of isSolvedField: a field with half its properties switched, such as
// writable but still yellow, fails both checks.
bool isInputField(QWidget* w, const char* name) {
    auto* e = child<QLineEdit>(w, name);
    return e && !e->isReadOnly() && (e->focusPolicy() & Qt::TabFocus) &&
           e->palette().color(QPalette::Base) == QColor(Qt::white);
}

// One table serves the monthly and the annual schedule, so its headers and row count depend on the
// button last clicked.
QTableWidget* grid(QWidget* w) {
    return child<QTableWidget>(w, "grdPayments");
}

// Needs a header item in each column, as the text is read straight from it. Padding spaces are
// kept.
QStringList headers(QTableWidget* t) {
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << t->horizontalHeaderItem(c)->text();
    return out;
}

// Where a word-wrapped text fails to show whole: the height its text needs at its width is more
// than it has, or it runs under a button. Empty when it shows whole.
QString clipped(QWidget* w, QLabel* text) {
    // A label that is absent or hidden gets a reason too, so an empty result can't come from a
    // note that was never on the screen.
    if (!text || !text->isVisible())
        return QStringLiteral("not shown");
    if (text->heightForWidth(text->width()) > text->height())
        return QStringLiteral("needs %1 px, has %2").arg(text->heightForWidth(text->width())).arg(text->height());
    // Label and buttons may have different parents, so both are converted to window coordinates
    // before they are compared. Hidden buttons cover nothing and are skipped.
    const QRect r(text->mapTo(w, QPoint(0, 0)), text->size());
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->isVisible() && QRect(b->mapTo(w, QPoint(0, 0)), b->size()).intersects(r))
            return QStringLiteral("under ") + b->objectName();
    return {};
}

// A visible control of the window (outside the panel) drawn over the open panel.
QString drawnOverPanel(QWidget* w, QWidget* panel) {
    // The panel's geometry is relative to its parent. It is compared with window coordinates
    // below, so the panel must be a direct child of the window.
    const QRect area = panel->geometry();
    // Overlap alone is no failure, since a control may lie under the panel. Where the two overlap,
    // the topmost widget at the middle of the shared area decides.
    for (auto* c : w->findChildren<QWidget*>()) {
        if (!c->isVisible() || c == panel || panel->isAncestorOf(c))
            continue;
        const QRect r = QRect(c->mapTo(w, QPoint(0, 0)), c->size()).intersected(area);
        if (r.isEmpty())
            continue;
        // The name returned is that of the widget found on top, which need not be the control
        // being looked at. Its class name stands in when it has no object name, so the result is
        // never empty for a hit.
        QWidget* top = w->childAt(r.center());
        if (top && top != panel && !panel->isAncestorOf(top))
            return top->objectName().isEmpty() ? QString::fromLatin1(top->metaObject()->className())
                                               : top->objectName();
    }
    return {};
}

// Works for both windows, as they name these three fields alike. The repayment is left out because
// the first mode solves it.
void typeLoan(QWidget* w, const QString& principal, const QString& period, const QString& rate) {
    typeInto(w, "numPrinAmount", principal);
    typeInto(w, "numPeriod", period);
    typeInto(w, "numIntRate", rate);
}

} // namespace

// Each test opens a window on its own store folder, types through the named fields and reads back
// what is shown, what the shared loan holds or what the report store received. The loan is shared
// by the loans window and the loan buster, so the tests also follow values from one window, or one
// opening, to the next.
class LoansWindowTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function and each data row. Tests that expect
    // newestPreview to be null rely on it, as a preview from an earlier test would otherwise be
    // found.
    void init() { closePreviews(); }
    void modesMoveTheSolvedField_data();
    void modesMoveTheSolvedField();
    void calculateAndFinCharges();
    void scheduleGrids();
    void outOfRangeEntries();
    void rateAboveFiftyShowsTheErrorBox();
    void solvedFieldBlanksWhenOutOfDate_data();
    void solvedFieldBlanksWhenOutOfDate();
    void rateErrorToldWholeAndRefusesPrint();
    void notesShowWhole_data();
    void notesShowWhole();
    void finChargesMovesNothing();
    void printWithMonthlySchedule();
    void loanBusterCalculatesAndPrints();
    void menuEntriesAndInitialiseAll();
};

// The focus goes to the principal, except in the mode that solves the principal, where it goes on
// to the period.
void LoansWindowTest::modesMoveTheSolvedField_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("focus");
    QTest::newRow("monthly repayment") << 0 << "numPrinAmount";
    QTest::newRow("principal amount") << 1 << "numPeriod";
    QTest::newRow("repayment period") << 2 << "numPrinAmount";
    QTest::newRow("interest rate") << 3 << "numPrinAmount";
}

// Runs once for each mode. Changing the mode must move the yellow read-only look to another field
// and rename the caption, but leave the figures alone.
void LoansWindowTest::modesMoveTheSolvedField() {
    QFETCH(int, mode);
    QFETCH(QString, focus);
    StoreFolder stores;
    LoansWindow w(stores.shared);
    QVERIFY(showActive(&w));
    QCOMPARE(w.objectName(), QString("frmLoans"));
    QCOMPARE(w.windowTitle(), QString("Loans"));
    // Opened in the first mode: the repayment is solved.
    QVERIFY(isSolvedField(&w, "numMonRePay"));
    QVERIFY(captions(&w).contains("Monthly repayment"));

    // Away and back, so that every mode is reached from another one.
    click(&w, mode == 3 ? "optLoanCalc(0)" : "optLoanCalc(3)");
    typeLoan(&w, "1000", "12", "12");
    // The text the field holds before its mode is chosen, compared again at the end to show that
    // the switch did not solve anything.
    const QString before = shown(&w, kFields[mode]);
    click(&w, qPrintable(QString("optLoanCalc(%1)").arg(mode)));
    // The mode is stored as the caption of its option button, so a changed caption has to be
    // changed in both places.
    QCOMPARE(QString::fromStdString(stores.shared.loan.calculationMode),
             child<QRadioButton>(&w, qPrintable(QString("optLoanCalc(%1)").arg(mode)))->text());
    QVERIFY(captions(&w).contains(QString::fromStdString(stores.shared.loan.calculationMode)));
    // The other three fields must have become inputs again, including the one solved until now;
    // otherwise two fields would stay locked.
    for (int q = 0; q < 4; ++q) {
        if (q == mode)
            QVERIFY2(isSolvedField(&w, kFields[q]), kFields[q]);
        else
            QVERIFY2(isInputField(&w, kFields[q]), kFields[q]);
    }
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(shown(&w, kFields[mode]), before); // nothing recalculated
}

// Covers the totals, which one button shows and hides, and the period mode, where Calculate may
// change a typed repayment.
void LoansWindowTest::calculateAndFinCharges() {
    StoreFolder stores;
    LoansWindow w(stores.shared);
    QVERIFY(showActive(&w));
    typeLoan(&w, "100000", "240", "10");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numMonRePay"), QString("965.02"));
    QVERIFY(!child<QWidget>(&w, "numAns1")->isVisible());
    click(&w, "cmdFinCharge");
    QVERIFY(child<QWidget>(&w, "numAns1")->isVisible());
    QCOMPARE(shown(&w, "numAns1"), QString("131 605.19"));
    // The total is 240 times the unrounded repayment, 965.0216, and the charges are that less the
    // 100 000.
    QCOMPARE(shown(&w, "numAns2"), QString("231 605.19"));
    screenshot(&w, "loans.png");
    click(&w, "cmdFinCharge");
    QVERIFY(!child<QWidget>(&w, "numAns2")->isVisible());

    // The period mode raises the repayment to the cent step that clears 10 000 in 10 months,
    // and a repayment below the first month's interest stays as typed.
    click(&w, "optLoanCalc(2)");
    typeInto(&w, "numPrinAmount", "10000");
    typeInto(&w, "numIntRate", "12");
    // At 1% a month 1 000 would clear the loan in about 10.6 months. Ten whole months need 1
    // 055.82 and a fraction of a cent, so the repayment rises to 1 055.83.
    typeInto(&w, "numMonRePay", "1000");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numPeriod"), QString("10"));
    QCOMPARE(shown(&w, "numMonRePay"), QString("1 055.83"));
    // The first month's interest is 10 000 * 1% = 100, so 99.99 never reduces the debt and the
    // period is given as 0.
    typeInto(&w, "numMonRePay", "99.99");
    click(&w, "cmdCalculate");
    // A second click on the same values: the answer must be stable and the typed repayment still
    // untouched.
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numPeriod"), QString("0"));
    QCOMPARE(shown(&w, "numMonRePay"), QString("99.99"));

    // The loan outlives the window.
    LoansWindow again(stores.shared);
    QVERIFY(showActive(&again));
    QCOMPARE(shown(&again, "numPrinAmount"), QString("10 000.00"));
    // The mode was kept along with the amounts: the new window opens with the period solved, not
    // the repayment.
    QVERIFY(isSolvedField(&again, "numPeriod"));
}

// A schedule button that has nothing to show leaves the panel shut and puts the focus on the
// principal. The annual schedule also needs more than one year.
void LoansWindowTest::scheduleGrids() {
    StoreFolder stores;
    LoansWindow w(stores.shared);
    QVERIFY(showActive(&w));
    // Nothing typed: no schedule, the focus on the principal.
    click(&w, "cmdMonAmort");
    QVERIFY(!panelShowing(&w, "fraGrid"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("numPrinAmount"));

    typeLoan(&w, "100000", "12", "10");
    click(&w, "cmdCalculate");
    click(&w, "cmdAnnAmort"); // 12 months: the annual grid needs 13
    QVERIFY(!panelShowing(&w, "fraGrid"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("numPrinAmount"));

    // Thirty months give three rows: two full years and a last one of 6 months.
    typeInto(&w, "numPeriod", "30");
    click(&w, "cmdCalculate");
    click(&w, "cmdAnnAmort");
    QVERIFY(panelShowing(&w, "fraGrid"));
    QCOMPARE(headers(grid(&w)),
             QStringList({" Year ", "Capital payments", "Interest payment", "    Balance      "}));
    QCOMPARE(grid(&w)->rowCount(), 3);
    QCOMPARE(grid(&w)->item(2, 0)->text(), QString("3"));
    // The grid writes a zero balance without a digit before the point, unlike the notes under the
    // fields.
    QCOMPARE(grid(&w)->item(2, 3)->text(), QString(".00"));
    QCOMPARE(grid(&w)->item(0, 1)->text(), QString("37 040.88"));
    QCOMPARE(grid(&w)->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    // Three rows fit without scrolling; the 240 rows further down do not.
    QVERIFY(!grid(&w)->verticalScrollBar()->isVisible());
    screenshot(&w, "loans-annual-grid.png");
    click(&w, "cmdGridClose");
    QVERIFY(!panelShowing(&w, "fraGrid"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("cmdOk"));

    typeInto(&w, "numPeriod", "240");
    click(&w, "cmdCalculate");
    click(&w, "cmdMonAmort");
    QVERIFY(panelShowing(&w, "fraGrid"));
    QCOMPARE(headers(grid(&w)),
             QStringList({" Month   ", "Capital payment ", "Interest payment", "    Balance    "}));
    QCOMPARE(grid(&w)->rowCount(), 240);
    // First month: the interest is 100 000 * 10% / 12 = 833.33, the capital part 965.02 - 833.33 =
    // 131.69, and the balance 99 868.31.
    QCOMPARE(grid(&w)->item(0, 2)->text(), QString("833.33"));
    QCOMPARE(grid(&w)->item(0, 3)->text(), QString("99 868.31"));
    QVERIFY(grid(&w)->verticalScrollBar()->isVisible()); // more than ten rows scroll
    screenshot(&w, "loans-monthly-grid.png");
    click(&w, "cmdGridClose");
}

// Each field is refused just above its limit. The message texts are compared in full, with the two
// spaces in the period text.
void LoansWindowTest::outOfRangeEntries() {
    StoreFolder stores;
    MessageRecorder seen;
    LoansWindow w(stores.shared);
    QVERIFY(showActive(&w));
    typeInto(&w, "numPeriod", "601");
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Incorrect Period!"));
    QCOMPARE(seen.last().text, std::string("The maximum period  allowed is 600 months"));
    QCOMPARE(seen.last().icon, gx::Message::Icon::Error);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("numPeriod"));
    // The refused 601 stays out of the shared loan, so the period is still 0.
    QCOMPARE(stores.shared.loan.period, 0.0);
    typeInto(&w, "numIntRate", "50.5");
    QCOMPARE(seen.count(), 2);
    QCOMPARE(seen.last().title, std::string("Incorrect Interest Rate!"));
    QCOMPARE(seen.last().text, std::string("The maximum interest rate allowed is 50%"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("numIntRate"));
}

// Repaying 1 000 twelve times on a loan of 1 000 needs a rate far above 50%, so Text1 shows the
// error. The next Calculate with a possible loan must hide it again.
void LoansWindowTest::rateAboveFiftyShowsTheErrorBox() {
    StoreFolder stores;
    LoansWindow w(stores.shared);
    QVERIFY(showActive(&w));
    click(&w, "optLoanCalc(3)");
    typeInto(&w, "numPrinAmount", "1000");
    typeInto(&w, "numPeriod", "12");
    typeInto(&w, "numMonRePay", "1000");
    click(&w, "cmdCalculate");
    QVERIFY(child<QWidget>(&w, "Text1")->isVisible());
    QCOMPARE(shown(&w, "Text1"), QString("   Error"));
    typeInto(&w, "numPrinAmount", "100000");
    typeInto(&w, "numPeriod", "240");
    typeInto(&w, "numMonRePay", "965.02");
    click(&w, "cmdCalculate");
    QVERIFY(!child<QWidget>(&w, "Text1")->isVisible());
    // Not 10.000: a rate of 10% needs 965.0216 a month, and the typed 965.02 falls just short of
    // it.
    QCOMPARE(shown(&w, "numIntRate"), QString("9.990"));
}

// One row for each mode, each changing an input that the mode does not solve.
void LoansWindowTest::solvedFieldBlanksWhenOutOfDate_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("changed"); // an input typed anew after the Calculate
    QTest::addColumn<QString>("value");
    QTest::newRow("repayment, new principal") << 0 << "numPrinAmount" << "250000";
    QTest::newRow("principal, new rate") << 1 << "numIntRate" << "11";
    QTest::newRow("period, new principal") << 2 << "numPrinAmount" << "90000";
    QTest::newRow("rate, new period") << 3 << "numPeriod" << "120";
}

// An answer that no longer fits the inputs must leave the screen at once, and not wait for the
// next Calculate. The totals derive from the same loan, so they blank with it.
void LoansWindowTest::solvedFieldBlanksWhenOutOfDate() {
    QFETCH(int, mode);
    QFETCH(QString, changed);
    QFETCH(QString, value);
    StoreFolder stores;
    LoansWindow w(stores.shared);
    QVERIFY(showActive(&w));
    click(&w, qPrintable(QString("optLoanCalc(%1)").arg(mode)));
    // A loan every mode solves: 100 000 over 60 months at 10 %, 2 124.71 a month.
    typeLoan(&w, "100000", "60", "10");
    // In the first mode this field is solved and the figure is replaced by Calculate; the other
    // modes need it as an input.
    typeInto(&w, "numMonRePay", "2124.71");
    // Opens the totals before the Calculate, so that they hold figures which can then be seen to
    // blank.
    click(&w, "cmdFinCharge");
    click(&w, "cmdCalculate");
    const char* solved = kFields[mode];
    const QString result = shown(&w, solved);
    QVERIFY(!result.isEmpty());
    QVERIFY(!shown(&w, "numAns1").isEmpty());

    typeInto(&w, qPrintable(changed), value);
    QCOMPARE(shown(&w, solved), QString());
    QCOMPARE(shown(&w, "numAns1"), QString());
    QCOMPARE(shown(&w, "numAns2"), QString());
    // Blank on the screen only: the loan still holds the value, and Calculate shows the new one.
    QCOMPARE(shown(&w, qPrintable(changed)).isEmpty(), false);
    click(&w, "cmdCalculate");
    QVERIFY(!shown(&w, solved).isEmpty());
    // A new figure, not the old one put back: the changed input must have gone into the
    // calculation.
    QVERIFY(shown(&w, solved) != result);
    QVERIFY(!shown(&w, "numAns1").isEmpty());
}

// The reason for a refused rate appears in full beside the fields, and again as a message when
// something is to be printed.
void LoansWindowTest::rateErrorToldWholeAndRefusesPrint() {
    StoreFolder stores;
    MessageRecorder seen;
    LoansWindow w(stores.shared);
    QVERIFY(showActive(&w));
    click(&w, "optLoanCalc(3)");
    typeInto(&w, "numPrinAmount", "1000");
    typeInto(&w, "numPeriod", "12");
    typeInto(&w, "numMonRePay", "1000");
    click(&w, "cmdCalculate");
    auto* note = child<QLabel>(&w, "lblLoanNote");
    // A second model on the same shared state gives the same reason, so the window and the model
    // can be compared without reaching into the window.
    const auto why = gx::LoansModel(stores.shared).rateErrorMessage();
    QVERIFY(why);
    QCOMPARE(note->text().toStdString(), why->text);
    QCOMPARE(clipped(&w, note), QString());
    screenshot(&w, "loans-rate-error.png");

    // Print is refused with the reason; no panel opens.
    click(&w, "cmdPrint");
    QVERIFY(!panelShowing(&w, "fraPrint"));
    // Calculate alone raised no message; this one comes from Print.
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Incorrect Interest Rate!"));
    QCOMPARE(seen.last().text, why->text);

    // A panel opened on a loan that prints; the rate then found above 50 %: nothing of the
    // window is drawn over the panel, and View/Export tells why it prints nothing.
    seen.clear();
    // Twelve times 50 returns just 600 of the 1 000, so the rate is not above 50% and Print opens
    // the panel.
    typeInto(&w, "numMonRePay", "50");
    click(&w, "cmdPrint");
    QVERIFY(panelShowing(&w, "fraPrint"));
    QCOMPARE(seen.count(), 0);
    // The panel stays open while the loan behind it changes. Calculate then makes Text1 visible
    // beneath it, which is the moment a control could be drawn over the panel.
    typeInto(&w, "numMonRePay", "1000");
    click(&w, "cmdCalculate");
    QVERIFY(child<QWidget>(&w, "Text1")->isVisible());
    QVERIFY(panelShowing(&w, "fraPrint"));
    QCOMPARE(drawnOverPanel(&w, child<QWidget>(&w, "fraPrint")), QString());
    click(&w, "cmdVR");
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().text, why->text);
    QVERIFY(!panelShowing(&w, "fraPrint"));
    // No preview may appear for a refused rate. This holds as a check because init has closed
    // those of earlier tests.
    QVERIFY(newestPreview() == nullptr);
}

// An entry with an equals sign is typed into the field named, one without is clicked. Order
// counts: the mode has to be chosen before its inputs are typed.
void LoansWindowTest::notesShowWhole_data() {
    QTest::addColumn<bool>("buster");
    QTest::addColumn<QStringList>("typed"); // name=value, in order
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("says"); // a part of the note
    QTest::newRow("loans, repayment adjusted")
        << false
        << QStringList{"optLoanCalc(2)", "numPrinAmount=10000", "numIntRate=12", "numMonRePay=1000"}
        << "lblLoanNote" << "was adjusted to 1 055.83: ";
    QTest::newRow("loans, rate above 50")
        << false << QStringList{"optLoanCalc(3)", "numPrinAmount=1000", "numPeriod=12", "numMonRePay=1000"}
        << "lblLoanNote" << "lies above 50%";
    // One month at 10% turns 1003 into 1011.358, which rounds up to the cent, and 1000 into
    // 1008.333, which rounds down. The two rows are there because the adjusted extra differs
    // between them: 0.00 and 0.01.
    QTest::newRow("buster, a one-month loan")
        << true << QStringList{"numPrinAmount=1003", "numPeriod=1", "numIntRate=10", "numXtraPay=100"}
        << "lblExtraNote" << "was adjusted to 0.00: ";
    QTest::newRow("buster, a one-month loan, a cent more")
        << true << QStringList{"numPrinAmount=1000", "numPeriod=1", "numIntRate=10", "numXtraPay=100"}
        << "lblExtraNote" << "was adjusted to 0.01: ";
    // The extra is raised from 100 to 101.99, the same case whose other figures are checked in
    // loanBusterCalculatesAndPrints.
    QTest::newRow("buster, extra adjusted")
        << true
        << QStringList{"numPrinAmount=100000", "numPeriod=240", "numIntRate=10", "numXtraPay=100"}
        << "lblExtraNote" << "was adjusted to 101.99: ";
}

// Types a case into either window and checks that its note has the right words and room to show
// them. A longer text is the likely cause when this fails, as the label's height is fixed by the
// layout, not by the words.
void LoansWindowTest::notesShowWhole() {
    QFETCH(bool, buster);
    QFETCH(QStringList, typed);
    QFETCH(QString, note);
    QFETCH(QString, says);
    StoreFolder stores;
    // QWidget is the type through which both windows can be held. The pointer destroys the window
    // at the end of the row, before the store folder made earlier.
    std::unique_ptr<QWidget> w;
    if (buster)
        w = std::make_unique<LoanBusterWindow>(stores.shared);
    else
        w = std::make_unique<LoansWindow>(stores.shared);
    QVERIFY(showActive(w.get()));
    for (const QString& t : typed) {
        if (t.contains('='))
            typeInto(w.get(), qPrintable(t.section('=', 0, 0)), t.section('=', 1));
        else
            click(w.get(), qPrintable(t));
    }
    click(w.get(), "cmdCalculate");
    auto* label = child<QLabel>(w.get(), qPrintable(note));
    QVERIFY2(label->text().contains(says), qPrintable(label->text()));
    // Every amount in the sentence has a digit before its point.
    QVERIFY2(!label->text().contains(QRegularExpression("(^|[^0-9])[.][0-9]")), qPrintable(label->text()));
    QCOMPARE(clipped(w.get(), label), QString());
}

// Showing the totals may add widgets but must not shift or resize those already there, so a button
// never moves from under the pointer.
void LoansWindowTest::finChargesMovesNothing() {
    StoreFolder stores;
    LoansWindow w(stores.shared);
    QVERIFY(showActive(&w));
    typeLoan(&w, "100000", "240", "10");
    click(&w, "cmdCalculate");
    auto places = [&w] {
        QMap<QString, QRect> out;
        for (auto* c : w.findChildren<QWidget*>())
            if (c->isVisible() && !c->objectName().isEmpty())
                out.insert(c->objectName(), QRect(c->mapTo(&w, QPoint(0, 0)), c->size()));
        return out;
    };
    const auto before = places();
    // Guards the comparison below: with nothing collected the loop would pass without checking
    // anything.
    QVERIFY(before.contains("cmdOk") && before.contains("lblLoanNote"));
    click(&w, "cmdFinCharge");
    QVERIFY(child<QWidget>(&w, "numAns1")->isVisible());
    // The totals are new in this map, so the loop goes by the names seen before. A widget that has
    // vanished yields an empty rectangle here and fails as well.
    const auto after = places();
    for (auto it = before.begin(); it != before.end(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
    click(&w, "cmdFinCharge");
    // After hiding the totals the whole map must be equal, so no added widget may stay behind
    // either.
    QCOMPARE(places(), before);
}

// Print works without a Calculate before it. The choice between annual and monthly schedule opens
// only once Check1 is ticked, and starts on Option1(0).
void LoansWindowTest::printWithMonthlySchedule() {
    StoreFolder stores;
    LoansWindow w(stores.shared);
    QVERIFY(showActive(&w));
    typeLoan(&w, "100000", "60", "10");
    click(&w, "cmdPrint");
    QVERIFY(panelShowing(&w, "fraPrint"));
    QVERIFY(!child<QWidget>(&w, "Option1(1)")->isEnabled());
    click(&w, "Check1");
    QVERIFY(child<QRadioButton>(&w, "Option1(0)")->isChecked());
    click(&w, "Option1(1)");
    click(&w, "cmdVR");
    QVERIFY(!panelShowing(&w, "fraPrint"));
    auto* preview = newestPreview();
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(), QString("Annual repayment of Loan with Monthly Amortisation - To export "
                                             "printout click on the suitcase button or goto Help"));
    QVERIFY(preview->pageCount() >= 2);
    int rows = 0;
    // The last argument receives the number of rows in the table. The monthly schedule writes one
    // for each of the 60 months.
    QVERIFY(reportValue(stores.shared.reportStorePath, "Amort", "Year", &rows));
    QCOMPARE(rows, 60);
    QCOMPARE(std::get<std::string>(*reportValue(stores.shared.reportStorePath, "Loans", "YearMon")),
             std::string("Month"));
    QCOMPARE(std::get<std::string>(*reportValue(stores.shared.reportStorePath, "Loans", "Heading")),
             std::string("Monthly repayment"));

    // A zero among the values: Calculate runs, nothing prints and the panel stays.
    closePreviews();
    typeInto(&w, "numIntRate", "0");
    // Print itself still opens the panel at a zero rate; it is View/Export that then produces
    // nothing, so the panel has to be closed with Cancel.
    click(&w, "cmdPrint");
    click(&w, "cmdVR");
    QVERIFY(panelShowing(&w, "fraPrint"));
    QVERIFY(newestPreview() == nullptr);
    click(&w, "cmdPrintCancel");
    QVERIFY(!panelShowing(&w, "fraPrint"));
}

// Follows one loan through the buster: the extra is adjusted, the term falls from 240 to 183
// months, and the results go to the shared loan and the report.
void LoansWindowTest::loanBusterCalculatesAndPrints() {
    StoreFolder stores;
    MessageRecorder seen;
    LoanBusterWindow w(stores.shared);
    QVERIFY(showActive(&w));
    QCOMPARE(w.objectName(), QString("frmLoanBuster"));
    QCOMPARE(w.windowTitle(), QString("Loan Buster"));
    click(&w, "cmdPrint"); // no principal: only the focus moves
    QVERIFY(!panelShowing(&w, "fraPrint"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("cmdOK"));

    typeLoan(&w, "100000", "240", "10");
    typeInto(&w, "numXtraPay", "100");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numMonRePay"), QString("965.02"));
    QCOMPARE(shown(&w, "numAns2"), QString("183"));
    QCOMPARE(shown(&w, "numXtraPay"), QString("101.99"));
    // The old repayment and the adjusted extra: 965.02 + 101.99 = 1 067.01.
    QCOMPARE(shown(&w, "numAns1(4)"), QString("1 067.01"));
    QCOMPARE(shown(&w, "numAns1(3)"), QString("10.000"));
    // What is saved in all: 231 605.19 over 240 months less 183 * 1067.0116 = 195 263.13 leaves 36
    // 342.06.
    QCOMPARE(shown(&w, "numAns1(7)"), QString("36 342.06"));
    // The new repayment is the one the loans window now holds.
    QVERIFY(std::abs(stores.shared.loan.repayment - 1067.0116450740072) < 1e-9);
    screenshot(&w, "loan-buster.png");

    // The refused 700 does not replace the stored 240 months, so the Print that follows still
    // writes the result of 183.
    typeInto(&w, "numPeriod", "700");
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Incorrect Period!"));

    click(&w, "cmdPrint");
    QVERIFY(panelShowing(&w, "fraPrint"));
    QCOMPARE(std::get<std::int64_t>(*reportValue(stores.shared.reportStorePath, "BondBust", "Xper")),
             std::int64_t{183});
    click(&w, "cmdVR");
    QVERIFY(!panelShowing(&w, "fraPrint"));
    auto* preview = newestPreview();
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(), QString("Loan Buster"));
}

// Opens both windows from the main window's menu, changes the mode and the loan, and checks that
// Initialise All undoes it.
void LoansWindowTest::menuEntriesAndInitialiseAll() {
    StoreFolder stores;
    MessageRecorder seen;
    gx::ui::MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    auto* loans = main.findChild<QAction*>("mnuLoans");
    auto* buster = main.findChild<QAction*>("mnuLoansBuster");
    QVERIFY(loans && loans->isEnabled() && buster && buster->isEnabled());
    loans->trigger();
    QWidget* w = main.findWindow("frmLoans");
    QVERIFY(qobject_cast<LoansWindow*>(w));
    click(w, "optLoanCalc(2)");
    typeLoan(w, "100000", "240", "10");
    buster->trigger();
    QVERIFY(qobject_cast<LoanBusterWindow*>(main.findWindow("frmLoanBuster")));

    // Initialise All closes both and forgets their values, the principal too.
    main.findChild<QAction*>("mnuNew")->trigger();
    // Retried for a while with events processed, as a window need not be gone at the moment the
    // menu action returns.
    QTRY_VERIFY(!main.findWindow("frmLoans"));
    QTRY_VERIFY(!main.findWindow("frmLoanBuster"));
    QCOMPARE(stores.shared.loan.principal, 0.0);
    QCOMPARE(stores.shared.loan.period, 0.0);
    QCOMPARE(stores.shared.loan.rate, 0.0);
    // The mode goes back to the first one as well, although the period mode was chosen above.
    QCOMPARE(stores.shared.loan.calculationMode, std::string("Monthly repayment"));
    loans->trigger();
    // Looked up again because the earlier pointer belongs to the window that was closed.
    w = main.findWindow("frmLoans");
    QVERIFY(w);
    QCOMPARE(shown(w, "numPrinAmount"), QString("0.00"));
    QCOMPARE(shown(w, "numPeriod"), QString("0"));
    QVERIFY(isSolvedField(w, "numMonRePay"));
    // None of the steps raised a message, Initialise All included.
    QCOMPARE(seen.count(), 0);
}

// Provides main with a QApplication and runs the slots in order. The moc file follows because the
// test class is defined in this source file.
QTEST_MAIN(LoansWindowTest)
#include "loans_window_test.moc"
