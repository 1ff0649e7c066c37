// The pictures in the windows: the Chart button next to Print in each window with a picture,
// the picture window that follows Calculate (and is cleared by a refused one), resizes, copies
// and saves; and the picture on the printout, as vectors in the PDF.
#include <QCategoryAxis>
#include <QChart>
#include <QClipboard>
#include <QRegularExpression>
#include <QToolButton>
#include <QGroupBox>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QCheckBox>
#include <QXmlStreamReader>
#include <QtTest>
#include <functional>
#include <memory>

#include "business/loans.h"
#include "business/ui/inflation_window.h"
#include "business/ui/loan_buster_window.h"
#include "business/ui/loan_comparison_window.h"
#include "business/ui/loans_window.h"
#include "charts/chart_render.h"
#include "charts/chart_window.h"
#include "widgets/spin_buttons.h"
#include "payroll/ui/rozuzeze_window.h"
#include "report/report.h"
#include "salarypackage/salary_package.h"
#include "salarypackage/ui/salary_package_window.h"
#include "../support/tax_window_support.h"

using namespace gx::test;
using gx::charts::ChartWindow;

namespace {

// Pairs a window's factory with the steps that fill it, so one loop can drive every window alike.
// The window is built on the caller's SharedState, so the tests declare the StoreFolder before the
// window and it is destroyed after it.
struct WindowCase {
    const char* name; // the screenshot's name
    std::function<std::unique_ptr<QWidget>(gx::SharedState&)> make;
    std::function<void(QWidget*)> type; // figures that give a picture
};

// The order counts: the rows of pictureBlanksWhenOutOfDate_data hold indices 0 to 5 into this
// array, and other tests use kWindows[0] for loans and kWindows[3] for inflation. Add new windows
// at the end, or change those numbers as well.
const WindowCase kWindows[] = {
    {"loans", [](gx::SharedState& s) { return std::make_unique<gx::ui::LoansWindow>(s); },
     [](QWidget* w) {
         typeInto(w, "numPrinAmount", "850000");
         typeInto(w, "numPeriod", "240");
         typeInto(w, "numIntRate", "11.75");
     }},
    {"loan-buster", [](gx::SharedState& s) { return std::make_unique<gx::ui::LoanBusterWindow>(s); },
     [](QWidget* w) {
         typeInto(w, "numPrinAmount", "850000");
         typeInto(w, "numPeriod", "240");
         typeInto(w, "numIntRate", "11.75");
         typeInto(w, "numXtraPay", "500");
     }},
    {"loan-comparison", [](gx::SharedState& s) { return std::make_unique<gx::ui::LoanComparisonWindow>(s); },
     [](QWidget* w) {
         typeInto(w, "numBAmt", "850000");
         typeInto(w, "numIntRate", "11.75");
     }},
    {"inflation", [](gx::SharedState& s) { return std::make_unique<gx::ui::InflationWindow>(s); },
     [](QWidget* w) {
         typeInto(w, "numPresCost", "25000");
         // pictureFollowsTheInflationSpins counts on this 20: it expects the picture to end at x =
         // 20, and at 21 after one click up.
         typeInto(w, "numPeriod", "20");
         typeInto(w, "numInflaRate", "5.5");
     }},
    {"rozuzeze", [](gx::SharedState& s) { return std::make_unique<gx::ui::RozuzEzeWindow>(s); },
     [](QWidget* w) {
         typeInto(w, "sidbEdit1(0)", "650000");
         typeInto(w, "sidbEdit1(1)", "40");
     }},
    {"salary-package-frmGrossupMon",
     [](gx::SharedState& s) { return std::make_unique<gx::ui::SalaryPackageWindow>(s, gx::kGrossupMonthly); },
     [](QWidget* w) {
         typeInto(w, "numAge", "40");
         typeInto(w, "numNetMonSalReq", "20000");
         typeInto(w, "numMedAidCont", "2000");
         typeInto(w, "numPMems", "3");
     }},
    {"salary-package-frmGrossupAnn",
     [](gx::SharedState& s) { return std::make_unique<gx::ui::SalaryPackageWindow>(s, gx::kGrossupAnnual); },
     [](QWidget* w) {
         typeInto(w, "numAge", "40");
         // Twelve times the 20000 of the monthly case, typed into a field of the same name.
         typeInto(w, "numNetMonSalReq", "240000");
     }},
    {"salary-package-frmFTaxMon",
     [](gx::SharedState& s) { return std::make_unique<gx::ui::SalaryPackageWindow>(s, gx::kForwardMonthly); },
     [](QWidget* w) {
         typeInto(w, "numAge", "40");
         typeInto(w, "numNetMonSalReq", "30000");
         typeInto(w, "numMedAidCont", "2000");
         typeInto(w, "numPMems", "2");
     }},
    {"salary-package-frmFTaxAnn",
     [](gx::SharedState& s) { return std::make_unique<gx::ui::SalaryPackageWindow>(s, gx::kForwardAnnual); },
     [](QWidget* w) {
         typeInto(w, "numAge", "40");
         typeInto(w, "numNetMonSalReq", "360000");
     }},
};

// The access key of a caption ("&Diagram" -> 'd'), or 0.
QChar accessKey(const QString& text) {
    // Stops one short of the end, so text[i + 1] exists and a lone '&' as the last character gives
    // no key.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // Qt captions write a literal ampersand as "&&". Both characters are skipped, or the
            // second would make a key of whatever follows it: in "A && &B" the pair is passed over
            // and the answer is 'b'.
            if (text[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return text[i + 1].toLower();
        }
    }
    // A null QChar equals no letter, so a caption without a key adds nothing to a count.
    return QChar();
}

// The labels of an axis of a built chart, with the value each stands at.
QList<QPair<QString, double>> axisLabels(QChart* chart, Qt::Orientation o) {
    QList<QPair<QString, double>> out;
    const auto axes = chart->axes(o);
    // A missing axis, or one of another type, gives an empty list. Callers check the size first,
    // since a loop over no labels would pass without testing anything.
    if (axes.isEmpty())
        return out;
    auto* axis = qobject_cast<QCategoryAxis*>(axes.first());
    if (!axis)
        return out;
    // endValue looks the position up by the label's text, so this relies on no two labels of an
    // axis being the same.
    for (const QString& l : axis->categoriesLabels())
        out.append({l, axis->endValue(l)});
    return out;
}

// Finds the picture window among the children of the window that opened it, by object name, and
// gives null when there is none. Tests that close the picture poll for that null with QTRY_VERIFY,
// because the window may only go once the event loop has run.
ChartWindow* chartWindowOf(QWidget* w) {
    return w->findChild<ChartWindow*>(QString::fromLatin1(ChartWindow::kObjectName));
}

} // namespace

