// The company-car window as a user drives it: the register buttons, what is usable when, the
// caption, zero distances, closing with a refused end date, and the printout's preview.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/program_folder.h"
#include "shell/ui/main_window.h"
#include "../../support/tax_window_support.h"
#include "printing/preview_window.h"
#include "vehicle/ui/company_car_window.h"
#include "widgets/date_edit.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/print_panel.h"
#include "widgets/text_edit.h"

using namespace gx::ui;

// The private slots are run by Qt Test in the order declared, with init() before each test.
// window_ is declared after shared_ and is therefore destroyed first, while the state it was built
// on still exists.
class CompanyCarWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void layoutAndCaptions();
    void addBrowseAndDelete();
    void zeroDistanceShowsZeros();
    void closingWithARejectedEndDateIsRefused();
    void twoCarsAndThePrintout();
    void openedFromTheMenuAndClosedByInitialiseAll();

private:
    CompanyCarWindow* window();
    void click(const char* name);
    void type(const char* name, const QString& text);

    QTemporaryDir dataDir_;
    std::unique_ptr<gx::SharedState> shared_;
    std::unique_ptr<CompanyCarWindow> window_;
};

// Runs once, before the first init() asks for a data path. The question handler set here stays for
// the whole run, so no test has to answer a dialog.
void CompanyCarWindowTest::initTestCase() {
    QVERIFY(dataDir_.isValid());
    qputenv("GROSSUP_DATA_DIR", dataDir_.path().toUtf8());
    // Delete asks first; these tests answer Yes, as a user who means it does.
    gx::ui::setQuestionHandler([](QWidget*, const gx::Message&) { return true; });
}

// The window is released first because it was built from a reference to the state replaced on the
// next line. The fresh state gives each test an empty register.
void CompanyCarWindowTest::init() {
    window_.reset();
    shared_ = std::make_unique<gx::SharedState>();
    shared_->reportStorePath = gx::dataFile("Crysprin.db");
}

// Builds and shows the window on first use and returns the same one until init() releases it. A
// test that never calls it, such as the one opening windows from the menu, gets no extra window.
CompanyCarWindow* CompanyCarWindowTest::window() {
    if (!window_) {
        window_ = std::make_unique<CompanyCarWindow>(*shared_);
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_.get()))
            qWarning("the window was not shown");
    }
    return window_.get();
}

// Qt's click() does nothing on a disabled button, so the enabled check turns a step that would
// silently be skipped into a failure.
void CompanyCarWindowTest::click(const char* name) {
    auto* b = window()->findChild<QPushButton*>(name);
    QVERIFY2(b, name);
    QVERIFY2(b->isEnabled(), name);
    b->click();
}

