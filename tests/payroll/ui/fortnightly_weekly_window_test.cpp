// The fortnightly (frmFortNight) and weekly (frmWeekly) windows: one window made for two pay
// periods. The same tests run for both with each period's figures and texts.
#include <QToolTip>

#include "payroll/ui/fortnightly_weekly_window.h"
#include "../../support/tax_window_support.h"
#include "widgets/message_box.h"

using gx::PayPeriod;
using gx::ui::FortnightlyWeeklyWindow;
using gx::ui::MessageRecorder;
using namespace gx::test;

// Lets the data tables carry the enum, since addColumn and QFETCH pass values by their meta type.
// The macro has to stand outside every namespace, so it comes before the unnamed one.
Q_DECLARE_METATYPE(gx::PayPeriod)

namespace {

using Entries = QStringList; // "control=text"

// Types the pairs in list order, so a later entry meets the window as the earlier ones left it.
// Only the text between the first and second '=' is typed; a text holding '=' itself would be cut.
void typeEntries(QWidget* w, const Entries& entries) {
    for (const QString& e : entries)
        typeInto(w, e.section('=', 0, 0).toLatin1().constData(), e.section('=', 1));
}

// A mismatch returns from this helper, not from the test that called it: the first wrong control
// is reported and the later pairs go unchecked. The message gives the pair and the text found, as
// in "numMAns=2 545.08 but shows 0.00".
void checkShown(QWidget* w, const Entries& expected) {
    for (const QString& e : expected) {
        const QByteArray control = e.section('=', 0, 0).toLatin1();
        QVERIFY2(shown(w, control.constData()) == e.section('=', 1),
                 qPrintable(e + " but shows " + shown(w, control.constData())));
    }
}

// numAllowableRFundDed is the one shown as a whole number, "0" against "0.00" for the rest; the
// opening test picks it out by this name.
const char* const kResults[] = {
    "numAllowableRFundDed", "numMAns1",        "numMAns2",       "numMAns3", "numMAns",
    "numTaxCredit",         "numMTCForContri", "numTaxLiability"};

} // namespace

class FortnightlyWeeklyWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row, so a preview left open by
    // a failed print is not taken for a later one.
    void init() { closePreviews(); }
    void openingShowsTheStartingValues_data();
    void openingShowsTheStartingValues();
    void typedValuesAndEnterCalculate_data();
    void typedValuesAndEnterCalculate();
    void dayCountsAreChecked_data();
    void dayCountsAreChecked();
    void twoDecimalAmountsAreReadAgainOnLeaving();
    void setupPanelConvertsTheMonthlyLimit();
    void fortnightlyThenWeeklyPrintRewriteOneRow();
};

void FortnightlyWeeklyWindowTest::openingShowsTheStartingValues_data() {
    QTest::addColumn<PayPeriod>("period");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("thisOne");
    QTest::addColumn<QString>("days");
    QTest::newRow("fortnightly") << PayPeriod::Fortnightly << "frmFortNight"
                                 << "Fortnightly"
                                 << "Normal fortnight"
                                 << "This fortnight"
                                 << "14";
    QTest::newRow("weekly") << PayPeriod::Weekly << "frmWeekly"
                            << "Weekly"
                            << "Normal work week"
                            << "This work week"
                            << "7";
}

void FortnightlyWeeklyWindowTest::openingShowsTheStartingValues() {
    QFETCH(PayPeriod, period);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, normal);
    QFETCH(QString, thisOne);
    QFETCH(QString, days);
    StoreFolder stores;
    // Made before the window, so that a message raised while the window is built or opened is
    // counted too.
    MessageRecorder seen;
    FortnightlyWeeklyWindow w(stores.shared, period);
    QVERIFY(showActive(&w));
    QCOMPARE(seen.count(), 0);
    QCOMPARE(w.objectName(), name);
    QCOMPARE(w.windowTitle(), caption + " - 2025 tax year");
    QCOMPARE(w.minimumSize(), w.maximumSize());
    // silgEdit21 holds the normal days and silgEdit22 the days of this period. Both start at the
    // full 14 or 7, so pay is not scaled for a part period until one of them is changed.
    checkShown(&w, {"silgEdit14=0", "numSalRemun=0.00", "numEmpERMedAidCont=0.00", "numEmpEEMedAidCont=0.00",
                    "numEmpRRFundCont=0", "numEmpERFundCont=0", "numComm=0.00", "sidbEdit4=0.00",
                    "sidbEdit6=0.00", "numMedAidBens=0", "silgEdit21=" + days, "silgEdit22=" + days});
    for (const char* r : kResults)
        QCOMPARE(shown(&w, r), QString(r == QLatin1String("numAllowableRFundDed") ? "0" : "0.00"));
    const QStringList texts = captions(&w);
    for (const QString& c : {normal, thisOne, QString("Travel allowance received"),
                             QString("Medical aid fund beneficiaries"), QString("UIF monthly limit")})
        QVERIFY2(texts.contains(c), qPrintable(c));
    QVERIFY(!child<QWidget>(&w, "dtMStartDate")); // no dates here
}

