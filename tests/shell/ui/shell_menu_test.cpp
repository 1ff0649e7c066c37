// The main window's menu bar and how it opens, brings forward and closes windows.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "core/shared_state.h"
#include "printing/report_runner.h"
#include "shell/ui/help_browser.h"
#include "shell/ui/main_window.h"
#include "shell/ui/twips.h"
#include "../../support/shell_test_support.h"
#include "widgets/message_box.h"

using gx::ui::MDIForm1;

namespace {

// Every window the menu can open.
const char* const kCalculatorWindows[] = {
    "frmGrossupMon", "frmGrossupAnn", "frmFTaxMon",    "frmFTaxAnn",  "frmAnnual",  "frmMonthly",
    "frmFortNight",  "frmWeekly",     "frmDaily",      "frmDaroRud",  "frmCompCar", "frmCarAll1",
    "frmInflation",  "frmLoans",      "frmLoanBuster", "frmLoanComp", "frmDayBal",
};

// A stand-in calculator: one edit for "the inputs typed so far"; it notes when it is closed.
class DummyWindow : public QWidget {
public:
    // The object name doubles as the entry written to the log on closing. Tests reach the edit by
    // the name numInput and use its text to tell a kept window from a new one. The tiling test
    // compares against the fixed size of 240 by 120, so the two must change together.
    DummyWindow(const QString& name, QStringList* closedLog) : log_(closedLog) {
        setObjectName(name);
        setWindowTitle(name);
        auto* layout = new QVBoxLayout(this);
        auto* edit = new QLineEdit(this);
        edit->setObjectName("numInput");
        layout->addWidget(edit);
        setFixedSize(240, 120);
    }

protected:
    // Runs whether the window itself or its frame is asked to close. The name is logged before the
    // base class handles the event, and a null log turns logging off. A window destroyed without a
    // close event leaves no entry, so the log shows real closes.
    void closeEvent(QCloseEvent* event) override {
        if (log_)
            log_->append(objectName());
        QWidget::closeEvent(event);
    }

private:
    // Borrowed from the Dummies object that made the window, so that object has to outlive it. The
    // tests declare Dummies before the main window for this reason: locals are destroyed in
    // reverse order.
    QStringList* log_;
};

// Records the names of the windows that close and counts the windows created.
struct Dummies {
    QStringList closed;
    QStringList created;
    QList<bool> hourglass; // whether the hourglass was up while each was created

    // The returned function holds a pointer to this object and its own copy of the name. The
    // Dummies object must therefore neither move nor end while a factory built from it is in use.
    // Each call adds one entry to both created and hourglass, so the same index in the two lists
    // means the same window.
    gx::ui::WindowCreator creator(const QString& name) {
        return [this, name](gx::SharedState&, QWidget*) -> QWidget* {
            created.append(name);
            // Qt returns null when no override cursor is set, which is recorded as false.
            const QCursor* c = QApplication::overrideCursor();
            hourglass.append(c && c->shape() == Qt::WaitCursor);
            return new DummyWindow(name, &closed);
        };
    }
    // Registers a creator for all 17 names in the list, so a main window given this factory can
    // open each calculator without any real one being built.
    gx::ui::WindowFactory factory() {
        gx::ui::WindowFactory f;
        for (const char* name : kCalculatorWindows)
            f.add(name, creator(name));
        return f;
    }
};

// Notes the close of a window that is not one of the dummies.
class CloseRecorder : public QObject {
public:
    // The filter has to be installed on the window itself, as close events are delivered there.
    // Passing the log of a Dummies object puts this window's close in the same sequence as the
    // calculators', which lets a test check the order across both kinds.
    CloseRecorder(QWidget* window, QString name, QStringList* log) : name_(std::move(name)), log_(log) {
        window->installEventFilter(this);
    }
    // Returning false lets the event go on to the window, so watching does not stop it from
    // closing.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close)
            log_->append(name_);
        return false;
    }

private:
    QString name_;
    QStringList* log_;
};

// Searches all descendants of the widget by object name. Most callers use the result directly, so
// the warning is what puts the name of a missing entry in the test log.
QAction* action(QWidget* w, const char* name) {
    auto* a = w->findChild<QAction*>(name);
    if (!a)
        qWarning("no action %s", name);
    return a;
}

// A widget shown in a QMdiArea is the child of its QMdiSubWindow, so the parent is the frame. A
// null window, or one whose parent is something else, gives null.
QMdiSubWindow* frameOf(QWidget* window) {
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

} // namespace

