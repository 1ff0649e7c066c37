// Every calculator window answers the same keys the same way, inside the main window as a user
// meets it: Enter runs Calculate, Esc closes a panel or the About box, access keys are unique per
// window (the menu bar counts, its keys work from inside every window), typed amounts are grouped
// once left, Initialise All asks and then forgets every window's values, a window larger than the
// main area can be scrolled to, and the Window menu lists and arranges the open windows.
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>

#include "business/loan_comparison.h"
#include "shell/ui/main_window.h"
#include "../support/tax_window_support.h"
#include "widgets/amount_grid.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/panel.h"

using gx::ui::MDIForm1;
using namespace gx::test;

namespace {

// The Esc and access key tests take a row from each name, and the Initialise All test checks that
// each is closed. A new calculator window is covered by these three only once its name is added
// here.
const char* const kWindows[] = {
    "frmDaroRud",    "frmAnnual",  "frmMonthly",  "frmFortNight", "frmWeekly", "frmDaily",
    "frmGrossupMon", "frmGrossupAnn", "frmFTaxMon", "frmFTaxAnn",  "frmCompCar", "frmCarAll1",
    "frmLoans",      "frmLoanBuster", "frmLoanComp", "frmInflation", "frmDayBal",
};

// The key of "&Calculate" is C; "&&" is a plain ampersand. Null without one.
QChar accessKey(const QString& text) {
    // Stops one short of the end, because an ampersand needs a character after it to name a key.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        if (text.at(i + 1) == QLatin1Char('&')) {
            // Steps over the second ampersand as well. Otherwise "A && B" would take it for a
            // marker and give the space after it as the key.
            ++i;
            continue;
        }
        // Upper case makes "&print" and "&Print" the same key, as they are for the user.
        return text.at(i + 1).toUpper();
    }
    // A default QChar is null, which is what callers test for with isNull().
    return {};
}

// Whether the control can ever take its key: shown in the window, or inside one of its panels.
bool reachable(QWidget* w, QWidget* window) {
    // Climbs from the control to the window. isHidden() is asked rather than isVisible(), because
    // a control in a closed panel is not visible yet may still be shown; only a control or parent
    // hidden by itself counts, and a closed panel is excused because it can be opened.
    for (QWidget* p = w; p && p != window; p = p->parentWidget())
        if (p->isHidden() && !qobject_cast<gx::ui::Panel*>(p))
            return false;
    return true;
}

// The first edit a user would type into.
QLineEdit* firstEdit(QWidget* window) {
    // Takes the first in findChildren order, not in Tab order. Read-only and disabled edits are
    // passed over, and null comes back when none is left, so callers check the result.
    for (auto* e : window->findChildren<gx::ui::NumberEdit*>())
        if (e->isVisible() && e->isEnabled() && !e->isReadOnly())
            return e;
    return nullptr;
}

QMdiSubWindow* frameOf(QWidget* window) {
    // Null for a null window and for one whose parent is not an MDI frame, since the cast then
    // fails.
    return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
}

// Answers the next question box with `answer` and notes its text.
void answerNextQuestion(QMessageBox::StandardButton answer, QStringList* asked) {
    // Call this before the action that asks: the box blocks its caller, and the zero timer fires
    // inside the box's own event loop. `asked` is held by pointer and has to outlive the timer.
    QTimer::singleShot(0, [answer, asked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no box up nothing is noted, and the caller's check on the size of `asked` fails.
        if (!box)
            return;
        asked->append(box->windowTitle() + QLatin1String(" | ") + box->text());
        if (QAbstractButton* b = box->button(answer))
            b->click();
    });
}

} // namespace

