// The monthly window (frmMonthly) driven as a user drives it: typing into its edits, Enter and
// the buttons, its messages, the Setup panel and the printout.
#include <QPrinterInfo>

#include "payroll/ui/monthly_window.h"
#include "../../support/tax_window_support.h"
#include "widgets/message_box.h"

using gx::ui::MessageRecorder;
using gx::ui::MonthlyWindow;
using namespace gx::test;

namespace {

// numMTAAns is the taxable part of the travel allowance and sits beside its input; the others are
// the eight results proper. A name added here is also held to being a read-only ResultField by the
// opening test.
const char* const kResults[] = {
    "numAllowableRFundDed", "numMTAAns",       "numMAns1",       "numMAns2", "numMAns3", "numMAns",
    "numTaxCredit",         "numMTCForContri", "numTaxLiability"};

// "control=text" pairs.
using Entries = QStringList;

// The order of the list is the order of typing. Dates are given as bare digits for day, month and
// year: 16032024 comes to show as 16/03/2024.
void typeEntries(QWidget* w, const Entries& entries) {
    for (const QString& e : entries) {
        const QString control = e.section('=', 0, 0);
        const QString text = e.section('=', 1);
        typeInto(w, control.toLatin1().constData(), text);
    }
}

// QCOMPARE returns from this helper at the first difference, and the calling test then carries on.
// The texts must match to the space, so a thousand is written "4 783.08", not "4783.08".
void checkShown(QWidget* w, const Entries& expected) {
    for (const QString& e : expected) {
        const QByteArray control = e.section('=', 0, 0).toLatin1();
        QCOMPARE(shown(w, control.constData()), e.section('=', 1));
    }
}

} // namespace

// Each test makes its own StoreFolder and opens its window on that, so settings or report rows
// saved by one test do not reach the next. Where a test makes a MessageRecorder, its count covers
// only what is raised after that point, which is why some are made late.
class MonthlyWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. The tests that expect no preview at all would
    // otherwise fail on one left behind by an earlier test.
    void init() { closePreviews(); }
    void openingShowsTheStartingValues();
    void typedValuesAndEnterCalculate_data();
    void typedValuesAndEnterCalculate();
    void calculateRefusesBadPeriods_data();
    void calculateRefusesBadPeriods();
    void dateEditsRejectEntries_data();
    void dateEditsRejectEntries();
    void enterAfterARefusedDateDoesNotCalculate();
    void enterOnAFocusedButtonPressesThatButton();
    void printDirectlyGoesToThePrinter();
    void setupPanelSavesAndRecalculates();
    void anOddStoredRateIsUsedWithEightyPercentShowing();
    void viewReportPrintsInTheChosenLanguage_data();
    void viewReportPrintsInTheChosenLanguage();
    void infoPanelAndOk();
};