// The days scale the pay up before the year is taken: 7500 x 14 / 7 x 26 = 390000, and the tax for
// 14 days, 2545.08, is cut to 7 / 14 of it, 1272.54. UIF goes by the pay itself: 7500 is under
// 8174.77, so 1% is 75.00. In the cents row the employer's 500.25 joins the salary, and 1% of
// 10500.75 shows as 105.01. In the weekly row the employee's 100 adds nothing to the levy, 1% of
// 5000.
void FortnightlyWeeklyWindowTest::typedValuesAndEnterCalculate_data() {
    QTest::addColumn<PayPeriod>("period");
    QTest::addColumn<Entries>("typed");
    // Fields a row leaves out are not compared. The last figure is tax less credits: 603.79 -
    // 243.50 = 360.29 for the week.
    QTest::addColumn<Entries>("expected");
    // 26 x 15000 = 390000: 77362 + 31% of 19500 = 83407, less 17235, a 26th: 2545.08. The period
    // UIF limit 17712 x 12 / 26 = 8174.77 is below the base: 1% of it each.
    QTest::newRow("fortnight, full") << PayPeriod::Fortnightly
                                     << Entries{"silgEdit14=40", "numSalRemun=15000"}
                                     << Entries{"numAllowableRFundDed=0", "numMAns1=81.75",
                                                "numMAns2=81.75",         "numMAns3=150.00",
                                                "numMAns=2 545.08",        "numTaxCredit=0.00",
                                                "numMTCForContri=0.00",   "numTaxLiability=2 545.08"};
    // Half the days with half the pay: the same annual figure, half the regular tax.
    QTest::newRow("fortnight, 7 of 14 days")
        << PayPeriod::Fortnightly << Entries{"silgEdit14=40", "numSalRemun=7500", "silgEdit22=7"}
        << Entries{"numMAns1=75.00", "numMAns2=75.00", "numMAns3=75.00", "numMAns=1 272.54",
                   "numTaxLiability=1 272.54"};
    // Cents: 26 x 10500.75 = 273019.50: 42678 + 26% of 35919.50 = 52017.07, less 17235, a 26th:
    // 1337.77. One member: half a month's 364.
    QTest::newRow("fortnight, cents and one member")
        << PayPeriod::Fortnightly
        << Entries{"silgEdit14=40", "numSalRemun=10000.50", "numEmpERMedAidCont=500.25", "numMedAidBens=1"}
        << Entries{"numMAns=1 337.77", "numTaxCredit=182.00", "numTaxLiability=1 155.77", "numMAns3=105.01",
                   "numMAns1=81.75"};
    // 52 x 5000 = 260000: 42678 + 26% of 22900 = 48632, less 17235, a 52nd: 603.79. Three
    // members: a quarter of 974. Limit 17712 x 12 / 52 = 4087.38.
    QTest::newRow("week, three members")
        << PayPeriod::Weekly
        << Entries{"silgEdit14=40", "numSalRemun=5000", "numEmpEEMedAidCont=100", "numMedAidBens=3"}
        << Entries{"numAllowableRFundDed=0", "numMAns1=40.87",        "numMAns2=40.87",
                   "numMAns3=50.00",         "numMAns=603.79",        "numTaxCredit=243.50",
                   "numMTCForContri=0.00",   "numTaxLiability=360.29"};
}

