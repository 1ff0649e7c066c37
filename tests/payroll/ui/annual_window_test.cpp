// The annual window (frmAnnual) driven as a user drives it: typed amounts and dates, the
// beneficiary grid and its Duplicate button, the moving date limits and their messages, the
// Setup panel and the printout.
#include "payroll/ui/annual_window.h"
#include "../../support/tax_window_support.h"
#include "taxengine/day_number.h"
#include "widgets/message_box.h"

using gx::ui::AnnualWindow;
using gx::ui::MessageRecorder;
using namespace gx::test;

namespace {

using Entries = QStringList; // "control=text"

// Types the entries in list order, splitting each at its first '='. Order matters to the caller: a
// start date listed first is in force before the amounts and counts after it are typed. The
// temporary from toLatin1() lives until the end of the whole statement, so the pointer passed to
// typeInto stays valid during the call.
void typeEntries(QWidget* w, const Entries& entries) {
    for (const QString& e : entries)
        typeInto(w, e.section('=', 0, 0).toLatin1().constData(), e.section('=', 1));
}

// Compares what each named control shows with the text after the '='. QVERIFY2 returns from the
// function it stands in, so the first mismatch ends this helper and marks the test as failed, but
// the calling test carries on with its next statement.
void checkShown(QWidget* w, const Entries& expected) {
    for (const QString& e : expected) {
        // Kept in a variable because its pointer is needed both in the comparison and in the
        // failure message.
        const QByteArray control = e.section('=', 0, 0).toLatin1();
        QVERIFY2(shown(w, control.constData()) == e.section('=', 1),
                 qPrintable(e + " but shows " + shown(w, control.constData())));
    }
}

// Builds a grid cell's control name from the calendar month, not from its place in the tax year:
// cell(3) is March, the first cell in the row, and cell(2) is February, the last.
QByteArray cell(int month) {
    return QByteArray("numAnnCalcBens(") + QByteArray::number(month) + ")";
}

// Every grid cell showing `count`, except the months listed as cleared (showing 0).
Entries grid(int count, std::initializer_list<int> cleared = {}) {
    // As an example, grid(2, {3, 4, 5, 6}) expects 0 in March to June and 2 in the other eight
    // cells.
    Entries out;
    for (int m = 1; m <= 12; ++m) {
        const bool zero = std::find(cleared.begin(), cleared.end(), m) != cleared.end();
        out << QString::fromLatin1(cell(m)) + "=" + QString::number(zero ? 0 : count);
    }
    return out;
}

const QString kTooMany = "Only a maximum of 24 are allowed i.e. Principal member & first beneficiary!";
// The message for a refused start date names the whole tax year, even when an earlier end date is
// what rules the entry out.
const QString kFixedRange =
    "The date entered is not correct please enter a date between 01/03/2024 and 28/02/2025";

} // namespace

// Qt Test runs the private slots as tests, apart from init() and the _data slots, which supply the
// rows for the test of the same name. Each test builds its own StoreFolder and window, so stored
// settings and typed values do not pass from one to another.
class AnnualWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. A check that fails returns at once and may leave a
    // preview open; closing it here keeps newestPreview() from finding a stale one.
    void init() { closePreviews(); }
    void openingShowsTheStartingValues();
    void typedValuesAndCalculate_data();
    void typedValuesAndCalculate();
    void gridCellAbove24OnLeaving();
    void duplicateCapsThenCopiesMarch();
    void dateLimitsFollowTheOtherDate();
    void dateEditsRejectEntries_data();
    void dateEditsRejectEntries();
    void setupPanelDisablesButtonsAndSaves();
    void viewReportInEnglish();
};