void MonthlyWindowTest::openingShowsTheStartingValues() {
    StoreFolder stores;
    MonthlyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    QCOMPARE(w.objectName(), QString("frmMonthly"));
    QCOMPARE(w.windowTitle(), QString("Monthly - 2025 tax year"));
    QCOMPARE(w.minimumSize(), w.maximumSize()); // fixed size

    for (const char* r : kResults) {
        // The lookup asks for the type as well as the name, so an ordinary edit under the right
        // name does not pass. The null check has to come before the pointer is used.
        auto* field = child<gx::ui::ResultField>(&w, r);
        QVERIFY2(field, r);
        QVERIFY(field->isReadOnly());
    }
    // Inputs show whole numbers here, as do the retirement deduction and the taxable travel part,
    // while the other results carry two decimals. The period starts as the whole of March 2024,
    // the first month of the 2025 tax year.
    checkShown(&w,
               {"silgEdit9=0", "numSalRemun=0", "numComm=0", "silgEdit12=0", "silgEdit13=0",
                "numMedAidBens=0", "dtMStartDate=01/03/2024", "dtMEndDate=31/03/2024",
                "numAllowableRFundDed=0", "numMTAAns=0", "numMAns1=0.00", "numMAns2=0.00", "numMAns3=0.00",
                "numMAns=0.00", "numTaxCredit=0.00", "numMTCForContri=0.00", "numTaxLiability=0.00"});

    // contains compares whole captions, so the odd spaces in the list, as at the end of "Employee
    // name : ", are part of what is checked.
    const QStringList texts = captions(&w);
    for (const char* c : {"Age",
                          "Salary/remuneration",
                          "Employer's med aid contrib.",
                          "Employee's med aid contrib.",
                          "Employer's R/Fund contributions ",
                          "Employee's R/Fund contributions",
                          "Commissions",
                          "Bonus",
                          "Travel Allowance R",
                          "Medical aid fund beneficiaries",
                          "Allowable R/Fund deduction",
                          "Start date",
                          "End date",
                          "UIF contribution Employee",
                          "UIF contribution Employer",
                          "S.D.L.",
                          "Tax liability",
                          "Tax credits for beneficiaries",
                          "Tax credits for contributions",
                          "Total tax deduction",
                          "Employee UIF portion",
                          "Employer UIF portion",
                          "UIF monthly limit",
                          "Skills levy",
                          "Travel allowance inclusion rate :",
                          "Setup",
                          "General Information",
                          "Employee name : ",
                          "(max.50 chrs.)"})
        QVERIFY2(texts.contains(QString::fromLatin1(c)), c);
    // A small "R" before seven typed amounts (the travel allowance's caption carries its own),
    // the eight results and the Setup panel's UIF limit.
    QCOMPARE(texts.count("R"), 7 + 8 + 1);
    // The second figure after "Travel Allowance R" says what it is, right beside it.
    auto* taxable = child<QLabel>(&w, "lblMTAAns");
    QCOMPARE(taxable->text(), QString("taxable"));
    auto* taxablePart = child<QWidget>(&w, "numMTAAns");
    // x() is measured from the parent, so the two positions can be compared only if the parent is
    // the same.
    QCOMPARE(taxable->parentWidget(), taxablePart->parentWidget());
    // The label must begin at or beyond the field's right edge. A field at x 100 with width 50
    // covers 100 to 149, so 150 is the first position that passes.
    QVERIFY(taxable->x() > taxablePart->x() + taxablePart->width() - 1);

    auto* calculate = child<QPushButton>(&w, "cmdCalculate");
    // Being the default button is what lets Enter in an edit calculate, which the later tests rely
    // on.
    QVERIFY(calculate->isDefault());
    // The ampersand belongs to the text in Qt: it marks the next letter as the shortcut, here
    // Alt+C, so removing it changes how the button can be reached.
    QCOMPARE(calculate->text(), QString("&Calculate"));
    QCOMPARE(child<QPushButton>(&w, "cmdOk")->text(), QString("&OK"));
    QCOMPARE(child<QPushButton>(&w, "cmdSettings")->text(), QString("&Settings"));
    QCOMPARE(child<QPushButton>(&w, "cmdPrint")->text(), QString("&Print"));
    QVERIFY(child<QAbstractButton>(&w, "cmdInfo(0)"));
    // The Setup, print and information panels must all stay hidden until their buttons are
    // clicked.
    for (const char* panel : {"Frame3", "fraPrint", "fraInfo_One"})
        QVERIFY2(!panelShowing(&w, panel), panel);
}