// Each test makes its own stores and main window, since the shared state remembers typed values
// between openings. A slot ending in _data gives the rows for the slot of the same name, which Qt
// Test runs once per row.
class WindowsAlikeTest : public QObject {
    Q_OBJECT
private slots:
    void enterRunsCalculate_data();
    void enterRunsCalculate();
    void escapeClosesEveryPanel_data();
    void escapeClosesEveryPanel();
    void escapeClosesTheAboutBox();
    void accessKeysAreUniqueInEachWindow_data();
    void accessKeysAreUniqueInEachWindow();
    void everyMenuItemHasItsOwnAccessKey();
    void typedAmountsAreGroupedOnceLeft_data();
    void typedAmountsAreGroupedOnceLeft();
    void initialiseAllAsksThenForgetsEveryWindowsValues();
    void salaryPackageInputsAreKeptBetweenOpenings();
    void aWindowLargerThanTheAreaCanBeScrolledTo_data();
    void aWindowLargerThanTheAreaCanBeScrolledTo();
    void aLineAppearingMovesNothing();
    void windowMenuArrangesAndListsTheOpenWindows();
    void loanBusterColumnsHaveHeadings();
    void loanComparisonFiguresAreRightAlignedOnOneLine();
    void picturesOfTheLargeWindows();
};

void WindowsAlikeTest::enterRunsCalculate_data() {
    QTest::addColumn<QString>("window");
    // The five business windows, and two that did it already.
    for (const char* w : {"frmLoans", "frmLoanBuster", "frmLoanComp", "frmInflation", "frmDayBal", "frmMonthly",
                          "frmGrossupMon"})
        QTest::newRow(w) << QString::fromLatin1(w);
}

void WindowsAlikeTest::enterRunsCalculate() {
    QFETCH(QString, window);
    StoreFolder stores;
    gx::ui::MessageRecorder seen;
    MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    QWidget* w = main.openWindow(window);
    QVERIFY(w);
    auto* calculate = child<QPushButton>(w, "cmdCalculate");
    QVERIFY(calculate);
    QLineEdit* edit = firstEdit(w);
    QVERIFY(edit);
    edit->setFocus(Qt::TabFocusReason);
    // Counts clicks on the button rather than results, so the test holds even when Calculate
    // refuses the empty inputs.
    QSignalSpy pressed(calculate, &QAbstractButton::clicked);
    // The key goes to the edit, not to the button, as it does when a user finishes typing.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(pressed.count(), 1);
    // The keypad's Enter is a different key code from Return, so it is tried on its own. The count
    // reaches 2 only if the first press left the edit able to take a key.
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(pressed.count(), 2);
}

void WindowsAlikeTest::escapeClosesEveryPanel_data() {
    QTest::addColumn<QString>("window");
    for (const char* w : kWindows)
        QTest::newRow(w) << QString::fromLatin1(w);
}

void WindowsAlikeTest::escapeClosesEveryPanel() {
    QFETCH(QString, window);
    StoreFolder stores;
    gx::ui::MessageRecorder seen;
    MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    QWidget* w = main.openWindow(window);
    QVERIFY(w);
    // A window without panels passes here with nothing to check.
    const auto panels = w->findChildren<gx::ui::Panel*>();
    for (gx::ui::Panel* panel : panels) {
        panel->showInFront();
        QApplication::processEvents();
        QWidget* focus = QApplication::focusWidget();
        // Esc has to start from inside the panel. If opening the panel did not move the focus
        // there, it is put on the first visible, enabled control that Tab can reach.
        if (!focus || !panel->isAncestorOf(focus)) {
            for (auto* c : panel->findChildren<QWidget*>())
                if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus)) {
                    c->setFocus(Qt::OtherFocusReason);
                    focus = c;
                    break;
                }
        }
        // Fails for a panel that has nothing to take the focus, since the key would then go
        // elsewhere and prove nothing.
        QVERIFY2(focus && panel->isAncestorOf(focus), qPrintable(panel->objectName()));
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY2(!panel->isVisible(), qPrintable(panel->objectName() + " still shows after Esc"));
        // Esc may close the panel only: the same window must still be open behind it, ready for
        // the next panel.
        QVERIFY(main.findWindow(window) == w);
    }
}

void WindowsAlikeTest::escapeClosesTheAboutBox() {
    StoreFolder stores;
    MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    main.showAbout();
    QWidget* about = main.findWindow("frmAbout");
    QVERIFY(about);
    QWidget* focus = QApplication::focusWidget();
    // If the focus is outside the box, or nowhere, the key is sent to the box itself.
    QTest::keyClick(focus && about->isAncestorOf(focus) ? focus : about, Qt::Key_Escape);
    // Waits, because the box may disappear only after pending events have run.
    QTRY_VERIFY(!main.findWindow("frmAbout"));
}