// Selects the old content so that the keys replace it. For a car's figures the registration number
// has to be typed first, since the fields stay disabled until the car has one.
void CompanyCarWindowTest::type(const char* name, const QString& text) {
    auto* e = window()->findChild<QLineEdit*>(name);
    QVERIFY2(e, name);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

void CompanyCarWindowTest::layoutAndCaptions() {
    CompanyCarWindow* w = window();
    QCOMPARE(w->objectName(), QString("frmCompCar"));
    // An empty register shows as vehicle 0 of 0; car numbers start at 1.
    QCOMPARE(w->windowTitle(), QString("Full use of Company Car :  Vehicle number 0 of 0 - 2025 tax year"));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QCOMPARE(w->findChild<TextEdit*>("txtCCRegNumber")->maxLength(), 10);
    QCOMPARE(w->findChild<TextEdit*>("txtCCMake")->maxLength(), 25);
    QCOMPARE(w->findChild<IntegerEdit*>("numCCPrice")->digits(), 9);
    QVERIFY(w->findChild<DateEdit*>("dtCCStartDate"));
    // Asking for the ResultField type also checks that these are display fields and not edits.
    for (const char* r : {"numTrueInclusion", "numTrueInclusion_1", "numFuelExp", "numIRP53802", "numWeekFB20",
                          "numTotAdjustTaxableInc", "numTotAdjustTaxableIncSARS"})
        QVERIFY2(w->findChild<ResultField*>(r), r);
    QStringList labels;
    for (auto* l : w->findChildren<QLabel*>())
        labels << l->text();
    for (const char* caption : {"Vehicle registration number", "Car Make", "Price of vehicle (incl VAT)",
                                "Total code 3802 f/benefits on IRP5's", "Code 3802 f/benefit for this car\t",
                                "Less fuel & expenses", "Fuel expenses paid by employee",
                                "Additional expenses paid by taxpayer", "Weekly f/benefit amount for this car"})
        QVERIFY2(labels.contains(caption), caption);
    // text() returns a button's caption with its ampersand, so this fixes the Alt keys too. The
    // seven letters differ, which is why Delete uses E and Forward uses D.
    const std::pair<const char*, const char*> buttons[] = {
        {"cmdOk", "&Ok"},         {"cmdBack", "&Back"},           {"cmdAdd", "&Add"},    {"cmdDelete", "D&elete"},
        {"cmdForward", "Forwar&d"}, {"cmdCalculate", "&Calculate"}, {"cmdPrint", "&Print"}};
    for (auto [name, caption] : buttons)
        QCOMPARE(w->findChild<QPushButton*>(name)->text(), QString(caption));
    // An empty register: only the buttons that work on it.
    QVERIFY(w->findChild<QPushButton*>("cmdAdd")->isEnabled());
    QVERIFY(!w->findChild<QPushButton*>("cmdBack")->isEnabled());
    QVERIFY(!w->findChild<TextEdit*>("txtCCRegNumber")->isEnabled());
    // isHidden() asks for the widget's own state, where isVisible() would also depend on its
    // parents being shown.
    QVERIFY(w->findChild<QCheckBox*>("chkAutoCalc3802")->isHidden());
    QVERIFY(w->findChild<PrintPanel*>("Frame1")->isHidden());
}

// Walks through a register of three cars, CA 1 to CA 3, then deletes it down to nothing, checking
// the caption and the usable controls on the way.
void CompanyCarWindowTest::addBrowseAndDelete() {
    CompanyCarWindow* w = window();
    click("cmdAdd");
    QCOMPARE(w->windowTitle(), QString("Full use of Company Car :  Vehicle number 1 of 1 - 2025 tax year"));
    // A new car has no registration number yet, so its figures are closed. Typing the number opens
    // them, as checked just below.
    QVERIFY(!w->findChild<IntegerEdit*>("numCCPrice")->isEnabled());
    QVERIFY(w->findChild<QPushButton*>("cmdDelete")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), w->findChild<TextEdit*>("txtCCRegNumber"));
    type("txtCCRegNumber", "CA 1");
    QVERIFY(w->findChild<IntegerEdit*>("numCCPrice")->isEnabled());
    // Browsing needs a second car, so Forward stays disabled with one.
    QVERIFY(!w->findChild<QPushButton*>("cmdForward")->isEnabled());
    type("numCCPrice", "100000");
    click("cmdAdd");
    type("txtCCRegNumber", "CA 2");
    click("cmdAdd");
    type("txtCCRegNumber", "CA 3");
    // The split check box belongs to registers with more than one car.
    QVERIFY(!w->findChild<QCheckBox*>("chkAutoCalc3802")->isHidden());
    QCOMPARE(w->windowTitle(), QString("Full use of Company Car :  Vehicle number 3 of 3 - 2025 tax year"));

    // Forward from the last car wraps round to the first, 3 to 1. The price typed for CA 1 must
    // still be there although two cars were added since.
    click("cmdForward");
    QCOMPARE(w->findChild<TextEdit*>("txtCCRegNumber")->text(), QString("CA 1"));
    QCOMPARE(w->findChild<IntegerEdit*>("numCCPrice")->text(), QString("100 000"));
    // Back wraps the other way, from car 1 to car 3. The second Back goes on to car 2.
    click("cmdBack");
    QCOMPARE(w->findChild<TextEdit*>("txtCCRegNumber")->text(), QString("CA 3"));
    click("cmdBack");
    QCOMPARE(w->windowTitle(), QString("Full use of Company Car :  Vehicle number 2 of 3 - 2025 tax year"));
    // Deleting car 2 renumbers CA 3 from 3 to 2 and shows car 1, so the Forward that follows must
    // find CA 3.
    click("cmdDelete");
    QCOMPARE(w->windowTitle(), QString("Full use of Company Car :  Vehicle number 1 of 2 - 2025 tax year"));
    click("cmdForward");
    QCOMPARE(w->findChild<TextEdit*>("txtCCRegNumber")->text(), QString("CA 3"));
    // One car is left, and the split check box and the browsing buttons go back to their
    // single-car state.
    click("cmdDelete");
    QVERIFY(w->findChild<QCheckBox*>("chkAutoCalc3802")->isHidden());
    QVERIFY(!w->findChild<QPushButton*>("cmdBack")->isEnabled());
    click("cmdDelete");
    QCOMPARE(w->windowTitle(), QString("Full use of Company Car :  Vehicle number 0 of 0 - 2025 tax year"));
    // With the last car gone these buttons stay usable, as they were when the window opened empty.
    for (const char* usable : {"cmdAdd", "cmdOk", "cmdCalculate", "cmdPrint"})
        QVERIFY2(w->findChild<QPushButton*>(usable)->isEnabled(), usable);
    QVERIFY(!w->findChild<QPushButton*>("cmdDelete")->isEnabled());
}

