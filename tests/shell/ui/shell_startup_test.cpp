// Start-up of the main window: title, stores, about box, the disclaimer once per version.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>
#include <memory>

#include "core/program_folder.h"
#include "core/shared_state.h"
#include "shell/ui/disclaimer_dialog.h"
#include "shell/ui/main_window.h"
#include "../../support/shell_test_support.h"

using gx::ui::MDIForm1;
using Phase = gx::ui::MDIForm1::Phase;

// Drives the real main window through start-up, each test on a data folder of its own, and checks
// what the user sees, what lands in the shared state and what is written to the store. A test may
// seed the folder first with a stored version and an about box choice. It then starts the window,
// waits until the phase has left Starting, and clicks through the dialog or box or inspects the
// window. What one start leaves for the next goes through the store alone, so results are read
// back from there. Folder and state are declared before the window and so outlive it.
class ShellStartupTest : public QObject {
    Q_OBJECT
private slots:
    void firstStartAsksForTheDisclaimerOnce();
    void okOnlyWhileTicked();
    void cancelEndsTheProgram();
    void closingTheDisclaimerEndsTheProgram();
    void storedVersionDecides_data();
    void storedVersionDecides();
    void aboutBoxAtStartUp_data();
    void aboutBoxAtStartUp();
    void aboutBoxChoiceTakesEffectNextStart();
    void unreadableStartupStore();
    void startUpSetsTitleStoresAndResetsState();
    void backgroundPicture();
    void backgroundStaysWholeWhenScrolled_data();
    void backgroundStaysWholeWhenScrolled();
};

namespace {

// Starts a main window and waits until start-up has settled (disclaimer up or running).
std::unique_ptr<MDIForm1> start(gx::SharedState& state) {
    auto w = std::make_unique<MDIForm1>(state, gx::ui::WindowFactory{});
    w->startUp();
    // QTRY_VERIFY leaves the enclosing function with a plain return when it fails, which cannot
    // compile in a function that returns a value; the lambda gives it a void one. After a timeout
    // the failure is recorded, but the window is still handed back to the caller.
    [&] { QTRY_VERIFY(w->phase() != Phase::Starting); }();
    return w;
}

template <class T> T* child(QWidget* parent, const char* name) {
    // findChild looks through all descendants by object name. The null check lets a missing parent
    // end in the warning below instead of a crash here.
    T* c = parent ? parent->findChild<T*>(name) : nullptr;
    if (!c)
        qWarning("no child %s", name);
    return c;
}

} // namespace

void ShellStartupTest::firstStartAsksForTheDisclaimerOnce() {
    // One folder serves both blocks, while the window and the state die with their block. Only the
    // store can carry the acceptance into the second start.
    gx::test::DataFolder folder;
    {
        gx::SharedState state;
        auto w = start(state);
        QCOMPARE(w->phase(), Phase::AwaitingDisclaimer);
        QVERIFY(w->isVisible());
        auto* dialog = w->disclaimer();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->isModal());
        // The disclaimer is a top-level window, unlike the about box, which is framed inside the
        // document area.
        QVERIFY(dialog->isWindow());
        QCOMPARE(dialog->windowTitle(), QString("Grossup Software Disclaimer"));
        QCOMPARE(
            child<QLabel>(dialog, "Label2")->text(),
            QString(
                "This program is changed and updated regularly and free updates are made available to all "
                "users.  It is the program purchaser and user's responsibility to take advantage of these "
                "free updates."));
        const QString warranty = child<QLabel>(dialog, "Label1")->text();
        for (const char* words : {"no warranty, expressed or implied", "not liable", "SARS"})
            QVERIFY2(warranty.contains(words), words);
        auto* box = child<QCheckBox>(dialog, "chkDisclaimerYesNo");
        QCOMPARE(box->text(), QString(" I have read this disclaimer and I understand and agree with the "
                                      "contents of this disclaimer"));
        QVERIFY(!box->isChecked());
        QCOMPARE(child<QPushButton>(dialog, "cmdOk")->text(), QString("&OK"));
        QCOMPARE(child<QPushButton>(dialog, "cmdCancel")->text(), QString("&Cancel"));

        // The tick has to come first: click() on a disabled button does nothing, and OK is
        // disabled until the box is ticked.
        box->click();
        child<QPushButton>(dialog, "cmdOk")->click();
        QCOMPARE(w->phase(), Phase::Running);
        // The optional has three readings: empty while nobody has answered, true after OK, false
        // after Cancel.
        QCOMPARE(state.disclaimerAccepted, std::optional<bool>(true));
        QVERIFY(w->isVisible());
        // 120 is what an acceptance leaves in the store; storedVersionDecides covers how later
        // starts read it.
        QCOMPARE(gx::readStartupState(folder.store()).disclaimerVersion, 120);
    }
    {
        // The next start goes straight to the main window.
        gx::SharedState state;
        auto w = start(state);
        QCOMPARE(w->phase(), Phase::Running);
        QVERIFY(!w->disclaimer());
        // An acceptance from an earlier start does not fill this in; it speaks only of an answer
        // given in this run.
        QVERIFY(!state.disclaimerAccepted.has_value());
    }
}