// Every test builds its own data folder, shared state and main window, in that order, so the
// window is destroyed first. Tests that look at the menus or the program's own dialogs pass an
// empty factory; those about opening, arranging and closing calculators use Dummies; a few pass
// none and get the program's real windows.
class ShellMenuTest : public QObject {
    Q_OBJECT
private slots:
    void menuBarAsDesigned();
    void entriesWithoutAWindowAreGreyed();
    void openingTwiceGivesOneWindow();
    void reopeningAfterClosingStartsAfresh();
    void rozuzEzeOpensTheRealWindow();
    void cascadingWindows_data();
    void cascadingWindows();
    void companyCarWidensOnlyANormalMainWindow();
    void initialiseAllAsksThenClosesEveryCalculatorWindow();
    void exitClosesEverything();
    void aboutBoxOnceAndPlaced();
    void calculatorProgram();
    void calculatorOfTheDesktop_data();
    void calculatorOfTheDesktop();
    void tileKeepsEveryWindowInside_data();
    void tileKeepsEveryWindowInside();
    void videoLectures();
    void printerSetup();
    void helpWindowOnceAndFitted();

public slots:
    // Has to stay an invokable slot with this exact name, because QDesktopServices finds the
    // handler by the string given to setUrlHandler. Once registered, it receives the addresses
    // that would otherwise go to a browser.
    void recordUrl(const QUrl& url) { urls_.append(url); }

private:
    // Shared by the whole test object, so a test that counts addresses clears it first.
    QList<QUrl> urls_;
};

void ShellMenuTest::menuBarAsDesigned() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    MDIForm1 w(state, gx::ui::WindowFactory{});
    struct Item {
        const char* name;
        const char* caption;
    };
    const QList<Item> bar = {
        {"mnuFile", "&File"},
        {"mnuMural", "&Grossup"},
        {"mnuFTax", "ForwardTa&x"},
        {"mnuTaxCalc", "&TaxCalcs"},
        {"RozuzEze", "Ro&zuzEze"},
        {"mnuCarCalcs", "Car Calc&ulations"},
        {"mnuBusinessCalcs", "Bus&iness Calculations"},
        {"mnuMSCalculator", "&MS-Calculator"},
        {"mnuWindow", "&Window"},
        {"mnuHelp", "&Help/Videos"},
    };
    const QList<QAction*> top = w.menuBar()->actions();
    // Sizes are compared before the loop so that each index used below exists in both lists.
    QCOMPARE(top.size(), bar.size());
    for (int i = 0; i < bar.size(); ++i) {
        QCOMPARE(top[i]->objectName(), QString(bar[i].name));
        QCOMPARE(top[i]->text(), QString(bar[i].caption));
    }
    // Two commands sit on the bar itself.
    QVERIFY(!top[4]->menu());
    // Counting from zero in the table above, 7 is mnuMSCalculator and 4 is RozuzEze. Inserting an
    // entry in the bar shifts these indexes.
    QVERIFY(!top[7]->menu());

    // A caption of "-" stands for a separator. Its object name is still compared, but it is
    // checked with isSeparator instead of by its text.
    const QList<QPair<const char*, QList<Item>>> menus = {
        {"mnuFile",
         {{"mnuNew", "&Initialise All"},
          {"Space1", "-"},
          {"mnuPrinterSet", "&Printer Setup"},
          {"Space2", "-"},
          {"mnuExit", "E&xit"}}},
        {"mnuMural", {{"mnuMuralMon", "&Monthly"}, {"mnuMuralAnn", "&Annual"}}},
        {"mnuFTax", {{"mnuFTaxMon", "&Monthly"}, {"mnuFTaxAnn", "&Annual"}}},
        {"mnuTaxCalc",
         {{"mnuAnnual", "&Annual"},
          {"mnuMonthly", "&Monthly"},
          {"mnuFortNight", "&FortNightly"},
          {"mnuWeekly", "&Weekly"},
          {"mnuDaily", "&Daily"}}},
        {"mnuCarCalcs", {{"mnuCompCar", "&Company car"}, {"mnuCarAll1", "Car &Allowance"}}},
        {"mnuBusinessCalcs",
         {{"mnuInflationProject", "&Inflation Projections"},
          {"mnuLoans", "&Loans"},
          {"mnuLoansBuster", "Loan &buster"},
          {"mnuLoansComparison", "Loan c&omparison"},
          {"mnuDailyBalance", "&Daily balance"}}},
        {"mnuWindow", {{"mnuCascade", "&Cascade"}, {"mnuTile", "&Tile"}, {"Space4", "-"}}},
        {"mnuHelp",
         {{"mnuContents", "Grossup 2025 &Help"},
          {"VideoLectures1", "&Video Lectures"},
          {"Space3", "-"},
          {"mnuAbout", "&About Grossup2025..."}}},
    };
    for (const auto& [menuName, entries] : menus) {
        auto* menu = w.findChild<QMenu*>(menuName);
        QVERIFY2(menu, menuName);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(actions[i]->objectName(), QString(entries[i].name));
            if (QString(entries[i].caption) == "-")
                QVERIFY(actions[i]->isSeparator());
            else
                QCOMPARE(actions[i]->text(), QString(entries[i].caption));
        }
    }
}

