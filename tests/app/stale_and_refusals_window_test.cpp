// What the windows show and print when their inputs change or Calculate refuses, and how they
// tell the user of a value they changed: driven as a user drives them.
#include <QCheckBox>
#include <QLabel>
#include <QToolTip>

#include "business/ui/loan_buster_window.h"
#include "business/ui/loans_window.h"
#include "payroll/ui/annual_window.h"
#include "payroll/ui/fortnightly_weekly_window.h"
#include "payroll/ui/monthly_window.h"
#include "salarypackage/salary_package.h"
#include "salarypackage/ui/salary_package_window.h"
#include "../support/tax_window_support.h"
#include "vehicle/ui/car_allowance_window.h"
#include "vehicle/ui/company_car_window.h"
#include "widgets/message_box.h"

using gx::ui::MessageRecorder;
using namespace gx::test;

namespace {

// A label that is not found gives a text naming it instead of a null pointer, so the failed check
// prints which one was absent.
QString label(QWidget* w, const char* name) {
    auto* l = child<QLabel>(w, name);
    return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Answers every question with `yes` while it lives, and counts them.
struct Answer {
    int asked = 0;
    gx::ui::QuestionHandler previous;
    // Members are set up in declaration order, so `asked` is 0 before the handler goes in. The
    // handler holds `this`, so the object has to stay where it was built for as long as it is
    // installed.
    explicit Answer(bool yes)
        : previous(gx::ui::setQuestionHandler([this, yes](QWidget*, const gx::Message&) {
              ++asked;
              return yes;
          })) {}
    // Hands back what setQuestionHandler returned, so answers of one scope do not reach the
    // questions of the next.
    ~Answer() { gx::ui::setQuestionHandler(std::move(previous)); }
};

} // namespace

// Each test makes its own shared state and windows, so a value typed in one test does not reach
// another through them.
class StaleAndRefusalsWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test, so a preview left by one that stopped early is gone
    // before the next looks for its own.
    void init() { closePreviews(); }
    void payrollResultsBlankUntilCalculateAndPrintCalculatesFirst();
    void payrollRefusalLeavesNothingAndPrintOpensNoPanel();
    void salaryPackageRefusalLeavesNothingToPrint();
    void companyCarDeleteAsksAndRecalculates();
    void loansRateAboveFiftySaysWhy();
    void loanBusterAndLoansSayWhatTheyAdjusted();
    void leavingAnOutOfRangeFieldSaysSo();
    void carAllowanceSinglePaymentWaitsForTheFieldToBeLeft();
    void annualAcceptsADateWithOneDigitDayAndMonth();
    void companyCarDaysAreShownNotTyped();
};

// Monthly: age 40, salary 30 000, Calculate; salary 50 000 and Tab; Print.
void StaleAndRefusalsWindowTest::payrollResultsBlankUntilCalculateAndPrintCalculatesFirst() {
    StoreFolder stores;
    gx::ui::MonthlyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeInto(&w, "silgEdit9", "40");
    typeInto(&w, "numSalRemun", "30000");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numMAns"), QString("4 783.08"));
    // The levy is 1 % of the pay: 300.00 on 30 000 here, 500.00 on 50 000 after the change below.
    QCOMPARE(shown(&w, "numMAns3"), QString("300.00"));

    // Calculate is not clicked after this, so the results can only go blank through the edit
    // itself.
    typeInto(&w, "numSalRemun", "50000");
    for (const char* r : {"numMAns", "numMAns3", "numTaxLiability", "numMAns1"})
        QVERIFY2(shown(&w, r).isEmpty(), r);

    // With the results blank, Print has to calculate before it opens its panel; the figures for 50
    // 000 appear without a click on Calculate.
    click(&w, "cmdPrint");
    QVERIFY(panelShowing(&w, "fraPrint"));
    QCOMPARE(shown(&w, "numMAns"), QString("11 302.67"));
    QCOMPARE(shown(&w, "numMAns3"), QString("500.00"));
    click(&w, "cmdVR");
    QCOMPARE(seen.count(), 0);
    // The stored row is read back as well, since the screen could be right while the report still
    // held the figures for 30 000.
    const auto salary = reportValue(stores.shared.reportStorePath, "IRP5Mon", "SalNum");
    const auto tax = reportValue(stores.shared.reportStorePath, "IRP5Mon", "Taxliabilitynum");
    const auto sdl = reportValue(stores.shared.reportStorePath, "IRP5Mon", "SDLNum");
    QVERIFY(salary && tax && sdl);
    QCOMPARE(std::get<double>(*salary), 50000.0);
    QCOMPARE(std::get<double>(*sdl), 500.0);
    // The stored tax may carry more places than the two on screen, so it is compared to within
    // half a cent.
    QVERIFY(qAbs(std::get<double>(*tax) - 11302.67) < 0.005);
    closePreviews();

    // The weekly window blanks the same way on a change of its own inputs.
    gx::ui::FortnightlyWeeklyWindow weekly(stores.shared, gx::PayPeriod::Weekly);
    QVERIFY(showActive(&weekly));
    typeInto(&weekly, "numSalRemun", "8000");
    click(&weekly, "cmdCalculate");
    QVERIFY(!shown(&weekly, "numMAns").isEmpty());
    // A field other than the salary: a change in it has to blank the results too.
    typeInto(&weekly, "silgEdit22", "3");
    QVERIFY(shown(&weekly, "numMAns").isEmpty());
}