void WindowsAlikeTest::accessKeysAreUniqueInEachWindow_data() {
    // The same rows as the Esc test: one for each name in kWindows.
    escapeClosesEveryPanel_data();
}

void WindowsAlikeTest::accessKeysAreUniqueInEachWindow() {
    QFETCH(QString, window);
    StoreFolder stores;
    gx::ui::MessageRecorder seen;
    MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    QWidget* w = main.openWindow(window);
    QVERIFY(w);
    // Alt+key from inside a window reaches the menu bar too, so its keys count.
    QMap<QChar, QStringList> owners;
    // Files the text under its access key, with a name to show on failure; a text without a key is
    // left out.
    auto note = [&](const QString& text, const QString& who) {
        const QChar key = accessKey(text);
        if (!key.isNull())
            owners[key] << who;
    };
    for (QAction* a : main.menuBar()->actions())
        note(a->text(), QLatin1String("menu ") + a->text());
    // Controls in closed panels count too, so two panels of one window may not share a key even if
    // they are never open together.
    for (auto* b : w->findChildren<QAbstractButton*>())
        if (reachable(b, w))
            note(b->text(), b->objectName() + QLatin1String(" ") + b->text());
    for (auto* l : w->findChildren<QLabel*>())
        if (l->buddy() && reachable(l, w))
            note(l->text(), QLatin1String("label ") + l->text());
    for (auto* g : w->findChildren<QGroupBox*>())
        if (reachable(g, w))
            note(g->title(), g->objectName() + QLatin1String(" ") + g->title());
    // Clashes are gathered before the check, so one run reports them all. A "&Print" button and a
    // "&Period" label would appear together under Alt+P.
    QStringList clashes;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        if (it.value().size() > 1)
            clashes << QStringLiteral("Alt+%1: %2").arg(it.key(), it.value().join(QLatin1String(", ")));
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1String("; "))));
}

void WindowsAlikeTest::everyMenuItemHasItsOwnAccessKey() {
    StoreFolder stores;
    MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    main.openWindow("frmMonthly"); // the Window menu then lists a window too
    QStringList faults;
    // Keys are compared within one list only: two menus may use the same letter, two items of one
    // menu may not. Unlike the window test above, an item with no key at all is a fault here.
    auto check = [&](const QList<QAction*>& actions, const QString& where) {
        QMap<QChar, QString> seenKeys;
        for (QAction* a : actions) {
            if (a->isSeparator() || a->text().isEmpty())
                continue;
            const QChar key = accessKey(a->text());
            if (key.isNull())
                faults << where + QLatin1String(": no key in ") + a->text();
            else if (seenKeys.contains(key))
                faults << where + QStringLiteral(": Alt+%1 for %2 and %3").arg(key, seenKeys[key], a->text());
            else
                seenKeys[key] = a->text();
        }
    };
    check(main.menuBar()->actions(), QStringLiteral("menu bar"));
    for (QAction* top : main.menuBar()->actions())
        if (QMenu* m = top->menu()) {
            // A menu that fills itself on opening does so on this signal. Sending it by hand gives
            // the items without popping the menu up.
            emit m->aboutToShow();
            check(m->actions(), top->text());
        }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("; "))));
}

void WindowsAlikeTest::typedAmountsAreGroupedOnceLeft_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("monthly salary") << "frmMonthly" << "numSalRemun" << "30000" << "30 000";
    // The places shown are the edit's own: 30000 in an edit without decimals becomes "30 000",
    // while 15000 in one with two becomes "15 000.00".
    QTest::newRow("loans principal") << "frmLoans" << "numPrinAmount" << "15000" << "15 000.00";
    QTest::newRow("bond amount") << "frmLoanComp" << "numBAmt" << "1500000" << "1 500 000.00";
    QTest::newRow("present cost") << "frmInflation" << "numPresCost" << "250000" << "250 000";
    // The comma is typed as a decimal sign: 20000,5 is read as 20 000.50, not as 200 005.
    QTest::newRow("net salary required") << "frmGrossupMon" << "numNetMonSalReq" << "20000,5" << "20 000.50";
    QTest::newRow("car value") << "frmCarAll1" << "silgEdit1" << "250000" << "250 000";
}