void ShellMenuTest::entriesWithoutAWindowAreGreyed() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    // With an empty factory no window can be created, so the entries that open calculators must
    // come up disabled.
    MDIForm1 w(state, gx::ui::WindowFactory{});
    const char* windowEntries[] = {
        "mnuMuralMon",        "mnuMuralAnn",    "mnuFTaxMon",          "mnuFTaxAnn", "mnuAnnual",
        "mnuMonthly",         "mnuFortNight",   "mnuWeekly",           "mnuDaily",   "RozuzEze",
        "mnuCompCar",         "mnuCarAll1",     "mnuInflationProject", "mnuLoans",   "mnuLoansBuster",
        "mnuLoansComparison", "mnuDailyBalance"};
    for (const char* name : windowEntries)
        QVERIFY2(!action(&w, name)->isEnabled(), name);
    // These commands do not go through the window factory, so they stay enabled even when it is
    // empty.
    for (const char* name : {"mnuNew", "mnuPrinterSet", "mnuExit", "mnuMSCalculator", "mnuContents",
                             "VideoLectures1", "mnuAbout"})
        QVERIFY2(action(&w, name)->isEnabled(), name);
    // Triggering a greyed entry's window by name does nothing.
    QVERIFY(!w.openWindow("frmAnnual"));
    QCOMPARE(w.mdiArea()->subWindowList().size(), 0);

    // The entry has to follow the creator on a window that already exists: setting one enables
    // mnuAnnual at once, and setting an empty one disables it again.
    w.setWindowCreator("frmAnnual", [](gx::SharedState&, QWidget*) { return new QWidget; });
    QVERIFY(action(&w, "mnuAnnual")->isEnabled());
    w.setWindowCreator("frmAnnual", {});
    QVERIFY(!action(&w, "mnuAnnual")->isEnabled());

    // The program's own factory has the RozuzEze window.
    MDIForm1 standard(state);
    QVERIFY(action(&standard, "RozuzEze")->isEnabled());
    QVERIFY(standard.windowFactory().has("frmDaroRud"));
}

void ShellMenuTest::openingTwiceGivesOneWindow() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    Dummies dummies;
    MDIForm1 w(state, dummies.factory());
    w.show();
    action(&w, "mnuAnnual")->trigger();
    QWidget* first = w.findWindow("frmAnnual");
    QVERIFY(first);
    QVERIFY(frameOf(first));
    QCOMPARE(frameOf(first)->mdiArea(), w.mdiArea());
    // The typed text marks this instance. If it is still there after the entry is triggered again,
    // the window was brought forward and not rebuilt.
    first->findChild<QLineEdit*>("numInput")->setText("250000");
    // Another window in front, then the same entry again.
    action(&w, "mnuMonthly")->trigger();
    QCOMPARE(w.mdiArea()->activeSubWindow(), frameOf(w.findWindow("frmMonthly")));
    action(&w, "mnuAnnual")->trigger();
    QCOMPARE(w.findWindow("frmAnnual"), first);
    QCOMPARE(first->findChild<QLineEdit*>("numInput")->text(), QString("250000"));
    QCOMPARE(w.mdiArea()->activeSubWindow(), frameOf(first));
    // Three triggers so far, yet two creations: the second mnuAnnual created nothing.
    QCOMPARE(dummies.created, (QStringList{"frmAnnual", "frmMonthly"}));
    QCOMPARE(w.mdiArea()->subWindowList().size(), 2);
    // A minimised window comes back to its normal size.
    frameOf(first)->showMinimized();
    action(&w, "mnuAnnual")->trigger();
    QVERIFY(!frameOf(first)->isMinimized());
    QCOMPARE(dummies.created.size(), 2);
    // The hourglass was up while each window was made, and is gone afterwards.
    QCOMPARE(dummies.hourglass, (QList<bool>{true, true}));
    QVERIFY(!QApplication::overrideCursor());
}