void StaleAndRefusalsWindowTest::payrollRefusalLeavesNothingAndPrintOpensNoPanel() {
    StoreFolder stores;
    gx::ui::MonthlyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeInto(&w, "numSalRemun", "30000");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numMAns"), QString("4 783.08"));
    typeDate(&w, "dtMEndDate", "30042024"); // another month than the start
    click(&w, "cmdCalculate");
    QCOMPARE(seen.count(), 1);
    // The 4 783.08 of the first run must not stay beside the refusal, where it would read as the
    // answer for the new dates.
    QVERIFY(shown(&w, "numMAns").isEmpty());
    QVERIFY(shown(&w, "numMAns3").isEmpty());
    // Print calculates first and so meets the same refusal: the count goes from 1 to 2 and the
    // panel stays shut.
    click(&w, "cmdPrint");
    QCOMPARE(seen.count(), 2);
    QCOMPARE(seen.last().title, std::string("Incorrect Date"));
    QVERIFY(!panelShowing(&w, "fraPrint"));
    // Starts at -1 so that a count left unset and a count of 0 both pass; only a row really
    // written for the refused run fails the check.
    int rows = -1;
    reportValue(stores.shared.reportStorePath, "IRP5Mon", "SalNum", &rows);
    QVERIFY(rows <= 0);
}

// Net to gross monthly with the employee fund at 100 % (stored from the package-to-net Setup).
void StaleAndRefusalsWindowTest::salaryPackageRefusalLeavesNothingToPrint() {
    StoreFolder stores;
    gx::Settings s = gx::loadSettings(stores.shared.settingsStorePath).settings;
    s.pensionPercent = 100;
    s.employerPensionPercent = 0;
    // Stored before the window is built, so the window meets percentages that were not typed into
    // its own Setup panel.
    QVERIFY(gx::saveSettings(stores.shared.settingsStorePath, s, gx::allSetupColumns()).ok);
    gx::ui::SalaryPackageWindow w(stores.shared, gx::kGrossupMonthly);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeInto(&w, "numAge", "40");
    typeInto(&w, "numNetMonSalReq", "25000");
    click(&w, "cmdCalculate");
    QCOMPARE(seen.count(), 1);
    QVERIFY(shown(&w, "numGrossSal").isEmpty());
    QVERIFY(shown(&w, "numTotCostComp").isEmpty());
    // Print must neither open its panel on a refused calculation nor bring a figure back into the
    // blank fields.
    click(&w, "cmdPrint");
    QVERIFY(!panelShowing(&w, "fraPrint"));
    QVERIFY(shown(&w, "numGrossSal").isEmpty());

    // Setup: 20 and 10 typed stay typed; OK names the limit and keeps the panel.
    click(&w, "cmdSettings");
    typeInto(&w, "numPenContPerc", "20");
    typeInto(&w, "numPenPercentage", "10");
    // Each figure is below 27.5 alone, but together they make 30. Leaving the fields must not pull
    // either back; the limit is told at OK.
    QCOMPARE(shown(&w, "numPenContPerc"), QString("20.000"));
    QCOMPARE(shown(&w, "numPenPercentage"), QString("10.000"));
    // Forgets the earlier refusals, so the count below is of the message from OK alone.
    seen.clear();
    click(&w, "cmdSetupOK");
    QCOMPARE(seen.count(), 1);
    QVERIFY(QString::fromStdString(seen.last().text).contains("27.5%"));
    QVERIFY(panelShowing(&w, "fraSetup"));
}