// In the second row the 37000 is 20000 salary, 2000 and 1000 from the employer, 10000 bonus and
// 4000 taxable travel. Less the 2500 deduction and the bonus it leaves the month's 24500, and
// 24500 x 31 / 16 x 12 = 569625. The bonus is added after that step, so it is taxed once and in
// full, not scaled by days. The age decides what comes off the yearly tax: 17235 at 40, 26679 at
// 66.
void MonthlyWindowTest::typedValuesAndEnterCalculate_data() {
    QTest::addColumn<Entries>("typed");
    // The total is worked out from unrounded parts: 8557.118 - 974 - 192.474 = 7390.644, shown as
    // 7390.64. Subtracting the figures as shown would give 7390.65, so rounding earlier in the
    // calculation would break the second row.
    QTest::addColumn<Entries>("expected");
    // 12 x 30000 = 360000: 42678 + 26% of 122900 = 74632, less 17235, a twelfth: 4783.08. The
    // UIF base is above the 17712 limit: 1% of the limit each.
    QTest::newRow("salary for March")
        << Entries{"silgEdit9=40", "numSalRemun=30000"}
        << Entries{"numAllowableRFundDed=0", "numMTAAns=0",          "numMAns1=177.12",
                   "numMAns2=177.12",        "numMAns3=300.00",      "numMAns=4 783.08",
                   "numTaxCredit=0.00",      "numMTCForContri=0.00", "numTaxLiability=4 783.08"};
    // 16 to 31 March, age 66. Travel 5000 at 80% = 4000. Contributions 2500 within 27.5% of
    // 37000. Month's income 24500, grossed up 31/16 and to a year: 569625, plus the bonus 579625.
    // Taxes 145532 and 141932 less 26679: bonus tax 3600 plus 115253 / 12 x 16 / 31 = 8557.12.
    // Credit for 3: 974; additional (3500 - 2922) x 0.333 = 192.47; total 7390.64. Levy 1% of
    // 37000 - 2500.
    QTest::newRow("part month, bonus, credits at 66")
        << Entries{"dtMStartDate=16032024",   "silgEdit9=66",
                   "numSalRemun=20000",       "numEmpERMedAidCont=2000",
                   "numEmpEEMedAidCont=1500", "numEmpRRFundCont=1000",
                   "numEmpERFundCont=1500",   "silgEdit12=10000",
                   "silgEdit13=5000",         "numMedAidBens=3"}
        << Entries{"numAllowableRFundDed=2 500", "numMTAAns=4 000",         "numMAns1=177.12",
                   "numMAns2=177.12",           "numMAns3=345.00",        "numMAns=8 557.12",
                   "numTaxCredit=974.00",       "numMTCForContri=192.47", "numTaxLiability=7 390.64"};
}

void MonthlyWindowTest::typedValuesAndEnterCalculate() {
    QFETCH(Entries, typed);
    QFETCH(Entries, expected);
    StoreFolder stores;
    MonthlyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeEntries(&w, typed);
    // Typing stores the values; nothing is recalculated until Enter, and the results are out of date.
    QCOMPARE(shown(&w, "numMAns"), QString());
    // The focus goes back to an ordinary edit before Enter, so the calculation is started by the
    // key and not by a button that happens to hold the focus.
    auto* age = child<QLineEdit>(&w, "silgEdit9");
    age->setFocus();
    QTest::keyClick(age, Qt::Key_Return);
    QCOMPARE(seen.count(), 0);
    checkShown(&w, expected);
}

// Each date is good by itself, so the edits take it, and only Calculate sets the two against each
// other. The focus differs by case: the end date is the one to correct when the months differ, the
// start date when the order is wrong.
void MonthlyWindowTest::calculateRefusesBadPeriods_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::newRow("different months") << "01032024"
                                      << "15042024"
                                      << "The Start and End dates entered must be for the same Month"
                                      << "dtMEndDate";
    QTest::newRow("start after end") << "20032024"
                                     << "10032024"
                                     << "The Start date entered must be before the End date"
                                     << "dtMStartDate";
}

void MonthlyWindowTest::calculateRefusesBadPeriods() {
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    StoreFolder stores;
    MonthlyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    // A good calculation comes first, so there is a figure on show that the refusal has to clear.
    // The age stays at 0 and gives the same tax as 40 does in the calculation test.
    typeInto(&w, "numSalRemun", "30000");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numMAns"), QString("4 783.08"));

    typeDate(&w, "dtMStartDate", start);
    typeDate(&w, "dtMEndDate", end);
    // Doubling the salary makes a calculation that ran in spite of the refusal visible as a new
    // figure.
    typeInto(&w, "numSalRemun", "60000");
    // Shows that the dates were accepted while typing, even an end of 10/03 with a start of 20/03;
    // the message counted next therefore comes from Calculate.
    QCOMPARE(seen.count(), 0);
    click(&w, "cmdCalculate");
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Incorrect Date"));
    QCOMPARE(QString::fromStdString(seen.last().text), text);
    QCOMPARE(seen.last().icon, gx::Message::Icon::Error);
    // The focus is on the date to correct, not on the button just clicked, so the user can type at
    // once.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    // Nothing was recalculated, and no figure of the earlier inputs is left standing.
    QCOMPARE(shown(&w, "numMAns"), QString());
    QCOMPARE(shown(&w, "numMAns3"), QString());
}