void ShellMenuTest::reopeningAfterClosingStartsAfresh() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    Dummies dummies;
    MDIForm1 w(state, dummies.factory());
    w.show();
    // Both ways of closing must make the main window forget the calculator: through the frame, as
    // its close button does, and through the inner widget.
    for (bool byFrame : {true, false}) {
        QWidget* first = w.openWindow("frmDaily");
        first->findChild<QLineEdit*>("numInput")->setText("1");
        if (byFrame)
            frameOf(first)->close();
        else
            first->close(); // a window's own OK button
        // Checked without a retry: the window must count as gone as soon as close() returns, even
        // if its frame is removed later. Otherwise the next openWindow could hand back the closing
        // window.
        QVERIFY(!w.findWindow("frmDaily"));
        QWidget* second = w.openWindow("frmDaily");
        QVERIFY(second);
        QVERIFY(second != first);
        QCOMPARE(second->findChild<QLineEdit*>("numInput")->text(), QString());
        // The old frame may still be in the area when the second window opens, so the count is
        // given time to settle at one.
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 1);
        second->close();
        QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 0);
    }
}

void ShellMenuTest::rozuzEzeOpensTheRealWindow() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    // No factory is passed, so the real frmDaroRud is opened here and not a dummy.
    MDIForm1 w(state);
    w.show();
    action(&w, "RozuzEze")->trigger();
    QWidget* window = w.findWindow("frmDaroRud");
    QVERIFY(window);
    QCOMPARE(window->objectName(), QString("frmDaroRud"));
    QCOMPARE(window->windowTitle(), QString("RozuzEze - 2025 tax year"));
    QVERIFY(frameOf(window));
    QVERIFY(!(frameOf(window)->windowFlags() & Qt::WindowMaximizeButtonHint));
    action(&w, "RozuzEze")->trigger();
    QCOMPARE(w.findWindow("frmDaroRud"), window);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
}

void ShellMenuTest::cascadingWindows_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("window");
    // True means that opening the window also rearranges the windows already open; false means
    // that they must stay where they are.
    QTest::addColumn<bool>("cascades");
    QTest::newRow("back-calculation monthly") << "mnuMuralMon"
                                              << "frmGrossupMon" << true;
    QTest::newRow("back-calculation annual") << "mnuMuralAnn"
                                             << "frmGrossupAnn" << true;
    QTest::newRow("forward monthly") << "mnuFTaxMon"
                                     << "frmFTaxMon" << true;
    QTest::newRow("forward annual") << "mnuFTaxAnn"
                                    << "frmFTaxAnn" << true;
    QTest::newRow("car allowance") << "mnuCarAll1"
                                   << "frmCarAll1" << true;
    QTest::newRow("annual tax") << "mnuAnnual"
                                << "frmAnnual" << false;
    QTest::newRow("loans") << "mnuLoans"
                           << "frmLoans" << false;
}

void ShellMenuTest::cascadingWindows() {
    QFETCH(QString, entry);
    QFETCH(QString, window);
    QFETCH(bool, cascades);
    gx::test::DataFolder folder;
    gx::SharedState state;
    Dummies dummies;
    MDIForm1 w(state, dummies.factory());
    w.resize(1000, 700);
    w.show();
    QList<QMdiSubWindow*> others;
    // Both windows are put on the same spot, away from where a cascade would start. A cascade then
    // has to separate them, and the absence of one leaves both at exactly 300, 200.
    for (const char* name : {"frmWeekly", "frmInflation"}) {
        others.append(frameOf(w.openWindow(name)));
        others.last()->move(300, 200);
    }
    action(&w, entry.toLatin1().constData())->trigger();
    QVERIFY(w.findWindow(window));
    if (cascades) {
        // Stepped down and across, one after the other.
        const QList<QMdiSubWindow*> all = w.mdiArea()->subWindowList();
        QCOMPARE(all.size(), 3);
        // Qt lists sub-windows in creation order by default, so the window just opened is last.
        // Starting at 1 compares each one with its predecessor, and both coordinates must grow
        // strictly.
        for (int i = 1; i < all.size(); ++i) {
            QVERIFY(all[i]->x() > all[i - 1]->x());
            QVERIFY(all[i]->y() > all[i - 1]->y());
        }
    } else {
        for (QMdiSubWindow* other : others)
            QCOMPARE(other->pos(), QPoint(300, 200));
    }
}