void AnnualWindowTest::openingShowsTheStartingValues() {
    StoreFolder stores;
    AnnualWindow w(stores.shared);
    QVERIFY(showActive(&w));
    QCOMPARE(w.objectName(), QString("frmAnnual"));
    QCOMPARE(w.windowTitle(), QString("Annual - 2025 tax year"));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    checkShown(&w, Entries{"silgEdit1=0", "silgEdit2=0", "numEmpERMedAidCont=0", "numEmpEEMedAidCont=0",
                           "numEmpRRFundCont=0", "numEmpERFundCont=0", "numDirFees=0", "silgEdit4=0",
                           "silgEdit8=0", "dtStartDate=01/03/2024", "dtEndDate=28/02/2025",
                           "numAllowableRFundDed=0", "numMAns=0.00", "numTaxCredit=0.00",
                           "numMTCForContri=0.00", "numTaxLiability=0.00", "numAns(1)=0.00"} +
                       grid(0));

    const QStringList texts = captions(&w);
    for (const char* c : {"Age",
                          "Salary/remuneration",
                          "Employer's med aid contrib.",
                          "Employee's med aid contrib.",
                          "Employer's R/Fund contributions ",
                          "Employee's R/Fund contributions",
                          "Commissions",
                          "Bonus",
                          "Travel allowance received",
                          "Number of Medical Aid Beneficiaries ",
                          "Allowable R/Fund deduction",
                          "Start date",
                          "End date",
                          "Tax liability",
                          "Tax credits for beneficiaries",
                          "Tax credits for contributions",
                          "Total tax deduction",
                          "PAYE",
                          "Employee name :",
                          "Setup"})
        QVERIFY2(texts.contains(QString::fromLatin1(c)), c);
    QCOMPARE(texts.count("R"), 8 + 6 + 1); // eight amounts, six results, the UIF limit

    // The grid runs in tax-year order, each cell under its month's label.
    const char* labels[12] = {"Mar", "Apr", "May", "Jun", "Jul", "Aug",
                              "Sep", "Oct", "Nov", "Dec", "Jan", "Feb"};
    // Matched to labels by index: position 10 is "Jan" and month 1. The jump from 12 back to 1 is
    // where tax-year order and calendar numbering part.
    const int months[12] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2};
    int lastX = -1;
    for (int i = 0; i < 12; ++i) {
        auto* edit = child<QWidget>(&w, cell(months[i]).constData());
        QVERIFY(edit);
        // Mapped to window coordinates, so that the positions can be compared whatever parent
        // widget an edit sits in.
        const int x = edit->mapTo(&w, QPoint(0, 0)).x();
        QVERIFY2(x > lastX, labels[i]);
        lastX = x;
        bool labelled = false;
        // The text alone is not enough: the label must also have this edit as its buddy, which
        // ties the caption to its cell for keyboard shortcuts as well.
        for (auto* l : w.findChildren<QLabel*>())
            labelled = labelled || (l->text() == labels[i] && l->buddy() == edit);
        QVERIFY2(labelled, labels[i]);
    }
    QCOMPARE(child<QPushButton>(&w, "cmdDuplicate")->text(), QString("Duplicate March to all 12 months "));
    // The two older fields under the frame are there but never seen.
    QVERIFY(!child<QWidget>(&w, "numMedAidBens")->isVisible());
    QVERIFY(!child<QWidget>(&w, "silgEdit15")->isVisible());
    // typedValuesAndCalculate leans on this, pressing Enter in the salary edit where a user might
    // click Calculate.
    QVERIFY(child<QPushButton>(&w, "cmdCalculate")->isDefault());
}

// Each row gives the entries to type, whether to press Duplicate afterwards, whether to calculate
// through the Setup panel at the 20% rate instead of with Enter, and the texts then expected.
// Controls left out of the expected list are not checked.
void AnnualWindowTest::typedValuesAndCalculate_data() {
    QTest::addColumn<Entries>("typed");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("rate20");
    QTest::addColumn<Entries>("expected");
    // 42678 on 237100, less the primary rebate 17235.
    QTest::newRow("salary at the top of the first band")
        << Entries{"silgEdit1=40", "silgEdit2=237100"} << false << false
        << Entries{"numAllowableRFundDed=0", "numMAns=25 443.00",         "numTaxCredit=0.00",
                   "numMTCForContri=0.00",   "numTaxLiability=25 443.00", "numAns(1)=25 443.00"};
    // Deduction 30000 (within 27.5% of 444000). Regular 394000, with the bonus 414000:
    // 77362 + 31% of 43500 = 90847, less 17235 = 73612. Two members all year: 12 x 728.
    QTest::newRow("deduction, bonus, two members all year")
        << Entries{"silgEdit1=40",           "silgEdit2=400000", "numEmpERMedAidCont=24000",
                   "numEmpERFundCont=30000", "silgEdit4=20000",  QString::fromLatin1(cell(3)) + "=2"}
        << true << false
        << (Entries{"numAllowableRFundDed=30 000", "numMAns=73 612.00", "numTaxCredit=8 736.00",
                    "numMTCForContri=0.00", "numTaxLiability=64 876.00", "numAns(1)=64 876.00"} +
            grid(2));
    // 01/07/2024 to 28/02/2025 is 243 days: 120000 x 365 / 243 taxed at 18%, less 17235, times
    // 243 / 365 = 10125.74. Eight months of two members: 5824; March to June are cleared.
    QTest::newRow("part of the year clears the months before it")
        << Entries{"dtStartDate=01072024", "silgEdit1=40", "silgEdit2=120000", "numEmpEEMedAidCont=2400",
                   QString::fromLatin1(cell(3)) + "=2"}
        << true << false
        << (Entries{"numMAns=10 125.74", "numTaxCredit=5 824.00", "numTaxLiability=4 301.74",
                    "numAns(1)=4 301.74"} +
            grid(2, {3, 4, 5, 6}));
    // A fifth of 50001 is taxable: 210001.20 at 18% = 37800.216, less 17235, cut to whole rand
    // because there is an allowance.
    QTest::newRow("20% of a travel allowance, whole rand")
        << Entries{"silgEdit1=40", "silgEdit2=200001", "silgEdit8=50001"} << false << true
        << Entries{"numMAns=20 565.00", "numTaxLiability=20 565.00", "numAns(1)=20 565.00"};
}

