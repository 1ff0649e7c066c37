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
#include "tax_window_support.h"
#include "widgets/message_box.h"

using gx::ui::MDIForm1;
using gx::ui::MessageRecorder;
using namespace gx::test;

namespace {

// Gives null when no action below the main window has this object name, so callers that want a
// clean failure test the result before triggering it.
QAction* action(MDIForm1* w, const char* name) {
    return w->findChild<QAction*>(QString::fromLatin1(name));
}

// An MDI area wraps each widget it holds in a QMdiSubWindow, which becomes the widget's parent. A
// null window and a window with some other parent both give null here, so the caller's QVERIFY
// fails instead of crashing.
QMdiSubWindow* frameOf(QWidget* window) {
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

// The names are Qt object names, kept as const char* so that QVERIFY2 can print them as its
// failure message.
struct Entry {
    const char* action;
    const char* window;
    const char* caption;
    const char* salary; // the salary edit's name
};

const Entry kEntries[] = {
    {"mnuAnnual", "frmAnnual", "Annual", "silgEdit2"},
    {"mnuMonthly", "frmMonthly", "Monthly", "numSalRemun"},
    {"mnuFortNight", "frmFortNight", "Fortnightly", "numSalRemun"},
    {"mnuWeekly", "frmWeekly", "Weekly", "numSalRemun"},
    {"mnuDaily", "frmDaily", "Daily", "numSalRemun"},
};

} // namespace

class TaxWindowsMenuTest : public QObject {
    Q_OBJECT
private slots:
    void eachEntryOpensItsWindowOnce();
    void initialiseAllLeavesOnlyTheFortnightlyWindow();
};

void TaxWindowsMenuTest::eachEntryOpensItsWindowOnce() {
    // Locals are destroyed in reverse order, so the main window goes before the recorder and the
    // store it was built on.
    StoreFolder stores;
    MessageRecorder seen;
    MDIForm1 w(stores.shared);
    QVERIFY(showActive(&w));
    for (const Entry& e : kEntries) {
        QAction* a = action(&w, e.action);
        QVERIFY2(a && a->isEnabled(), e.action);
        a->trigger();
        QWidget* window = w.findWindow(e.window);
        QVERIFY2(window, e.window);
        QCOMPARE(window->objectName(), QString(e.window));
        QCOMPARE(window->windowTitle(), QString(e.caption));
        QMdiSubWindow* frame = frameOf(window);
        QVERIFY(frame);
        QCOMPARE(frame->mdiArea(), w.mdiArea());
        QVERIFY(!(frame->windowFlags() & Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes mean that the window cannot be resized.
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QCOMPARE(w.mdiArea()->activeSubWindow(), frame);
    }
    // findWindow looked the windows up by name alone; these casts check the class behind each
    // name.
    QVERIFY(qobject_cast<gx::ui::AnnualWindow*>(w.findWindow("frmAnnual")));
    QVERIFY(qobject_cast<gx::ui::MonthlyWindow*>(w.findWindow("frmMonthly")));
    QVERIFY(qobject_cast<gx::ui::DailyWindow*>(w.findWindow("frmDaily")));
    // Two entries share one class, so only the period tells the fortnightly window from the weekly
    // one.
    auto* fortnight = qobject_cast<gx::ui::FortnightlyWeeklyWindow*>(w.findWindow("frmFortNight"));
    auto* week = qobject_cast<gx::ui::FortnightlyWeeklyWindow*>(w.findWindow("frmWeekly"));
    QVERIFY(fortnight && week);
    QCOMPARE(fortnight->periodModel().period(), gx::PayPeriod::Fortnightly);
    QCOMPARE(week->periodModel().period(), gx::PayPeriod::Weekly);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 5);

    // The entry again only brings the window forward, with what was typed.
    QWidget* monthly = w.findWindow("frmMonthly");
    typeInto(monthly, "numSalRemun", "30000");
    // Annual is brought forward first; otherwise Monthly would still be active and the checks
    // below would prove nothing.
    action(&w, "mnuAnnual")->trigger();
    action(&w, "mnuMonthly")->trigger();
    // Comparing pointers shows that this is the same object, not a new window under the old name.
    QCOMPARE(w.findWindow("frmMonthly"), monthly);
    QCOMPARE(shown(monthly, "numSalRemun"), QString("30000"));
    QCOMPARE(w.mdiArea()->activeSubWindow(), frameOf(monthly));
    QCOMPARE(w.mdiArea()->subWindowList().size(), 5);

    // Inside the document area Enter still runs Calculate.
    QTest::keyClick(child<QWidget>(monthly, "numSalRemun"), Qt::Key_Return);
    QCOMPARE(shown(monthly, "numMAns"), QString("4783.08"));

    // The window's own OK closes it; the entry then opens a new one from the start.
    click(monthly, "cmdOk");
    // Closing may finish only once events are processed, hence the retrying check. The old pointer
    // is not used after this; the window is looked up again by name.
    QTRY_VERIFY(!w.findWindow("frmMonthly"));
    action(&w, "mnuMonthly")->trigger();
    QVERIFY(w.findWindow("frmMonthly"));
    // 0 rather than 30000: the amount typed before OK does not come back.
    QCOMPARE(shown(w.findWindow("frmMonthly"), "numSalRemun"), QString("0"));
    QCOMPARE(seen.count(), 0);
}

void TaxWindowsMenuTest::initialiseAllLeavesOnlyTheFortnightlyWindow() {
    StoreFolder stores;
    MessageRecorder seen;
    MDIForm1 w(stores.shared);
    QVERIFY(showActive(&w));
    for (const Entry& e : kEntries) {
        action(&w, e.action)->trigger();
        // The fortnightly window gets an amount too, so that its survival can be told from a
        // window opened afresh.
        typeInto(w.findWindow(e.window), e.salary, "1000");
    }
    action(&w, "mnuNew")->trigger();
    for (const char* gone : {"frmAnnual", "frmMonthly", "frmWeekly", "frmDaily"})
        QTRY_VERIFY2(!w.findWindow(gone), gone);
    QWidget* fortnight = w.findWindow("frmFortNight");
    QVERIFY(fortnight);
    // 1000 was typed and now reads 1000.00; a reset field would have lost the amount.
    QCOMPARE(shown(fortnight, "numSalRemun"), QString("1000.00"));
    // The frames must go as well as the windows inside them, and they may go later, so the count
    // is retried.
    QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(seen.count(), 0);
}

// Supplies main with a QApplication and runs the private slots. The .moc file is included because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TaxWindowsMenuTest)
#include "tax_windows_menu_test.moc"