// Ticks, clears and ticks again, with OK following each time. The final accepted click shows that
// the earlier refusal came from the empty box and not from clicks that never arrived.
void ShellStartupTest::okOnlyWhileTicked() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    auto w = start(state);
    auto* dialog = w->disclaimer();
    QVERIFY(dialog);
    auto* box = child<QCheckBox>(dialog, "chkDisclaimerYesNo");
    auto* ok = child<QPushButton>(dialog, "cmdOk");
    QVERIFY(!ok->isEnabled());
    box->click();
    QVERIFY(ok->isEnabled());
    box->click();
    QVERIFY(!ok->isEnabled());
    // Neither a click on the greyed button nor Enter gets past it.
    QTest::mouseClick(ok, Qt::LeftButton);
    QTest::keyClick(dialog, Qt::Key_Return);
    QCOMPARE(w->phase(), Phase::AwaitingDisclaimer);
    QVERIFY(dialog->isVisible());
    // Still 0, as for a folder where nothing was accepted, so the refused attempts have written
    // nothing.
    QCOMPARE(gx::readStartupState(folder.store()).disclaimerVersion, 0);
    box->click();
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(w->phase(), Phase::Running);
}

void ShellStartupTest::cancelEndsTheProgram() {
    gx::test::DataFolder folder;
    gx::SharedState state;
    auto w = start(state);
    // The spy is attached after start-up and before the click, so it counts only the closing that
    // the click brings about.
    QSignalSpy closed(w.get(), &MDIForm1::closed);
    auto* dialog = w->disclaimer();
    QVERIFY(dialog);
    // Even with the box ticked, Cancel declines.
    child<QCheckBox>(dialog, "chkDisclaimerYesNo")->click();
    child<QPushButton>(dialog, "cmdCancel")->click();
    // Cancel is an explicit no and is recorded as false, whereas closing the dialog leaves the
    // value empty.
    QCOMPARE(state.disclaimerAccepted, std::optional<bool>(false));
    QCOMPARE(w->phase(), Phase::Ended);
    QVERIFY(!w->isVisible());
    // Exactly one signal: hiding the dialog and ending the window must not announce the end twice.
    QCOMPARE(closed.count(), 1);
    // The about box of the new installation went with the main window.
    QVERIFY(!w->findWindow("frmAbout"));
    // Nothing is stored on a refusal, so the next start asks again.
    QCOMPARE(gx::readStartupState(folder.store()).disclaimerVersion, 0);
}

// Escape and the dialog's close() must end the same way. Each round makes its own folder and
// state, so the second cannot profit from what the first left behind.
void ShellStartupTest::closingTheDisclaimerEndsTheProgram() {
    for (bool byEscape : {false, true}) {
        gx::test::DataFolder folder;
        gx::SharedState state;
        auto w = start(state);
        QSignalSpy closed(w.get(), &MDIForm1::closed);
        auto* dialog = w->disclaimer();
        QVERIFY(dialog);
        // With the box ticked, the ending can only come from the closing and not from a missing
        // agreement.
        child<QCheckBox>(dialog, "chkDisclaimerYesNo")->click();
        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        QVERIFY(!state.disclaimerAccepted.has_value());
        QCOMPARE(w->phase(), Phase::Ended);
        QVERIFY(!w->isVisible());
        QCOMPARE(closed.count(), 1);
        QCOMPARE(gx::readStartupState(folder.store()).disclaimerVersion, 0);
    }
}

