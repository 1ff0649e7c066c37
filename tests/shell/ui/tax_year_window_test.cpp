// The tax year chosen in the main window: the menu lists the years found with the chosen one
// ticked and remembers the choice; a monthly window opened in 2027 works in 2027 and says so in
// its caption and on its printout, and keeps its year when the choice changes.
#include <QMenu>
#include <QPainter>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

#include "core/tax_years.h"
#include "payroll/ui/monthly_window.h"
#include "shell/ui/main_window.h"
#include "store/startup_state.h"
#include "../../support/tax_window_support.h"
#include "widgets/date_edit.h"
#include "widgets/message_box.h"

using gx::ui::MDIForm1;
using gx::ui::MessageRecorder;
using gx::ui::MonthlyWindow;
using namespace gx::test;

namespace {
void typeEntries(QWidget* w, const QStringList& entries) {
    for (const QString& e : entries)
        typeInto(w, e.section('=', 0, 0).toLatin1().constData(), e.section('=', 1));
}
} // namespace

class TaxYearWindowTest : public QObject {
    Q_OBJECT
private slots:
    void menuListsTheYearsAndRemembersTheChoice();
    void monthlyWindowIn2027();
};

void TaxYearWindowTest::menuListsTheYearsAndRemembersTheChoice() {
    StoreFolder stores;
    MDIForm1 w(stores.shared, gx::ui::WindowFactory{});
    auto* button = w.menuBar()->findChild<QToolButton*>("mnuTaxYear");
    QVERIFY(button);
    QCOMPARE(button->text(), QString("Tax &year: 2025"));
    QMenu* menu = button->menu();
    QVERIFY(menu);
    const QList<QAction*> entries = menu->actions();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0]->objectName(), QString("mnuTaxYear2025"));
    QCOMPARE(entries[0]->text(), QString("2025 tax year (01/03/2024 - 28/02/2025)"));
    QCOMPARE(entries[2]->text(),
             QString("2027 tax year (01/03/2026 - 28/02/2027) - not published: companyCar, vehicleCostScale"));
    QVERIFY(entries[0]->isChecked());
    QVERIFY(!entries[2]->isChecked());

    entries[2]->trigger();
    QCOMPARE(stores.shared.year->year, 2027);
    QVERIFY(entries[2]->isChecked() && !entries[0]->isChecked());
    QCOMPARE(button->text(), QString("Tax &year: 2027"));
    QCOMPARE(gx::readProgramSettings(gx::startupStorePath()).taxYear, std::string("2027"));

    if (!qgetenv("GROSSUP_SCREENSHOT_DIR").isEmpty()) {
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        menu->popup(button->mapToGlobal(QPoint(0, button->height())));
        QTest::qWait(50);
        // The bar with the open menu below it, in one picture.
        QPixmap shot(w.width(), w.menuBar()->height() + menu->height() + 8);
        shot.fill(Qt::white);
        {
            QPainter p(&shot);
            p.drawPixmap(0, 0, w.menuBar()->grab());
            const QPoint at = menu->mapToGlobal(QPoint(0, 0)) - w.mapToGlobal(QPoint(0, 0));
            p.drawPixmap(qBound(0, at.x(), w.width() - menu->width()), w.menuBar()->height(), menu->grab());
        }
        shot.save(QDir(QString::fromLocal8Bit(qgetenv("GROSSUP_SCREENSHOT_DIR"))).filePath("tax-year-menu.png"));
        menu->hide();
    }
}

void TaxYearWindowTest::monthlyWindowIn2027() {
    StoreFolder stores;
    stores.shared.year = gx::taxYears().find(2027);
    QVERIFY(stores.shared.year);
    MonthlyWindow w(stores.shared);
    // The next window will be in 2025; this one keeps 2027.
    stores.shared.year = gx::taxYears().find(2025);
    QVERIFY(showActive(&w));
    QCOMPARE(w.windowTitle(), QString("Monthly - 2027 tax year"));
    auto* start = child<gx::ui::DateEdit>(&w, "dtMStartDate");
    QCOMPARE(start->text(), QString("01/03/2026"));
    typeEntries(&w, {"silgEdit9=40", "numSalRemun=30000"});
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numTaxLiability"), QString("4 681.00"));
    screenshot(&w, "monthly-2027.png");

    MessageRecorder seen;
    click(&w, "cmdPrint");
    typeInto(&w, "Text1", "Thandi Mokoena");
    click(&w, "cmdVR");
    QCOMPARE(seen.count(), 0);
    const auto type = reportValue(stores.shared.reportStorePath, "IRP5Mon", "TypeAM");
    QVERIFY(type);
    QCOMPARE(std::get<std::string>(*type), std::string("Monthly Check - 2027 tax year"));
    gx::ui::PreviewWindow* preview = newestPreview();
    QVERIFY(preview);
    if (!havePdftotext())
        QSKIP("pdftotext is not installed");
    const QString pdf = QDir(stores.folder()).filePath("printout-monthly-2027.pdf");
    QVERIFY(!preview->exportPdf(pdf));
    const QString text = pdfText(pdf);
    // The footer names the printout's own year.
    for (const QString& s : {QString("Monthly Check - 2027 tax year"), QString("01/03/2026"), QString("4 681.00"),
                             QString("2026/2027")})
        QVERIFY2(text.contains(s), qPrintable(s + " not in:\n" + text));
    QVERIFY2(!text.contains("2024/2025"), qPrintable(text));
    const auto taxYear = reportValue(stores.shared.reportStorePath, "IRP5Mon", "TaxYear");
    QVERIFY(taxYear);
    QCOMPARE(std::get<std::string>(*taxYear), std::string("2026/2027"));
    const QByteArray shots = qgetenv("GROSSUP_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        QFile::copy(pdf, QDir(QString::fromLocal8Bit(shots)).filePath("printout-monthly-2027.pdf"));
        screenshot(preview, "preview-monthly-2027.png");
    }
    closePreviews();
}

QTEST_MAIN(TaxYearWindowTest)
#include "tax_year_window_test.moc"
