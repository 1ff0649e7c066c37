// The daily window (frmDaily): a day's pay typed and calculated, no refusals of its own, the
// Setup panel and the printout; and the notice of a settings store that had to be created.
#include "payroll/ui/daily_window.h"
#include "../../support/tax_window_support.h"
#include "widgets/message_box.h"

using gx::ui::DailyWindow;
using gx::ui::MessageRecorder;
using namespace gx::test;

namespace {

using Entries = QStringList; // "control=text"

void checkShown(QWidget* w, const Entries& expected) {
    for (const QString& e : expected) {
        const QByteArray control = e.section('=', 0, 0).toLatin1();
        QVERIFY2(shown(w, control.constData()) == e.section('=', 1),
                 qPrintable(e + " but shows " + shown(w, control.constData())));
    }
}

} // namespace

class DailyWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() { closePreviews(); }
    void openingShowsTheStartingValues();
    void typedValuesAndEnterCalculate_data();
    void typedValuesAndEnterCalculate();
    void aMissingSettingsStoreIsMadeWithoutAWarning();
    void setupPanelAndPrint();
};

void DailyWindowTest::openingShowsTheStartingValues() {
    StoreFolder stores;
    MessageRecorder seen;
    DailyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    QCOMPARE(seen.count(), 0);
    QCOMPARE(w.objectName(), QString("frmDaily"));
    QCOMPARE(w.windowTitle(), QString("Daily - 2025 tax year"));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    checkShown(&w, {"silgEdit23=0", "numSalRemun=0.00", "numEmpERMedAidCont=0.00", "numEmpEEMedAidCont=0.00",
                    "numEmpRRFundCont=0", "numEmpERFundCont=0", "numComm=0.00", "sidbEdit4=0.00",
                    "sidbEdit6=0.00", "numMedAidBens=0", "numAllowableRFundDed=0", "numMAns1=0.00",
                    "numMAns2=0.00", "numMAns3=0.00", "numMAns=0.00", "numTaxCredit=0.00",
                    "numMTCForContri=0.00", "numTaxLiability=0.00"});
    // Calculate with nothing typed is not refused.
    click(&w, "cmdCalculate");
    QCOMPARE(seen.count(), 0);
}

void DailyWindowTest::typedValuesAndEnterCalculate_data() {
    QTest::addColumn<Entries>("typed");
    QTest::addColumn<Entries>("expected");
    // 260 x 1000 = 260000: 42678 + 26% of 22900 = 48632, less 17235, over 260 days: 120.76. One
    // member: 12 x 364 / 260 = 16.80. The day's UIF limit 17712 x 12 / 260 = 817.48.
    QTest::newRow("a day's pay, one member")
        << Entries{"silgEdit23=40", "numSalRemun=1000", "numEmpEEMedAidCont=50", "numMedAidBens=1"}
        << Entries{"numAllowableRFundDed=0", "numMAns1=8.17",         "numMAns2=8.17",
                   "numMAns3=10.00",         "numMAns=120.76",        "numTaxCredit=16.80",
                   "numMTCForContri=0.00",   "numTaxLiability=103.96"};
    // A bonus and no pay: 260 x 0 + 5000 taxed 900 before rebates; the regular part is
    // -17235 / 260 = -66.29, so 900 - 66.29.
    QTest::newRow("a bonus alone") << Entries{"silgEdit23=40", "sidbEdit4=5000"}
                                   << Entries{"numMAns=833.71", "numTaxLiability=833.71", "numMAns1=8.17",
                                              "numMAns3=50.00"};
}

void DailyWindowTest::typedValuesAndEnterCalculate() {
    QFETCH(Entries, typed);
    QFETCH(Entries, expected);
    StoreFolder stores;
    DailyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    for (const QString& e : typed)
        typeInto(&w, e.section('=', 0, 0).toLatin1().constData(), e.section('=', 1));
    QCOMPARE(shown(&w, "numMAns"), QString()); // typed, not calculated: out of date, blank
    auto* salary = child<QWidget>(&w, "numSalRemun");
    salary->setFocus();
    QTest::keyClick(salary, Qt::Key_Enter);
    QCOMPARE(seen.count(), 0);
    checkShown(&w, expected);
}

void DailyWindowTest::aMissingSettingsStoreIsMadeWithoutAWarning() {
    // The first start in a data folder: nothing was lost, so nothing is said.
    StoreFolder stores(false);
    MessageRecorder seen;
    DailyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    QTest::qWait(50);
    QCOMPARE(seen.count(), 0);
    // The delivered values are in use, and now stored.
    click(&w, "cmdSettings");
    QCOMPARE(shown(&w, "numUIFLimit"), QString("17 712"));
    QVERIFY(QFile::exists(QString::fromStdString(stores.shared.settingsStorePath)));
}

void DailyWindowTest::setupPanelAndPrint() {
    StoreFolder stores;
    DailyWindow w(stores.shared);
    QVERIFY(showActive(&w));
    MessageRecorder seen;
    typeInto(&w, "numSalRemun", "1000");
    typeInto(&w, "sidbEdit6", "500");
    click(&w, "cmdSettings");
    QVERIFY(panelShowing(&w, "Frame3"));
    click(&w, "optTAIncRate20");
    typeInto(&w, "numSkillPercent", "0");
    click(&w, "cmdSetupOK");
    // 20% of 500 joins the 1000: a UIF base of 1100 above the limit; no levy.
    checkShown(&w, {"numMAns1=8.17", "numMAns3=0.00"});
    QCOMPARE(gx::loadSettings(stores.shared.settingsStorePath).settings.travelInclusionRate, 0.2);

    click(&w, "cmdPrint");
    typeInto(&w, "Text1", "Lerato Khumalo");
    click(&w, "Option2");
    click(&w, "cmdVR");
    QCOMPARE(seen.count(), 0);
    auto* preview = newestPreview();
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(),
             QString("Daily - To export printout click on the suitcase button or goto Help"));
    QCOMPARE(std::get<std::string>(*reportValue(stores.shared.reportStorePath, "IRP5Day", "Employee")),
             std::string("Vir : Lerato Khumalo"));
    QCOMPARE(std::get<std::string>(*reportValue(stores.shared.reportStorePath, "IRP5Day", "TypeAM")),
             std::string("Daaglikse Inkomste"));
    QCOMPARE(std::get<double>(*reportValue(stores.shared.reportStorePath, "IRP5Day", "RecBefNum")), 500.0);
    closePreviews();
}

QTEST_MAIN(DailyWindowTest)
#include "daily_window_test.moc"
