// The five payroll tax windows opened from the main window's "&TaxCalcs" menu: one window per
// entry, each a fixed child window of the document area, and Initialise All closing all of
// them but the fortnightly window.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "payroll/ui/annual_window.h"
#include "payroll/ui/daily_window.h"
#include "payroll/ui/fortnightly_weekly_window.h"
#include "payroll/ui/monthly_window.h"
#include "shell/ui/main_window.h"
#include "core/program_folder.h"
#include "../../support/tax_window_support.h"
#include "widgets/message_box.h"
#include "../../support/damaged_store.h"

using gx::ui::MDIForm1;
using gx::ui::MessageRecorder;
using namespace gx::test;

namespace {

// Searches the whole object tree below the main window, so it doesn't matter which submenu holds
// the entry. The match is on the exact objectName, and a name that isn't there gives null.
QAction* action(MDIForm1* w, const char* name) {
    return w->findChild<QAction*>(QString::fromLatin1(name));
}

// A widget placed in an MDI area has its QMdiSubWindow as parent. A null window, or one whose
// parent is something else, gives null, so a non-null result shows that the window really sits in
// a frame.
QMdiSubWindow* frameOf(QWidget* window) {
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

// One row per menu entry. The action and window fields are object names; caption is only the part
// of the title before the tax year. The salary edit is kept per row because the annual window
// names it differently.
struct Entry {
    const char* action;
    const char* window;
    const char* caption;
    const char* salary; // the salary edit's name
};

// The tests below also hold the number 5 and the list of window names in their own checks, so a
// row added here needs those changed with it.
const Entry kEntries[] = {
    {"mnuAnnual", "frmAnnual", "Annual", "silgEdit2"},
    {"mnuMonthly", "frmMonthly", "Monthly", "numSalRemun"},
    {"mnuFortNight", "frmFortNight", "Fortnightly", "numSalRemun"},
    {"mnuWeekly", "frmWeekly", "Weekly", "numSalRemun"},
    {"mnuDaily", "frmDaily", "Daily", "numSalRemun"},
};

} // namespace

// QtTest runs each private slot as a test of its own, except that a slot ending in _data supplies
// the rows for the slot of the same name without that ending.
class TaxWindowsMenuTest : public QObject {
    Q_OBJECT
private slots:
    void eachEntryOpensItsWindowOnce();
    void initialiseAllClosesEveryTaxWindow();
    void calculationsInsideTheMainWindow_data();
    void calculationsInsideTheMainWindow();
    void aReplacedSettingsStoreIsSaidOnceARun();
};

// Works on a single main window from start to end, so each part builds on the one before: five
// windows open, then an entry used again, then one window closed and reopened.
void TaxWindowsMenuTest::eachEntryOpensItsWindowOnce() {
    StoreFolder stores;
    // Declared before the main window, so it already exists while that window is built and is
    // destroyed only after it.
    MessageRecorder seen;
    MDIForm1 w(stores.shared);
    QVERIFY(showActive(&w));
    for (const Entry& e : kEntries) {
        QAction* a = action(&w, e.action);
        // Triggering a disabled action does nothing, so this check makes the failure name the
        // entry instead of showing up later as a window that was not found.
        QVERIFY2(a && a->isEnabled(), e.action);
        a->trigger();
        QWidget* window = w.findWindow(e.window);
        QVERIFY2(window, e.window);
        QCOMPARE(window->objectName(), QString(e.window));
        QCOMPARE(window->windowTitle(), QString(e.caption) + " - 2025 tax year");
        QMdiSubWindow* frame = frameOf(window);
        QVERIFY(frame);
        QCOMPARE(frame->mdiArea(), w.mdiArea());
        // Two halves of a fixed window: no maximise button on the frame, and equal minimum and
        // maximum sizes that leave nothing to drag.
        QVERIFY(!(frame->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(w.mdiArea()->activeSubWindow(), frame);
    }
    // An object name alone does not prove which class was built; the casts do.
    QVERIFY(qobject_cast<gx::ui::AnnualWindow*>(w.findWindow("frmAnnual")));
    QVERIFY(qobject_cast<gx::ui::MonthlyWindow*>(w.findWindow("frmMonthly")));
    QVERIFY(qobject_cast<gx::ui::DailyWindow*>(w.findWindow("frmDaily")));
    // Both entries open the same class, so the cast cannot tell them apart and the period held by
    // each window's model has to.
    auto* fortnight = qobject_cast<gx::ui::FortnightlyWeeklyWindow*>(w.findWindow("frmFortNight"));
    auto* week = qobject_cast<gx::ui::FortnightlyWeeklyWindow*>(w.findWindow("frmWeekly"));
    QVERIFY(fortnight && week);
    QCOMPARE(fortnight->periodModel().period(), gx::PayPeriod::Fortnightly);
    QCOMPARE(week->periodModel().period(), gx::PayPeriod::Weekly);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 5);

    // The entry again only brings the window forward, with what was typed.
    QWidget* monthly = w.findWindow("frmMonthly");
    // The typed salary is a marker: a newly built window would show 0 here, not 30 000. Opening
    // Annual in between takes the activation away from Monthly, so the later check on the active
    // window proves that the entry brought it back.
    typeInto(monthly, "numSalRemun", "30000");
    action(&w, "mnuAnnual")->trigger();
    action(&w, "mnuMonthly")->trigger();
    QCOMPARE(w.findWindow("frmMonthly"), monthly);
    QCOMPARE(shown(monthly, "numSalRemun"), QString("30 000"));
    QCOMPARE(w.mdiArea()->activeSubWindow(), frameOf(monthly));
    QCOMPARE(w.mdiArea()->subWindowList().size(), 5);

    // Inside the document area Enter still runs Calculate.
    QTest::keyClick(child<QWidget>(monthly, "numSalRemun"), Qt::Key_Return);
    QCOMPARE(shown(monthly, "numMAns"), QString("4 783.08"));

    // The window's own OK closes it; the entry then opens a new one from the start.
    click(monthly, "cmdOk");
    // Retries while events are processed, since closing may finish only through the event loop.
    // From here on the monthly pointer must not be used, which is why the window is looked up by
    // name again below.
    QTRY_VERIFY(!w.findWindow("frmMonthly"));
    action(&w, "mnuMonthly")->trigger();
    QVERIFY(w.findWindow("frmMonthly"));
    QCOMPARE(shown(w.findWindow("frmMonthly"), "numSalRemun"), QString("0"));
    QCOMPARE(seen.count(), 0);
}

void TaxWindowsMenuTest::initialiseAllClosesEveryTaxWindow() {
    StoreFolder stores;
    MessageRecorder seen;
    MDIForm1 w(stores.shared);
    QVERIFY(showActive(&w));
    for (const Entry& e : kEntries) {
        action(&w, e.action)->trigger();
        // A value other than the starting one goes into every window, so that a window which
        // survived with its contents could be told from a new one.
        typeInto(w.findWindow(e.window), e.salary, "1000");
    }
    action(&w, "mnuNew")->trigger();
    // Every tax window closes, the fortnightly one too: each value typed is forgotten.
    for (const char* gone : {"frmAnnual", "frmMonthly", "frmFortNight", "frmWeekly", "frmDaily"})
        QTRY_VERIFY2(!w.findWindow(gone), gone);
    // Counts the frames as well as the windows inside them, so an empty frame left behind would
    // fail here.
    QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 0);
    action(&w, "mnuFortNight")->trigger();
    QCOMPARE(shown(w.findWindow("frmFortNight"), "numSalRemun"), QString("0.00"));
    QCOMPARE(seen.count(), 0);
}

// Each row streams its values in the order of the columns, and the column names and types must
// match the QFETCH lines of the test that reads them.
void TaxWindowsMenuTest::calculationsInsideTheMainWindow_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("window");
    // Handled in list order. An item without an equals sign, such as cmdDuplicate, is a control to
    // click once the items before it have been typed.
    QTest::addColumn<QStringList>("typed");    // "control=text"
    QTest::addColumn<QStringList>("expected"); // "control=text"
    QTest::addColumn<QString>("picture");
    // The figures are worked out in the windows' own tests.
    QTest::newRow("annual") << "mnuAnnual"
                            << "frmAnnual"
                            << QStringList{"silgEdit1=40",
                                           "silgEdit2=400000",
                                           "numEmpERMedAidCont=24000",
                                           "numEmpERFundCont=30000",
                                           "silgEdit4=20000",
                                           "numAnnCalcBens(3)=2",
                                           "cmdDuplicate"}
                            << QStringList{"numAllowableRFundDed=30 000", "numMAns=73 612.00",
                                           "numTaxCredit=8 736.00", "numAns(1)=64 876.00"}
                            << "annual.png";
    // The date is typed as bare digits and means 16 March 2024.
    QTest::newRow("monthly") << "mnuMonthly"
                             << "frmMonthly"
                             << QStringList{"dtMStartDate=16032024",   "silgEdit9=66",
                                            "numSalRemun=20000",       "numEmpERMedAidCont=2000",
                                            "numEmpEEMedAidCont=1500", "numEmpRRFundCont=1000",
                                            "numEmpERFundCont=1500",   "silgEdit12=10000",
                                            "silgEdit13=5000",         "numMedAidBens=3"}
                             << QStringList{"numMAns=8 557.12", "numMTCForContri=192.47",
                                            "numTaxLiability=7 390.64"}
                             << "monthly.png";
    // The salary and the medical contribution carry cents, so this row also covers amounts that
    // are not whole rands. The two results differ by 182.00.
    QTest::newRow("fortnightly") << "mnuFortNight"
                                 << "frmFortNight"
                                 << QStringList{"silgEdit14=40", "numSalRemun=10000.50",
                                                "numEmpERMedAidCont=500.25", "numMedAidBens=1"}
                                 << QStringList{"numMAns=1 337.77", "numTaxLiability=1 155.77"}
                                 << "fortnightly.png";
    // The three results tie together: 603.79 less the credit of 243.50 leaves 360.29.
    QTest::newRow("weekly") << "mnuWeekly"
                            << "frmWeekly"
                            << QStringList{"silgEdit14=40", "numSalRemun=5000", "numEmpEEMedAidCont=100",
                                           "numMedAidBens=3"}
                            << QStringList{"numMAns=603.79", "numTaxCredit=243.50", "numTaxLiability=360.29"}
                            << "weekly.png";
    QTest::newRow("daily") << "mnuDaily"
                           << "frmDaily"
                           << QStringList{"silgEdit23=40", "numSalRemun=1000", "numEmpEEMedAidCont=50",
                                          "numMedAidBens=1"}
                           << QStringList{"numMAns=120.76", "numTaxCredit=16.80", "numTaxLiability=103.96"}
                           << "daily.png";
    // Here too the results tie together: 42 678 and 29 354 add up to 72 032. The picture name
    // selects the branch that shows the whole main window instead of one frame.
    QTest::newRow("RozuzEze") << "RozuzEze"
                              << "frmDaroRud"
                              << QStringList{"sidbEdit1(0)=350000", "sidbEdit1(1)=45"}
                              << QStringList{"sidbEdit1(2)=42 678", "sidbEdit1(4)=29 354", "sidbEdit1(5)=72 032", "sidbEdit1(7)=54 797"}
                              << "main-window.png";
}