// The rows cover three ways to fail: a day the calendar lacks, a date outside the tax year and an
// entry broken off halfway. In each case the edit goes back to its last good date, given in kept.
void MonthlyWindowTest::dateEditsRejectEntries_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    const QString fixed =
        "The date entered is not correct please enter a date between 01/03/2024 and 28/02/2025";
    // For the end date the range named in the message begins at the start date entered, 16/03/2024
    // in this test, instead of at the first day of the tax year.
    const QString fromStart =
        "The date entered is not correct please enter a date between 16/03/2024 and 28/02/2025";
    QTest::newRow("start: no such day") << "dtMStartDate"
                                        << "31042024" << fixed << "16/03/2024";
    QTest::newRow("start: after the year") << "dtMStartDate"
                                           << "01032025" << fixed << "16/03/2024";
    QTest::newRow("start: half typed") << "dtMStartDate"
                                       << "0103" << fixed << "16/03/2024";
    QTest::newRow("end: before the year") << "dtMEndDate"
                                          << "29022024" << fromStart << "31/03/2024";
    QTest::newRow("end: no such day") << "dtMEndDate"
                                      << "30022025" << fromStart << "31/03/2024";
}

void MonthlyWindowTest::dateEditsRejectEntries() {
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    StoreFolder stores;
    MonthlyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    // Moves the start off its opening value. The date kept can then be told from the default
    // 01/03/2024, and the lower date in the end edit's message from the start of the year.
    typeDate(&w, "dtMStartDate", "16032024");
    // Made after the good date has been typed, so the single message counted below belongs to the
    // refused entry.
    MessageRecorder seen;
    typeDate(&w, edit.toLatin1().constData(), typed);
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Incorrect Date"));
    QCOMPARE(QString::fromStdString(seen.last().text), text);
    QCOMPARE(seen.last().icon, gx::Message::Icon::Error);
    // The focus returns to the refused edit although the entry was ended by leaving it.
    QCOMPARE(QApplication::focusWidget()->objectName(), edit);
    QCOMPARE(shown(&w, edit.toLatin1().constData()), kept);
    // The period kept is still a good one: Calculate runs without a message.
    click(&w, "cmdCalculate");
    // Still the one message: the restored date was put back in the period that Calculate uses, not
    // just in the text of the edit.
    QCOMPARE(seen.count(), 1);
}

void MonthlyWindowTest::enterAfterARefusedDateDoesNotCalculate() {
    StoreFolder stores;
    MonthlyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeInto(&w, "numSalRemun", "30000");
    // Enter on a date that is refused: the message, and no calculation with the new salary.
    typeDate(&w, "dtMStartDate", "31042024", false);
    // The entry above ends without leaving the edit, so this Enter has two jobs, finishing the
    // date and asking for a calculation. The refusal must use it up, or the tax would be worked
    // out for a period the user did not mean.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(seen.count(), 1);
    QCOMPARE(shown(&w, "numMAns"), QString()); // not calculated: out of date, blank
    // Enter again, with nothing refused, calculates.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // No second message: the edit has gone back to 01/03/2024, which with the end of 31/03/2024 is
    // a valid period. The tax is that of a full month at 30000.
    QCOMPARE(seen.count(), 1);
    QCOMPARE(shown(&w, "numMAns"), QString("4 783.08"));
}

// Enter normally goes to the default button, Calculate. With the focus on another button, that
// button must win.
void MonthlyWindowTest::enterOnAFocusedButtonPressesThatButton() {
    StoreFolder stores;
    MonthlyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    typeInto(&w, "numSalRemun", "30000");
    auto* print = child<QPushButton>(&w, "cmdPrint");
    print->setFocus();
    QTest::keyClick(print, Qt::Key_Return);
    // The open panel is what tells the two buttons apart, since Print also calculates and the tax
    // figure alone would be the same for both.
    QVERIFY(panelShowing(&w, "fraPrint"));
    QCOMPARE(shown(&w, "numMAns"), QString("4 783.08")); // Print calculates first
    auto* calculate = child<QPushButton>(&w, "cmdCalculate");
    calculate->setFocus();
    QTest::keyClick(calculate, Qt::Key_Return);
    QCOMPARE(shown(&w, "numMAns"), QString("4 783.08"));
}

