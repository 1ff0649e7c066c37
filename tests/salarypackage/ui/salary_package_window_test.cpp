// The four salary-package windows driven as a user drives them: their captions and controls,
// the Setup panel and its 27.5 check, the warning line, the once-off note and the printout.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "salarypackage/ui/salary_package_window.h"
#include "shell/ui/main_window.h"
#include "../../support/tax_window_support.h"
#include "widgets/message_box.h"

using gx::ui::MessageRecorder;
using gx::ui::SalaryPackageWindow;
using namespace gx::test;

namespace {

// The data rows carry an index into this array, so the order matters: 0 and 1 are the back
// windows, 2 is forward monthly and 3 forward annual.
const gx::SalaryPackageForm* const kForms[] = {&gx::kGrossupMonthly, &gx::kGrossupAnnual, &gx::kForwardMonthly,
                                               &gx::kForwardAnnual};

// Loads the settings first and changes two fields, so that saving all the setup columns leaves the
// rest as they were. Call it before the window is built, because the window takes its settings
// from the store. A failed QVERIFY here leaves this helper but does not stop the calling test.
void storePercentages(StoreFolder& stores, double employee, double employer) {
    gx::Settings s = gx::loadSettings(stores.shared.settingsStorePath).settings;
    s.pensionPercent = employee;
    s.employerPensionPercent = employer;
    QVERIFY(gx::saveSettings(stores.shared.settingsStorePath, s, gx::allSetupColumns()).ok);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot of the same name without it.
class SalaryPackageWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. It closes earlier previews, so that newestPreview()
    // cannot pick up one left by another test.
    void init() { closePreviews(); }
    void captionsAndControls_data();
    void captionsAndControls();
    void fundPercentagesAreCheckedInTheBackWindowsOnly_data();
    void fundPercentagesAreCheckedInTheBackWindowsOnly();
    void calculateShowsTheGrossSalary();
    void aPackagesCostToCompanyCountsTheEmployerFundOnce_data();
    void aPackagesCostToCompanyCountsTheEmployerFundOnce();
    void warningLineKeepsTheWindowSizeAndBlocksPrint();
    void onceOffNoteForACarBoughtOutright();
    void fringeBenefitMessage();
    void printWritesTheRowAndShowsThePreview();
    void menuEntriesOpenTheFourWindowsCascaded();
};

// Passes the index and not the form pointer, since a plain int needs no metatype registration to
// be a test column. The window's name labels the row in the output.
void SalaryPackageWindowTest::captionsAndControls_data() {
    QTest::addColumn<int>("form");
    for (int i = 0; i < 4; ++i)
        QTest::newRow(kForms[i]->window) << i;
}

// Goes from what is fixed to what changes: captions and control names first, then visibility and
// limits once the window is shown, then the Setup panel's hold on the buttons, and last a
// filled-in window for the screenshot.
void SalaryPackageWindowTest::captionsAndControls() {
    QFETCH(int, form);
    const gx::SalaryPackageForm& f = *kForms[form];
    StoreFolder stores;
    SalaryPackageWindow w(stores.shared, f);
    QCOMPARE(w.objectName(), QLatin1String(f.window));
    QCOMPARE(w.windowTitle(), QLatin1String(f.caption) + " - 2025 tax year");
    const QStringList seen = captions(&w);
    for (const char* c : {f.targetCaption, f.beneficiaryCaption, f.skillsLevyCaption, f.resultCaption,
                          f.travelRateCaption, "Taxpayer's age", "Company car value", "Travel allowance",
                          "Med. aid fund contributions", "Other taxable f/benefits", "R/Fund (Pension, Prov, R/A) ",
                          "Other Expenses :", "UIF contribution", "Tax due", "Tax credit", "Tax deduction",
                          "Total cost to company R", "Cost to company", "Setup", "Employee R/Fund contributions",
                          "Company car fringe benefit rate ", "Company car has maintenance plan "})
        QVERIFY2(seen.contains(QString::fromLatin1(c)), c);
    // Tests and window find these controls by object name, so renaming one breaks the lookup. An
    // index in brackets, as in "txtOtherDet(3)", is part of the name.
    for (const char* name : {"numAge", "numNetMonSalReq", "numCompCar", "numCCCompCar", "numTravAll", "numCCTravAll",
                             "numMedAidCont", "numCCMedAidCont", "numPMems", "numOTaxFB", "numCCOTaxFB",
                             "numRFundCont", "numCCRFundCont", "numMedDeduct", "txtOtherDet(3)", "numOtherDet(0)",
                             "numOtherDetCC(2)", "numUIFCont", "numCCUIFCont", "numCCSkillLev", "numMAns",
                             "numTaxCredit", "numTaxDeduct", "numGrossSal", "numTotCostComp", "numOnceOff",
                             "numPenContPerc", "numPenPercentage", "numEmpEUIF", "numEmpRUIF", "numUIFLimit",
                             "numSkillPercent", "numProvContPerc", "numCCProvContPerc", "optTAIncRate80",
                             "optCompCarFBRate20", "optCompCarMPYes", "cmdSetupOK", "cmdOk", "cmdSettings",
                             "cmdPrint", "cmdPD", "cmdVR", "cmdCancel", "Text1"})
        QVERIFY2(w.findChild<QWidget*>(QLatin1String(name)), name);
    // Not only hidden but absent: a back window has no cost-to-company copy of the salary field,
    // while a forward window must have one.
    QCOMPARE(w.findChild<QWidget*>("numCCNetMonSalReq") != nullptr, !f.back());
    QVERIFY(showActive(&w));
    // Checked after showActive(), because isVisible() is false for every child of a window that is
    // not on screen. Unlike the field above, this one exists in all four windows and is merely
    // hidden in the forward ones.
    QCOMPARE(child<QWidget>(&w, "numMedDeduct")->isVisible(), f.back());
    auto* calc = child<QPushButton>(&w, "cmdCalculate");
    QVERIFY(calc->isDefault());
    QCOMPARE(calc->text(), QStringLiteral("&Calculate"));
    // The field needs room for two digits, since the annual windows count beneficiaries over
    // twelve months: three people make 36.
    QCOMPARE(child<QLineEdit>(&w, "numPMems")->maxLength() >= 2, true);
    auto* beneficiaries = child<gx::ui::NumberEdit>(&w, "numPMems");
    QCOMPARE(beneficiaries->maximum(), double(f.beneficiaryMax));
    QCOMPARE(child<gx::ui::NumberEdit>(&w, "numNetMonSalReq")->maximum(), 99999999.99);
    QVERIFY(!panelShowing(&w, "lblOverLimit"));
    QVERIFY(!panelShowing(&w, "lblOnceOff"));
    // Settings: the panel in front, the four buttons off until its OK.
    click(&w, "cmdSettings");
    QVERIFY(panelShowing(&w, "fraSetup"));
    for (const char* b : {"cmdOk", "cmdCalculate", "cmdSettings", "cmdPrint"})
        QVERIFY2(!child<QPushButton>(&w, b)->isEnabled(), b);
    // The percentages in the fresh store are within the limit, so OK closes the panel in the back
    // windows too.
    click(&w, "cmdSetupOK");
    QVERIFY(!panelShowing(&w, "fraSetup"));
    for (const char* b : {"cmdOk", "cmdCalculate", "cmdSettings", "cmdPrint"})
        QVERIFY2(child<QPushButton>(&w, b)->isEnabled(), b);
    const QString shot = QStringLiteral("salary-package-%1.png").arg(QLatin1String(f.window));
    typeInto(&w, "numAge", "40");
    // Annual inputs are twelve times the monthly ones: 240000 for 20000, 24000 for 2000, 36 for 3
    // and 1800 for 150. Both kinds of window thus show the same package in their screenshots.
    typeInto(&w, "numNetMonSalReq", f.annual() ? "240000" : "20000");
    typeInto(&w, "numMedAidCont", f.annual() ? "24000" : "2000");
    typeInto(&w, "numPMems", f.annual() ? "36" : "3");
    typeInto(&w, "txtOtherDet(1)", "Cellphone");
    typeInto(&w, "numOtherDet(1)", f.annual() ? "1800" : "150");
    click(&w, "cmdCalculate");
    screenshot(&w, shot.toLatin1().constData());
}

// Shares the rows of the captions test, one for each window.
void SalaryPackageWindowTest::fundPercentagesAreCheckedInTheBackWindowsOnly_data() {
    captionsAndControls_data();
}

// The sum goes from 20 + 7.5 = 27.5, at the limit, to 20 + 7.6 = 27.6. Both fields must still show
// what was typed, to three decimals, in all four windows; the difference between back and forward
// begins with Setup OK.
void SalaryPackageWindowTest::fundPercentagesAreCheckedInTheBackWindowsOnly() {
    QFETCH(int, form);
    const gx::SalaryPackageForm& f = *kForms[form];
    StoreFolder stores;
    SalaryPackageWindow w(stores.shared, f);
    QVERIFY(showActive(&w));
    click(&w, "cmdSettings");
    typeInto(&w, "numPenContPerc", "20");
    typeInto(&w, "numPenPercentage", "7.5");
    QCOMPARE(shown(&w, "numPenContPerc"), QStringLiteral("20.000"));
    QCOMPARE(shown(&w, "numPenPercentage"), QStringLiteral("7.500"));
    // Never cleared while typing; Setup OK in a back window names the limit and saves nothing.
    const auto before = gx::loadSettings(stores.shared.settingsStorePath).settings;
    typeInto(&w, "numPenPercentage", "7.6");
    QCOMPARE(shown(&w, "numPenContPerc"), QStringLiteral("20.000"));
    QCOMPARE(shown(&w, "numPenPercentage"), QStringLiteral("7.600"));
    // Created just before the click, so the count covers what Setup OK raises and nothing from the
    // typing.
    gx::ui::MessageRecorder seen;
    click(&w, "cmdSetupOK");
    QCOMPARE(seen.count(), f.back() ? 1 : 0);
    if (f.back())
        QVERIFY(QString::fromStdString(seen.last().text).contains("27.5%"));
    // A refusal leaves the panel open for correction. A forward window closes it, and 20 and 7.6
    // are then found in the store.
    QCOMPARE(panelShowing(&w, "fraSetup"), f.back());
    const auto stored = gx::loadSettings(stores.shared.settingsStorePath).settings;
    QCOMPARE(stored.pensionPercent, f.back() ? before.pensionPercent : 20.0);
    QCOMPARE(stored.employerPensionPercent, f.back() ? before.employerPensionPercent : 7.6);
}

// The gross salary is the net one with its deductions added back: 10000 + 466.89 tax + 105.73 UIF
// = 10572.62. The UIF is itself 1% of that gross figure, so the result has to agree with its own
// deduction.
void SalaryPackageWindowTest::calculateShowsTheGrossSalary() {
    StoreFolder stores;
    SalaryPackageWindow w(stores.shared, gx::kGrossupMonthly);
    QVERIFY(showActive(&w));
    typeInto(&w, "numAge", "40");
    typeInto(&w, "numNetMonSalReq", "10000");
    // Return reaches Calculate because that is the window's default button. Giving another button
    // that role would break this step.
    QTest::keyClick(child<QWidget>(&w, "numNetMonSalReq"), Qt::Key_Return); // the default button
    QCOMPARE(shown(&w, "numMAns"), QStringLiteral("466.89"));
    QCOMPARE(shown(&w, "numUIFCont"), QStringLiteral("105.73"));
    QCOMPARE(shown(&w, "numGrossSal"), QStringLiteral("10 572.62"));
    // The gross salary plus the employer's UIF and the skills levy, 105.73 each: 10572.62 + 211.46
    // = 10784.08.
    QCOMPARE(shown(&w, "numTotCostComp"), QStringLiteral("10 784.08"));
}

void SalaryPackageWindowTest::aPackagesCostToCompanyCountsTheEmployerFundOnce_data() {
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("costToCompany");
    // The package plus the employer's UIF and the skills levy; the employer's fund is inside it.
    QTest::newRow("frmFTaxMon") << 2 << "20000" << "20 365.00";
    QTest::newRow("frmFTaxAnn") << 3 << "240000" << "244 380.00";
}

void SalaryPackageWindowTest::aPackagesCostToCompanyCountsTheEmployerFundOnce() {
    QFETCH(int, form);
    QFETCH(QString, package);
    QFETCH(QString, costToCompany);
    StoreFolder stores;
    // The rates go into the store before the window is built, since this test never opens the
    // Setup panel. The UIF limit of 20000 equals the monthly package, so it does not cut the 1%.
    gx::Settings s = gx::loadSettings(stores.shared.settingsStorePath).settings;
    s.employeeUIF = s.employerUIF = s.skillsLevy = 1;
    s.uifLimit = 20000;
    s.pensionPercent = 7.5;
    s.employerPensionPercent = 10;
    QVERIFY(gx::saveSettings(stores.shared.settingsStorePath, s, gx::allSetupColumns()).ok);
    SalaryPackageWindow w(stores.shared, *kForms[form]);
    QVERIFY(showActive(&w));
    typeInto(&w, "numAge", "40");
    typeInto(&w, "numNetMonSalReq", package);
    click(&w, "cmdCalculate");
    // The employer's 10% of the package is shown in its own field, 2000 a month or 24000 a year,
    // yet the total below does not rise by it.
    QCOMPARE(shown(&w, "numCCRFundCont"), QString::fromLatin1(form == 2 ? "2 000.00" : "24 000.00"));
    QCOMPARE(shown(&w, "numTotCostComp"), costToCompany);
}

// The stored 20 + 20 = 40 is over the limit, which in a forward window brings a warning and a
// disabled Print button but no refusal.
void SalaryPackageWindowTest::warningLineKeepsTheWindowSizeAndBlocksPrint() {
    StoreFolder stores;
    storePercentages(stores, 20, 20); // saved by a forward window, which does not check the sum
    SalaryPackageWindow w(stores.shared, gx::kForwardMonthly);
    QVERIFY(showActive(&w));
    // Measured once the window is on screen and before the warning appears, to compare with the
    // height while the line shows and after it has gone.
    const int normal = w.height();
    typeInto(&w, "numAge", "40");
    typeInto(&w, "numNetMonSalReq", "20000");
    click(&w, "cmdCalculate");
    QVERIFY(panelShowing(&w, "lblOverLimit"));
    QCOMPARE(child<QLabel>(&w, "lblOverLimit")->text(), QStringLiteral("R/Fund contributions exceed allowable limits!"));
    QCOMPARE(w.height(), normal); // its room was kept: nothing grows or jumps
    auto* print = child<QPushButton>(&w, "cmdPrint");
    QVERIFY(!print->isEnabled());
    // The line has to end above the buttons, so that it covers none of them.
    QVERIFY(child<QWidget>(&w, "lblOverLimit")->geometry().bottom() < print->geometry().top());
    screenshot(&w, "salary-package-over-limit.png");
    click(&w, "cmdSettings");
    // 5 + 5 = 10 is well within the limit. Calculate is not pressed again in this test, so the
    // warning can go only if Setup OK calculates.
    typeInto(&w, "numPenContPerc", "5");
    typeInto(&w, "numPenPercentage", "5");
    click(&w, "cmdSetupOK"); // calculates again, within the limit
    QVERIFY(!panelShowing(&w, "lblOverLimit"));
    QCOMPARE(w.height(), normal);
    QVERIFY(print->isEnabled());
}

// The note shows the car's full value while the employer's cost field is empty. A cost of 4500
// makes it a car with a running cost, and the next Calculate hides the note.
void SalaryPackageWindowTest::onceOffNoteForACarBoughtOutright() {
    StoreFolder stores;
    SalaryPackageWindow w(stores.shared, gx::kGrossupMonthly);
    QVERIFY(showActive(&w));
    typeInto(&w, "numAge", "40");
    typeInto(&w, "numNetMonSalReq", "20000");
    typeInto(&w, "numCompCar", "250000");
    click(&w, "cmdCalculate");
    QVERIFY(panelShowing(&w, "lblOnceOff"));
    QCOMPARE(shown(&w, "numOnceOff"), QStringLiteral("250 000.00"));
    QVERIFY(captions(&w).contains(QStringLiteral("(plus a \"once-off\" cost of R")));
    typeInto(&w, "numCCCompCar", "4500");
    click(&w, "cmdCalculate");
    QVERIFY(!panelShowing(&w, "lblOnceOff"));
}

// The comparison lets an equal amount through: benefits of 5000 against a required 5000 raise no
// message, and one cent more does.
void SalaryPackageWindowTest::fringeBenefitMessage() {
    StoreFolder stores;
    SalaryPackageWindow w(stores.shared, gx::kGrossupMonthly);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeInto(&w, "numNetMonSalReq", "5000");
    typeInto(&w, "numTravAll", "5000");
    click(&w, "cmdCalculate");
    QCOMPARE(seen.count(), 0);
    typeInto(&w, "numTravAll", "5000.01");
    // The cost-to-company field follows the typed allowance at once, before Calculate is pressed.
    QCOMPARE(shown(&w, "numCCTravAll"), QStringLiteral("5 000.01"));
    click(&w, "cmdCalculate");
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().text, std::string("Fringe benefits more than salary required!"));
    QCOMPARE(seen.last().title, std::string("Grossup 2025"));
}