// Qt Test runs each private slot as a test, except those ending in _data, which supply the rows
// for the slot of the same name. The class has no fields, so no test depends on what another left
// behind.
class ChartWindowTest : public QObject {
    Q_OBJECT
private slots:
    void chartButtonSitsAfterPrintWithItsOwnAccessKey();
    void pictureFollowsCalculateAndARefusalClearsIt();
    void pictureResizesCopiesAndSaves();
    void everyWindowDrawsItsPicture();
    void printoutHoldsThePictureAsVectors();
    void axesTickWholeNumbersAndGroupFigures_data();
    void axesTickWholeNumbersAndGroupFigures();
    void pictureBlanksWhenOutOfDate_data();
    void pictureBlanksWhenOutOfDate();
    void pictureFollowsTheInflationSpins();
    void escapeClosesThePicture();
};

void ChartWindowTest::axesTickWholeNumbersAndGroupFigures_data() {
    QTest::addColumn<double>("lastX"); // a line from (0, top) to (lastX, 0) at whole-number x
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("xEnd");       // where the x axis must end
    QTest::addColumn<QString>("xLabelSeen"); // a label the x axis must carry
    QTest::addColumn<QString>("yLabelSeen");
    // The axis must end at 13 yet carry a label at 12, so the end of the axis need not be a
    // labelled tick.
    QTest::newRow("13 months") << 13.0 << 100000.0 << 13.0 << "12" << "100 000";
    // The shortest line, with points at 0 and 1 only. Ticks at fractions of a month, or one whole
    // number repeated, would show up here.
    QTest::newRow("a one-month loan") << 1.0 << 1000.0 << 1.0 << "1" << "1 000";
    QTest::newRow("12 years of inflation") << 12.0 << 50000.0 << 12.0 << "12" << "50 000";
    QTest::newRow("600 months, a large loan") << 600.0 << 1500000000.0 << 600.0 << "600" << "1 500 000 000";
    // A top below 1 checks that the y labels keep their decimals while the x labels stay whole.
    QTest::newRow("small figures") << 7.0 << 0.8 << 7.0 << "7" << "0.8";
}