void FortnightlyWeeklyWindowTest::typedValuesAndEnterCalculate() {
    QFETCH(PayPeriod, period);
    QFETCH(Entries, typed);
    QFETCH(Entries, expected);
    StoreFolder stores;
    FortnightlyWeeklyWindow w(stores.shared, period);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeEntries(&w, typed);
    QCOMPARE(shown(&w, "numMAns"), QString()); // typed, not calculated: out of date, blank
    auto* age = child<QWidget>(&w, "silgEdit14");
    // Enter is pressed in an ordinary edit, not on a button, so the figures show that the key by
    // itself starts the calculation.
    age->setFocus();
    QTest::keyClick(age, Qt::Key_Return);
    QCOMPARE(seen.count(), 0);
    checkShown(&w, expected);
}

// The two refusals differ in focus: too many days leave it on the button just clicked, zero days
// move it to the edit to correct. The weekly messages write 'work-week' with a hyphen, unlike the
// caption "This work week", and the texts are compared whole.
void FortnightlyWeeklyWindowTest::dayCountsAreChecked_data() {
    QTest::addColumn<PayPeriod>("period");
    QTest::addColumn<QString>("normal");
    QTest::addColumn<QString>("thisOne");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focus");
    QTest::newRow("fortnight: this above normal")
        << PayPeriod::Fortnightly << "10"
        << "11"
        << "The number of 'Normal fortnight' days must be = to or larger than 'This fortnight'."
        << "cmdCalculate";
    QTest::newRow("week: this above normal")
        << PayPeriod::Weekly << "5"
        << "6"
        << "The number of 'Normal work-week' days must be = to or larger than 'This work-week'."
        << "cmdCalculate";
    QTest::newRow("fortnight: no days") << PayPeriod::Fortnightly << "14"
                                        << "0"
                                        << "The number of 'This fortnight' days must be larger than 0."
                                        << "silgEdit22";
    QTest::newRow("week: no days") << PayPeriod::Weekly << "7"
                                   << "0"
                                   << "The number of 'This work-week' days must be larger than 0."
                                   << "silgEdit22";
}

void FortnightlyWeeklyWindowTest::dayCountsAreChecked() {
    QFETCH(PayPeriod, period);
    QFETCH(QString, normal);
    QFETCH(QString, thisOne);
    QFETCH(QString, text);
    QFETCH(QString, focus);
    StoreFolder stores;
    FortnightlyWeeklyWindow w(stores.shared, period);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeInto(&w, "numSalRemun", "5000");
    click(&w, "cmdCalculate");
    const QString before = shown(&w, "numMAns");
    // A salary of 5000 must give some tax in both periods, 603.79 for a full week, so that the
    // comparison at the end has a real figure to differ from.
    QVERIFY(before != "0.00");

    // The salary changes along with the counts, so a calculation that slipped past the refusal
    // would show a new figure and a result left standing would show the old one.
    typeInto(&w, "numSalRemun", "9000");
    typeInto(&w, "silgEdit21", normal);
    typeInto(&w, "silgEdit22", thisOne);
    click(&w, "cmdCalculate");
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Incorrect Number of Days"));
    QCOMPARE(QString::fromStdString(seen.last().text), text);
    QCOMPARE(seen.last().icon, gx::Message::Icon::Error);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(shown(&w, "numMAns"), QString()); // refused: no figure of the old salary beside the new one

    // Equal counts are accepted.
    typeInto(&w, "silgEdit22", normal);
    // The count stays at one because this click adds no message. The figure differs from the first
    // since it now comes from a salary of 9000.
    click(&w, "cmdCalculate");
    QCOMPARE(seen.count(), 1);
    QVERIFY(shown(&w, "numMAns") != before);
}

void FortnightlyWeeklyWindowTest::twoDecimalAmountsAreReadAgainOnLeaving() {
    StoreFolder stores;
    FortnightlyWeeklyWindow w(stores.shared, PayPeriod::Fortnightly);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeInto(&w, "numSalRemun", "1234.5");
    // On leaving, the edit rewrites its text with a space between thousands and two decimals,
    // while the model holds the plain number.
    QCOMPARE(shown(&w, "numSalRemun"), QString("1 234.50"));
    QCOMPARE(w.periodModel().salary(), 1234.5);
    typeInto(&w, "sidbEdit4", "");
    QCOMPARE(shown(&w, "sidbEdit4"), QString("0.00"));
    QCOMPARE(w.periodModel().bonus(), 0.0);
    // Above the day-count edit's range: refused by the edit, the count stays, and the edit says
    // which counts it takes instead of going back silently.
    typeInto(&w, "silgEdit21", "15");
    QCOMPARE(shown(&w, "silgEdit21"), QString("14"));
    QCOMPARE(w.periodModel().normalDays(), 14);
    QCOMPARE(seen.count(), 0);
    // The tip may appear a little after the edit is left, so the check is repeated with events
    // running until it holds or Qt Test's time limit passes.
    QTRY_VERIFY2(QToolTip::text().startsWith("15 is outside") && QToolTip::text().contains("from 0 to 14"),
             qPrintable(QToolTip::text()));
}

