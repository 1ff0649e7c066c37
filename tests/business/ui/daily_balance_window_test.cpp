// The daily balance window: the interest between two dates, the date refusals with their
// messages, the spin buttons, printing, and the dates kept between openings.
#include <QToolButton>
#include <QtTest>

#include "business/ui/daily_balance_window.h"
#include "../../support/tax_window_support.h"
#include "widgets/beep.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/spin_buttons.h"

using namespace gx::test;

namespace {

// Clicks one half of a spin button pair once, as a user would. QVERIFY returns from this helper
// alone, so a missing button pair is recorded as a failure while the calling test runs on to its
// own comparisons.
void spin(QWidget* w, const char* name, bool up) {
    auto* s = child<gx::ui::SpinButtons>(w, name);
    QVERIFY(s);
    QTest::mouseClick(up ? s->upButton() : s->downButton(), Qt::LeftButton);
}

// Fills in the loan several tests share: 100 000 at 12% from 01/03/2024 to 31/03/2024, which is 30
// days and gives 100000 * 0.12 * 30 / 365 = 986.30. It does not press Calculate, so a test that
// then sees a figure got it from a spin or from opening a window.
void typeMarch(QWidget* w) {
    typeInto(w, "numCapAmount", "100000");
    typeDate(w, "dtStartDate", "01032024");
    typeDate(w, "dtEndDate", "31032024");
    typeInto(w, "numIntRate", "12");
}

} // namespace

// Each test makes its own StoreFolder and opens the window on its shared state, so the dates of
// one test can't reach the next. Entries go in through the named controls; results are read back
// from the answer fields, the shared state or the report store.
class DailyBalanceWindowTest : public QObject {
    Q_OBJECT
private slots:
    void interestOverTheDays();
    void calculateNeedsBothDates();
    void dateRefusals();
    void rateAbove40IsRefused();
    void dateSpin();
    void rateSpin_data();
    void rateSpin();
    void printOnlyAPositiveInterest();
    void reopenedWindowKeepsTheDates();
};

// The days are the difference between the dates, so the first day is not counted: 1 to 31 March is
// 30. The typed dates stand for themselves and no message is expected.
void DailyBalanceWindowTest::interestOverTheDays() {
    StoreFolder store;
    gx::ui::DailyBalanceWindow w(store.shared);
    QVERIFY(showActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Daily Balance"));
    QVERIFY(child<gx::ui::DateEdit>(&w, "dtStartDate")->isEmpty());
    typeMarch(&w);
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numAnsDB1"), QStringLiteral("986.30"));
    QCOMPARE(shown(&w, "numAnsDB2"), QStringLiteral("30"));
    screenshot(&w, "daily-balance.png");

    // A span across a leap year has 366 days but is still divided by 365, so the interest comes to
    // more than the yearly rate: 100000 * 0.10 * 366 / 365 = 10 027.40.
    typeDate(&w, "dtStartDate", "01012024");
    typeDate(&w, "dtEndDate", "01012025");
    typeInto(&w, "numIntRate", "10");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numAnsDB2"), QStringLiteral("366"));
    QCOMPARE(shown(&w, "numAnsDB1"), QStringLiteral("10 027.40"));
}

// With a date missing, Calculate leaves the answers blank without a message. The recorder stays at
// 0 to the end, so neither the missing date nor the emptied one may raise a message box.
void DailyBalanceWindowTest::calculateNeedsBothDates() {
    StoreFolder store;
    gx::ui::DailyBalanceWindow w(store.shared);
    QVERIFY(showActive(&w));
    gx::ui::MessageRecorder seen;
    typeInto(&w, "numCapAmount", "100000");
    typeDate(&w, "dtStartDate", "01032024");
    typeInto(&w, "numIntRate", "12");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numAnsDB2"), QString()); // refused: no figure
    typeDate(&w, "dtEndDate", "31032024");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numAnsDB2"), QStringLiteral("30"));
    // Emptying a date is no error, but Calculate then does nothing.
    typeDate(&w, "dtEndDate", "");
    // The start date changes while the end date is empty, so a 30 left over from the earlier pair
    // would belong to neither date now in the window.
    typeDate(&w, "dtStartDate", "01022024");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numAnsDB2"), QString()); // no figure of the old dates beside the new ones
    QCOMPARE(seen.count(), 0);
}

// Both date fields are checked against each other, so the order of entry matters: a date is judged
// by the other one stored at that moment. The message count runs on through the test, and an
// unchanged count shows that a date was taken.
void DailyBalanceWindowTest::dateRefusals() {
    StoreFolder store;
    gx::ui::DailyBalanceWindow w(store.shared);
    QVERIFY(showActive(&w));
    gx::ui::MessageRecorder seen;
    typeDate(&w, "dtStartDate", "01032024");
    // 04/03/2054 is 10 960 days on and taken; a day more is refused.
    typeDate(&w, "dtEndDate", "04032054");
    QCOMPARE(seen.count(), 0);
    typeDate(&w, "dtEndDate", "05032054");
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("DATE OUT OF RANGE"));
    QCOMPARE(seen.last().text, std::string("The date entered is more than 30 years(360 months) after 01/03/2024."));
    QCOMPARE(seen.last().icon, gx::Message::Icon::Error);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "dtEndDate"));
    // The refused 05/03/2054 did not reach the shared state. The day number 45352 is 01/03/2024,
    // and the last accepted end date lies 10 960 days after it.
    QCOMPARE(store.shared.finance.dailyBalance.endDate, 45352 + 10960);

    // An end date one day before the start is refused under the same title as one too far ahead.
    typeDate(&w, "dtEndDate", "29022024");
    QCOMPARE(seen.count(), 2);
    QCOMPARE(seen.last().title, std::string("DATE OUT OF RANGE"));

    // Brings the end date back from 2054, since the start dates below are judged against it and
    // the message quotes it.
    typeDate(&w, "dtEndDate", "31032024");
    // The start date must lie from 10 960 days before the end date to the day before it.
    typeDate(&w, "dtStartDate", "31032024");
    QCOMPARE(seen.count(), 3);
    QCOMPARE(seen.last().text, std::string("The date entered is more than 30 years(360 months) before 31/03/2024."));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "dtStartDate"));
    // Counted back from 31/03/2024, 29/03/1994 is exactly 10 960 days and is taken, while
    // 28/03/1994 is 10 961 and is refused.
    typeDate(&w, "dtStartDate", "28031994");
    QCOMPARE(seen.count(), 4);
    typeDate(&w, "dtStartDate", "29031994");
    QCOMPARE(seen.count(), 4);

    // February has no 31st, so this fails as a date before any range applies, and has its own
    // title and text.
    typeDate(&w, "dtStartDate", "31022024");
    QCOMPARE(seen.count(), 5);
    QCOMPARE(seen.last().title, std::string("INVALID DATE"));
    QCOMPARE(seen.last().text, std::string("The date entered is invalid please enter a valid date."));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "dtStartDate"));
    // The start date kept is still 29/03/1994: the end date is 45352 + 30, less 10 960 days.
    QCOMPARE(store.shared.finance.dailyBalance.startDate, 45352 - 10960 + 30);
}