void ShellMenuTest::companyCarWidensOnlyANormalMainWindow() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    Dummies dummies;
    {
        MDIForm1 w(state, dummies.factory());
        w.resize(600, 500);
        w.show();
        QVERIFY(!(w.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)));
        auto* other = frameOf(w.openWindow("frmLoans"));
        other->move(200, 150);
        action(&w, "mnuCompCar")->trigger();
        QVERIFY(w.findWindow("frmCompCar"));
        // The target of 13405 twips covers the whole window with its frame, while width() leaves
        // the frame out, so the frame's share is subtracted. At 96 dots per inch, 13405 * 96 /
        // 1440 is 893.67, rounded to 894; with borders adding 16 pixels in all, the expected width
        // is 878.
        const int expected =
            qRound(13405.0 * w.logicalDpiX() / 1440.0) - (w.frameGeometry().width() - w.width());
        QCOMPARE(w.width(), expected);
        QCOMPARE(gx::ui::twipsX(&w, 13405), qRound(13405.0 * w.logicalDpiX() / 1440.0));
        QCOMPARE(w.height(), 500);
        QVERIFY(other->pos() != QPoint(200, 150)); // cascaded
    }
    {
        MDIForm1 w(state, dummies.factory());
        w.showMaximized();
        // The window system may apply the maximised state late. The width is read after this wait,
        // so that a late resize is not mistaken for one caused by the company car entry.
        QTRY_VERIFY(w.windowState() & Qt::WindowMaximized);
        const int width = w.width();
        auto* other = frameOf(w.openWindow("frmLoans"));
        other->move(200, 150);
        action(&w, "mnuCompCar")->trigger();
        QVERIFY(w.findWindow("frmCompCar"));
        QCOMPARE(w.width(), width);
        QCOMPARE(other->pos(), QPoint(200, 150)); // no cascade
    }
}

void ShellMenuTest::initialiseAllAsksThenClosesEveryCalculatorWindow() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    gx::ui::MessageRecorder seen;
    Dummies dummies;
    MDIForm1 w(state, dummies.factory());
    w.show();
    for (const char* name : kCalculatorWindows)
        QVERIFY2(w.openWindow(name), name);
    w.showAbout();
    w.showHelp();
    QVERIFY(w.findWindow("frmHelpBrowser"));
    // Logs into the same list as the dummies, so the help window's place in the closing order can
    // be checked. It is installed after showHelp, as the window must exist first.
    CloseRecorder helpClosing(w.findWindow("frmHelpBrowser"), "help", &dummies.closed);
    w.findWindow("frmFortNight")->findChild<QLineEdit*>("numInput")->setText("4321");
    // Values other than zero are set so that a reset can be seen. The last two, the report store
    // path and the print destination, are there for the opposite reason: they must survive.
    state.tax.taxableIncome = 300000;
    state.tax.totalTax = 60000;
    state.tax.bandRate = 31;
    state.rozuzeze.age = 66;
    state.rozuzeze.totalTax = 60000;
    state.reportStorePath = std::string("reports.db");
    state.printDestination = 1;

    // Answered No: nothing closes, nothing is forgotten.
    seen.setAnswer(false);
    action(&w, "mnuNew")->trigger();
    QCOMPARE(int(seen.questions().size()), 1);
    QVERIFY(dummies.closed.isEmpty());
    QCOMPARE(state.tax.totalTax, 60000.0);
    seen.setAnswer(true);
    action(&w, "mnuNew")->trigger();
    QCOMPARE(int(seen.questions().size()), 2);
    QCOMPARE(seen.questions().back().title, std::string("Grossup 2025"));

    // In the order of the list; the help window sits between the car allowance and inflation.
    QCOMPARE(dummies.closed,
             (QStringList{"frmAnnual", "frmMonthly", "frmFortNight", "frmWeekly", "frmDaily", "frmDaroRud",
                          "frmCompCar", "frmCarAll1", "help", "frmInflation", "frmLoans", "frmLoanBuster",
                          "frmLoanComp", "frmDayBal", "frmGrossupMon", "frmGrossupAnn", "frmFTaxMon",
                          "frmFTaxAnn"}));
    // The About box is not among the windows that Initialise All closes, which is why one
    // sub-window remains below.
    QVERIFY(w.findWindow("frmAbout"));
    QVERIFY(!w.findWindow("frmFortNight"));
    QVERIFY(!w.findWindow("frmHelpBrowser"));
    QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 1);
    // The shared state is back at its start, except what it keeps.
    QCOMPARE(state.tax.totalTax, 0.0);
    QCOMPARE(state.tax.bandRate, 0.0);
    QCOMPARE(state.rozuzeze.totalTax, 0.0);
    QCOMPARE(state.tax.taxableIncome, 0.0);
    // The cast gives both sides of QCOMPARE the same type, as the field is a 16-bit integer.
    QCOMPARE(state.rozuzeze.age, std::int16_t(0));
    QCOMPARE(state.reportStorePath, std::string("reports.db"));
    QCOMPARE(state.printDestination, std::int16_t(1));
    QVERIFY(!QApplication::overrideCursor());
    // Closed windows open afresh.
    QVERIFY(w.openWindow("frmAnnual"));
    // One creation came from the loop at the top and one from the reopening just above.
    QCOMPARE(dummies.created.count("frmAnnual"), 2);
}