void ChartWindowTest::axesTickWholeNumbersAndGroupFigures() {
    QFETCH(double, lastX);
    QFETCH(double, top);
    QFETCH(double, xEnd);
    QFETCH(QString, xLabelSeen);
    QFETCH(QString, yLabelSeen);
    gx::ChartPlot plot;
    plot.kind = gx::ChartPlot::Kind::Lines;
    gx::ChartSeries s{"Balance", {}, {}};
    // Both ends are included, so 13 months give 14 points. The line falls evenly to zero: with top
    // 50000 and lastX 12, the point at x = 6 is 25000.
    for (int x = 0; x <= static_cast<int>(lastX); ++x) {
        s.x.push_back(x);
        s.y.push_back(top * (1 - x / lastX));
    }
    plot.series.push_back(s);
    auto chart = gx::charts::buildChart(plot);
    const auto xs = axisLabels(chart.get(), Qt::Horizontal);
    const auto ys = axisLabels(chart.get(), Qt::Vertical);
    // Also catches the empty list axisLabels gives for a wrong axis, on which the loops below
    // would check nothing.
    QVERIFY(xs.size() >= 2);
    QVERIFY(ys.size() >= 2);
    QStringList xTexts, yTexts;
    for (const auto& [text, at] : xs) {
        xTexts << text;
        // A whole number, standing at its own value, inside the axis.
        QCOMPARE(at, std::floor(at));
        QCOMPARE(text, QString::number(static_cast<long long>(at)));
        QVERIFY(at >= 0 && at <= xEnd);
    }
    auto* xAxis = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).first());
    // The labels only have to lie within the axis, so its end is compared separately and exactly.
    QCOMPARE(xAxis->max(), xEnd);
    for (const auto& [text, at] : ys) {
        yTexts << text;
        QVERIFY2(!text.contains(QRegularExpression("\\d{4}")), qPrintable(text)); // grouped in threes
        QCOMPARE(QString(text).remove(' ').toDouble(), at);
    }
    QVERIFY2(xTexts.contains(xLabelSeen), qPrintable(xTexts.join(',')));
    QVERIFY2(yTexts.contains(yLabelSeen), qPrintable(yTexts.join(',')));
    // removeDuplicates returns how many entries it dropped and changes the list, so it comes after
    // the other uses of xTexts.
    QCOMPARE(xTexts.removeDuplicates(), 0);
}

void ChartWindowTest::pictureBlanksWhenOutOfDate_data() {
    QTest::addColumn<int>("window"); // into kWindows
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("value");
    // Each row's value differs from the one the window's type step entered, here 900000 against
    // 850000, so the edit really changes an input.
    QTest::newRow("loans") << 0 << "numPrinAmount" << "900000";
    QTest::newRow("loan buster") << 1 << "numPeriod" << "120";
    QTest::newRow("loan comparison") << 2 << "numBAmt" << "900000";
    QTest::newRow("inflation") << 3 << "numPeriod" << "10";
    QTest::newRow("rozuzeze") << 4 << "sidbEdit1(0)" << "700000";
    QTest::newRow("salary package") << 5 << "numNetMonSalReq" << "25000";
}

