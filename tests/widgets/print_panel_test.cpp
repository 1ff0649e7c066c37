// Both flavours of the print panel: their controls and captions, the language they report and
// the signals of their buttons.
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include "widgets/print_panel.h"
#include "widgets/text_edit.h"

using gx::ui::PrintPanel;

// Builds print panels from the ready-made option sets and checks them from outside, finding child
// widgets by object name and watching the signals through spies. A table function ending in _data
// supplies rows, and Qt Test runs the test of the same name once for each row. Every test makes
// its own panel, so nothing carries over between them. The thread running through them is the
// language number: the radio buttons set it, language() reads it, and the print and view signals
// carry it as their first argument.
class PrintPanelTest : public QObject {
    Q_OBJECT
private slots:
    void controlsOfEachFlavour_data();
    void controlsOfEachFlavour();
    void languageGoesWithTheButton_data();
    void languageGoesWithTheButton();
    void neitherLanguageHidesThePanel();
    void cancelOnlyCancels();
    void nameBoxCapsAt50();
};

void PrintPanelTest::controlsOfEachFlavour_data() {
    QTest::addColumn<int>("flavour"); // 0 tax window, 1 buttons only, 2 second flavour
    // The two flags say whether the controls exist at all, not whether they are shown or enabled.
    QTest::addColumn<bool>("languages");
    QTest::addColumn<bool>("nameBox");
    QTest::addColumn<QString>("cancelName");
    QTest::addColumn<QString>("cancelCaption");
    QTest::newRow("tax window") << 0 << true << true << "cmdCancel"
                                << "Cance&l";
    QTest::newRow("buttons only") << 1 << false << false << "cmdCancel"
                                  << "Cance&l";
    QTest::newRow("second flavour") << 2 << false << false << "cmdPrintCancel"
                                    << "Cance&l";
}

void PrintPanelTest::controlsOfEachFlavour() {
    QFETCH(int, flavour);
    QFETCH(bool, languages);
    QFETCH(bool, nameBox);
    QFETCH(QString, cancelName);
    QFETCH(QString, cancelCaption);
    // Every number other than 0 and 1 lands on the second flavour, so a new flavour needs its own
    // branch here as well as a row.
    const auto options = flavour == 0   ? PrintPanel::taxWindowOptions()
                         : flavour == 1 ? PrintPanel::buttonsOnlyOptions()
                                        : PrintPanel::secondFlavourOptions();
    QWidget window;
    PrintPanel panel("fraPrint", options, &window);
    QCOMPARE(panel.objectName(), QString("fraPrint"));
    // The window itself is never shown, so isVisible() would be false whatever the panel did.
    // isVisibleTo() asks whether the panel would appear along with its window.
    QVERIFY(!panel.isVisibleTo(&window)); // hidden until asked for

    auto* pd = panel.findChild<QPushButton*>("cmdPD");
    auto* vr = panel.findChild<QPushButton*>("cmdVR");
    auto* cancel = panel.findChild<QPushButton*>(cancelName);
    // A failed check returns from the test here, before the pointers are used below.
    QVERIFY(pd && vr && cancel);
    QCOMPARE(pd->text(), QString("P&rint directly to printer"));
    QCOMPARE(vr->text(), QString("&View/Export report"));
    QCOMPARE(cancel->text(), cancelCaption);

    auto* english = panel.findChild<QRadioButton*>("Option1");
    auto* afrikaans = panel.findChild<QRadioButton*>("Option2");
    // Compared both ways, so a flavour without languages fails if it still creates the buttons.
    QCOMPARE(english != nullptr, languages);
    QCOMPARE(afrikaans != nullptr, languages);
    if (languages) {
        QCOMPARE(english->text(), QString("&English print"));
        QCOMPARE(afrikaans->text(), QString("&Afrikaans print"));
        QVERIFY(english->isChecked());
        QVERIFY(!afrikaans->isChecked());
    }
    auto* name = panel.findChild<gx::ui::TextEdit*>("Text1");
    QCOMPARE(name != nullptr, nameBox);
    if (nameBox) {
        QStringList labels;
        for (auto* l : panel.findChildren<QLabel*>())
            labels << l->text();
        QVERIFY(labels.contains("Employee name :"));
        QVERIFY(labels.contains("(max.50 chrs.)"));
    }
}

