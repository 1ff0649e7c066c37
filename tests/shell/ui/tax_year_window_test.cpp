// The tax year chosen in the main window: the menu lists the years found with the chosen one
// ticked (what a year lacks in words) and remembers the choice; a monthly window opened in 2027
// works in 2027 and says so in its caption and on its printout, and keeps its year when the
// choice changes; an open window says when it is not in the year chosen; the company-car
// register works and prints in its year, and is refused when opened again in another.
#include <QCheckBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

#include "core/tax_years.h"
#include "payroll/ui/monthly_window.h"
#include "printing/preview_window.h"
#include "vehicle/ui/company_car_window.h"
#include "widgets/child_window.h"
#include "widgets/number_edit.h"
#include "widgets/print_panel.h"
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
    void openWindowsSayWhenTheyAreNotInTheYearChosen();
    void companyCarInItsYear_data();
    void companyCarInItsYear();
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
    // What a year lacks is named in words, as the refusals name it.
    for (QAction* a : entries) {
        const gx::YearPtr y = gx::taxYears().find(a->data().toInt());
        QVERIFY(y);
        QString text = QString("%1 tax year (%2 - %3)")
                           .arg(y->year)
                           .arg(QString::fromStdString(y->firstDayText), QString::fromStdString(y->lastDayText));
        if (!y->missingSections().empty())
            text += " - not published: " + QString::fromStdString(gx::missingSectionsInWords(*y));
        QCOMPARE(a->text(), text);
        QVERIFY2(!a->text().contains("companyCar") && !a->text().contains("vehicleCostScale"), qPrintable(a->text()));
    }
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

void TaxYearWindowTest::openWindowsSayWhenTheyAreNotInTheYearChosen() {
    StoreFolder stores;
    MDIForm1 w(stores.shared, gx::ui::WindowFactory{});
    auto* button = w.menuBar()->findChild<QToolButton*>("mnuTaxYear");
    QVERIFY(button && button->menu());
    auto choose = [&](int year) {
        for (QAction* a : button->menu()->actions())
            if (a->data().toInt() == year)
                a->trigger();
        QCOMPARE(stores.shared.year->year, year);
    };
    choose(2025);
    // With more than one year to choose from, a window names its year from the start.
    auto* monthly = new MonthlyWindow(stores.shared);
    QMdiSubWindow* sub = gx::ui::addFixedChildWindow(w.mdiArea(), monthly);
    QCOMPARE(monthly->windowTitle(), QString("Monthly - 2025 tax year"));
    QCOMPARE(sub->windowTitle(), QString("Monthly - 2025 tax year"));
    choose(2027);
    QCOMPARE(monthly->windowTitle(), QString("Monthly - 2025 tax year (the year chosen is 2027)"));
    QCOMPARE(sub->windowTitle(), monthly->windowTitle());
    // It keeps working in its own year.
    QCOMPARE(child<gx::ui::DateEdit>(monthly, "dtMStartDate")->text(), QString("01/03/2024"));
    // A window opened now is in the year chosen.
    auto* later = new MonthlyWindow(stores.shared);
    later->setObjectName("frmMonthly2");
    gx::ui::addFixedChildWindow(w.mdiArea(), later);
    QCOMPARE(later->windowTitle(), QString("Monthly - 2027 tax year"));
    choose(2025);
    QCOMPARE(monthly->windowTitle(), QString("Monthly - 2025 tax year"));
    QCOMPARE(later->windowTitle(), QString("Monthly - 2027 tax year (the year chosen is 2025)"));
}

void TaxYearWindowTest::companyCarInItsYear_data() {
    QTest::addColumn<int>("year");
    QTest::newRow("2026") << 2026;
    QTest::newRow("2027") << 2027;
}

