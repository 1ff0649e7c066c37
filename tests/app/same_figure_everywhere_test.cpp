// A figure reads the same in a window, on its printout, in a picture and in the PDF that
// `grossup-cli print` writes: to the cent, half a cent rounds away from zero; in whole rand, a half
// goes to the even neighbour.
#include <QAbstractButton>
#include <QProcess>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>

#include "core/chart_data.h"
#include "report/report.h"
#include "shell/ui/main_window.h"
#include "store/settings_store.h"
#include "../support/tax_window_support.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"

using gx::ui::MessageRecorder;
using namespace gx::test;

namespace {

// Whether `figure` stands in `text` as a figure of its own (not a part of a longer one).
bool showsFigure(const QString& text, const QString& figure) {
    const QRegularExpression re(QStringLiteral("(?<![0-9.\\-])") + QRegularExpression::escape(figure) +
                                QStringLiteral("(?![0-9]|\\.[0-9])"));
    return re.match(text).hasMatch();
}

// The PDF text of `grossup-cli print NAME` for a JSON input.
QString cliPrintText(const QString& name, const QString& input, const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral(GROSSUP_RUNTIME_DIR "/grossup-cli"), {"print", name, "--pdf", pdf});
    p.write(input.toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("grossup-cli print %s: %s", qPrintable(name), p.readAllStandardError().constData());
        return {};
    }
    return pdfText(pdf);
}

} // namespace

class SameFigureEverywhereTest : public QObject {
    Q_OBJECT
private slots:
    void init() { closePreviews(); }
    void aValueReadsAlikeOnEverySurface_data();
    void aValueReadsAlikeOnEverySurface();
    void theWindowItsPrintoutAndPrintAgree_data();
    void theWindowItsPrintoutAndPrintAgree();
    void companyCarBenefitsWithCentsFitTheirFields();
};

// The value as a result field shows it, as the printout's picture of the same places prints it,
// and as a picture's note gives an amount.
void SameFigureEverywhereTest::aValueReadsAlikeOnEverySurface_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("half a cent, exact in binary") << 123.125 << 2 << "123.13";
    QTest::newRow("half a cent, negative") << -0.125 << 2 << "-0.13";
    QTest::newRow("half a cent, binary just below") << 1.005 << 2 << "1.01";
    QTest::newRow("half a cent, binary just below (2)") << 0.285 << 2 << "0.29";
    QTest::newRow("half a cent, binary just above") << 2.675 << 2 << "2.68";
    QTest::newRow("below half a cent") << 12.1249 << 2 << "12.12";
    QTest::newRow("half a cent carried through nines") << 999999.995 << 2 << "1 000 000.00";
    QTest::newRow("less than half a cent below zero") << -0.004 << 2 << "0.00";
    QTest::newRow("half a rand to even, down") << 2500.5 << 0 << "2 500";
    QTest::newRow("half a rand to even, up") << 2501.5 << 0 << "2 502";
    QTest::newRow("half a rand to even, negative") << -500.5 << 0 << "-500";
    QTest::newRow("above half a rand") << 500.51 << 0 << "501";
}

void SameFigureEverywhereTest::aValueReadsAlikeOnEverySurface() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    gx::ui::ResultField field(decimals);
    field.setValue(value);
    QCOMPARE(field.text(), expected);
    const QString picture = decimals > 0 ? QStringLiteral("# ### ### ##0.") + QString(decimals, QLatin1Char('0'))
                                         : QStringLiteral("# ### ### ##0");
    QCOMPARE(gx::report::formatNumber(value, picture), expected);
    if (decimals == 2) {
        QString note = expected;
        note.insert(note.startsWith(QLatin1Char('-')) ? 1 : 0, QStringLiteral("R "));
        QCOMPARE(QString::fromStdString(gx::chartAmount(value)), note);
    }
}

// One set of inputs: typed into the window ("control=text", "!control" clicks a button or
// check box), and the same as `grossup-cli print` input.
void SameFigureEverywhereTest::theWindowItsPrintoutAndPrintAgree_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<double>("uifLimit"); // the Setup panel's monthly UIF limit; 0: as delivered
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("notShown"); // what the printout must not show instead
    QTest::addColumn<QString>("cli");
    QTest::addColumn<QString>("input");

    // 1 % of 12 312.50 is 123.125: the levy, and with a UIF limit above the pay both UIF figures.
    const QStringList weekly = {"silgEdit14=40", "numSalRemun=12312.50"};
    QTest::newRow("weekly SDL") << "frmWeekly" << 0.0 << weekly << "numMAns3"
                                << "123.13"
                                << "123.12"
                                << "weekly" << R"({"age": 40, "salary": 12312.5})";
    QTest::newRow("weekly UIF, limit 999 999")
        << "frmWeekly" << 999999.0 << weekly << "numMAns1"
        << "123.13"
        << "123.12"
        << "weekly" << R"({"age": 40, "salary": 12312.5, "uifLimit": 999999})";
    QTest::newRow("daily SDL") << "frmDaily" << 0.0 << QStringList{"silgEdit23=40", "numSalRemun=1212.50"}
                               << "numMAns3"
                               << "12.13"
                               << "12.12"
                               << "daily" << R"({"age": 40, "salary": 1212.5})";

    // 299 990 x 3.5 % x 12 / 26 rounds to F = 4 846 (20 %: 969.20), x 12 / 52 to W = 2 423
    // (20 %: 484.60). With a log book and half the distance for business, the SARS claim on a code
    // 3802 benefit of 1 001 is -500.5, shown in whole rand.
    const QStringList car = {"!cmdAdd",           "txtCCRegNumber=CA 1",   "numCCPrice=299990",
                             "!chkBussMilage",    "numTotalDistance=10000", "numBusDistance=5000",
                             "numActual3802=1001"};
    const QString carInput = R"({"actual3802": 1001, "cars": [{"regNumber": "CA 1", "price": 299990,
        "logBook": true, "totalDistance": 10000, "businessDistance": 5000}]})";
    QTest::newRow("company car, fortnightly 20 %")
        << "frmCompCar" << 0.0 << car << "numFortFB20"
        << "969.20"
        << "" << "company-car" << carInput;
    QTest::newRow("company car, fortnightly 80 %")
        << "frmCompCar" << 0.0 << car << "numFortFB80"
        << "3 876.80"
        << "" << "company-car" << carInput;
    QTest::newRow("company car, weekly 20 %") << "frmCompCar" << 0.0 << car << "numWeekFB20"
                                              << "484.60"
                                              << "" << "company-car" << carInput;
    QTest::newRow("company car, weekly 80 %") << "frmCompCar" << 0.0 << car << "numWeekFB80"
                                              << "1 938.40"
                                              << "" << "company-car" << carInput;
    QTest::newRow("company car, SARS claim in whole rand")
        << "frmCompCar" << 0.0 << car << "numAdjustTaxableIncSARS"
        << "-500"
        << "-501"
        << "company-car" << carInput;
}

