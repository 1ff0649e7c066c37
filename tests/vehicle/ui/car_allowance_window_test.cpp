// The travel allowance window as a user drives it: the two methods' layouts and panes, Enter,
// Esc, the single-payment message, the dates, and the printout in each method.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "core/program_folder.h"
#include "../../support/tax_window_support.h"
#include "printing/preview_window.h"
#include "vehicle/ui/car_allowance_window.h"
#include "widgets/date_edit.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/print_panel.h"
#include "widgets/text_edit.h"

using namespace gx::ui;

namespace {

// The numbered edits are found by object name: edit(7) gives "silgEdit7". Edits 1 to 11 take
// amounts and edit 12 holds the number of days.
QString edit(int i) { return QStringLiteral("silgEdit%1").arg(i); }

} // namespace

// Qt Test runs the private slots as tests, with initTestCase() once at the start and init() and
// cleanup() around each test. Members are destroyed in reverse order, so window_ goes before the
// shared_ state it was built on, and the folder goes last.
class CarAllowanceWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layoutAndCaptions();
    void deemedCostByEnter();
    void actualCostPaneAndEnabling();
    void escPutsBackTheValue();
    void singlePayment();
    void datesMoveTheirLimits();

private:
    CarAllowanceWindow* window();
    void type(const QString& name, const QString& text);

    QTemporaryDir dataDir_;
    std::unique_ptr<gx::SharedState> shared_;
    std::unique_ptr<CarAllowanceWindow> window_;
};

// The data folder is set here, before the first init() asks gx::dataFile for a path, so that the
// run works in a temporary folder that is removed with the test object.
void CarAllowanceWindowTest::initTestCase() {
    QVERIFY(dataDir_.isValid());
    qputenv("GROSSUP_DATA_DIR", dataDir_.path().toUtf8());
}

// The old window is released before its shared state is replaced, because it was built from a
// reference to that state. The new state gives each test a window with default values.
void CarAllowanceWindowTest::init() {
    window_.reset();
    shared_ = std::make_unique<gx::SharedState>();
    shared_->reportStorePath = gx::dataFile("Crysprin.db");
}

// Previews are windows of their own and do not go away with window_. One left open would add to
// the count in a later test, and deemedCostByEnter() expects exactly one.
void CarAllowanceWindowTest::cleanup() {
    for (auto* p : PreviewWindow::openWindows())
        p->close();
    window_.reset();
}

// The window is built on the first call and kept until init() or cleanup() releases it, so
// repeated calls in a test reach the same window. A window that is not exposed gives only a
// warning here, as QVERIFY returns without a value and cannot be used in a function that returns a
// pointer.
CarAllowanceWindow* CarAllowanceWindowTest::window() {
    if (!window_) {
        window_ = std::make_unique<CarAllowanceWindow>(*shared_);
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get()))
            qWarning("the window was not shown");
    }
    return window_.get();
}