void WindowsAlikeTest::typedAmountsAreGroupedOnceLeft() {
    QFETCH(QString, window);
    QFETCH(QString, edit);
    QFETCH(QString, typed);
    QFETCH(QString, shownAfter);
    StoreFolder stores;
    gx::ui::MessageRecorder seen;
    MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    QWidget* w = main.openWindow(window);
    QVERIFY(w);
    auto* e = child<gx::ui::NumberEdit>(w, edit.toLatin1().constData());
    if (!e)
        QSKIP("no such edit in this window"); // named wrongly in the table: see the warning
    typeInto(w, edit.toLatin1().constData(), typed);
    QCOMPARE(e->text(), shownAfter);
    // And the figure reads back the same when typed over again.
    QCOMPARE(gx::ui::formatGrouped(e->value(), e->decimals()), shownAfter);
}

void WindowsAlikeTest::initialiseAllAsksThenForgetsEveryWindowsValues() {
    StoreFolder stores;
    MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    QWidget* loans = main.openWindow("frmLoans");
    typeInto(loans, "numPrinAmount", "100000");
    QWidget* fortnight = main.openWindow("frmFortNight");
    typeInto(fortnight, "numSalRemun", "12000");
    QWidget* package = main.openWindow("frmGrossupMon");
    typeInto(package, "numAge", "40");
    // Shows that the amount did reach the shared state; without this the check for 0 after
    // Initialise All could pass on a value never stored.
    QCOMPARE(stores.shared.loan.principal, 100000.0);

    // No: nothing closes, nothing is forgotten.
    QStringList asked;
    // Set up first, because trigger() returns only when the box has been answered.
    answerNextQuestion(QMessageBox::No, &asked);
    main.findChild<QAction*>(QStringLiteral("mnuNew"))->trigger();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().startsWith(QLatin1String("Grossup 2025 | ")), qPrintable(asked.first()));
    // The same pointers as before, so the windows were not closed and opened again behind the
    // answer.
    QCOMPARE(main.findWindow("frmLoans"), loans);
    QCOMPARE(main.findWindow("frmFortNight"), fortnight);
    QCOMPARE(stores.shared.loan.principal, 100000.0);

    // Yes: every calculator window closes and opens again empty.
    answerNextQuestion(QMessageBox::Yes, &asked);
    main.findChild<QAction*>(QStringLiteral("mnuNew"))->trigger();
    // The list still holds the first question, so 2 means that exactly one more was asked.
    QCOMPARE(asked.size(), 2);
    for (const char* name : kWindows)
        QTRY_VERIFY2(!main.findWindow(name), name);
    QCOMPARE(stores.shared.loan.principal, 0.0);
    gx::ui::MessageRecorder seen;
    // These are the three windows typed into above. The edits are read as well as the shared
    // state, since a window could bring a value back from elsewhere.
    for (const auto& [name, edit] : {std::pair{"frmLoans", "numPrinAmount"}, std::pair{"frmFortNight", "numSalRemun"},
                                     std::pair{"frmGrossupMon", "numAge"}}) {
        QWidget* again = main.openWindow(name);
        QVERIFY(again);
        QCOMPARE(child<gx::ui::NumberEdit>(again, edit)->value(), 0.0);
    }
}

void WindowsAlikeTest::salaryPackageInputsAreKeptBetweenOpenings() {
    // The one rule: like the loans, company-car and daily-balance windows, the salary-package
    // windows keep what was typed while they are closed, until Initialise All.
    StoreFolder stores;
    gx::ui::MessageRecorder seen;
    MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    for (const char* name : {"frmGrossupMon", "frmFTaxAnn"}) {
        QWidget* w = main.openWindow(name);
        typeInto(w, "numAge", "40");
        typeInto(w, "numNetMonSalReq", "20000");
        click(w, "cmdOk");
        // Waits until the window is really gone; otherwise openWindow could hand back the old one
        // with its text still in place, and the test would show nothing about keeping values.
        QTRY_VERIFY(!main.findWindow(name));
        w = main.openWindow(name);
        QVERIFY(w);
        QCOMPARE(child<gx::ui::NumberEdit>(w, "numAge")->value(), 40.0);
        QCOMPARE(child<gx::ui::NumberEdit>(w, "numNetMonSalReq")->value(), 20000.0);
    }
    // Each window keeps its own.
    QCOMPARE(child<gx::ui::NumberEdit>(main.openWindow("frmFTaxMon"), "numAge")->value(), 0.0);
}