void TaxWindowsMenuTest::calculationsInsideTheMainWindow() {
    QFETCH(QString, entry);
    QFETCH(QString, window);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, expected);
    QFETCH(QString, picture);
    StoreFolder stores;
    MessageRecorder seen;
    MDIForm1 w(stores.shared);
    QVERIFY(showActive(&w));
    action(&w, entry.toLatin1().constData())->trigger();
    QWidget* calculator = w.findWindow(window);
    QVERIFY(calculator);
    QWidget* lastEdit = nullptr;
    for (const QString& t : typed) {
        // Only the first equals sign separates the control from its text; section('=', 1) returns
        // everything after it.
        const QByteArray control = t.section('=', 0, 0).toLatin1();
        if (!t.contains('=')) {
            click(calculator, control.constData());
        } else {
            typeInto(calculator, control.constData(), t.section('=', 1));
            // Clicks leave this alone, so after the annual row's final cmdDuplicate it still
            // points to numAnnCalcBens(3). A row made only of clicks would leave it null and fail
            // the check below.
            lastEdit = child<QWidget>(calculator, control.constData());
        }
    }
    // Enter in an edit runs Calculate (on a focused button it would press that button).
    QVERIFY(lastEdit);
    lastEdit->setFocus();
    QTest::keyClick(lastEdit, Qt::Key_Return);
    // Checked before the figures, so a row that raised a message fails for that reason and not
    // over a result that was never worked out.
    QCOMPARE(seen.count(), 0);
    for (const QString& e : expected)
        QCOMPARE(shown(calculator, e.section('=', 0, 0).toLatin1().constData()), e.section('=', 1));
    // The picture is of the window in its frame, as the user sees it.
    child<QWidget>(calculator, "cmdCalculate")->setFocus();
    if (picture != QLatin1String("main-window.png")) {
        screenshot(frameOf(calculator), picture.toLatin1().constData());
    } else if (qEnvironmentVariableIsSet("GROSSUP_SCREENSHOT_DIR")) {
        // The README's first picture: the whole program, its background drawn smooth.
        w.loadBackground(QString::fromStdString(gx::programFile("Mural.jpg")));
        w.resize(1200, 720);
        // Gives the resized window time to lay out and repaint before the picture is taken.
        QTest::qWait(150);
        screenshot(&w, "main-window.png");
    }
}