void ChartWindowTest::pictureBlanksWhenOutOfDate() {
    QFETCH(int, window);
    QFETCH(QString, edit);
    QFETCH(QString, value);
    const WindowCase& c = kWindows[window];
    StoreFolder store;
    auto w = c.make(store.shared);
    QVERIFY(showActive(w.get()));
    c.type(w.get());
    click(w.get(), "cmdCalculate");
    click(w.get(), "cmdChart");
    ChartWindow* cw = chartWindowOf(w.get());
    QVERIFY(cw);
    QVERIFY(!cw->chart().empty());
    // The picture window was opened last and may hold the activation, so the calculator window is
    // made active again before anything is typed into it.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    typeInto(w.get(), qPrintable(edit), value);
    // No Calculate has run since the typing: the edit alone must blank the picture, because the
    // figures shown no longer belong to the inputs.
    QVERIFY(cw->chart().empty());
    QVERIFY(!child<QPushButton>(cw, "cmdSave")->isEnabled());
    // Opened again before a Calculate: still none.
    cw->close();
    // From here on the picture window is looked up afresh each time, since cw points to the window
    // that was closed.
    QTRY_VERIFY(!chartWindowOf(w.get()));
    click(w.get(), "cmdChart");
    QVERIFY(chartWindowOf(w.get())->chart().empty());
    click(w.get(), "cmdCalculate");
    QVERIFY(!chartWindowOf(w.get())->chart().empty());
}

void ChartWindowTest::pictureFollowsTheInflationSpins() {
    StoreFolder store;
    gx::ui::InflationWindow w(store.shared);
    QVERIFY(showActive(&w));
    kWindows[3].type(&w); // 20 years
    click(&w, "cmdCalculate");
    click(&w, "cmdChart");
    ChartWindow* cw = chartWindowOf(&w);
    QVERIFY(cw);
    // The last x of the first series is the number of years, which shows which period the picture
    // was drawn for.
    QCOMPARE(cw->chart().plots.at(0).series.at(0).x.back(), 20.0);
    auto* spin = child<gx::ui::SpinButtons>(&w, "spPeriod");
    QTest::mouseClick(spin->upButton(), Qt::LeftButton);
    QCOMPARE(shown(&w, "numPeriod"), QString("21"));
    // Unlike a typed edit, which blanks the picture, a click on a spin button must leave one drawn
    // for the new value without another Calculate.
    QVERIFY(!cw->chart().empty());
    QCOMPARE(cw->chart().plots.at(0).series.at(0).x.back(), 21.0);
    // Kept as a copy, because the chart and its title are replaced when the next click redraws the
    // picture.
    const std::string before = cw->chart().title;
    QTest::mouseClick(child<gx::ui::SpinButtons>(&w, "spInflation")->downButton(), Qt::LeftButton);
    QVERIFY(!cw->chart().empty());
    QVERIFY(cw->chart().title != before); // the rate is in the title
}

void ChartWindowTest::escapeClosesThePicture() {
    StoreFolder store;
    gx::ui::LoansWindow w(store.shared);
    QVERIFY(showActive(&w));
    kWindows[0].type(&w);
    click(&w, "cmdCalculate");
    click(&w, "cmdChart");
    ChartWindow* cw = chartWindowOf(&w);
    QVERIFY(cw);
    // The picture must be active before the key is sent, so that its focus widget is the one a
    // user's Esc would reach.
    QVERIFY(QTest::qWaitForWindowActive(cw));
    // Where the focus is inside the picture window (a button that lets Esc pass).
    QTest::keyClick(cw->focusWidget() ? cw->focusWidget() : cw, Qt::Key_Escape);
    // Polled, because the window may outlive the key press by some turns of the event loop.
    QTRY_VERIFY(!chartWindowOf(&w));
}