// A thousandth over the limit is enough for a refusal. The focus goes back to the field and the
// stored rate keeps its 0, so no later calculation can use the refused figure.
void DailyBalanceWindowTest::rateAbove40IsRefused() {
    StoreFolder store;
    gx::ui::DailyBalanceWindow w(store.shared);
    QVERIFY(showActive(&w));
    gx::ui::MessageRecorder seen;
    typeInto(&w, "numIntRate", "40.001");
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Incorrect Interest Rate!"));
    QCOMPARE(seen.last().text, std::string("The maximum Interest Rate allowed is 40%"));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "numIntRate"));
    QCOMPARE(store.shared.finance.dailyBalance.rate, 0.0f);
}

// The date spin moves the end date by a day and recalculates by itself; Calculate is not clicked
// here.
void DailyBalanceWindowTest::dateSpin() {
    StoreFolder store;
    gx::ui::DailyBalanceWindow w(store.shared);
    QVERIFY(showActive(&w));
    typeMarch(&w);
    spin(&w, "spDate", true);
    QCOMPARE(shown(&w, "dtEndDate"), QStringLiteral("01/04/2024"));
    QCOMPARE(shown(&w, "numAnsDB2"), QStringLiteral("31"));
    typeDate(&w, "dtEndDate", "02032024");
    // The first click reaches the start date and the second must stay there. A span of 0 days is
    // therefore possible by spinning, and it shows figures of zero, not blanks.
    spin(&w, "spDate", false);
    spin(&w, "spDate", false);
    QCOMPARE(shown(&w, "dtEndDate"), QStringLiteral("01/03/2024"));
    QCOMPARE(shown(&w, "numAnsDB2"), QStringLiteral("0"));
    QCOMPARE(shown(&w, "numAnsDB1"), QStringLiteral("0.00"));
}

// The rate moves in steps of 0.25 between 0.25 and 40 and wraps at both ends, but beeps only on
// the way down. A rate of 0 lies outside that cycle and stays put in both directions.
void DailyBalanceWindowTest::rateSpin_data() {
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("beeps");
    QTest::newRow("0 up does nothing") << "0" << true << "0.000" << 0;
    QTest::newRow("0 down does nothing") << "0" << false << "0.000" << 0;
    QTest::newRow("0.25 down beeps and tops out") << "0.25" << false << "40.000" << 1;
    QTest::newRow("40 up wraps to 0.25") << "40" << true << "0.250" << 0;
    QTest::newRow("12 up") << "12" << true << "12.250" << 0;
}