// The rows sit tightly around the limit: 119 still asks, 120 and 121 do not. A stored version
// above the program's own therefore counts as accepted. QFETCH picks the columns up by name and
// type, so both must match there.
void ShellStartupTest::storedVersionDecides_data() {
    QTest::addColumn<int>("var1");
    QTest::addColumn<bool>("disclaimer");
    QTest::newRow("never accepted") << 0 << true;
    QTest::newRow("older version") << 119 << true;
    QTest::newRow("older, more digits") << 110 << true;
    QTest::newRow("this version") << 120 << false;
    QTest::newRow("newer version") << 121 << false;
    QTest::newRow("much newer") << 32000 << false;
}

void ShellStartupTest::storedVersionDecides() {
    QFETCH(int, var1);
    QFETCH(bool, disclaimer);
    gx::test::DataFolder folder;
    // The about box is switched off so that the stored version is the only thing that differs
    // between rows.
    folder.writeStartup(false, var1);
    gx::SharedState state;
    auto w = start(state);
    QCOMPARE(w->phase(), disclaimer ? Phase::AwaitingDisclaimer : Phase::Running);
    QCOMPARE(w->disclaimer() != nullptr, disclaimer);
}

void ShellStartupTest::aboutBoxAtStartUp_data() {
    QTest::addColumn<bool>("viewAbout");
    QTest::newRow("ViewAbout yes") << true;
    QTest::newRow("ViewAbout no") << false;
}

void ShellStartupTest::aboutBoxAtStartUp() {
    QFETCH(bool, viewAbout);
    gx::test::DataFolder folder;
    // Version 0 makes the disclaimer due in both rows, so its appearance cannot depend on the
    // about box.
    folder.writeStartup(viewAbout, 0);
    gx::SharedState state;
    auto w = start(state);
    // The result is null when no such window is open, which is what the row with "no" expects.
    QWidget* about = w->findWindow("frmAbout");
    QCOMPARE(about != nullptr, viewAbout);
    // The disclaimer comes up either way, over the about box.
    QCOMPARE(w->phase(), Phase::AwaitingDisclaimer);
    if (!about)
        return;
    QCOMPARE(about->windowTitle(), QString("About Grossup 2025..."));
    QCOMPARE(child<QLabel>(about, "Label1(3)")->text(), QString("Version: 1.02.000"));
    // The box is the reverse of the stored choice: it is clear here because the store says to show
    // the about box.
    QVERIFY(!child<QCheckBox>(about, "Check1")->isChecked());
    QCOMPARE(child<QCheckBox>(about, "Check1")->text(),
             QString("Do not display this message again on start up"));
    QCOMPARE(child<QPushButton>(about, "Command1")->text(), QString("&OK"));
    // A child of the document area, placed a half across and a quarter down.
    auto* frame = qobject_cast<QMdiSubWindow*>(about->parentWidget());
    QVERIFY(frame);
    QCOMPARE(frame->mdiArea(), w->mdiArea());
    // Whole-number division of the space left over: a window of 1000 by 800 with a frame of 400 by
    // 400 puts it at x = 300 and y = 100.
    QCOMPARE(frame->x(), (w->width() - frame->width()) / 2);
    QCOMPARE(frame->y(), (w->height() - frame->height()) / 4);
}

