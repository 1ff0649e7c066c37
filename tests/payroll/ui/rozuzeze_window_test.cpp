// The RozuzEze window end to end: typing, Calculate, recalculation on activation, the print
// panel, the preview with its export, and the printer path.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "payroll/ui/rozuzeze_window.h"
#include "core/program_folder.h"
#include "store/report_store.h"
#include "printing/preview_window.h"
#include "widgets/child_window.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/print_panel.h"

using namespace gx::ui;

namespace {

// Drives real RozuzEze windows with simulated mouse clicks and key presses and compares what their
// child widgets, the shared state and the report store then hold. Widgets are found by object
// name, the edits and results through names built from an index: 0 and 1 take input, 2 to 9 show
// results. Before each test init() builds a new SharedState, which the windows take by reference,
// so a test can look at or change the figures behind a window's back. The print tests go on from
// the shared state to the table written in the store and to an exported PDF, which is read back as
// text. cleanup() then closes the previews, so that the next test counts only its own.
QString edit(int i) {
    return QStringLiteral("sidbEdit1(%1)").arg(i);
}

// Leaves no preview window behind, so that a later count of open windows starts from zero.
void closePreviews() {
    for (auto* p : PreviewWindow::openWindows())
        p->close();
    // A window deleted on close is only queued for deletion, and Qt holds such events back until
    // control returns to an event loop. Sending them here destroys the windows at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Turns a PDF into text with the external pdftotext program. The "-" sends the text to standard
// output, and "-layout" keeps the figures placed as on the page. The result is empty when the
// program cannot be started or takes longer than 30 seconds, which the caller reports as a
// failure.
QString pdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// QtTest runs the private slots as tests, with init() and cleanup() around each one and around
// each row of breakdown_data(). type() is declared in a plain private section, so it is not taken
// for a test.
class RozuzEzeWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layoutAndCaptions();
    void breakdown_data();
    void breakdown();
    void enterCalculates();
    void activationRecalculates();
    void openedEmptyShowsNothingUntilACalculate();
    void printPanelShowsAndCancels();
    void viewExportsThePrintout();
    void printDirectWithoutPrinter();
    void okCloses();

private:
    void type(RozuzEzeWindow& w, int index, const QString& digits);

    // One folder serves the whole run and is removed with the test object, while shared_ is
    // replaced before every test.
    QTemporaryDir dataDir_;
    std::unique_ptr<gx::SharedState> shared_;
};

void RozuzEzeWindowTest::initTestCase() {
    QVERIFY(dataDir_.isValid());
    // The environment must name the temporary folder before init() asks gx::dataFile() for the
    // store's path.
    qputenv("GROSSUP_DATA_DIR", dataDir_.path().toUtf8());
}

void RozuzEzeWindowTest::init() {
    shared_ = std::make_unique<gx::SharedState>();
    shared_->initialiseAll();
    shared_->reportStorePath = gx::dataFile("Crysprin.db");
}

void RozuzEzeWindowTest::cleanup() {
    closePreviews();
}

// Replaces the contents of an input edit as a user would. The click moves the focus there, so an
// edit typed in before loses it, and selecting everything makes the first digit overwrite the old
// value instead of adding to it.
void RozuzEzeWindowTest::type(RozuzEzeWindow& w, int index, const QString& digits) {
    auto* e = w.findChild<IntegerEdit*>(edit(index));
    QTest::mouseClick(e, Qt::LeftButton);
    e->selectAll();
    QTest::keyClicks(e, digits);
}

void RozuzEzeWindowTest::layoutAndCaptions() {
    RozuzEzeWindow w(*shared_);
    QCOMPARE(w.objectName(), QString("frmDaroRud"));
    QCOMPARE(w.windowTitle(), QString("RozuzEze - 2025 tax year"));
    QCOMPARE(w.minimumSize(), w.maximumSize()); // fixed size

    QVERIFY(w.findChild<IntegerEdit*>(edit(0)));
    QVERIFY(w.findChild<IntegerEdit*>(edit(1)));
    // The eight outputs must be ResultField widgets, not IntegerEdit ones: a widget of another
    // class under the same name is not found.
    for (int i = 2; i < 10; ++i)
        QVERIFY2(w.findChild<ResultField*>(edit(i)), qPrintable(edit(i)));
    QCOMPARE(w.findChild<IntegerEdit*>(edit(0))->digits(), 8);
    QCOMPARE(w.findChild<IntegerEdit*>(edit(1))->digits(), 2);

    QStringList labels;
    for (auto* l : w.findChildren<QLabel*>())
        labels << l->text();
    // The list is searched for whole strings, so the trailing blanks of the two average-rate
    // captions count, and "R" is not satisfied by "%) R".
    for (const char* caption :
         {"Taxable Income", "Age", "Tax on taxable income", "+ Portion @ M/Rate (", "%) R", "Total tax",
          "Less rebates", "Tax commitment", "Average rate before rebates    ",
          "Average rate after rebates       ", "R", "%"})
        QVERIFY2(labels.contains(caption), caption);

    // The ampersand marks the Alt shortcut letter and is part of what text() returns.
    const std::pair<const char*, const char*> buttons[] = {
        {"cmdOk", "&OK"}, {"cmdCalculate", "&Calculate"}, {"cmPrint", "&Print"}};
    for (auto [name, caption] : buttons) {
        auto* b = w.findChild<QPushButton*>(name);
        QVERIFY2(b, name);
        QCOMPARE(b->text(), QString(caption));
    }
    auto* panel = w.findChild<PrintPanel*>("Frame1");
    QVERIFY(panel);
    // The window is never shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() asks whether the panel would appear if the window did.
    QVERIFY(!panel->isVisibleTo(&w));
    QVERIFY(!panel->findChild<QRadioButton*>("Option1"));
    QVERIFY(!panel->findChild<QWidget*>("Text1"));
    QVERIFY(panel->findChild<QPushButton*>("cmdCancel"));
}

// Each row gives the two inputs and the eight results in field order: tax at the foot of the band,
// the band's rate, tax on the portion above the foot, total tax, rebate, commitment, and the
// average rates before and after the rebate.
void RozuzEzeWindowTest::breakdown_data() {
    QTest::addColumn<QString>("income");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QStringList>("shown"); // sidbEdit1(2) .. sidbEdit1(9)
    // An income exactly on a band's top is still taxed in that band: 370 500 less 237 100 is 133
    // 400, at 26% 34 684, and with 42 678 below it 77 362. Less 17 235 leaves 60 127, and 77 362 /
    // 370 500 gives 20.9%.
    QTest::newRow("top of band 2, age 40")
        << "370500"
        << "40" << QStringList{"42 678", "26", "34 684", "77 362", "17 235", "60 127", "20.9", "16.2"};
    // With no income there is nothing to divide by, and the average before rebates shows the
    // lowest band's 18.0.
    QTest::newRow("income 0") << "0"
                              << "40" << QStringList{"0", "18", "0", "0", "17 235", "0", "18.0", "0.0"};
    // 18% of 90 000 is 16 200, less than the rebate of 17 235, so the commitment stops at 0
    // instead of going to -1 035.
    QTest::newRow("tax below the rebate")
        << "90000"
        << "40" << QStringList{"0", "18", "16 200", "16 200", "17 235", "0", "18.0", "0.0"};
    // The larger rebate starts at exactly 65: 117 507 less 26 679 is 90 828. The average before
    // rebates does not depend on age.
    QTest::newRow("age 65") << "500000"
                            << "65" << QStringList{"77 362", "31",    "40 145", "117 507",
                                                   "26 679", "90 828", "23.5",  "18.2"};
    // Same income as the row before, so only the rebate, the commitment and the last average
    // change: 117 507 less 29 824 is 87 683, or 17.5%.
    QTest::newRow("age 75") << "500000"
                            << "75" << QStringList{"77 362", "31",    "40 145", "117 507",
                                                   "29 824", "87 683", "23.5",  "17.5"};
    // In the 45% band the portion tax of 82 350 stands for 183 000 of income above the band's
    // foot.
    QTest::newRow("band 7") << "2000000"
                            << "30" << QStringList{"644 489", "45",     "82 350", "726 839",
                                                   "17 235",  "709 604", "36.3",  "35.5"};
}

void RozuzEzeWindowTest::breakdown() {
    QFETCH(QString, income);
    QFETCH(QString, age);
    QFETCH(QStringList, shown);
    RozuzEzeWindow w(*shared_);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    type(w, 0, income);
    type(w, 1, age);
    // Typing alone calculates nothing.
    QCOMPARE(shared_->tax.taxableIncome, income.toDouble());
    QCOMPARE(shared_->rozuzeze.age, static_cast<std::int16_t>(age.toInt()));
    QTest::mouseClick(w.findChild<QPushButton*>("cmdCalculate"), Qt::LeftButton);
    // The list starts at field 2, hence the shift by two.
    for (int i = 2; i < 10; ++i)
        QCOMPARE(w.findChild<ResultField*>(edit(i))->text(), shown.at(i - 2));
    // The digits were typed without blanks; after calculating, the edit shows them in groups,
    // 370500 as "370 500".
    QCOMPARE(w.findChild<IntegerEdit*>(edit(0))->text(), gx::ui::formatGrouped(income.toDouble(), 0));
}

// Enter in an edit calculates, as in the other tax windows; an entry refused as Enter commits
// it is not calculated with.
void RozuzEzeWindowTest::enterCalculates() {
    RozuzEzeWindow w(*shared_);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.findChild<QPushButton*>("cmdCalculate")->isDefault());
    auto* income = w.findChild<IntegerEdit*>(edit(0));
    auto* commitment = w.findChild<ResultField*>(edit(7));
    income->setFocus();
    income->selectAll();
    // A blank between complete groups is accepted as part of the number.
    QTest::keyClicks(income, "370 500");
    QCOMPARE(commitment->text(), QString()); // not calculated yet: blank
    QTest::keyClick(income, Qt::Key_Return);
    QCOMPARE(income->text(), QString("370 500"));
    // No age has been typed yet, and the rebate taken off is 17 235: 77 362 less 17 235.
    QCOMPARE(commitment->text(), QString("60 127"));