void FortnightlyWeeklyWindowTest::setupPanelConvertsTheMonthlyLimit() {
    StoreFolder stores;
    FortnightlyWeeklyWindow w(stores.shared, PayPeriod::Weekly);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    // At the delivered limit this salary is capped, 1% of 4087.38 = 40.87, so the 50.00 expected
    // below needs the new limit.
    typeInto(&w, "numSalRemun", "5000");
    click(&w, "cmdSettings");
    for (const char* b : {"cmdOk", "cmdCalculate", "cmdSettings", "cmdPrint"})
        QVERIFY2(!child<QPushButton>(&w, b)->isEnabled(), b);
    typeInto(&w, "numUIFLimit", "26000"); // a week's share: 26000 x 12 / 52 = 6000
    // Setup OK both saves and recalculates; no click on Calculate comes before the figures are
    // read.
    click(&w, "cmdSetupOK");
    QCOMPARE(seen.count(), 0);
    QCOMPARE(shown(&w, "numMAns1"), QString("50.00")); // 1% of 5000, now under the limit
    // The store keeps the monthly figure as typed. The week's 6000 serves the calculation and must
    // not be written back.
    QCOMPARE(gx::loadSettings(stores.shared.settingsStorePath).settings.uifLimit, 26000.0);
}

void FortnightlyWeeklyWindowTest::fortnightlyThenWeeklyPrintRewriteOneRow() {
    StoreFolder stores;
    // Both windows work on the same shared data and so on one report store, where each print has
    // to replace the row the other left in IRP5Week.
    FortnightlyWeeklyWindow fortnight(stores.shared, PayPeriod::Fortnightly);
    FortnightlyWeeklyWindow week(stores.shared, PayPeriod::Weekly);
    MessageRecorder seen;
    struct Print {
        FortnightlyWeeklyWindow* window;
        const char* salary;
        double salaryValue;
        const char* type;
        const char* normal;
        const char* title;
    };
    // The fortnight comes round again so that the row is rewritten in both directions, fortnight
    // to week and back.
    const Print prints[] = {
        {&fortnight, "15000", 15000, "Fortnightly Check", "14",
         "FortNightly - To export printout click on the suitcase button or goto Help"},
        {&week, "5000", 5000, "Weekly Check", "7",
         "Weekly - To export printout click on the suitcase button or goto Help"},
        {&fortnight, "15000", 15000, "Fortnightly Check", "14",
         "FortNightly - To export printout click on the suitcase button or goto Help"},
    };
    for (const Print& p : prints) {
        QVERIFY(showActive(p.window));
        typeInto(p.window, "numSalRemun", p.salary);
        click(p.window, "cmdCalculate");
        click(p.window, "cmdPrint");
        click(p.window, "cmdVR");
        QCOMPARE(seen.count(), 0);
        auto* preview = newestPreview();
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QString(p.title));
        // reportValue fills in the number of rows; a print that added a row instead of replacing
        // it would give 2 on the second turn.
        int rows = 0;
        const auto type = reportValue(stores.shared.reportStorePath, "IRP5Week", "TypeAM", &rows);
        QVERIFY(type);
        QCOMPARE(rows, 1);
        QCOMPARE(std::get<std::string>(*type), std::string(p.type));
        QCOMPARE(std::get<double>(*reportValue(stores.shared.reportStorePath, "IRP5Week", "SalNum")),
                 p.salaryValue);
        // In these reports SDateNum holds the normal day count, 14 or 7, as a string rather than a
        // date.
        QCOMPARE(std::get<std::string>(*reportValue(stores.shared.reportStorePath, "IRP5Week", "SDateNum")),
                 std::string(p.normal));
        // Closed on each turn so that the next newestPreview cannot return this one.
        closePreviews();
    }
}

QTEST_MAIN(FortnightlyWeeklyWindowTest)
#include "fortnightly_weekly_window_test.moc"