// Ticks the boxes and enters amounts while the distances stay at 0, the case in which a share of
// the total distance would be a division by zero.
void CompanyCarWindowTest::zeroDistanceShowsZeros() {
    CompanyCarWindow* w = window();
    click("cmdAdd");
    type("txtCCRegNumber", "Z 1");
    type("numCCPrice", "300000");
    w->findChild<QCheckBox*>("chkBussMilage")->click();
    w->findChild<QCheckBox*>("chkSARSTable")->click();
    type("numEmpPaidInsurance", "5000");
    type("numActual3802", "40000");
    click("cmdCalculate");
    // 0 / 0 would show as "nan" and any other amount over 0 as "inf", so each result field's text
    // is searched for both, ignoring case.
    for (auto* r : w->findChildren<ResultField*>()) {
        const QString t = r->text();
        QVERIFY2(!t.contains("nan", Qt::CaseInsensitive) && !t.contains("inf", Qt::CaseInsensitive),
                 qPrintable(r->objectName() + " shows " + t));
    }
    QCOMPARE(w->findChild<ResultField*>("numTrueInclusion")->text(), QString("0"));
    QCOMPARE(w->findChild<ResultField*>("numFuelClaim")->text(), QString("0"));
    // The only car takes the whole code 3802 total of 40 000, whatever its distance. This field is
    // an edit, so the loop over result fields does not reach it.
    QCOMPARE(w->findChild<IntegerEdit*>("numFB3802ThisCar")->text(), QString("40 000"));
}

// An end date out of range is refused twice: by the edit when it is committed, and again by the
// window when the user tries to close it.
void CompanyCarWindowTest::closingWithARejectedEndDateIsRefused() {
    MessageRecorder seen;
    CompanyCarWindow* w = window();
    click("cmdAdd");
    type("txtCCRegNumber", "D 1");
    auto* start = w->findChild<DateEdit*>("dtCCStartDate");
    auto* end = w->findChild<DateEdit*>("dtCCEndDate");
    start->setFocus();
    start->selectAll();
    QTest::keyClicks(start, "01/06/2024");
    // Leaving the start date makes it count, and the end date takes it as its minimum on gaining
    // the focus. 31 May is then one day too early.
    end->setFocus();
    QCOMPARE(end->minimumDate(), QDate(2024, 6, 1));
    end->selectAll();
    QTest::keyClicks(end, "31/05/2024");
    end->commit();
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Incorrect Date"));
    QCOMPARE(seen.last().text,
             std::string("The date entered is not correct please enter a date between 01/06/2024 and 28/02/2025"));
    // close() moves no focus, so the rejection is still pending and the window refuses. close()
    // returns false in that case.
    QVERIFY(!w->close());
    QCOMPARE(seen.count(), 2);
    // This second message is about the car's dates together and so names the whole tax year, where
    // the first named the limits of the end date alone.
    QCOMPARE(seen.last().text,
             std::string("The dates entered are not correct please enter a dates between 01/03/2024 and 28/02/2025"));
    QVERIFY(w->isVisible());
}

