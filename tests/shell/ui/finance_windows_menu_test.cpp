// The loan comparison, inflation and daily-balance windows opened from the "Bu&siness
// Calculations" menu: one fixed child window per entry, and Initialise All closing them and
// putting their kept values back.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "shell/ui/main_window.h"
#include "../../support/tax_window_support.h"
#include "widgets/message_box.h"

using gx::ui::MDIForm1;
using namespace gx::test;

// Drives three finance entries of the main window through one table. The first loop triggers each
// action, checks the child window that appears, types an amount and triggers again; the second
// waits for the same windows to go after mnuNew. Between the loops and at the end the shared
// finance state is compared, so the table's typed amounts must match those checks. No factory is
// passed to the main window, so the program's own windows are opened.
class FinanceWindowsMenuTest : public QObject {
    Q_OBJECT
private slots:
    void entriesOpenTheirWindowsAndInitialiseAllClosesThem();
};

void FinanceWindowsMenuTest::entriesOpenTheirWindowsAndInitialiseAllClosesThem() {
    struct Entry {
        const char* action;
        const char* window;
        const char* caption;
        const char* edit;
        const char* typed;
    };
    const Entry entries[] = {
        {"mnuLoansComparison", "frmLoanComp", "Loan Comparison", "numBAmt", "100000"},
        {"mnuInflationProject", "frmInflation", "Inflation", "numPresCost", "1000"},
        {"mnuDailyBalance", "frmDayBal", "Daily Balance", "numCapAmount", "5000"},
    };
    StoreFolder stores;
    gx::ui::MessageRecorder seen;
    MDIForm1 w(stores.shared);
    QVERIFY(showActive(&w));
    for (const Entry& e : entries) {
        auto* a = w.findChild<QAction*>(QString::fromLatin1(e.action));
        QVERIFY2(a && a->isEnabled(), e.action);
        a->trigger();
        QWidget* window = w.findWindow(e.window);
        QVERIFY2(window, e.window);
        QCOMPARE(window->windowTitle(), QString::fromLatin1(e.caption));
        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        QVERIFY(frame);
        QVERIFY(!(frame->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        typeInto(window, e.edit, QString::fromLatin1(e.typed));
        // The second trigger comes after typing, so getting the same pointer back also means the
        // typed amount was not lost to a new window.
        a->trigger();
        QCOMPARE(w.findWindow(e.window), window);
    }
    QCOMPARE(w.mdiArea()->subWindowList().size(), 3);
    // The windows are still open here: an amount such as 100000 in numBAmt has to reach the shared
    // state through typing alone.
    QCOMPARE(stores.shared.finance.comparisonAmount, 100000.0);
    QCOMPARE(stores.shared.finance.inflation.presentCost, 1000.0);
    QCOMPARE(stores.shared.finance.dailyBalance.capital, 5000.0f);

    w.findChild<QAction*>(QStringLiteral("mnuNew"))->trigger();
    // Retried because a closing window may need the event loop before it is gone.
    for (const Entry& e : entries)
        QTRY_VERIFY2(!w.findWindow(e.window), e.window);
    QCOMPARE(stores.shared.finance.comparisonAmount, 0.0);
    QCOMPARE(stores.shared.finance.inflation.presentCost, 0.0);
    QCOMPARE(stores.shared.finance.dailyBalance.capital, 0.0f);
    QCOMPARE(stores.shared.finance.dailyBalance.startDate, gx::kUnsetDayNumber);
    QCOMPARE(seen.count(), 0);
}

QTEST_MAIN(FinanceWindowsMenuTest)
#include "finance_windows_menu_test.moc"