// Covers the whole way from the button to the preview. Print is pressed without Calculate, since
// it calculates first, and the name is typed while the panel is open so that it goes into the row.
void SalaryPackageWindowTest::printWritesTheRowAndShowsThePreview() {
    StoreFolder stores;
    SalaryPackageWindow w(stores.shared, gx::kForwardAnnual);
    QVERIFY(showActive(&w));
    typeInto(&w, "numAge", "40");
    typeInto(&w, "numNetMonSalReq", "240000");
    click(&w, "cmdPrint");
    QVERIFY(panelShowing(&w, "fraPrint"));
    QVERIFY(!child<QPushButton>(&w, "cmdCalculate")->isEnabled());
    QVERIFY(captions(&w).contains(QStringLiteral("(max.50 chrs.)")));
    typeInto(&w, "Text1", "T. Payer");
    MessageRecorder seen;
    // Viewing closes the panel, frees the buttons, writes the row to the report store and opens
    // the preview. The checks below take these in turn, and a message at this point would mean
    // that one of the steps had failed.
    click(&w, "cmdVR");
    QCOMPARE(seen.count(), 0);
    QVERIFY(!panelShowing(&w, "fraPrint"));
    QVERIFY(child<QPushButton>(&w, "cmdCalculate")->isEnabled());
    QCOMPARE(stores.shared.printDestination, std::int16_t(0));
    // Read from the report store on disk, so it shows that the row was really written and not just
    // built in memory. The title also tells the annual window's row from the monthly one's.
    const auto title = reportValue(stores.shared.reportStorePath, "SalPackage", "MonAnn");
    QVERIFY(title.has_value());
    QCOMPARE(std::get<std::string>(*title), std::string("ZidurevAva Salary Package Calculation : Annual"));
    const auto name = reportValue(stores.shared.reportStorePath, "SalPackage", "TPName");
    QCOMPARE(std::get<std::string>(*name), std::string("T. Payer"));
    auto* preview = newestPreview();
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(),
             QStringLiteral("ZidurevAva2020 Annual - To export printout click on the suitcase button or goto Help"));
}