void AnnualWindowTest::typedValuesAndCalculate() {
    QFETCH(Entries, typed);
    QFETCH(bool, duplicate);
    QFETCH(bool, rate20);
    QFETCH(Entries, expected);
    // A new store per row, so the 20% rate that one row saves through Setup OK cannot reach the
    // next.
    StoreFolder stores;
    AnnualWindow w(stores.shared);
    QVERIFY(showActive(&w));
    // Created once the window is open, so the count covers only messages raised by typing and
    // calculating.
    MessageRecorder seen;
    typeEntries(&w, typed);
    if (duplicate)
        click(&w, "cmdDuplicate");
    if (rate20) {
        // The rate is chosen in the Setup panel; its O&K recalculates.
        click(&w, "cmdSettings");
        click(&w, "optTAIncRate20");
        click(&w, "cmdSetupOK");
    } else {
        QCOMPARE(shown(&w, "numMAns"), QString()); // nothing recalculated while typing: out of date, blank
        // This path calculates by keyboard from inside an edit, while the rate path above relies
        // on Setup OK to do it.
        auto* salary = child<QWidget>(&w, "silgEdit2");
        salary->setFocus();
        QTest::keyClick(salary, Qt::Key_Enter);
    }
    QCOMPARE(seen.count(), 0);
    checkShown(&w, expected);
}

void AnnualWindowTest::gridCellAbove24OnLeaving() {
    StoreFolder stores;
    AnnualWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    // The last argument keeps typeInto from leaving the cell, so the 30 is still being edited when
    // the count is read. The Tab that follows is what sets off the check.
    typeInto(&w, cell(5).constData(), "30", false);
    QCOMPARE(seen.count(), 0); // only when the cell is left
    QTest::keyClick(child<QWidget>(&w, cell(5).constData()), Qt::Key_Tab);
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Grossup 2025"));
    QCOMPARE(QString::fromStdString(seen.last().text), kTooMany);
    // The cap has to reach both the edit and the model; otherwise the window would show one count
    // and calculate with another.
    QCOMPARE(shown(&w, cell(5).constData()), QString("24"));
    QCOMPARE(w.annualModel().beneficiaries(5), 24);
    // 24 itself is allowed.
    typeInto(&w, cell(6).constData(), "24");
    QCOMPARE(seen.count(), 1);
}