    auto* age = w.findChild<IntegerEdit*>(edit(1));
    age->setFocus();
    age->selectAll();
    QTest::keyClicks(age, "65"); // typed, not calculated yet
    income->setFocus();
    income->selectAll();
    QTest::keyClicks(income, "90 00"); // a group not finished
    // The keypad's Enter is a different key code from Return, so each of the two is pressed in
    // this test.
    QTest::keyClick(income, Qt::Key_Enter, Qt::KeypadModifier);
    // The refused entry is dropped and the last good income comes back, in the edit and in the
    // shared state alike.
    QCOMPARE(income->text(), QString("370 500"));
    QCOMPARE(shared_->tax.taxableIncome, 370500.0);
    QCOMPARE(commitment->text(), QString()); // the age typed put the result out of date
    // Runs the event loop briefly, so that anything the refused Enter left queued is delivered
    // before the next key.
    QTest::qWait(10);
    // The edit holds a good income again, so this Enter does calculate, now with the age of 65.
    QTest::keyClick(income, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(commitment->text(), QString("50 683")); // 77 362 less the rebate at 65
}

void RozuzEzeWindowTest::activationRecalculates() {
    QMdiArea area;
    area.resize(1000, 800);
    auto* rozuzeze = new RozuzEzeWindow(*shared_);
    QMdiSubWindow* sub = addFixedChildWindow(&area, rozuzeze);
    auto* other = area.addSubWindow(new QLabel("another calculator"));
    area.show();
    area.activateWindow();
    // A window inside the area can only be active while the area's own window is, so the test
    // waits for that first.
    QVERIFY(QTest::qWaitForWindowActive(&area));
    sub->show();
    other->show();
    // A fixed border without maximise.
    QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(sub->minimumSize(), sub->maximumSize());
    area.setActiveSubWindow(sub);
    type(*rozuzeze, 1, "40");
    area.setActiveSubWindow(other);

    // Another calculator leaves its taxable income in the tax table.
    shared_->tax.taxableIncome = 237100;
    // Coming back makes the window read the income from the shared state again, into its edit as
    // well as its results.
    area.setActiveSubWindow(sub);
    QCOMPARE(rozuzeze->findChild<IntegerEdit*>(edit(0))->text(), QString("237 100"));
    // 237 100 is the top of the first band: 18% of it is 42 678, and less the rebate of 17 235
    // that leaves 25 443.
    QCOMPARE(rozuzeze->findChild<ResultField*>(edit(5))->text(), QString("42 678"));
    QCOMPARE(rozuzeze->findChild<ResultField*>(edit(7))->text(), QString("25 443"));

    // Not on its own activation: nothing changes while another window is active.
    area.setActiveSubWindow(other);
    shared_->tax.taxableIncome = 370500;
    QCOMPARE(rozuzeze->findChild<ResultField*>(edit(5))->text(), QString("42 678"));
    area.setActiveSubWindow(sub);
    QCOMPARE(rozuzeze->findChild<ResultField*>(edit(5))->text(), QString("77 362"));

    // The same window shown on its own recalculates when it becomes the active window.
    RozuzEzeWindow alone(*shared_);
    shared_->tax.taxableIncome = 90000;
    alone.show();
    alone.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&alone));
    // 18% of 90 000. The total before rebates is compared, so the age held in the shared state
    // does not matter.
    QCOMPARE(alone.findChild<ResultField*>(edit(5))->text(), QString("16 200"));
}