void PrintPanelTest::languageGoesWithTheButton_data() {
    QTest::addColumn<bool>("languages");
    QTest::addColumn<bool>("chooseAfrikaans");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<int>("language");
    QTest::newRow("English, view") << true << false << false << 0;
    QTest::newRow("English, printer") << true << false << true << 0;
    QTest::newRow("Afrikaans, view") << true << true << false << 1;
    QTest::newRow("Afrikaans, printer") << true << true << true << 1;
    // Without radio buttons the language is 0, the same as English. Such rows must leave
    // chooseAfrikaans false, because there is no Option2 to click.
    QTest::newRow("no options, view") << false << false << false << 0;
    QTest::newRow("no options, printer") << false << false << true << 0;
}

void PrintPanelTest::languageGoesWithTheButton() {
    QFETCH(bool, languages);
    QFETCH(bool, chooseAfrikaans);
    QFETCH(bool, direct);
    QFETCH(int, language);
    PrintPanel panel("fraPrint",
                     languages ? PrintPanel::taxWindowOptions() : PrintPanel::buttonsOnlyOptions());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    if (chooseAfrikaans)
        QTest::mouseClick(panel.findChild<QRadioButton*>("Option2"), Qt::LeftButton);
    // The spies start after the language is chosen, so they count what the print or view button
    // causes and nothing earlier.
    QSignalSpy printed(&panel, &PrintPanel::printDirect);
    QSignalSpy viewed(&panel, &PrintPanel::viewReport);
    QSignalSpy cancelled(&panel, &PrintPanel::cancelled);
    QTest::mouseClick(panel.findChild<QPushButton*>(direct ? "cmdPD" : "cmdVR"), Qt::LeftButton);
    // One spy must have fired once and the other not at all; with direct true, printed holds 1 and
    // viewed 0.
    QSignalSpy& fired = direct ? printed : viewed;
    QCOMPARE(fired.count(), 1);
    QCOMPARE(fired.at(0).at(0).toInt(), language);
    QCOMPARE((direct ? viewed : printed).count(), 0);
    QCOMPARE(cancelled.count(), 0);
    QCOMPARE(panel.language(), language);
    // The panel leaves hiding to its window.
    QVERIFY(panel.isVisible());
}

void PrintPanelTest::neitherLanguageHidesThePanel() {
    QWidget window;
    PrintPanel panel("fraPrint", PrintPanel::taxWindowOptions(), &window);
    window.show();
    panel.showInFront();
    auto* english = panel.findChild<QRadioButton*>("Option1");
    // Not reachable by clicking; the program could leave the options so.
    panel.findChild<QButtonGroup*>()->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity has to be
    // off before this call.
    english->setChecked(false);
    // With neither button checked the language is -1, which the two clicks below must turn into a
    // cancel.
    QCOMPARE(panel.language(), -1);
    QSignalSpy printed(&panel, &PrintPanel::printDirect);
    QSignalSpy viewed(&panel, &PrintPanel::viewReport);
    QSignalSpy cancelled(&panel, &PrintPanel::cancelled);
    panel.findChild<QPushButton*>("cmdVR")->click();
    // Shown again so that the printer button also starts from a visible panel, and the last check
    // speaks for that click.
    panel.showInFront();
    panel.findChild<QPushButton*>("cmdPD")->click();
    QCOMPARE(printed.count() + viewed.count(), 0);
    QCOMPARE(cancelled.count(), 2);
    QVERIFY(!panel.isVisible());
}

void PrintPanelTest::cancelOnlyCancels() {
    // The panel is never shown; click() triggers the button directly and needs no position on
    // screen.
    PrintPanel panel("Frame1", PrintPanel::buttonsOnlyOptions());
    QSignalSpy printed(&panel, &PrintPanel::printDirect);
    QSignalSpy viewed(&panel, &PrintPanel::viewReport);
    QSignalSpy cancelled(&panel, &PrintPanel::cancelled);
    panel.findChild<QPushButton*>("cmdCancel")->click();
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(printed.count() + viewed.count(), 0);
}

void PrintPanelTest::nameBoxCapsAt50() {
    PrintPanel panel("fraPrint", PrintPanel::taxWindowOptions());
    auto* name = panel.findChild<gx::ui::TextEdit*>("Text1");
    QSignalSpy changed(&panel, &PrintPanel::nameChanged);
    // Sixty characters are typed, so the last ten have to be refused.
    QTest::keyClicks(name, QString(60, QLatin1Char('x')));
    QCOMPARE(panel.name().size(), 50);
    // The signal must report the capped text, not what was typed.
    QCOMPARE(changed.last().at(0).toString().size(), 50);
    panel.setName("J. Smith");
    QCOMPARE(panel.name(), QString("J. Smith"));
}

// Supplies main() with a QApplication. The moc include below is needed because the Q_OBJECT class
// is defined in a source file.
QTEST_MAIN(PrintPanelTest)
#include "print_panel_test.moc"