void ShellMenuTest::exitClosesEverything() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    Dummies dummies;
    MDIForm1 w(state, dummies.factory());
    w.show();
    // The spy must be connected before the exit command, since the signal is sent while that
    // command runs.
    QSignalSpy closed(&w, &MDIForm1::closed);
    for (const char* name : {"frmFortNight", "frmDaroRud", "frmLoans"})
        w.openWindow(name);
    w.showAbout();
    w.showHelp();
    // A QPointer turns null when its widget is deleted. The later check can therefore accept
    // either outcome, a help window that is destroyed or one that is merely hidden, without
    // touching a dead pointer.
    QPointer<QWidget> help = w.findWindow("frmHelpBrowser");
    QVERIFY(help);
    action(&w, "mnuExit")->trigger();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.phase(), MDIForm1::Phase::Ended);
    QVERIFY(!help || !help->isVisible());
    // Compared as sets because the closing order is not part of what this test requires.
    QCOMPARE(QSet<QString>(dummies.closed.begin(), dummies.closed.end()),
             (QSet<QString>{"frmFortNight", "frmDaroRud", "frmLoans"}));
    QTRY_COMPARE(w.mdiArea()->subWindowList().size(), 0);
}

void ShellMenuTest::aboutBoxOnceAndPlaced() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    MDIForm1 w(state, gx::ui::WindowFactory{});
    w.resize(1000, 700);
    w.show();
    action(&w, "mnuAbout")->trigger();
    QWidget* about = w.findWindow("frmAbout");
    QVERIFY(about);
    QMdiSubWindow* frame = frameOf(about);
    // Centred across, and a quarter of the spare height from the top, measured against the main
    // window's size and not the document area. A frame of 400 by 300 would sit at (1000 - 400) / 2
    // = 300 and (700 - 300) / 4 = 100.
    QCOMPARE(frame->pos(), QPoint((1000 - frame->width()) / 2, (700 - frame->height()) / 4));
    // Fixed border, no minimise or maximise button.
    QVERIFY(!(frame->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    action(&w, "mnuAbout")->trigger();
    QCOMPARE(w.findWindow("frmAbout"), about);
    QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
}

void ShellMenuTest::calculatorProgram() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    MDIForm1 w(state, gx::ui::WindowFactory{});
    gx::ui::MessageRecorder seen;

    // The setting is a list separated by semicolons. It is written after the main window was
    // built, so the command has to read it when triggered; the later changes in this test depend
    // on that as well.
    folder.writeSetting(gx::kSettingCalculatorPrograms, "gx-no-such-calculator-1;gx-no-such-calculator-2");
    action(&w, "mnuMSCalculator")->trigger();
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Grossup 2025"));
    QCOMPARE(seen.last().text, std::string("No desktop calculator was found (looked for gx-no-such-calculator-1, "
                                           "gx-no-such-calculator-2 on the search path)."));

    // Only a program's bare name is looked up: a path, or text for a shell, is never run.
    seen.clear();
    // All four entries are dropped before any lookup, so the message below has no list of names in
    // brackets.
    folder.writeSetting(gx::kSettingCalculatorPrograms, "/bin/true;sh -c true;true --version;../true");
    action(&w, "mnuMSCalculator")->trigger();
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().text, std::string("No desktop calculator was found."));

    // The first program that starts is used; later ones are not tried.
    seen.clear();
    // The program true exits at once without showing anything. Starting it counts as success, so
    // no message may appear although the first name was not found.
    folder.writeSetting(gx::kSettingCalculatorPrograms, "gx-no-such-calculator-1;true");
    action(&w, "mnuMSCalculator")->trigger();
    QCOMPARE(seen.count(), 0);

    folder.writeSetting(gx::kSettingCalculatorPrograms, "");
    action(&w, "mnuMSCalculator")->trigger();
    QCOMPARE(seen.count(), 1);
}

void ShellMenuTest::calculatorOfTheDesktop_data() {
    QTest::addColumn<QString>("desktop");      // XDG_CURRENT_DESKTOP
    QTest::addColumn<QStringList>("installed"); // on the search path
    QTest::addColumn<QString>("started");      // empty: none, and the message says so
    const QStringList both{"gnome-calculator", "kcalc"};
    QTest::newRow("KDE: its own") << "KDE" << both << "kcalc";
    // The variable can hold several names separated by colons; GNOME must be recognised although
    // it comes second.
    QTest::newRow("GNOME: its own") << "ubuntu:GNOME" << both << "gnome-calculator";
    // Here mate-calc has to win over kcalc, although kcalc comes earlier in the general search
    // order. This shows that the desktop's own program is tried first.
    QTest::newRow("MATE: its own") << "MATE" << QStringList{"xcalc", "mate-calc", "kcalc"} << "mate-calc";
    // The general order decides, not the order of installation: galculator is third in the list of
    // names looked for and xcalc is last, so galculator is started.
    QTest::newRow("another desktop: the first listed") << "LXQt" << QStringList{"xcalc", "galculator"}
                                                       << "galculator";
    QTest::newRow("none installed") << "LXQt" << QStringList{} << "";
}