void StaleAndRefusalsWindowTest::companyCarDeleteAsksAndRecalculates() {
    QTemporaryDir data;
    // Set before the shared state is made, so that whatever asks for the data folder from here on
    // gets the temporary one.
    qputenv("GROSSUP_DATA_DIR", data.path().toUtf8());
    gx::SharedState shared;
    gx::ui::CompanyCarWindow w(shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeInto(&w, "numActual3802", "117000");
    // Price, distance and end date differ from car to car, so one car's figures cannot pass for
    // another's after the delete.
    const struct {
        const char* reg;
        const char* price;
        const char* distance;
        const char* end;
    } cars[] = {{"CA 1", "300000", "20000", "15092024"},
                {"CA 2", "250000", "15000", "08062024"},
                {"CA 3", "200000", "10000", "28022025"}};
    for (const auto& c : cars) {
        click(&w, "cmdAdd");
        typeInto(&w, "txtCCRegNumber", c.reg);
        typeInto(&w, "numCCPrice", c.price);
        typeInto(&w, "numTotalDistance", c.distance);
        typeDate(&w, "dtCCEndDate", c.end);
    }
    click(&w, "cmdCalculate");
    // Goes back from the third car to the second, so that the one deleted has a neighbour on each
    // side.
    click(&w, "cmdBack");
    QCOMPARE(w.windowTitle(), QString("Full use of Company Car :  Vehicle number 2 of 3 - 2025 tax year"));
    {
        // The block ends this handler before the one answering yes is installed. After a no, the
        // same car of the same three must still be on show.
        Answer no(false);
        click(&w, "cmdDelete");
        QCOMPARE(no.asked, 1);
        QCOMPARE(w.windowTitle(), QString("Full use of Company Car :  Vehicle number 2 of 3 - 2025 tax year"));
    }
    Answer yes(true);
    click(&w, "cmdDelete");
    QCOMPARE(yes.asked, 1);
    // With number 2 of 3 gone, the car before it is shown, and the count in the title drops to 2.
    QCOMPARE(w.windowTitle(), QString("Full use of Company Car :  Vehicle number 1 of 2 - 2025 tax year"));
    // Every result is noted as name=text straight after the delete and again after an explicit
    // Calculate. The lists agree only if the delete has already worked the figures out for the two
    // cars left.
    QStringList afterDelete;
    for (auto* r : w.findChildren<gx::ui::ResultField*>())
        afterDelete << r->objectName() + "=" + r->text();
    click(&w, "cmdCalculate");
    QStringList afterCalculate;
    for (auto* r : w.findChildren<gx::ui::ResultField*>())
        afterCalculate << r->objectName() + "=" + r->text();
    QCOMPARE(afterDelete, afterCalculate);
}

// Interest-rate mode, 100 000 over 24 months at 7 000 a month.
void StaleAndRefusalsWindowTest::loansRateAboveFiftySaysWhy() {
    StoreFolder stores;
    gx::ui::LoansWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    w.findChild<QRadioButton*>("optLoanCalc(3)")->click();
    // 24 payments of 7 000 repay 168 000 on a loan of 100 000. That takes about 4.65 % a month,
    // near 56 % a year, so the answer lies above the 50 % named in the note.
    typeInto(&w, "numPrinAmount", "100000");
    typeInto(&w, "numPeriod", "24");
    typeInto(&w, "numMonRePay", "7000");
    click(&w, "cmdCalculate");
    QVERIFY(child<QWidget>(&w, "Text1")->isVisible());
    QVERIFY2(label(&w, "lblLoanNote").contains("above 50%"), qPrintable(label(&w, "lblLoanNote")));
    // Without a rate there is no schedule to draw, so the grid panel must stay shut.
    click(&w, "cmdMonAmort");
    QVERIFY(!panelShowing(&w, "fraGrid"));
}

void StaleAndRefusalsWindowTest::loanBusterAndLoansSayWhatTheyAdjusted() {
    StoreFolder stores;
    gx::ui::LoansWindow w(stores.shared);
    QVERIFY(showActive(&w));
    w.findChild<QRadioButton*>("optLoanCalc(2)")->click();
    // At 10 % a year, charged monthly, 7 500 a month clears 100 000 in about 14.2 months. A whole
    // number of months needs another payment, so the note has to quote the 7 500.00 that was
    // typed.
    typeInto(&w, "numPrinAmount", "100000");
    typeInto(&w, "numIntRate", "10");
    typeInto(&w, "numMonRePay", "7500");
    click(&w, "cmdCalculate");
    QVERIFY2(label(&w, "lblLoanNote").contains("7 500.00"), qPrintable(label(&w, "lblLoanNote")));

    gx::ui::LoanBusterWindow b(stores.shared);
    QVERIFY(showActive(&b));
    typeInto(&b, "numPrinAmount", "10000");
    typeInto(&b, "numPeriod", "1");
    typeInto(&b, "numIntRate", "12");
    // The extra payment is twice the loan and cannot all be used; the note has to name the 20
    // 000.00 as typed.
    typeInto(&b, "numXtraPay", "20000");
    click(&b, "cmdCalculate");
    QVERIFY2(label(&b, "lblExtraNote").contains("20 000.00"), qPrintable(label(&b, "lblExtraNote")));
}

// Setup "Employee UIF portion" 150 and Tab: the same tip Enter gives.
void StaleAndRefusalsWindowTest::leavingAnOutOfRangeFieldSaysSo() {
    StoreFolder stores;
    gx::ui::FortnightlyWeeklyWindow w(stores.shared, gx::PayPeriod::Weekly);
    QVERIFY(showActive(&w));
    click(&w, "cmdSettings");
    typeInto(&w, "numEmpEUIF", "150");
    // The tip may come up only once events have run, so the check waits for it.
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains("outside"), qPrintable(QToolTip::text()));
    // The first tip must be gone before the next entry, or the check after it would pass on the
    // old one.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    typeInto(&w, "silgEdit21", "8");
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().contains("outside"), qPrintable(QToolTip::text()));
}