void MonthlyWindowTest::printDirectlyGoesToThePrinter() {
    // The printer path would put real paper through an installed printer, so the test runs only
    // where there is none and checks the message for that case.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed here; this test does not print on it");
    StoreFolder stores;
    MonthlyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeInto(&w, "numSalRemun", "30000");
    click(&w, "cmdCalculate");
    click(&w, "cmdPrint");
    click(&w, "cmdPD");
    // The destination is 1 for the printer and 0 for the preview. QCOMPARE wants the same type on
    // both sides, hence the cast.
    QCOMPARE(stores.shared.printDestination, std::int16_t(1));
    QVERIFY(!panelShowing(&w, "fraPrint"));
    QCOMPARE(newestPreview(), nullptr); // no preview for the printer
    // The row is written before the printer is looked for; with none installed the user is told.
    QCOMPARE(std::get<double>(*reportValue(stores.shared.reportStorePath, "IRP5Mon", "SalNum")), 30000.0);
    QCOMPARE(seen.count(), 1);
    QVERIFY(QString::fromStdString(seen.last().text).contains("No printer is installed"));
    // The waiting cursor must be gone even though the print ended in an error; one left set would
    // stay over the whole application.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void MonthlyWindowTest::setupPanelSavesAndRecalculates() {
    StoreFolder stores;
    {
        // The inner block destroys this window before the store is read back and the second window
        // opened, so neither can draw on values still standing in its edits.
        MonthlyWindow w(stores.shared);
        QVERIFY(showActive(&w));
        MessageRecorder seen;
        typeInto(&w, "numSalRemun", "30000");
        typeInto(&w, "silgEdit13", "5000");
        click(&w, "cmdCalculate");
        // The UIF base of 30000 + 4000 is above the limit, so the field shows 1% of 17712. The
        // rates changed below have to move it off that cap.
        QCOMPARE(shown(&w, "numMAns1"), QString("177.12"));
        QCOMPARE(shown(&w, "numMTAAns"), QString("4 000"));

        click(&w, "cmdSettings");
        QVERIFY(panelShowing(&w, "Frame3"));
        // The same four buttons are checked again after Setup OK; between the two checks no click
        // can calculate or print with rates that are only half entered.
        for (const char* b : {"cmdOk", "cmdCalculate", "cmdSettings", "cmdPrint"})
            QVERIFY2(!child<QPushButton>(&w, b)->isEnabled(), b);
        // The store's delivered values.
        QCOMPARE(shown(&w, "numEmpEUIF"), QString("1.000"));
        QCOMPARE(shown(&w, "numEmpRUIF"), QString("1.000"));
        QCOMPARE(shown(&w, "numUIFLimit"), QString("17 712"));
        QCOMPARE(shown(&w, "numSkillPercent"), QString("1.000"));
        QVERIFY(child<QRadioButton>(&w, "optTAIncRate80")->isChecked());

        // Only the employee's rate changes, so the two UIF fields must part company afterwards. A
        // mix-up of the two rates would show in the results and again in the stored settings.
        typeInto(&w, "numEmpEUIF", "2");
        typeInto(&w, "numUIFLimit", "40000");
        click(&w, "optTAIncRate20");
        // Enter with the buttons disabled does not calculate; the changed rates put the results out of date.
        QTest::keyClick(child<QWidget>(&w, "numSkillPercent"), Qt::Key_Return);
        // Blank rather than 177.12 shows two things at once: Enter did not calculate, and the old
        // figure was cleared when the rates changed.
        QCOMPARE(shown(&w, "numMAns1"), QString());

        click(&w, "cmdSetupOK");
        QCOMPARE(seen.count(), 0);
        QVERIFY(!panelShowing(&w, "Frame3"));
        for (const char* b : {"cmdOk", "cmdCalculate", "cmdSettings", "cmdPrint"})
            QVERIFY2(child<QPushButton>(&w, b)->isEnabled(), b);
        // Recalculated: UIF base 30000 + 20% of 5000 = 31000 under the new limit; 2% and 1%.
        QCOMPARE(shown(&w, "numMTAAns"), QString("1 000"));
        // 2% of 31000 for the employee, and below it 1% of 31000 = 310.00 for the employer.
        // Raising the limit to 40000 is what lets the whole base count.
        QCOMPARE(shown(&w, "numMAns1"), QString("620.00"));
        QCOMPARE(shown(&w, "numMAns2"), QString("310.00"));
    }
    const gx::SettingsLoad stored = gx::loadSettings(stores.shared.settingsStorePath);
    // UIF rates are stored as percentages, 2.0 for 2%, but the travel rate as a fraction, 0.2 for
    // 20%. Code that reads these settings has to keep the two forms apart.
    QCOMPARE(stored.settings.employeeUIF, 2.0);
    QCOMPARE(stored.settings.employerUIF, 1.0);
    QCOMPARE(stored.settings.uifLimit, 40000.0);
    QCOMPARE(stored.settings.travelInclusionRate, 0.2);

    // The next opening starts from what was saved.
    MonthlyWindow again(stores.shared);
    // This window is never shown, so its edits must already be filled from the store when the
    // constructor returns.
    QCOMPARE(shown(&again, "numUIFLimit"), QString("40 000"));
    QCOMPARE(shown(&again, "numEmpEUIF"), QString("2.000"));
    QVERIFY(child<QRadioButton>(&again, "optTAIncRate20")->isChecked());
}