void WindowsAlikeTest::aWindowLargerThanTheAreaCanBeScrolledTo_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("mainSize");
    QTest::newRow("company car at 1024 x 768") << "frmCompCar" << QSize(1024, 768);
    // The main window is made small here, so that this window is also larger than the area around
    // it.
    QTest::newRow("net to gross on a small area") << "frmGrossupMon" << QSize(560, 420);
}

void WindowsAlikeTest::aWindowLargerThanTheAreaCanBeScrolledTo() {
    QFETCH(QString, window);
    QFETCH(QSize, mainSize);
    StoreFolder stores;
    gx::ui::MessageRecorder seen;
    MDIForm1 main(stores.shared);
    main.resize(mainSize);
    QVERIFY(showActive(&main));
    QWidget* w = main.openWindow(window);
    QVERIFY(w);
    main.resize(mainSize); // the company-car window widens a main window the user has sized
    if (window == QLatin1String("frmCompCar")) {
        // A car in the register, so that its fields take the focus.
        click(w, "cmdAdd");
        typeInto(w, "txtCCRegNumber", QStringLiteral("CA 1"));
    }
    QApplication::processEvents();
    QWidget* viewport = main.mdiArea()->viewport();
    // A window that fits would pass without any scrolling, so the case first has to show that the
    // frame is wider or taller than the viewport.
    QVERIFY2(frameOf(w)->width() > viewport->width() || frameOf(w)->height() > viewport->height(),
             "the window fits; the case shows nothing");
    // Every control the Tab key reaches is brought into view when it takes the focus.
    int checked = 0;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        // Direct children of a scroll area, such as its viewport or a table's headers, are left
        // out: they are parts of that control, not stops of their own.
        if (!c->isVisible() || !c->isEnabled() || !(c->focusPolicy() & Qt::TabFocus) ||
            qobject_cast<QAbstractScrollArea*>(c->parentWidget()))
            continue;
        c->setFocus(Qt::TabFocusReason);
        // Lets the scrolling that follows the focus take place before the position is measured.
        QApplication::processEvents();
        const QRect r(c->mapTo(viewport, QPoint(0, 0)), c->size());
        // The part of the control inside the viewport. A control 100 wide at x = 500 in a viewport
        // 540 wide shows only 40 and fails. One larger than the viewport need only fill it, which
        // is what the qMin calls allow.
        const QRect fits = r.intersected(viewport->rect());
        QVERIFY2(fits.width() >= qMin(r.width(), viewport->width()) &&
                     fits.height() >= qMin(r.height(), viewport->height()),
                 qPrintable(c->objectName() + QLatin1String(" stays out of view")));
        ++checked;
    }
    // Guards against the filter above passing over nearly everything: at least six controls must
    // have been tried.
    QVERIFY(checked > 5);
}

void WindowsAlikeTest::aLineAppearingMovesNothing() {
    StoreFolder stores;
    gx::ui::MessageRecorder seen;
    MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    QWidget* w = main.openWindow("frmGrossupMon");
    QVERIFY(w);
    // Size and button position are taken before anything is typed, while the extra line is still
    // absent.
    const QSize before = w->size();
    const QRect calculateAt = child<QWidget>(w, "cmdCalculate")->geometry();
    typeInto(w, "numAge", "40");
    typeInto(w, "numNetMonSalReq", "20000");
    // The company car amount is what brings up the once-off line on Calculate.
    typeInto(w, "numCompCar", "300000");
    click(w, "cmdCalculate");
    // The line must really be showing, or the two comparisons after it would hold for a window in
    // which nothing happened.
    QVERIFY(child<QWidget>(w, "lblOnceOff")->isVisible());
    QCOMPARE(w->size(), before);
    QCOMPARE(child<QWidget>(w, "cmdCalculate")->geometry(), calculateAt);
}