// Replaces a field's content as a user would: focus, select everything, then type key by key.
// Taking the focus also makes the previously focused field lose it, which several tests rely on. A
// failed QVERIFY2 leaves only this helper; the calling test runs on.
void CarAllowanceWindowTest::type(const QString& name, const QString& text) {
    // Looking for the base class QLineEdit lets the same helper type into text edits and number
    // edits alike.
    auto* e = window()->findChild<QLineEdit*>(name);
    QVERIFY2(e, qPrintable(name));
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

void CarAllowanceWindowTest::layoutAndCaptions() {
    CarAllowanceWindow* w = window();
    QCOMPARE(w->objectName(), QString("frmCarAll1"));
    QCOMPARE(w->windowTitle(), QString("Travel Allowance - 2025 tax year"));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(w->minimumSize(), w->maximumSize());
    for (int i = 1; i <= 11; ++i) {
        auto* e = w->findChild<IntegerEdit*>(edit(i));
        QVERIFY2(e, qPrintable(edit(i)));
        QCOMPARE(e->digits(), 8);
        QCOMPARE(e->maximum(), 9999999.0);
    }
    QCOMPARE(w->findChild<IntegerEdit*>(edit(12))->maximum(), 366.0); // a tax year may hold a 29 February
    // The period opens as the whole 2025 tax year, 1 March 2024 to 28 February 2025 with both ends
    // counted. That is 365 days, because 29 February 2024 falls just before it.
    QCOMPARE(w->findChild<IntegerEdit*>(edit(12))->text(), QString("365"));
    QCOMPARE(w->findChild<TextEdit*>("Text1")->maxLength(), 25);
    QVERIFY(w->findChild<QRadioButton*>("Option3")->isChecked());
    QVERIFY(w->findChild<QCheckBox*>("Check1")->isChecked());
    QVERIFY(w->findChild<QCheckBox*>("Check2")->isChecked());
    // Rates are shown to one decimal and the deduction, index 4, to whole units.
    QCOMPARE(w->findChild<ResultField*>("sidbEdit1(0)")->decimals(), 1);
    QCOMPARE(w->findChild<ResultField*>("sidbEdit1(4)")->decimals(), 0);
    // The labels are looked up by their text, in no particular order. The match is exact, so
    // trailing spaces in the captions below count.
    QStringList labels;
    for (auto* l : w->findChildren<QLabel*>())
        labels << l->text();
    for (const char* caption : {"Car :", "Accurate record kept", "Original value of vehicle ", "Repairs/Miantenance     ",
                                "Period (number of days)", "Deduction claim          R", "Employee name :",
                                "(max.50 chrs.)"})
        QVERIFY2(labels.contains(caption), caption);
    QVERIFY(w->findChild<TextEdit*>("Text3"));
}

// Works the deemed-cost method through from typing to preview. Edit 4, the opening reading, is
// left at 0, so the closing reading of 30 000 is also the total distance.
void CarAllowanceWindowTest::deemedCostByEnter() {
    CarAllowanceWindow* w = window();
    type("Text1", "VW Golf");
    type(edit(1), "250000");
    type(edit(2), "120000");
    type(edit(3), "30000");
    type(edit(5), "12000");
    // No Calculate click follows: Enter in the last edit must work out the figures by itself and
    // move the focus to Ok.
    QTest::keyClick(w->findChild<QLineEdit*>(edit(5)), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->findChild<QPushButton*>("cmdOk"));
    QCOMPARE(w->findChild<ResultField*>("sidbEdit1(0)")->text(), QString("297.1"));
    QCOMPARE(w->findChild<ResultField*>("sidbEdit1(1)")->text(), QString("184.0"));
    QCOMPARE(w->findChild<ResultField*>("sidbEdit1(3)")->text(), QString("544.6"));
    // The deduction comes from the unrounded rate. 12 000 km at the shown 544.6 cents would give
    // 65 352, while the full rate gives 65 348.
    QCOMPARE(w->findChild<ResultField*>("sidbEdit1(4)")->text(), QString("65 348"));
    QCOMPARE(w->findChild<ResultField*>("sidbEdit3(0)")->text(), QString("12 000"));
    QCOMPARE(w->findChild<ResultField*>("silgEdit13(6)")->text(), QString("365"));
    gx::test::screenshot(w, "car-allowance-deemed.png");

    // Fuel excluded: recalculated at once.
    w->findChild<QCheckBox*>("Check1")->click();
    QCOMPARE(w->findChild<ResultField*>("sidbEdit1(1)")->text(), QString("0.0"));
    // Only the fuel rate drops out of the total: 544.6 - 184.0 = 360.6. The fixed and maintenance
    // rates stay.
    QCOMPARE(w->findChild<ResultField*>("sidbEdit1(3)")->text(), QString("360.6"));

    w->findChild<QPushButton*>("cmdPrint")->click();
    auto* panel = w->findChild<PrintPanel*>("Frame1");
    QVERIFY(panel->isVisible());
    QCOMPARE(QApplication::focusWidget(), panel->findChild<QPushButton*>("cmdPD"));
    panel->setName("A. Employee");
    panel->findChild<QPushButton*>("cmdVR")->click();
    QVERIFY(!panel->isVisible());
    // The table is read back from the store file, so the check covers what was written and not
    // just what the window holds.
    const auto table = gx::readReportTable(shared_->reportStorePath, "traveldeduction");
    QVERIFY(table.has_value());
    QCOMPARE(table->rows.size(), std::size_t{1});
    const auto windows = PreviewWindow::openWindows();
    QCOMPARE(windows.size(), std::size_t{1});
    QCOMPARE(windows.front()->windowTitle(),
             QString("Car Allowance - To export printout click on the suitcase button or goto Help"));
}

// Option4 switches to the actual-cost method, which swaps the panes, opens the cost edits 6 to 11
// and closes the dates.
void CarAllowanceWindowTest::actualCostPaneAndEnabling() {
    CarAllowanceWindow* w = window();
    auto* deemedPane = w->findChild<QWidget*>("deemedPane");
    auto* actualPane = w->findChild<QWidget*>("actualPane");
    QVERIFY(deemedPane->isVisible());
    QVERIFY(!actualPane->isVisible());
    QVERIFY(!w->findChild<IntegerEdit*>(edit(6))->isEnabled());
    w->findChild<QRadioButton*>("Option4")->click();
    QVERIFY(!deemedPane->isVisible());
    QVERIFY(actualPane->isVisible());
    QVERIFY(w->findChild<QLineEdit*>("silgEdit14")->isVisible());
    QVERIFY(!w->findChild<DateEdit*>("dtCarAlStartDate")->isEnabled());
    // The loop starts at 2 because edit 1, the vehicle value, belongs to the deemed-cost method.
    for (int i = 2; i <= 11; ++i)
        QVERIFY2(w->findChild<IntegerEdit*>(edit(i))->isEnabled(), qPrintable(edit(i)));
    type(edit(2), "30000");
    type(edit(3), "40000");
    type(edit(4), "10000");
    type(edit(5), "18000");
    type(edit(6), "25000");
    type(edit(7), "8000");
    w->findChild<QPushButton*>("cmdCalculate")->click();
    // Costs are 25 000 + 8 000 = 33 000. The car ran 40 000 - 10 000 = 30 000 km, 18 000 of them
    // on business, so private use takes 12 000 / 30 000 of the costs, or 13 200. The remaining 19
    // 800 is below the allowance of 30 000 and is not capped.
    QCOMPARE(w->findChild<ResultField*>("sidbEdit2(3)")->text(), QString("33 000"));
    QCOMPARE(w->findChild<ResultField*>("sidbEdit2(4)")->text(), QString("13 200"));
    QCOMPARE(w->findChild<ResultField*>("sidbEdit2(6)")->text(), QString("19 800"));
    gx::test::screenshot(w, "car-allowance-actual.png");
}

void CarAllowanceWindowTest::escPutsBackTheValue() {
    CarAllowanceWindow* w = window();
    type(edit(2), "5000");
    auto* allowance = w->findChild<IntegerEdit*>(edit(2));
    // The focus leaves and comes back so that 5 000 becomes the value Esc returns to. Without this
    // trip Esc would go back to what the edit held before the first typing.
    w->findChild<QPushButton*>("cmdCalculate")->setFocus();
    allowance->setFocus();
    allowance->selectAll();
    QTest::keyClicks(allowance, "7000");
    // The model follows the typing before the edit is left, so Esc has to undo the model's value
    // as well as the text on screen.
    QCOMPARE(w->model().values().allowance, 7000.0);
    QTest::keyClick(allowance, Qt::Key_Escape);
    QCOMPARE(w->model().values().allowance, 5000.0);
    QCOMPARE(allowance->text(), QString("5 000"));
}

// The recorder stands first so that messages are counted from the start. The lease is entered
// first, which makes the later wear and tear amount the one to be refused.
void CarAllowanceWindowTest::singlePayment() {
    MessageRecorder seen;
    CarAllowanceWindow* w = window();
    w->findChild<QRadioButton*>("Option4")->click();
    type(edit(11), "6000");
    type(edit(10), "9");
    QCOMPARE(seen.count(), 0); // nothing said at the first digit: the rest of the keys are not lost
    // Typed without the helper, whose select-all would replace the 9. The edit ends up holding
    // 900.
    QTest::keyClicks(window()->findChild<QLineEdit*>(edit(10)), "00");
    QCOMPARE(seen.count(), 0);
    window()->findChild<QLineEdit*>(edit(11))->setFocus(); // the field is left
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Single Payment"));
    QCOMPARE(seen.last().text, std::string("Only one amount for either Wear & Tear or Lease payments will be accepted"));
    // The refusal clears the amount just entered and leaves the earlier lease of 6 000 alone.
    QCOMPARE(w->findChild<IntegerEdit*>(edit(10))->text(), QString("0"));
    QCOMPARE(w->model().values().wearAndTear, 0.0);
    QCOMPARE(w->model().values().lease, 6000.0);
}

// Each date limits the other: an end date of 31 August becomes the latest start date, so 1
// September is one day too late.
void CarAllowanceWindowTest::datesMoveTheirLimits() {
    MessageRecorder seen;
    CarAllowanceWindow* w = window();
    auto* start = w->findChild<DateEdit*>("dtCarAlStartDate");
    auto* end = w->findChild<DateEdit*>("dtCarAlEndDate");
    end->setFocus();
    end->selectAll();
    QTest::keyClicks(end, "31/08/2024");
    // Moving the focus makes the end date take its typed text, and the start date then picks up
    // its new maximum.
    start->setFocus();
    QCOMPARE(start->maximumDate(), QDate(2024, 8, 31));
    start->selectAll();
    QTest::keyClicks(start, "01/09/2024");
    start->commit();
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().text,
             std::string("The date entered is not correct please enter a date between 01/03/2024 and 28/02/2025"));
    w->findChild<QPushButton*>("cmdCalculate")->click();
    // The refused start date leaves 1 March in place, so the period runs to 31 August: 31 + 30 +
    // 31 + 30 + 31 + 31 = 184 days.
    QCOMPARE(w->findChild<IntegerEdit*>(edit(12))->text(), QString("184"));
}

// The macro supplies main() with the application object that widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(CarAllowanceWindowTest)
#include "car_allowance_window_test.moc"