void MonthlyWindowTest::anOddStoredRateIsUsedWithEightyPercentShowing() {
    StoreFolder stores;
    // Everything but the travel rate keeps its default. The settings must be saved before the
    // window is made, because the window reads them as it is built.
    gx::Settings odd;
    odd.travelInclusionRate = 0.5;
    QVERIFY(gx::saveSettings(stores.shared.settingsStorePath, odd, gx::taxWindowColumns()).ok);
    MonthlyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    typeInto(&w, "silgEdit13", "1000");
    click(&w, "cmdCalculate");
    // 1000 x 0.5 = 500. Neither option stands for one half, so the panel shows 80% while the
    // stored rate is still the one applied; 800 here would mean that the option had overridden it.
    QCOMPARE(shown(&w, "numMTAAns"), QString("500"));
    QVERIFY(child<QRadioButton>(&w, "optTAIncRate80")->isChecked());
    // Pressing an option replaces the stored rate; nothing is recalculated until Setup OK.
    click(&w, "cmdSettings");
    click(&w, "optTAIncRate20");
    QCOMPARE(shown(&w, "numMTAAns"), QString()); // out of date until Setup OK recalculates
    click(&w, "cmdSetupOK");
    // 1000 x 20% = 200, so the option pressed has replaced the 0.5.
    QCOMPARE(shown(&w, "numMTAAns"), QString("200"));
}

// The wanted texts mix captions, which change with the language, and figures and dates, which do
// not. Each language exports to its own file name, so that copies of both can lie in one folder.
void MonthlyWindowTest::viewReportPrintsInTheChosenLanguage_data() {
    QTest::addColumn<bool>("afrikaans");
    QTest::addColumn<QStringList>("wanted");
    QTest::addColumn<QString>("pdfName");
    // The part month of the calculation test: tax 8557.12, total 7390.64.
    QTest::newRow("English") << false
                             << QStringList{"Monthly Check", "For : Thandi Mokoena", "Remuneration/salary",
                                            "Start date",    "16/03/2024",           "Tax liability",
                                            "8 557.12",      "Total tax deduction",  "7 390.64",
                                            "Grossup 2025 2024/2025"}
                             << "printout-monthly-en.pdf";
    QTest::newRow("Afrikaans") << true
                               << QStringList{"Maandelikse Inkomste",
                                              "Vir : Thandi Mokoena",
                                              "Besoldiging",
                                              "Begin datum",
                                              "16/03/2024",
                                              "Belasting verpligting",
                                              "8 557.12",
                                              "Totaal belasting",
                                              "7 390.64",
                                              "2024/2025"}
                               << "printout-monthly-af.pdf";
}