// Prints a register of two cars that differ: the first has the maintenance plan, a log of business
// distance and both boxes ticked, the second has none of these.
void CompanyCarWindowTest::twoCarsAndThePrintout() {
    CompanyCarWindow* w = window();
    click("cmdAdd");
    type("txtCCRegNumber", "CA 123");
    type("txtCCMake", "Toyota");
    type("txtCCModel", "Corolla");
    type("numCCPrice", "300000");
    w->findChild<QCheckBox*>("chkMaintIncluded")->click();
    type("numTotalDistance", "30000");
    type("numBusDistance", "12000");
    w->findChild<QCheckBox*>("chkBussMilage")->click();
    w->findChild<QCheckBox*>("chkSARSTable")->click();
    click("cmdAdd");
    type("txtCCRegNumber", "ND 7");
    type("txtCCMake", "Ford");
    type("txtCCModel", "Ranger");
    type("numCCPrice", "550000");
    type("numTotalDistance", "8000");
    // The code 3802 amount belongs to the register and not to the car on screen, so it is typed
    // once.
    type("numActual3802", "150000");
    click("cmdCalculate");
    // The second car is on screen. 3.5% of 550 000 is 19 250 a month, and 80% of that is 15 400.
    QCOMPARE(w->findChild<ResultField*>("numMonFB80")->text(), QString("15 400.00"));
    gx::test::screenshot(w, "company-car.png");

    click("cmdPrint");
    auto* panel = w->findChild<PrintPanel*>("Frame1");
    QVERIFY(panel->isVisible());
    auto* view = panel->findChild<QPushButton*>("cmdVR");
    view->click();
    QVERIFY(!panel->isVisible());
    // 0 stands for viewing and 1 for printing directly.
    QCOMPARE(shared_->printDestination, 0);
    // The stored table holds a row for each car and not just for the one on screen.
    const auto table = gx::readReportTable(shared_->reportStorePath, "compcar");
    QVERIFY(table.has_value());
    QCOMPARE(table->rows.size(), std::size_t{2});
    // This class has no cleanup(), so the test closes its own previews.
    for (auto* p : PreviewWindow::openWindows()) {
        QCOMPARE(p->windowTitle(),
                 QString("Full use of Company Car - To export printout click on the suitcase button or goto Help"));
        p->close();
    }
}

// Uses the main window with a state of its own instead of window(). The stores are declared before
// the main window so that they outlive it.
void CompanyCarWindowTest::openedFromTheMenuAndClosedByInitialiseAll() {
    gx::test::StoreFolder stores;
    MessageRecorder seen;
    MDIForm1 main(stores.shared);
    QVERIFY(gx::test::showActive(&main));
    const std::pair<const char*, const char*> entries[] = {{"mnuCompCar", "frmCompCar"}, {"mnuCarAll1", "frmCarAll1"}};
    for (auto [entry, name] : entries) {
        auto* a = main.findChild<QAction*>(entry);
        QVERIFY2(a && a->isEnabled(), entry);
        a->trigger();
        QVERIFY2(main.findWindow(name), name);
    }
    auto* car = qobject_cast<CompanyCarWindow*>(main.findWindow("frmCompCar"));
    QVERIFY(car);
    // Inside the main window a form sits in a QMdiSubWindow, its parent widget. The frame carries
    // the title bar, so the button flags are checked there.
    auto* frame = qobject_cast<QMdiSubWindow*>(car->parentWidget());
    QVERIFY(frame);
    QVERIFY(!(frame->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(frame->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(frame->isVisible());
    car->findChild<QPushButton*>("cmdAdd")->click();
    // Makes sure there is a car to lose, so that the count of 0 at the end proves the register was
    // cleared.
    QCOMPARE(stores.shared.vehicle.companyCar.carCount, 1);

    main.findChild<QAction*>("mnuNew")->trigger();
    // QTRY_VERIFY keeps the event loop running and asks again until the window is gone or time
    // runs out, so the closing may finish after trigger() has returned.
    QTRY_VERIFY(!main.findWindow("frmCompCar"));
    QTRY_VERIFY(!main.findWindow("frmCarAll1"));
    QCOMPARE(stores.shared.vehicle.companyCar.carCount, 0);
    // Initialise All must close both windows without a message, even with a car in the register.
    QCOMPARE(seen.count(), 0);
}

QTEST_MAIN(CompanyCarWindowTest)
#include "company_car_window_test.moc"