void AnnualWindowTest::duplicateCapsThenCopiesMarch() {
    StoreFolder stores;
    AnnualWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeInto(&w, "numEmpERMedAidCont", "1");
    typeInto(&w, cell(3).constData(), "3");
    click(&w, "cmdDuplicate");
    QCOMPARE(seen.count(), 0);
    // Duplicate fills all twelve cells with March's 3 without a message, since 3 is within the
    // limit.
    checkShown(&w, grid(3));
    QCOMPARE(shown(&w, "numTaxCredit"), QString()); // Duplicate does not calculate: out of date, blank
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numTaxCredit"), QString("11 688.00")); // 12 x (728 + 246)

    // A March count above 24 still in the cell (Duplicate pressed without leaving it): the
    // message, then 24 everywhere.
    typeInto(&w, cell(3).constData(), "30", false);
    // QAbstractButton::click() presses the button without moving the focus, so the cell's own
    // check on leaving has not run. Duplicate must cap the 30 itself before copying it, and with
    // one message only, not a second one from the cell.
    child<QPushButton>(&w, "cmdDuplicate")->click();
    QCOMPARE(seen.count(), 1);
    QCOMPARE(QString::fromStdString(seen.last().text), kTooMany);
    QCOMPARE(seen.last().title, std::string("Grossup 2025"));
    checkShown(&w, grid(24));
}

void AnnualWindowTest::dateLimitsFollowTheOtherDate() {
    StoreFolder stores;
    AnnualWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    auto* start = child<gx::ui::DateEdit>(&w, "dtStartDate");
    auto* end = child<gx::ui::DateEdit>(&w, "dtEndDate");
    // The end date is moved first, so that the start edit's upper limit is already 30/06/2024 when
    // the start is typed.
    typeDate(&w, "dtEndDate", "30062024");
    typeDate(&w, "dtStartDate", "01062024");
    QCOMPARE(seen.count(), 0);
    QCOMPARE(start->maximumDate(), QDate(2024, 6, 30));
    // The end edit gets the focus before its limits are read. Its lower limit follows the start
    // date, while its upper limit stays at the end of the tax year, so the period can be made
    // longer again.
    end->setFocus();
    QCOMPARE(end->minimumDate(), QDate(2024, 6, 1));
    QCOMPARE(end->maximumDate(), QDate(2025, 2, 28));
    // A one-day period is allowed.
    typeDate(&w, "dtEndDate", "01062024");
    typeDate(&w, "dtStartDate", "01062024");
    QCOMPARE(seen.count(), 0);
    QCOMPARE(w.annualModel().startDate(), w.annualModel().endDate());
}

// "text" is the full message expected and "kept" is the date the edit must show again after the
// refusal.
void AnnualWindowTest::dateEditsRejectEntries_data() {
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    // Names the start date that dateEditsRejectEntries sets before typing. A change to that period
    // has to be made here and in the "kept" column too.
    const QString fromStart =
        "The date entered is not correct please enter a date between 01/06/2024 and 28/02/2025";
    // The period set beforehand is 01/06/2024 to 31/12/2024.
    QTest::newRow("start after the end date") << "dtStartDate"
                                              << "15012025" << kFixedRange << "01/06/2024";
    QTest::newRow("start before the year") << "dtStartDate"
                                           << "28022024" << kFixedRange << "01/06/2024";
    // April has 30 days, so 31/04/2024 has the right number of digits but is no date.
    QTest::newRow("start not a date") << "dtStartDate"
                                      << "31042024" << kFixedRange << "01/06/2024";
    QTest::newRow("end before the start date") << "dtEndDate"
                                               << "31052024" << fromStart << "31/12/2024";
    QTest::newRow("end after the year") << "dtEndDate"
                                        << "01032025" << fromStart << "31/12/2024";
    // Day and month without a year: an unfinished entry gets the same message as one out of range.
    QTest::newRow("end not a date") << "dtEndDate"
                                    << "3112" << fromStart << "31/12/2024";
}

void AnnualWindowTest::dateEditsRejectEntries() {
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    StoreFolder stores;
    AnnualWindow w(stores.shared);
    QVERIFY(showActive(&w));
    // Sets the period the rows assume. The recorder is created only after it, so the single
    // message counted below belongs to the refused entry.
    typeDate(&w, "dtEndDate", "31122024");
    typeDate(&w, "dtStartDate", "01062024");
    MessageRecorder seen;
    typeDate(&w, edit.toLatin1().constData(), typed);
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Incorrect Date"));
    QCOMPARE(QString::fromStdString(seen.last().text), text);
    QCOMPARE(seen.last().icon, gx::Message::Icon::Error);
    // The focus must be back in the refused edit, ready for another try, and not in whichever
    // control the user was moving to.
    QCOMPARE(QApplication::focusWidget()->objectName(), edit);
    QCOMPARE(shown(&w, edit.toLatin1().constData()), kept);
    // Both model dates are checked whichever edit was refused, so a refusal that disturbed the
    // other date would be noticed as well.
    QCOMPARE(gx::formatDate(w.annualModel().startDate()), std::string("01/06/2024"));
    QCOMPARE(gx::formatDate(w.annualModel().endDate()), std::string("31/12/2024"));
}