void DailyBalanceWindowTest::rateSpin() {
    QFETCH(QString, rate);
    QFETCH(bool, up);
    QFETCH(QString, after);
    QFETCH(int, beeps);
    StoreFolder store;
    gx::ui::DailyBalanceWindow w(store.shared);
    QVERIFY(showActive(&w));
    typeMarch(&w);
    typeInto(&w, "numIntRate", rate);
    // Created after the typing, so that the count covers the spin click alone.
    gx::ui::BeepRecorder heard;
    spin(&w, "spRate", up);
    QCOMPARE(heard.count(), beeps);
    QCOMPARE(shown(&w, "numIntRate"), after);
    // Follows the single precision in which the rate is stored, so that both sides round alike.
    // For 12.250 it is 100000 * 12.25 / 100 * 30 / 365 = 1 006.85.
    const double interest = static_cast<float>(100000.0 * static_cast<float>(after.toDouble()) / 100 * 30 / 365);
    if (rate != "0") {
        QCOMPARE(shown(&w, "numAnsDB1"), gx::ui::formatGrouped(interest, 2));
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "cmdOK"));
    }
}

// A negative amount gives a negative interest, -5000 * 0.12 * 30 / 365 = -49.32. It is shown, but
// Print then opens no panel and just moves the focus to cmdOK.
void DailyBalanceWindowTest::printOnlyAPositiveInterest() {
    StoreFolder store;
    gx::ui::DailyBalanceWindow w(store.shared);
    QVERIFY(showActive(&w));
    typeInto(&w, "numCapAmount", "-5000");
    typeDate(&w, "dtStartDate", "01032024");
    typeDate(&w, "dtEndDate", "31032024");
    typeInto(&w, "numIntRate", "12");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numAnsDB1"), QStringLiteral("-49.32"));
    click(&w, "cmdPrint");
    QVERIFY(!panelShowing(&w, "fraPrint"));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "cmdOK"));

    typeInto(&w, "numCapAmount", "100000");
    click(&w, "cmdCalculate");
    click(&w, "cmdPrint");
    QVERIFY(panelShowing(&w, "fraPrint"));
    // The row is in the report store as soon as the panel opens, before View is clicked. The days
    // are held as a 64-bit integer, and std::get throws for another type.
    const auto days = reportValue(store.shared.reportStorePath, "DailyBal", "ANS2");
    QVERIFY(days.has_value());
    QCOMPARE(std::get<std::int64_t>(*days), std::int64_t{30});
    click(&w, "cmdVR");
    QVERIFY(!panelShowing(&w, "fraPrint"));
    auto* preview = newestPreview();
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(), QStringLiteral("Daily Balance Calculation"));
    closePreviews();
}

// The first window is destroyed at the end of its block, so what the second one shows can come
// only from the shared state. It also works out the interest on opening, as Calculate was never
// clicked.
void DailyBalanceWindowTest::reopenedWindowKeepsTheDates() {
    StoreFolder store;
    {
        gx::ui::DailyBalanceWindow w(store.shared);
        QVERIFY(showActive(&w));
        typeMarch(&w);
    }
    gx::ui::DailyBalanceWindow again(store.shared);
    QVERIFY(showActive(&again));
    QCOMPARE(shown(&again, "numCapAmount"), QStringLiteral("100 000.00"));
    QCOMPARE(shown(&again, "dtStartDate"), QStringLiteral("01/03/2024"));
    QCOMPARE(shown(&again, "dtEndDate"), QStringLiteral("31/03/2024"));
    QCOMPARE(shown(&again, "numAnsDB1"), QStringLiteral("986.30"));
    // After the reset a new window has empty dates and shows 0 days, unlike the blank left when
    // Calculate lacks a date.
    store.shared.initialiseAll();
    gx::ui::DailyBalanceWindow reset(store.shared);
    QVERIFY(showActive(&reset));
    QVERIFY(child<gx::ui::DateEdit>(&reset, "dtStartDate")->isEmpty());
    QVERIFY(child<gx::ui::DateEdit>(&reset, "dtEndDate")->isEmpty());
    QCOMPARE(shown(&reset, "numAnsDB2"), QStringLiteral("0"));
}

// Supplies main with a QApplication and runs the private slots in the order declared. The moc file
// included after it is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(DailyBalanceWindowTest)
#include "daily_balance_window_test.moc"