void ChartWindowTest::chartButtonSitsAfterPrintWithItsOwnAccessKey() {
    for (const auto& c : kWindows) {
        StoreFolder store;
        auto w = c.make(store.shared);
        QVERIFY(showActive(w.get()));
        auto* chart = child<QPushButton>(w.get(), "cmdChart");
        QVERIFY2(chart, c.name);
        QCOMPARE(chart->text(), QStringLiteral("&Diagram"));
        // The windows do not agree on the button's name: some call it cmdPrint, others cmPrint.
        // Either will do, but one must exist.
        QPushButton* print = w->findChild<QPushButton*>(QStringLiteral("cmdPrint"));
        if (!print)
            print = w->findChild<QPushButton*>(QStringLiteral("cmPrint"));
        QVERIFY2(print, c.name);
        // Right of Print, on its line, inside the window.
        QVERIFY2(chart->isVisible(), c.name);
        // Centres are compared rather than top edges, so buttons of different heights can still
        // share a line.
        QCOMPARE(chart->geometry().center().y(), print->geometry().center().y());
        QVERIFY2(chart->x() > print->x(), c.name);
        QVERIFY2(w->rect().contains(chart->geometry()), c.name);
        // Counts the captions that claim Alt+D. The Chart button itself makes one, so any other
        // claim takes the total past 1. Buttons include check boxes and radio buttons; a label
        // counts only with a buddy, as its '&' gives no shortcut without one.
        int uses = 0;
        for (auto* b : w->findChildren<QAbstractButton*>())
            uses += accessKey(b->text()) == QLatin1Char('d');
        for (auto* l : w->findChildren<QLabel*>())
            uses += l->buddy() && accessKey(l->text()) == QLatin1Char('d');
        for (auto* g : w->findChildren<QGroupBox*>())
            uses += accessKey(g->title()) == QLatin1Char('d');
        QVERIFY2(uses == 1, c.name);
    }
}

void ChartWindowTest::pictureFollowsCalculateAndARefusalClearsIt() {
    StoreFolder store;
    gx::ui::LoansWindow w(store.shared);
    QVERIFY(showActive(&w));
    // Before any Calculate the picture window opens empty, though the window's figures exist.
    typeInto(&w, "numPrinAmount", "100000");
    typeInto(&w, "numPeriod", "60");
    typeInto(&w, "numIntRate", "10");
    click(&w, "cmdChart");
    ChartWindow* cw = chartWindowOf(&w);
    QVERIFY(cw);
    QVERIFY(QTest::qWaitForWindowExposed(cw));
    // Typed figures alone draw nothing: the picture comes from the last Calculate, and there has
    // been none yet.
    QVERIFY(cw->chart().empty());
    QVERIFY(!child<QPushButton>(cw, "cmdSave")->isEnabled());

    click(&w, "cmdCalculate");
    QVERIFY(!cw->chart().empty());
    QCOMPARE(cw->chart().plots.size(), std::size_t(2));
    // A reference into the chart the window holds now. It is used only before the next Calculate,
    // which replaces that chart; later checks ask cw->chart() again.
    const auto& balance = cw->chart().plots[0].series[0].y;
    // One balance for the start and one after each of the 60 payments.
    QCOMPARE(balance.size(), std::size_t(61));
    QCOMPARE(balance.front(), 100000.0);
    // Within half a cent, since a balance worked down in floating point need not land exactly on
    // zero.
    QVERIFY(std::abs(balance.back()) < 0.005);

    // A new loan, Calculate: the open picture follows.
    typeInto(&w, "numPeriod", "120");
    click(&w, "cmdCalculate");
    // 120 payments and the start. The same cw is asked, so the open window must have been updated
    // in place.
    QCOMPARE(cw->chart().plots[0].series[0].y.size(), std::size_t(121));

    // A refused Calculate (a value missing) clears it.
    typeInto(&w, "numIntRate", "0");
    // A rate of 0 counts as a value not given, so this Calculate is refused and must take the old
    // picture down.
    click(&w, "cmdCalculate");
    QVERIFY(cw->chart().empty());
    QVERIFY(!child<QPushButton>(cw, "cmdCopy")->isEnabled());

    // Closed and opened again: the picture of the last Calculate, still none.
    cw->close();
    QTRY_VERIFY(!chartWindowOf(&w));
    click(&w, "cmdChart");
    QVERIFY(chartWindowOf(&w));
    QVERIFY(chartWindowOf(&w)->chart().empty());
}