void AnnualWindowTest::setupPanelDisablesButtonsAndSaves() {
    StoreFolder stores;
    {
        // The window lives only in this inner block. The settings are read once it is gone, so
        // they come from the file and not from values still held by the window.
        AnnualWindow w(stores.shared);
        QVERIFY(showActive(&w));
        MessageRecorder seen;
        // Typed but not calculated. The tax checked at the end of the block can therefore only
        // come from the calculation that Setup OK makes.
        typeInto(&w, "silgEdit2", "237100");
        click(&w, "cmdSettings");
        QVERIFY(panelShowing(&w, "Frame3"));
        QCOMPARE(child<QGroupBox>(&w, "Frame3")->title(), QString("Setup"));
        for (const char* b : {"cmdOk", "cmdCalculate", "cmdSettings", "cmdPrint"})
            QVERIFY2(!child<QPushButton>(&w, b)->isEnabled(), b);
        typeInto(&w, "numSkillPercent", "1.5");
        typeInto(&w, "numEmpRUIF", "0.75");
        click(&w, "cmdSetupOK");
        QCOMPARE(seen.count(), 0);
        QVERIFY(!panelShowing(&w, "Frame3"));
        for (const char* b : {"cmdOk", "cmdCalculate", "cmdSettings", "cmdPrint"})
            QVERIFY2(child<QPushButton>(&w, b)->isEnabled(), b);
        // Setup OK recalculated with the salary typed before.
        QCOMPARE(shown(&w, "numMAns"), QString("25 443.00"));
    }
    const gx::Settings saved = gx::loadSettings(stores.shared.settingsStorePath).settings;
    QCOMPARE(saved.skillsLevy, 1.5);
    QCOMPARE(saved.employerUIF, 0.75);
    // This percentage was not typed in the panel, so Setup OK must store it as it was.
    QCOMPARE(saved.employeeUIF, 1.0);
}

void AnnualWindowTest::viewReportInEnglish() {
    StoreFolder stores;
    AnnualWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeEntries(&w, {"silgEdit1=40", "silgEdit2=237100", "numEmpEEMedAidCont=100"});
    typeInto(&w, cell(3).constData(), "1");
    click(&w, "cmdDuplicate");
    click(&w, "cmdCalculate");
    click(&w, "cmdPrint");
    // The employee name box is filled only after cmdPrint has brought up the print panel.
    QVERIFY(panelShowing(&w, "fraPrint"));
    typeInto(&w, "Text1", "Sipho Dlamini");
    click(&w, "cmdVR");
    QCOMPARE(seen.count(), 0);
    QVERIFY(!panelShowing(&w, "fraPrint"));
    auto* preview = newestPreview();
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(),
             QString("Annual - To export printout click on the suitcase button or goto Help"));
    // Read back from the report store, so the printed data is checked even where the PDF step
    // below is skipped. The leading space is part of the English text; the Afrikaans line that the
    // daily window's test expects has none.
    const auto employee = reportValue(stores.shared.reportStorePath, "IRP5Ann", "Employee");
    // The result is dereferenced on the next line, so it has to be checked first.
    QVERIFY(employee);
    QCOMPARE(std::get<std::string>(*employee), std::string(" For : Sipho Dlamini"));

    if (!havePdftotext())
        QSKIP("pdftotext is not installed");
    // Written into the test's own store folder, next to its databases.
    const QString pdf = QDir(stores.folder()).filePath("annual.pdf");
    // exportPdf() returns a value that tests false when the export worked, hence the negation.
    QVERIFY(!preview->exportPdf(pdf));
    const QString text = pdfText(pdf);
    // 25443 less twelve months of one member's 364.
    for (const char* s : {"Annual Check", "For : Sipho Dlamini", "25 443.00", "4 368.00", "21 075.00"})
        QVERIFY2(text.contains(QLatin1String(s)), qPrintable(QString(s) + " not in:\n" + text));
    closePreviews();
}

// Supplies main() with a QApplication, which widgets need. The .moc include after it is needed
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(AnnualWindowTest)
#include "annual_window_test.moc"