void MonthlyWindowTest::viewReportPrintsInTheChosenLanguage() {
    QFETCH(bool, afrikaans);
    QFETCH(QStringList, wanted);
    QFETCH(QString, pdfName);
    StoreFolder stores;
    MonthlyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    // The start date is typed first, and the rest are the inputs of the part month row, so the
    // printed figures can be checked against a calculation already tested on the screen.
    typeEntries(&w, {"dtMStartDate=16032024", "silgEdit9=66", "numSalRemun=20000", "numEmpERMedAidCont=2000",
                     "numEmpEEMedAidCont=1500", "numEmpRRFundCont=1000", "numEmpERFundCont=1500",
                     "silgEdit12=10000", "silgEdit13=5000", "numMedAidBens=3"});
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numTaxLiability"), QString("7 390.64"));

    click(&w, "cmdPrint");
    QVERIFY(panelShowing(&w, "fraPrint"));
    // Option1 is English and Option2 Afrikaans. Both rows click one of them, so neither relies on
    // which is chosen when the panel opens.
    click(&w, afrikaans ? "Option2" : "Option1");
    typeInto(&w, "Text1", "Thandi Mokoena");
    // Set to the printer's value beforehand so that the 0 checked below has to come from the View
    // report button and not from an earlier state.
    stores.shared.printDestination = 1;
    click(&w, "cmdVR");
    QCOMPARE(seen.count(), 0);
    QVERIFY(!panelShowing(&w, "fraPrint"));
    QCOMPARE(stores.shared.printDestination, std::int16_t(0));
    QCOMPARE(QApplication::overrideCursor(), nullptr); // the hourglass is gone

    gx::ui::PreviewWindow* preview = newestPreview();
    QVERIFY(preview);
    // The preview's title is the same in both languages; the choice affects the report, not the
    // window around it.
    QCOMPARE(preview->windowTitle(),
             QString("Monthly - To export printout click on the suitcase button or goto Help"));

    // The heading is written to the store in the chosen language, so the language has to be known
    // before the row is written, not only when the page is drawn.
    const auto type = reportValue(stores.shared.reportStorePath, "IRP5Mon", "TypeAM");
    QVERIFY(type);
    QCOMPARE(std::get<std::string>(*type), std::string(afrikaans ? "Maandelikse Inkomste" : "Monthly Check"));

    // Everything up to here is checked with or without the tool; skipping leaves out only the
    // reading of the exported page.
    if (!havePdftotext())
        QSKIP("pdftotext is not installed");
    const QString pdf = QDir(stores.folder()).filePath(pdfName);
    // A true result would mean that the export failed, hence the negation.
    QVERIFY(!preview->exportPdf(pdf));
    const QString text = pdfText(pdf);
    // On a miss the whole extracted text is printed, which shows whether a caption is absent or
    // merely broken up by the layout.
    for (const QString& s : wanted)
        QVERIFY2(text.contains(s), qPrintable(s + " not in:\n" + text));
    // With this variable set, the PDF is also copied to the folder it names, for looking at by
    // eye. QFile::copy does not overwrite, so a file of that name already there stays as it was.
    const QByteArray shots = qgetenv("GROSSUP_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QFile::copy(pdf, QDir(QString::fromLocal8Bit(shots)).filePath(pdfName));
    closePreviews();
}

void MonthlyWindowTest::infoPanelAndOk() {
    StoreFolder stores;
    MonthlyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    click(&w, "cmdInfo(0)");
    QVERIFY(panelShowing(&w, "fraInfo_One"));
    auto* info = child<QGroupBox>(&w, "fraInfo_One");
    QCOMPARE(info->title(), QString("General Information"));
    // One label with the right ending is enough. The text is matched with the space after its full
    // stop, so trimming it would fail here.
    bool hasText = false;
    for (auto* l : info->findChildren<QLabel*>())
        hasText = hasText || l->text().endsWith("The deduction is capped at R350,000 per year. ");
    QVERIFY(hasText);
    click(&w, "cmdOK_Info_One");
    QVERIFY(!panelShowing(&w, "fraInfo_One"));

    click(&w, "cmdPrint");
    // Cancel has to close the panel without printing, although the click on Print has already
    // calculated.
    click(&w, "cmdCancel");
    QVERIFY(!panelShowing(&w, "fraPrint"));
    QCOMPARE(newestPreview(), nullptr); // cancelled: nothing printed

    click(&w, "cmdOk");
    QVERIFY(!w.isVisible());
}

// Makes a main with a QApplication, so each of these test files has to be built as a program of
// its own. The moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(MonthlyWindowTest)
#include "monthly_window_test.moc"