void ChartWindowTest::pictureResizesCopiesAndSaves() {
    StoreFolder store;
    gx::ui::LoanComparisonWindow w(store.shared);
    QVERIFY(showActive(&w));
    typeInto(&w, "numBAmt", "500000");
    typeInto(&w, "numIntRate", "10.5");
    click(&w, "cmdCalculate");
    click(&w, "cmdChart");
    ChartWindow* cw = chartWindowOf(&w);
    QVERIFY(cw);
    QVERIFY(QTest::qWaitForWindowExposed(cw));
    auto* view = cw->findChild<QWidget*>(QStringLiteral("picChart"));
    QVERIFY(view);
    cw->resize(1000, 760);
    // The view must follow the window's width, not keep a fixed size. The wait gives the layout
    // time to apply the resize.
    QTRY_VERIFY(view->width() > 900);
    const QImage big = view->grab().toImage();
    cw->resize(500, 400);
    QTRY_VERIFY(view->width() < 500);
    const QImage small = view->grab().toImage();
    QVERIFY(big.width() > small.width());
    // Both drawn: something other than white on each.
    auto inked = [](const QImage& img) {
        for (int y = 0; y < img.height(); y += 3)
            for (int x = 0; x < img.width(); x += 3)
                if (img.pixelColor(x, y) != Qt::white)
                    return true;
        return false;
    };
    QVERIFY(inked(big));
    QVERIFY(inked(small));

    // Cleared first, so an image found afterwards can only have come from the Copy button.
    QApplication::clipboard()->clear();
    click(cw, "cmdCopy");
    QVERIFY(!QApplication::clipboard()->image().isNull());

    const QString png = QDir(store.folder()).filePath(QStringLiteral("bond.png"));
    const QString svg = QDir(store.folder()).filePath(QStringLiteral("bond.svg"));
    QVERIFY(cw->savePng(png));
    QVERIFY(cw->saveSvg(svg));
    // Read back from disk, so a true return from savePng is backed by a file that decodes.
    QImage read(png);
    QVERIFY(!read.isNull());
    QFile f(svg);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The parser is run to the end of the file, so malformed XML anywhere in it shows up in
    // hasError.
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        xml.readNext();
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Found in the raw bytes, which holds only while the SVG keeps its labels as text and does not
    // turn them into outlines.
    QVERIFY(bytes.contains("Monthly repayment"));
    QVERIFY(bytes.contains("30 yrs."));
    // A folder that does not exist: nothing written, false.
    QVERIFY(!cw->savePng(QDir(store.folder()).filePath(QStringLiteral("no/such/x.png"))));
}

void ChartWindowTest::everyWindowDrawsItsPicture() {
    // Each window gets a store of its own. A failed check returns from the whole test, so later
    // windows are not tried; the checks that pass c.name tell which window stopped it.
    for (const auto& c : kWindows) {
        StoreFolder store;
        auto w = c.make(store.shared);
        QVERIFY(showActive(w.get()));
        c.type(w.get());
        click(w.get(), "cmdCalculate");
        click(w.get(), "cmdChart");
        ChartWindow* cw = chartWindowOf(w.get());
        QVERIFY2(cw, c.name);
        QVERIFY(QTest::qWaitForWindowExposed(cw));
        QVERIFY2(!cw->chart().empty(), c.name);
        cw->resize(820, 600);
        // The case's name goes into the file name, such as chart-loans.png, so names in kWindows
        // must be unique and fit for a file name.
        screenshot(cw, qPrintable(QStringLiteral("chart-%1.png").arg(QLatin1String(c.name))));
    }
}