void WindowsAlikeTest::windowMenuArrangesAndListsTheOpenWindows() {
    StoreFolder stores;
    gx::ui::MessageRecorder seen;
    MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    auto* menu = main.findChild<QMenu*>(QStringLiteral("mnuWindow"));
    QVERIFY(menu);
    QWidget* monthly = main.openWindow("frmMonthly");
    QWidget* loans = main.openWindow("frmLoans");
    // The list of open windows is made when the menu is about to show, so it is asked for before
    // the items are read.
    emit menu->aboutToShow();
    QAction* toMonthly = nullptr;
    QStringList listed;
    for (QAction* a : menu->actions()) {
        listed << a->text();
        // Looks for the title within the text, because an entry also carries its access key.
        if (a->text().contains(monthly->windowTitle()))
            toMonthly = a;
    }
    QVERIFY2(toMonthly, qPrintable(listed.join(QLatin1String(" | "))));
    // Loans was opened last and is the active window, so its entry has to be the ticked one. The
    // other entry is triggered next, which makes the change of window visible.
    QVERIFY2(std::any_of(menu->actions().cbegin(), menu->actions().cend(),
                         [&](QAction* a) { return a->text().contains(loans->windowTitle()) && a->isChecked(); }),
             "the active window is ticked");
    toMonthly->trigger();
    QCOMPARE(main.mdiArea()->activeSubWindow(), frameOf(monthly));

    auto* cascade = main.findChild<QAction*>(QStringLiteral("mnuCascade"));
    auto* tile = main.findChild<QAction*>(QStringLiteral("mnuTile"));
    QVERIFY(cascade && tile);
    // Both frames are put on the same spot first, so different positions afterwards can only come
    // from the command.
    frameOf(monthly)->move(300, 200);
    frameOf(loans)->move(300, 200);
    cascade->trigger();
    QVERIFY(frameOf(monthly)->pos() != frameOf(loans)->pos());
    // Put together again, or the positions left by Cascade would satisfy the check on Tile.
    frameOf(monthly)->move(300, 200);
    frameOf(loans)->move(300, 200);
    tile->trigger();
    QVERIFY(frameOf(monthly)->pos() != frameOf(loans)->pos());
}

void WindowsAlikeTest::loanBusterColumnsHaveHeadings() {
    StoreFolder stores;
    gx::ui::MessageRecorder seen;
    MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    QWidget* w = main.openWindow("frmLoanBuster");
    QVERIFY(w);
    // Each heading is paired with one field that stands for its whole column.
    const struct {
        const char* label;
        const char* text;
        const char* column; // a field of that column
    } headings[] = {{"lblAsAgreed", "As agreed", "numAns1(0)"}, {"lblWithExtra", "With extra payment", "numAns1(5)"}};
    for (const auto& h : headings) {
        auto* l = child<QLabel>(w, h.label);
        QVERIFY2(l, h.label);
        QCOMPARE(l->text(), QString::fromLatin1(h.text));
        QWidget* field = child<QWidget>(w, h.column);
        // Both rectangles are mapped to the window, since label and field may have different
        // parents and their own coordinates could not be compared.
        const QRect f(field->mapTo(w, QPoint(0, 0)), field->size());
        const QRect at(l->mapTo(w, QPoint(0, 0)), l->size());
        QVERIFY2(at.bottom() < f.top(), h.label);
        // The middle of the heading has to lie over the field, give or take 4 pixels: for a field
        // from 200 to 299, anywhere from 196 to 303.
        QVERIFY2(at.center().x() >= f.left() - 4 && at.center().x() <= f.right() + 4, h.label);
    }
}