void SameFigureEverywhereTest::theWindowItsPrintoutAndPrintAgree() {
    QFETCH(QString, window);
    QFETCH(double, uifLimit);
    QFETCH(QStringList, entries);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QFETCH(QString, notShown);
    QFETCH(QString, cli);
    QFETCH(QString, input);
    if (!havePdftotext())
        QSKIP("pdftotext is not installed");

    StoreFolder stores;
    if (uifLimit > 0) {
        gx::Settings s = gx::loadSettings(stores.shared.settingsStorePath).settings;
        s.uifLimit = uifLimit;
        QVERIFY(gx::saveSettings(stores.shared.settingsStorePath, s, {gx::SetupColumn::UIFLimit}).ok);
    }
    MessageRecorder seen;
    gx::ui::MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    QWidget* w = main.openWindow(window);
    QVERIFY(w);
    for (const QString& e : entries) {
        if (e.startsWith(QLatin1Char('!'))) {
            auto* b = child<QAbstractButton>(w, e.mid(1).toLatin1().constData());
            QVERIFY2(b, qPrintable(e));
            b->click();
        } else {
            typeInto(w, e.section('=', 0, 0).toLatin1().constData(), e.section('=', 1));
        }
    }
    click(w, "cmdCalculate");
    QCOMPARE(seen.count(), 0);

    // The screen.
    QCOMPARE(shown(w, field.toLatin1().constData()), expected);

    // The printout of the window.
    click(w, "cmdPrint");
    click(w, "cmdVR");
    gx::ui::PreviewWindow* preview = newestPreview();
    QVERIFY(preview);
    const QString pdf = QDir(stores.folder()).filePath(QStringLiteral("window.pdf"));
    QVERIFY(!preview->exportPdf(pdf));
    const QString paper = pdfText(pdf);
    QVERIFY2(showsFigure(paper, expected), qPrintable(expected + " not on the printout:\n" + paper));
    if (!notShown.isEmpty())
        QVERIFY2(!showsFigure(paper, notShown), qPrintable(notShown + " on the printout:\n" + paper));
    closePreviews();

    // The same inputs printed by the command line.
    const QString printed = cliPrintText(cli, input, QDir(stores.folder()).filePath(QStringLiteral("cli.pdf")));
    QVERIFY2(showsFigure(printed, expected), qPrintable(expected + " not in the print PDF:\n" + printed));
    if (!notShown.isEmpty())
        QVERIFY2(!showsFigure(printed, notShown), qPrintable(notShown + " in the print PDF:\n" + printed));
}

// The period benefits now carry cents: at the largest price they still fit their fields.
void SameFigureEverywhereTest::companyCarBenefitsWithCentsFitTheirFields() {
    StoreFolder stores;
    MessageRecorder seen;
    gx::ui::MDIForm1 main(stores.shared);
    QVERIFY(showActive(&main));
    QWidget* w = main.openWindow(QStringLiteral("frmCompCar"));
    QVERIFY(w);
    click(w, "cmdAdd");
    typeInto(w, "txtCCRegNumber", "CA 1");
    typeInto(w, "numCCPrice", "999999999");
    typeInto(w, "numTotalDistance", "10000");
    click(w, "cmdCalculate");
    QCOMPARE(seen.count(), 0);
    QCOMPARE(shown(w, "numMonFB80"), QString("28 000 000.00"));
    for (const char* name : {"numMonFB80", "numMonFB20", "numFortFB80", "numFortFB20", "numWeekFB80", "numWeekFB20"}) {
        auto* field = child<gx::ui::ResultField>(w, name);
        QVERIFY(field);
        QStyleOptionFrame option;
        option.initFrom(field);
        const QRect room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        const int needed = field->fontMetrics().horizontalAdvance(field->text()) + 4; // the edit's own margin
        QVERIFY2(needed <= room.width(), qPrintable(QStringLiteral("%1: \"%2\" needs %3 px of %4")
                                                        .arg(QLatin1String(name), field->text())
                                                        .arg(needed)
                                                        .arg(room.width())));
    }
}

QTEST_MAIN(SameFigureEverywhereTest)
#include "same_figure_everywhere_test.moc"