void ShellMenuTest::calculatorOfTheDesktop() {
    QFETCH(QString, desktop);
    QFETCH(QStringList, installed);
    QFETCH(QString, started);
    gx::test::DataFolder folder;
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString log = bin.filePath("started.log");
    for (const QString& name : installed) {
        QFile script(bin.filePath(name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Each fake calculator appends its own name to the log, so a second program started by
        // mistake would show up as a second line. The interpreter has a full path and echo is
        // built into the shell, so the script still works with the reduced search path.
        script.write(QStringLiteral("#!/bin/sh\necho %1 >> '%2'\n").arg(name, log).toUtf8());
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH"), xdg = qgetenv("XDG_CURRENT_DESKTOP");
    // The search path is replaced, not extended, so that calculators installed on the machine
    // running the test cannot be found.
    qputenv("PATH", bin.path().toLocal8Bit());
    qputenv("XDG_CURRENT_DESKTOP", desktop.toLocal8Bit());
    gx::SharedState state;
    MDIForm1 w(state, gx::ui::WindowFactory{});
    gx::ui::MessageRecorder seen;
    action(&w, "mnuMSCalculator")->trigger();
    // Restored before any check on the outcome: a failing QCOMPARE returns from the function at
    // once and would leave the changed environment to the tests that follow.
    qputenv("PATH", path);
    qputenv("XDG_CURRENT_DESKTOP", xdg);
    if (started.isEmpty()) {
        QCOMPARE(seen.count(), 1);
        QCOMPARE(seen.last().text, std::string("No desktop calculator was found (looked for gnome-calculator, kcalc, "
                                               "galculator, qalculate-gtk, mate-calc, xcalc on the search path)."));
        // Gives a program started by mistake time to write its log before its absence is checked.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(log));
        return;
    }
    QCOMPARE(seen.count(), 0);
    QFile file(log);
    // The program runs on its own after the trigger returns. The size is checked too, because the
    // shell creates the file before echo has written to it.
    QTRY_VERIFY(file.exists() && file.size() > 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), started); // that one, and only it
}

void ShellMenuTest::tileKeepsEveryWindowInside_data() {
    QTest::addColumn<QSize>("mainSize");
    QTest::addColumn<int>("windows");
    QTest::newRow("six in a small main window") << QSize(520, 420) << 6;
    // Three dummies of 240 pixels need 720 beside one another, more than the 560 of the main
    // window, so keeping them all inside means letting them overlap or using more than one row.
    QTest::newRow("three side by side") << QSize(560, 600) << 3;
    QTest::newRow("two in a roomy one") << QSize(1000, 700) << 2;
}

void ShellMenuTest::tileKeepsEveryWindowInside() {
    QFETCH(QSize, mainSize);
    QFETCH(int, windows);
    gx::test::DataFolder folder;
    gx::SharedState state;
    Dummies dummies;
    MDIForm1 w(state, dummies.factory());
    w.resize(mainSize);
    w.show();
    // Until the window is exposed the document area may not have its final size, and both the
    // tiling and the rectangle read below depend on that size.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int i = 0; i < windows; ++i)
        w.openWindow(kCalculatorWindows[i]);
    action(&w, "mnuTile")->trigger();
    // Sub-window positions are relative to the viewport, so its own rectangle is the right one to
    // compare them with.
    const QRect area = w.mdiArea()->viewport()->rect();
    const QList<QMdiSubWindow*> all = w.mdiArea()->subWindowList();
    QCOMPARE(all.size(), windows);
    for (QMdiSubWindow* sub : all) {
        QVERIFY2(area.contains(sub->geometry()),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6x%7")
                                .arg(sub->windowTitle())
                                .arg(sub->x())
                                .arg(sub->y())
                                .arg(sub->width())
                                .arg(sub->height())
                                .arg(area.width())
                                .arg(area.height())));
        // Tiling may move a frame, but must not stretch or shrink the calculator in it.
        QCOMPARE(sub->widget()->size(), QSize(240, 120)); // a calculator keeps its size
    }
}

void ShellMenuTest::videoLectures() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    MDIForm1 w(state, gx::ui::WindowFactory{});
    // Handlers are registered for both schemes, so that neither kind of address can start a real
    // browser during the test.
    QDesktopServices::setUrlHandler("https", this, "recordUrl");
    QDesktopServices::setUrlHandler("http", this, "recordUrl");
    urls_.clear();
    // The server is given with a trailing slash, and the expected address shows that joining the
    // folder to it must not double that slash.
    folder.writeSetting(gx::kSettingVideoLecturesServer, "https://lectures.example.test/");
    action(&w, "VideoLectures1")->trigger();
    QCOMPARE(urls_, (QList<QUrl>{QUrl("https://lectures.example.test/gx2022-video-lectures/")}));
    // No server set: nothing is opened, and nothing is said.
    gx::ui::MessageRecorder seen;
    folder.writeSetting(gx::kSettingVideoLecturesServer, "");
    action(&w, "VideoLectures1")->trigger();
    // Still the one address from the first trigger; a second entry would mean that something was
    // opened without a server.
    QCOMPARE(urls_.size(), 1);
    QCOMPARE(seen.count(), 0);
    // URL handlers belong to the whole process, so they are removed before other tests run.
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
}