void ChartWindowTest::printoutHoldsThePictureAsVectors() {
    if (!havePdftotext() || QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
        QSKIP("pdftotext and pdfimages (poppler-utils) are needed");
    StoreFolder store;
    // Works on the model directly, without a window, with the same loan as the first entry of
    // kWindows. The calculation comes before the print panel and the report, so that there are
    // results to print.
    gx::LoansModel model(store.shared);
    model.setPrincipal(850000);
    model.setPeriod(240);
    model.setRate(11.75);
    model.calculate();
    model.showPrintPanel();
    model.setIncludeSchedule(true);
    model.setScheduleKind(2);
    auto printout = model.viewReport();
    QVERIFY(printout && printout->schedule);
    // A copy, because the loans table is added to it next and the printout should keep its own job
    // as it was.
    gx::PrintJob job = *printout->schedule;
    job.otherTables.push_back({printout->loans.table, printout->loans.rows});
    QVERIFY(!job.chart.empty());
    // Filled only inside the callback below, so it stays empty if the write never gets as far as
    // calling it. The outer optional tells that apart from a load that ran and returned an Error.
    std::optional<std::variant<gx::report::Report, gx::report::Error>> loaded;
    // The report is loaded within the callback, through the reader that writePrintJob hands over,
    // and the picture is passed beside it as job.chart.
    const auto written = gx::writePrintJob(store.shared.reportStorePath, job, [&](const gx::ReportTableReader& read) {
        loaded = gx::report::Report::load(GROSSUP_RUNTIME_DIR, job.templateName, read, job.chart);
    });
    // Checked before loaded, so a failed write reports its own error text rather than just an
    // empty result.
    QVERIFY2(written.ok, written.error.c_str());
    QVERIFY(loaded && std::holds_alternative<gx::report::Report>(*loaded));
    // Refers into loaded, which must therefore stay alive and unchanged until the last use of
    // report.
    const auto& report = std::get<gx::report::Report>(*loaded);
    const QString pdf = QDir(store.folder()).filePath(QStringLiteral("loan.pdf"));
    // writePdf returns something that tests true on failure, hence the negation.
    QVERIFY(!report.writePdf(pdf));

    // The picture's labels are text on the first page.
    QProcess first;
    // -f 1 and -l 1 limit pdftotext to the first page, and the final "-" sends the text to
    // standard output, where it is read below.
    first.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), pdf, QStringLiteral("-")});
    QVERIFY(first.waitForFinished(30000));
    const QString page1 = QString::fromUtf8(first.readAllStandardOutput());
    // pdftotext finds only real text, so a picture placed as pixels would fail here even if it
    // looked right on paper.
    QVERIFY2(page1.contains(QStringLiteral("Capital and interest paid each year")), qPrintable(page1));
    QVERIFY(page1.contains(QStringLiteral("Balance")));
    QVERIFY(page1.contains(QStringLiteral("Month")));
    QVERIFY(page1.contains(QStringLiteral("Amortisation by Year")));
    // No raster image anywhere in the file: pdfimages lists only its two heading lines.
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY(images.waitForFinished(30000));
    // Empty parts are skipped so that the final line break does not count as a line. Each raster
    // image would add one line to the two headings.
    const QStringList lines =
        QString::fromUtf8(images.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);

    // Laid out again from the store alone (no picture at hand), the page leaves no gap for it.
    auto again = gx::report::Report::load(GROSSUP_RUNTIME_DIR, job.templateName, store.shared.reportStorePath);
    QVERIFY(std::holds_alternative<gx::report::Report>(again));
    // Without the picture the report may be as long as before or shorter; a space kept for it
    // could only add pages.
    QVERIFY(std::get<gx::report::Report>(again).pageCount() <= report.pageCount());

    const QByteArray dir = qgetenv("GROSSUP_SCREENSHOT_DIR");
    // The page is drawn to an image only when the variable names a folder. At 1.5 pixels to the
    // point, a page 600 points wide becomes 900 pixels wide.
    if (!dir.isEmpty()) {
        const QSizeF points = report.pageSizePoints();
        QImage page((points * 1.5).toSize(), QImage::Format_ARGB32);
        // A new QImage has undefined contents, so the paper must be painted white before the
        // report is drawn on it.
        page.fill(Qt::white);
        QPainter painter(&page);
        report.paintPage(painter, 0, QRectF(QPointF(0, 0), QSizeF(page.size())));
        // Ends the painting before the image is saved, so that the painter is finished with it.
        painter.end();
        page.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("chart-printout-loans.png")));
    }
}

// Supplies main with the application object the widgets need. The moc file is included below it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(ChartWindowTest)
#include "chart_window_test.moc"