// Each menu entry is triggered twice: the first time must open its window in front, and the second
// must not create another.
void SalaryPackageWindowTest::menuEntriesOpenTheFourWindowsCascaded() {
    StoreFolder stores;
    MessageRecorder seen;
    gx::ui::MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    const std::pair<const char*, const gx::SalaryPackageForm*> entries[] = {
        {"mnuMuralMon", &gx::kGrossupMonthly},
        {"mnuMuralAnn", &gx::kGrossupAnnual},
        {"mnuFTaxMon", &gx::kForwardMonthly},
        {"mnuFTaxAnn", &gx::kForwardAnnual},
    };
    // Starts outside the area, so that a first window placed at 0, 0 still counts as below and
    // right of it.
    QPoint previous(-1, -1);
    qsizetype opened = 0;
    for (const auto& [action, form] : entries) {
        auto* a = main.findChild<QAction*>(QLatin1String(action));
        QVERIFY2(a && a->isEnabled(), action);
        a->trigger();
        auto* window = qobject_cast<SalaryPackageWindow*>(main.findWindow(QLatin1String(form->window)));
        QVERIFY2(window, form->window);
        QCOMPARE(window->windowTitle(), QLatin1String(form->caption) + " - 2025 tax year");
        // The MDI area wraps each window in a QMdiSubWindow, and it is this frame that has a
        // position in the area and can be the active one.
        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QVERIFY(frame);
        QCOMPARE(main.mdiArea()->activeSubWindow(), frame);
        // Cascaded: each newly opened window sits below and right of the one before.
        QVERIFY(frame->pos().x() > previous.x() && frame->pos().y() > previous.y());
        previous = frame->pos();
        a->trigger(); // open already: brought forward, not opened twice
        // Counts one window more for each entry, checked after the second trigger, so a duplicate
        // would show at once and under the entry that caused it.
        QCOMPARE(main.findChildren<SalaryPackageWindow*>().size(), ++opened);
    }
    QCOMPARE(main.findChildren<SalaryPackageWindow*>().size(), qsizetype(4));
}

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// at the end, after the class is complete.
QTEST_MAIN(SalaryPackageWindowTest)
#include "salary_package_window_test.moc"