// Closes the box once by its button and once by its frame, both of which must save the choice. The
// rounds share one folder; each ends by switching the about box on again, which is the condition
// the next one starts from.
void ShellStartupTest::aboutBoxChoiceTakesEffectNextStart() {
    gx::test::DataFolder folder;
    // With 120 stored no disclaimer comes up, so the about box can be used without one in the way.
    folder.writeStartup(true, 120);
    for (bool closeByButton : {true, false}) {
        gx::SharedState state;
        auto w = start(state);
        QWidget* about = w->findWindow("frmAbout");
        QVERIFY(about);
        child<QCheckBox>(about, "Check1")->click();
        // The choice is written when the box closes, not before.
        QCOMPARE(gx::readStartupState(folder.store()).showAbout, true);
        if (closeByButton)
            child<QPushButton>(about, "Command1")->click();
        else
            qobject_cast<QMdiSubWindow*>(about->parentWidget())->close();
        QCOMPARE(gx::readStartupState(folder.store()).showAbout, false);
        // Waits with the event loop running, because the closed box need not be gone the moment
        // close() returns.
        QTRY_VERIFY(!w->findWindow("frmAbout"));

        // Next start: no about box. Opened from the menu it shows the box ticked; clearing it
        // brings it back for the start after.
        gx::SharedState state2;
        // The first window is still alive here. The second has a state of its own, so what it
        // knows of the choice comes from the store.
        auto w2 = start(state2);
        QVERIFY(!w2->findWindow("frmAbout"));
        w2->findChild<QAction*>("mnuAbout")->trigger();
        about = w2->findWindow("frmAbout");
        QVERIFY(about);
        QVERIFY(child<QCheckBox>(about, "Check1")->isChecked());
        child<QCheckBox>(about, "Check1")->click();
        child<QPushButton>(about, "Command1")->click();
        QCOMPARE(gx::readStartupState(folder.store()).showAbout, true);
    }
}