void ShellMenuTest::printerSetup() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    MDIForm1 w(state, gx::ui::WindowFactory{});
    w.show();
    QString seenName, seenTitle;
    QStringList seenButtons;
    // The printer choice is shared by the process. It is reset so that the checks after cancelling
    // do not depend on what ran before.
    gx::ui::printerChoice() = gx::ui::PrinterChoice{};
    // The trigger below does not return while the setup dialog is open, so the dialog has to be
    // examined from inside its own event loop. The timer is set first and fires there; reject()
    // then ends the dialog and lets the test go on. Capturing locals by reference works because
    // they outlive that loop.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
            seenName = dialog->objectName();
            seenTitle = dialog->windowTitle();
            // Hidden buttons are skipped: the dialog may keep a Print button as long as the user
            // cannot see it.
            for (auto* b : dialog->findChildren<QPushButton*>())
                if (b->isVisible())
                    seenButtons << b->text();
            dialog->reject();
        }
    });
    action(&w, "mnuPrinterSet")->trigger();
    QCOMPARE(seenName, QString("CommonDialog1"));
    // A setup dialog, not a print dialog: nothing on it says Print.
    QCOMPARE(seenTitle, QString("Printer Setup"));
    QVERIFY2(seenButtons.contains("OK"), qPrintable(seenButtons.join(", ")));
    for (const QString& b : seenButtons)
        QVERIFY2(!b.contains("Print"), qPrintable(b));
    // Cancelled: later prints go where they went before.
    QVERIFY(gx::ui::printerChoice().printerName.isEmpty());
    QVERIFY(!gx::ui::printerChoice().paper);
    QVERIFY(w.isVisible());
}

void ShellMenuTest::helpWindowOnceAndFitted() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    MDIForm1 w(state, gx::ui::WindowFactory{});
    w.show();
    action(&w, "mnuContents")->trigger();
    auto* help = qobject_cast<gx::ui::frmHelpBrowser*>(w.findWindow("frmHelpBrowser"));
    QVERIFY(help);
    QCOMPARE(help->windowTitle(), QString("Grossup Help"));
    // Its own window, not inside the document area, and without a minimise button.
    QVERIFY(help->isWindow());
    // Having the main window as parent ties its lifetime to that window, although it is a
    // top-level window itself.
    QCOMPARE(help->parentWidget(), &w);
    QVERIFY(!(help->windowFlags() & Qt::WindowMinimizeButtonHint));
    QCOMPARE(w.mdiArea()->subWindowList().size(), 0);
    action(&w, "mnuContents")->trigger();
    QCOMPARE(w.findWindow("frmHelpBrowser"), help);
    // Counts the actual objects, which would reveal a second help window that findWindow does not
    // report.
    QCOMPARE(w.findChildren<gx::ui::frmHelpBrowser*>().size(), 1);

    QWidget* viewer = help->findChild<QWidget*>("brwWebBrowser");
    QVERIFY(viewer);
    // The viewer is to be smaller than the help window by 100 twips each way. At 96 dots per inch
    // that is 6.67, about 7 pixels, so a window of 700 by 500 leaves a viewer of 693 by 493.
    const QSize margin(gx::ui::twipsX(help, 100), gx::ui::twipsY(help, 100));
    // The sizes make the window first narrower and taller, then wider and lower, so the viewer has
    // to follow both growth and shrinking in each direction.
    for (const QSize size : {QSize(700, 500), QSize(420, 900), QSize(1000, 640)}) {
        help->resize(size);
        QCOMPARE(viewer->size(), size - margin);
        QVERIFY(help->rect().contains(viewer->geometry()));
    }
    // The manual is built beside the program and shows in the viewer.
    QCOMPARE(help->document()->status(), QPdfDocument::Status::Ready);
    // The status alone could be met by a nearly empty file, so a manual of at least two pages is
    // required.
    QVERIFY(help->document()->pageCount() >= 2);
}

QTEST_MAIN(ShellMenuTest)
#include "shell_menu_test.moc"