// Opened on an income of 0 there is no tax to break down: the results stay blank (no average
// rate of 18.0 % on nothing) until Calculate; what a Calculate showed stays on activation.
void RozuzEzeWindowTest::openedEmptyShowsNothingUntilACalculate() {
    RozuzEzeWindow w(*shared_);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(w.findChild<IntegerEdit*>(edit(0))->text(), QString("0"));
    for (int i = 2; i < 10; ++i)
        QVERIFY2(w.findChild<ResultField*>(edit(i))->text().isEmpty(), qPrintable(edit(i)));
    // An explicit Calculate shows figures even for an income of 0.
    QTest::mouseClick(w.findChild<QPushButton*>("cmdCalculate"), Qt::LeftButton);
    QCOMPARE(w.findChild<ResultField*>(edit(8))->text(), QString("18.0"));
    QCOMPARE(w.findChild<ResultField*>(edit(5))->text(), QString("0"));
    // A second window on the same state serves only to take the activation away, so that w can be
    // activated again.
    RozuzEzeWindow other(*shared_);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The income is still 0, yet this activation must not blank the results as the first one left
    // them blank.
    QCOMPARE(w.findChild<ResultField*>(edit(8))->text(), QString("18.0"));
}

void RozuzEzeWindowTest::printPanelShowsAndCancels() {
    RozuzEzeWindow w(*shared_);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* panel = w.findChild<PrintPanel*>("Frame1");
    QTest::mouseClick(w.findChild<QPushButton*>("cmPrint"), Qt::LeftButton);
    QVERIFY(panel->isVisible());
    // A panel hidden behind other widgets would still count as visible. Asking which widget lies
    // at its centre shows that it is on top; the answer may be the panel or something inside it.
    QWidget* atCentre = w.childAt(panel->geometry().center());
    QVERIFY(atCentre == panel || panel->isAncestorOf(atCentre));
    QTest::mouseClick(panel->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    QVERIFY(PreviewWindow::openWindows().isEmpty());
}

void RozuzEzeWindowTest::viewExportsThePrintout() {
    MessageRecorder messages;
    RozuzEzeWindow w(*shared_);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    type(w, 0, "370500");
    type(w, 1, "40");
    QTest::mouseClick(w.findChild<QPushButton*>("cmdCalculate"), Qt::LeftButton);
    // Set to the printer's value first, so that the 0 found below can only come from choosing the
    // preview.
    shared_->printDestination = 1;
    QTest::mouseClick(w.findChild<QPushButton*>("cmPrint"), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton*>("cmdVR"), Qt::LeftButton);

    QCOMPARE(messages.count(), 0);
    QCOMPARE(shared_->printDestination, std::int16_t{0});
    QVERIFY(!w.findChild<PrintPanel*>("Frame1")->isVisible());
    // A busy cursor left on the override stack would stay for the whole application.
    QVERIFY(QApplication::overrideCursor() == nullptr);
    const auto previews = PreviewWindow::openWindows();
    QCOMPARE(previews.size(), 1);
    PreviewWindow* preview = previews.first();
    QCOMPARE(preview->objectName(), QString("frmPreview"));
    QCOMPARE(preview->windowTitle(),
             QString("RozuzEze - To export printout click on the suitcase button or goto Help"));
    QVERIFY(!preview->isModal());
    QCOMPARE(preview->pageCount(), 1);

    // The row the printout wrote.
    auto table = gx::readReportTable(shared_->reportStorePath, "darorud");
    QVERIFY(table && table->rows.size() == 1);
    // Looks a figure up by column name in the only row, so the order of the columns does not
    // matter. A name that is not there gives a default Value.
    auto column = [&](const std::string& name) {
        for (std::size_t i = 0; i < table->columns.size(); ++i)
            if (table->columns[i] == name)
                return table->rows[0][i];
        return gx::sql::Value{};
    };
    // The monthly figure is stored unrounded, 60 127 / 12 = 5 010.5833..., and is rounded to 5
    // 010.58 only on the printout.
    QCOMPARE(std::get<double>(column("TAXCOM4/2")), (77362.0 - 17235.0) / 12);
    QCOMPARE(std::get<double>(column("TAXINCOME")), 370500.0);

    const QString pdf = dataDir_.filePath("rozuzeze.pdf");
    // exportPdf() returns an error text on failure and nothing on success.
    const auto error = preview->exportPdf(pdf);
    QVERIFY2(!error, error ? error->c_str() : "");
    const QString text = pdfText(pdf);
    QVERIFY2(!text.isEmpty(), "pdftotext gave nothing");
    // The page prints amounts with two decimals, unlike the window, so "370 500" there is "370
    // 500.00" here.
    for (const char* figure : {"370 500.00", "42 678.00", "26%", "34 684.00", "77 362.00", "17 235.00",
                               "60 127.00", "5 010.58", "20.9 %", "16.2 %"})
        QVERIFY2(text.contains(figure), qPrintable(QString("%1 not in:\n%2").arg(figure, text)));
}

void RozuzEzeWindowTest::printDirectWithoutPrinter() {
    // With a printer present the job could really be printed, so the test is skipped.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("a printer is installed here; the no-printer message cannot be seen");
    MessageRecorder messages;
    RozuzEzeWindow w(*shared_);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.findChild<QPushButton*>("cmPrint"), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton*>("cmdPD"), Qt::LeftButton);
    QCOMPARE(shared_->printDestination, std::int16_t{1});
    QCOMPARE(messages.count(), 1);
    QVERIFY2(QString::fromStdString(messages.last().text).contains("No printer"),
             messages.last().text.c_str());
    QCOMPARE(messages.last().title, std::string(gx::kProgramTitle));
    QVERIFY(PreviewWindow::openWindows().isEmpty()); // no preview on the printer path
    QVERIFY(!w.findChild<PrintPanel*>("Frame1")->isVisible());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The table was written all the same.
    QVERIFY(gx::readReportTable(shared_->reportStorePath, "darorud"));
}

// The window lives on the stack, so closing it can be checked by its visibility afterwards.
void RozuzEzeWindowTest::okCloses() {
    RozuzEzeWindow w(*shared_);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    QVERIFY(!w.isVisible());
}

// Supplies main() with a QApplication. The moc file is included after it because the Q_OBJECT
// class is defined in this source file, not in a header.
QTEST_MAIN(RozuzEzeWindowTest)
#include "rozuzeze_window_test.moc"