void ShellStartupTest::unreadableStartupStore() {
    gx::test::DataFolder folder;
    {
        // The inner block closes the file before start-up, so the bytes are on disk and the handle
        // is released when the window opens the store.
        QFile f(QString::fromStdString(folder.store()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    gx::SharedState state;
    auto w = start(state);
    // ViewAbout counts as no, Var1 as 0.
    QVERIFY(!w->findWindow("frmAbout"));
    QCOMPARE(w->phase(), Phase::AwaitingDisclaimer);
    child<QCheckBox>(w->disclaimer(), "chkDisclaimerYesNo")->click();
    child<QPushButton>(w->disclaimer(), "cmdOk")->click();
    QCOMPARE(w->phase(), Phase::Running);
    // The bad file was kept aside and the acceptance recorded in a new one.
    QCOMPARE(gx::readStartupState(folder.store()).disclaimerVersion, 120);
}

void ShellStartupTest::startUpSetsTitleStoresAndResetsState() {
    gx::test::DataFolder folder;
    folder.writeStartup(false, 120);
    gx::SharedState state;
    // Values other than zero make the reset visible. The print destination is set as well, as the
    // one value here that must survive it.
    state.tax.totalTax = 1234;
    state.tax.bandRate = 0.36;
    state.tax.taxableIncome = 500000;
    state.printDestination = 1;
    // Built by hand instead of through start(), because the title and visibility are also checked
    // before startUp() runs.
    MDIForm1 w(state, gx::ui::WindowFactory{});
    QCOMPARE(w.windowTitle(), QString("Grossup 2025"));
    QVERIFY(!w.isVisible());
    w.startUp();
    QTRY_COMPARE(w.phase(), Phase::Running);
    QCOMPARE(w.windowTitle(), QString("Grossup 2025 Ver: 1.02.000"));
    QVERIFY(w.isVisible());
    // The window state is a set of flags, so the maximised bit is tested by itself.
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QCOMPARE(state.reportStorePath, gx::dataFile("Crysprin.db"));
    QCOMPARE(state.settingsStorePath, gx::dataFile("Settings.db"));
    // The two comparisons above would also hold if every path led elsewhere; this one ties them to
    // the test's folder.
    QVERIFY(QString::fromStdString(state.settingsStorePath).startsWith(folder.path()));
    QCOMPARE(state.tax.totalTax, 0.0);
    QCOMPARE(state.tax.bandRate, 0.0);
    QCOMPARE(state.tax.taxableIncome, 0.0); // the reset forgets every value now
    // QCOMPARE wants the same type on both sides, hence the cast.
    QCOMPARE(state.printDestination, std::int16_t(1));
    QCOMPARE(state.webNumber, 0.0);
    // Start-up runs once.
    w.startUp();
    // Checked at once, without waiting: a second call must not even pass through Starting again.
    QCOMPARE(w.phase(), Phase::Running);
}

void ShellStartupTest::backgroundPicture() {
    gx::test::DataFolder folder;
    folder.writeStartup(false, 120);
    gx::SharedState state;
    auto w = start(state);
    // Start-up leaves the window maximised, so it goes back to normal before a fixed size is asked
    // for.
    w->showNormal();
    w->resize(400, 300);
    const QColor grey(0xC0, 0xC0, 0xC0);
    // Draws the viewport anew at each call and reads a pixel near its top left corner, so the same
    // lambda serves before and after the picture is changed.
    auto corner = [&] { return w->mdiArea()->viewport()->grab().toImage().pixelColor(5, 5); };
    // The delivered picture is drawn over the grey.
    QVERIFY2(QFile::exists(QString::fromStdString(gx::programFile("Mural.jpg"))),
             "the build copies Mural.jpg beside the executables");
    QVERIFY(corner() != grey);
    // Without it the area is plain grey.
    w->loadBackground(folder.path() + "/no-such-picture.jpg");
    QCOMPARE(corner(), grey);
}

void ShellStartupTest::backgroundStaysWholeWhenScrolled_data() {
    QTest::addColumn<int>("horizontal"); // how far along each scroll bar, in per cent
    QTest::addColumn<int>("vertical");
    QTest::newRow("down") << 0 << 50;
    QTest::newRow("across") << 60 << 0;
    QTest::newRow("both, to the end") << 100 << 100;
}

// Scrolling can shift pixels already drawn and paint only the strip that comes into view, which
// would leave a background in mismatched pieces. The test therefore captures the area after
// scrolling, forces a full repaint, captures it again and expects identical images.
void ShellStartupTest::backgroundStaysWholeWhenScrolled() {
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    gx::test::DataFolder folder;
    folder.writeStartup(false, 120);
    gx::SharedState state;
    auto w = start(state);
    w->showNormal();
    w->resize(400, 300);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // A window standing beyond the area's edges: the area scrolls.
    QMdiArea* area = w->mdiArea();
    // Created without a parent, because addSubWindow() takes over ownership.
    auto* big = new QWidget;
    big->setFixedSize(300, 200);
    QMdiSubWindow* sub = area->addSubWindow(big);
    sub->show();
    // At 500, 400 with a content of 300 by 200, it lies wholly outside a window of 400 by 300, so
    // both directions need scrolling.
    sub->move(500, 400);
    // The scroll ranges follow the move only later. With a maximum still at 0 the setValue calls
    // below would move nothing and the test would prove nothing.
    QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0 && area->horizontalScrollBar()->maximum() > 0);
    // What the screen holds (the window's backing store), not a fresh drawing of it.
    auto onScreen = [&] {
        // Lets pending paint events run first, so the capture shows their result.
        QApplication::processEvents();
        // grabWindow counts from the window's corner, so the viewport's origin is translated into
        // the window's coordinates.
        const QPoint at = area->viewport()->mapTo(w.get(), QPoint(0, 0));
        return w->screen()
            ->grabWindow(w->winId(), at.x(), at.y(), area->viewport()->width(), area->viewport()->height())
            .toImage();
    };
    // The image is dropped; the call is there to finish the painting caused by the move, so that
    // scrolling starts from a settled picture.
    onScreen();
    auto* h = area->horizontalScrollBar();
    auto* v = area->verticalScrollBar();
    // Multiplied before dividing, to stay in whole numbers: a maximum of 200 at 60 per cent gives
    // 120, while 60 / 100 alone would be 0.
    h->setValue(h->maximum() * horizontal / 100);
    v->setValue(v->maximum() * vertical / 100);
    const QImage scrolled = onScreen();
    // Two null images would compare as equal, so a failed capture must be caught here.
    QVERIFY(!scrolled.isNull());
    // Only marks the whole viewport as due for painting; the repaint happens when the next capture
    // processes events.
    area->viewport()->update();
    const QImage drawnAfresh = onScreen();
    QCOMPARE(scrolled.size(), drawnAfresh.size());
    QVERIFY2(scrolled == drawnAfresh, "the scrolled area is not the picture drawn afresh");
}

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_MAIN(ShellStartupTest)
#include "shell_startup_test.moc"