void WindowsAlikeTest::loanComparisonFiguresAreRightAlignedOnOneLine() {
    StoreFolder stores;
    gx::ui::MessageRecorder seen;
    MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    QWidget* w = main.openWindow("frmLoanComp");
    QVERIFY(w);
    const auto& fields = gx::LoanComparisonModel::fields();
    // The largest amount and rate the model allows give the widest figures the columns must hold.
    // Entries 0 and 1 of fields() are matched to the two edits by position, so a new order there
    // has to be followed here.
    typeInto(w, "numBAmt", gx::ui::formatFixed(fields.at(0).max, fields.at(0).decimals));
    typeInto(w, "numIntRate", gx::ui::formatFixed(fields.at(1).max, fields.at(1).decimals));
    click(w, "cmdCalculate");
    // A refusal would leave no figures to measure.
    QVERIFY(seen.count() == 0);
    auto* grid = child<gx::ui::AmountGrid>(w, "grdPayments");
    QVERIFY(grid);
    int largest = 0;
    // Row 0 and column 0 are passed over; from 1 on, each cell must exist and hold text.
    for (int row = 1; row < grid->rowCount(); ++row)
        for (int col = 1; col < grid->columnCount(); ++col) {
            QTableWidgetItem* item = grid->item(row, col);
            QVERIFY(item && !item->text().trimmed().isEmpty());
            QVERIFY2(item->textAlignment() & Qt::AlignRight, qPrintable(item->text()));
            // The text's width plus 8 pixels for the cell's margins: a figure 92 wide needs a
            // column of at least 100.
            const int need = grid->fontMetrics().horizontalAdvance(item->text().trimmed()) + 8;
            largest = qMax(largest, need);
            QVERIFY2(need <= grid->columnWidth(col), qPrintable(item->text() + " does not fit its column"));
        }
    // Stays 0 if the grid had no cells to go through, so an empty grid cannot pass.
    QVERIFY(largest > 0);
}

void WindowsAlikeTest::picturesOfTheLargeWindows() {
    if (qEnvironmentVariableIsEmpty("GROSSUP_SCREENSHOT_DIR"))
        QSKIP("pictures are taken only when GROSSUP_SCREENSHOT_DIR is set");
    // A 1024 x 768 screen; at scale factor 2 a 1920 x 1080 screen, 960 x 540 in the program's units.
    const bool scale2 = qgetenv("QT_SCALE_FACTOR") == "2";
    const QSize size = scale2 ? QSize(960, 540) : QSize(1024, 768);
    const QString suffix = scale2 ? QStringLiteral("scale2") : QStringLiteral("1024x768");
    // The null age marks the window that is filled by adding a car; the other is filled from its
    // age and salary fields and then calculated.
    const struct {
        const char* window;
        const char* picture;
        const char* age;
    } shots[] = {{"frmCompCar", "company-car", nullptr}, {"frmGrossupMon", "net-to-gross", "numAge"}};
    for (const auto& shot : shots) {
        StoreFolder stores;
        gx::ui::MessageRecorder seen;
        MDIForm1 main(stores.shared);
        main.resize(size);
        QVERIFY(showActive(&main));
        QWidget* w = main.openWindow(shot.window);
        QVERIFY(w);
        // Sized again, because opening the company-car window can widen the main window, and the
        // picture must have the stated size.
        main.resize(size);
        if (!shot.age) {
            click(w, "cmdAdd");
            typeInto(w, "txtCCRegNumber", QStringLiteral("CA 1"));
            typeInto(w, "numCCPrice", QStringLiteral("300000"));
        } else {
            typeInto(w, shot.age, QStringLiteral("40"));
            typeInto(w, "numNetMonSalReq", QStringLiteral("20000"));
            typeInto(w, "numCompCar", QStringLiteral("300000"));
            click(w, "cmdCalculate");
        }
        frameOf(w)->move(0, 0);
        // The focus moving to Calculate scrolls the area to it.
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // The focus was put on the window just before, so that it really moves here; a button that
        // already had it would scroll nothing.
        child<QWidget>(w, "cmdCalculate")->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // The name joins picture and size, as in company-car-1024x768.png, so runs at the two
        // scales do not overwrite each other.
        screenshot(&main, QStringLiteral("%1-%2.png").arg(QLatin1String(shot.picture), suffix).toLatin1().constData());
    }
}

// The class is declared in a .cpp file, so the moc file has to be included after it for its
// meta-object code to be built.
QTEST_MAIN(WindowsAlikeTest)
#include "windows_alike_test.moc"