// A settings store that held no settings to read is kept aside and replaced by the first window
// that loads it, which says so; the windows opened after it in the same run do not say it again.
// The next run says once that the delivered settings are in use.
void TaxWindowsMenuTest::aReplacedSettingsStoreIsSaidOnceARun() {
    StoreFolder stores(false);
    // Picked by position, so this test depends on the order of the list that storeDamages()
    // returns.
    gx::test::storeDamages()[1].make(stores.shared.settingsStorePath); // an empty file
    // Keeps only the messages that name the settings file, so that others raised by the windows do
    // not upset the count of one.
    const auto aboutTheStore = [](const MessageRecorder& seen) {
        QStringList texts;
        for (const auto& m : seen.messages())
            if (m.text.find("Settings.db") != std::string::npos)
                texts << QString::fromStdString(m.text);
        return texts;
    };
    {
        MessageRecorder seen;
        MDIForm1 w(stores.shared);
        QVERIFY(showActive(&w));
        // Six windows are opened in one run, two of them from entries outside kEntries; a notice
        // from each would make the count six.
        for (const char* entry : {"mnuMonthly", "mnuAnnual", "mnuWeekly", "mnuMuralMon", "mnuFTaxAnn", "mnuDaily"}) {
            QAction* a = action(&w, entry);
            QVERIFY2(a, entry);
            a->trigger();
        }
        // The windows tell what the store said once they are up.
        QTRY_VERIFY(!aboutTheStore(seen).isEmpty());
        // The retry above ends at the first notice. This wait lets a late second one arrive,
        // without which the count of one could pass too early.
        QTest::qWait(100);
        const QStringList said = aboutTheStore(seen);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].contains("could not be read") && said[0].contains("kept as"), qPrintable(said[0]));
    }
    // A new state with the same two store paths stands in for a restart: what the first run held
    // in memory is gone, while its files remain in the folder owned by stores.
    gx::SharedState nextRun;
    nextRun.settingsStorePath = stores.shared.settingsStorePath;
    nextRun.reportStorePath = stores.shared.reportStorePath;
    MessageRecorder seen;
    MDIForm1 w(nextRun);
    QVERIFY(showActive(&w));
    for (const char* entry : {"mnuFortNight", "mnuFTaxMon", "mnuMonthly"})
        action(&w, entry)->trigger();
    QTRY_VERIFY(!aboutTheStore(seen).isEmpty());
    QTest::qWait(100);
    const QStringList said = aboutTheStore(seen);
    QCOMPARE(said.size(), 1);
    // The wording differs from the first run's, which spoke of a file that could not be read and
    // was kept.
    QVERIFY2(said[0].contains("delivered settings"), qPrintable(said[0]));
}

// Supplies main() with the application object that widgets need. The moc file is included because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TaxWindowsMenuTest)
#include "tax_windows_menu_test.moc"