// A register typed in its year: the window names the year, works out code 3802 over the year's
// dates and prints them under that year's heading; opened again in 2025 it keeps its dates and
// is refused rather than worked out or printed under the 2025 heading.
void TaxYearWindowTest::companyCarInItsYear() {
    QFETCH(int, year);
    StoreFolder stores;
    stores.shared.year = gx::taxYears().find(year);
    QVERIFY(stores.shared.year);
    if (!stores.shared.year->carBenefit)
        QSKIP("this year's file has no company-car rates");
    const QString first = QString::fromStdString(stores.shared.year->firstDayText);
    const QString last = QString::fromStdString(stores.shared.year->lastDayText);
    const QString heading = "Tax year " + QString::fromStdString(gx::yearPeriodText(*stores.shared.year));
    MessageRecorder seen;
    {
        gx::ui::CompanyCarWindow w(stores.shared);
        QVERIFY(showActive(&w));
        click(&w, "cmdAdd");
        QCOMPARE(w.windowTitle(), QString("Full use of Company Car :  Vehicle number 1 of 1 - %1 tax year").arg(year));
        typeInto(&w, "txtCCRegNumber", "CA 300");
        typeInto(&w, "txtCCMake", "Toyota");
        typeInto(&w, "txtCCModel", "Corolla Cross");
        typeInto(&w, "numCCPrice", "300000");
        child<QCheckBox>(&w, "chkMaintIncluded")->click();
        typeInto(&w, "numTotalDistance", "30000");
        typeInto(&w, "numBusDistance", "12000");
        click(&w, "cmdCalculate");
        QCOMPARE(seen.count(), 0);
        QCOMPARE(child<gx::ui::DateEdit>(&w, "dtCCStartDate")->text(), first);
        QCOMPARE(child<gx::ui::DateEdit>(&w, "dtCCEndDate")->text(), last);
        // A maintenance plan for the whole year: 3.25% of R300 000 a month.
        QCOMPARE(shown(&w, "numIRP53802"), QString("117 000"));
        screenshot(&w, qPrintable(QString("company-car-%1.png").arg(year)));

        click(&w, "cmdPrint");
        click(&w, "cmdVR");
        QCOMPARE(seen.count(), 0);
        const auto period = reportValue(stores.shared.reportStorePath, "compcarhead", "TaxYearPeriod");
        QVERIFY(period);
        QCOMPARE(QString::fromStdString(std::get<std::string>(*period)), heading.mid(9));
        gx::ui::PreviewWindow* preview = newestPreview();
        QVERIFY(preview);
        if (havePdftotext()) {
            const QString pdf = QDir(stores.folder()).filePath("printout.pdf");
            QVERIFY(!preview->exportPdf(pdf));
            const QString text = pdfText(pdf).simplified();
            for (const QString& s : {heading, first, last, QString("CA 300"), QString("117 000")})
                QVERIFY2(text.contains(s), qPrintable(s + " not in:\n" + text));
            QVERIFY2(!text.contains("2024"), qPrintable(text));
            const QByteArray shots = qgetenv("GROSSUP_SCREENSHOT_DIR");
            if (!shots.isEmpty())
                QFile::copy(pdf, QDir(QString::fromLocal8Bit(shots))
                                     .filePath(QString("printout-company-car-%1.pdf").arg(year)));
        }
        closePreviews();
    }

    // The register outlives the window; opened in 2025 it keeps its dates and is refused.
    stores.shared.year = gx::taxYears().find(2025);
    gx::ui::CompanyCarWindow again(stores.shared);
    QVERIFY(showActive(&again));
    QCOMPARE(child<gx::ui::DateEdit>(&again, "dtCCStartDate")->text(), first);
    QCOMPARE(shown(&again, "numIRP53802"), QString());
    click(&again, "cmdCalculate");
    QVERIFY(seen.count() >= 1);
    QCOMPARE(seen.last().title, std::string("Incorrect Date"));
    const std::string refusal = seen.last().text;
    for (const QString& s : {QString("Vehicle 1 (CA 300)"), first, last, QString("2025 tax year"),
                             QString("01/03/2024 and 28/02/2025")})
        QVERIFY2(QString::fromStdString(refusal).contains(s), refusal.c_str());
    QCOMPARE(shown(&again, "numIRP53802"), QString());
    QCOMPARE(shown(&again, "numTotAdjustTaxableInc"), QString());
    const int before = seen.count();
    click(&again, "cmdPrint");
    QCOMPARE(seen.count(), before + 1);
    QVERIFY(!panelShowing(&again, "Frame1"));
    QVERIFY(!newestPreview());
}

QTEST_MAIN(TaxYearWindowTest)
#include "tax_year_window_test.moc"