void StaleAndRefusalsWindowTest::carAllowanceSinglePaymentWaitsForTheFieldToBeLeft() {
    StoreFolder stores;
    gx::ui::CarAllowanceWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    w.findChild<QRadioButton*>("Option4")->click();
    typeInto(&w, "silgEdit10", "1500");
    // The last argument keeps the focus in the field: no message may come yet, and the text stands
    // as typed.
    typeInto(&w, "silgEdit11", "1200", false);
    QCOMPARE(seen.count(), 0);
    QCOMPARE(shown(&w, "silgEdit11"), QString("1200"));
    // Leaving the field is what sets off the check: one message, and the entry goes back to 0.
    QTest::keyClick(w.findChild<QWidget*>("silgEdit11"), Qt::Key_Tab);
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Single Payment"));
    QCOMPARE(shown(&w, "silgEdit11"), QString("0"));
}

void StaleAndRefusalsWindowTest::annualAcceptsADateWithOneDigitDayAndMonth() {
    StoreFolder stores;
    gx::ui::AnnualWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    // The day comes first: 1/6/2024 is 1 June, shown with both parts padded to two digits. The
    // entries after it pad only one part.
    typeInto(&w, "dtStartDate", "1/6/2024");
    QCOMPARE(seen.count(), 0);
    QCOMPARE(shown(&w, "dtStartDate"), QString("01/06/2024"));
    typeInto(&w, "dtStartDate", "01/6/2024");
    typeInto(&w, "dtStartDate", "2/06/2024");
    QCOMPARE(seen.count(), 0);
    QCOMPARE(shown(&w, "dtStartDate"), QString("02/06/2024"));
}

void StaleAndRefusalsWindowTest::companyCarDaysAreShownNotTyped() {
    QTemporaryDir data;
    qputenv("GROSSUP_DATA_DIR", data.path().toUtf8());
    gx::SharedState shared;
    gx::ui::CompanyCarWindow w(shared);
    QVERIFY(showActive(&w));
    auto* days = child<gx::ui::NumberEdit>(&w, "numCCMonths");
    QVERIFY(days);
    QVERIFY(days->isReadOnly());
    // The edit takes its limit from the model, so a number of days the model can give is not out
    // of range on screen.
    QCOMPARE(days->maximum(), gx::CompanyCarModel::daysField().max);
    click(&w, "cmdAdd");
    typeInto(&w, "txtCCRegNumber", "CA 1");
    typeInto(&w, "numCCPrice", "300000");
    click(&w, "cmdCalculate");
    // The 2025 tax year runs from March 2024 to February 2025; the leap day of 2024 falls just
    // before it, which leaves 365 days.
    QCOMPARE(days->text(), QString("365"));
    // The program filled this field, so no tip about a value out of range may appear.
    QVERIFY(!QToolTip::isVisible());
}

QTEST_MAIN(StaleAndRefusalsWindowTest)
#include "stale_and_refusals_window_test.moc"
