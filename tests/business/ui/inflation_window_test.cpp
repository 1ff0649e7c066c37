// The inflation window: typing and Calculate, the spin buttons with their wraps and beeps, the
// range messages, the "too large" label, and the kept values.
#include <QToolButton>
#include <QtTest>

#include "business/ui/inflation_window.h"
#include "../../support/tax_window_support.h"
#include "widgets/beep.h"
#include "widgets/message_box.h"
#include "widgets/number_edit.h"
#include "widgets/spin_buttons.h"

using namespace gx::test;

// Each test opens the window on a fresh shared state and works it through its named controls. The
// spin test runs once for each row of its _data function. Entries are stored without Calculate,
// which is why the refusal tests can look at the shared state directly after typing.
class InflationWindowTest : public QObject {
    Q_OBJECT
private slots:
    void calculateShowsWholeRand();
    void spinsWrapAndBeep_data();
    void spinsWrapAndBeep();
    void outOfRangeEntriesAreRefused();
    void tooLargeReplacesTheFutureCostAndDoesNotPrint();
    void printWritesTheRowAndShowsThePanel();
    void reopenedWindowKeepsTheValues();
};

// The future cost grows by the rate and the buying power shrinks by it, both from the same factor.
// At 6% over 10 years the factor is 1.7908, giving 1000 * 1.7908 = 1 791 and 1000 / 1.7908 = 558.
void InflationWindowTest::calculateShowsWholeRand() {
    StoreFolder store;
    gx::ui::InflationWindow w(store.shared);
    QVERIFY(showActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Inflation"));
    typeInto(&w, "numPresCost", "1000");
    typeInto(&w, "numPeriod", "10");
    typeInto(&w, "numInflaRate", "6");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numAns1"), QStringLiteral("1 791"));
    QCOMPARE(shown(&w, "numAns2"), QStringLiteral("558"));

    // The lowest rate allowed. The factor is now 0.95 to the power 10 = 0.5987, so the two answers
    // change places about 1000: 599 and 1 670.
    typeInto(&w, "numInflaRate", "-5");
    click(&w, "cmdCalculate");
    QCOMPARE(shown(&w, "numAns1"), QStringLiteral("599"));
    QCOMPARE(shown(&w, "numAns2"), QStringLiteral("1 670"));
    screenshot(&w, "inflation.png");
}

// The period moves by 1 and the rate by 0.25. Despite the name no row wraps: at a limit the value
// stays and one beep is heard.
void InflationWindowTest::spinsWrapAndBeep_data() {
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("spin");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("periodAfter");
    QTest::addColumn<QString>("rateAfter");
    QTest::addColumn<int>("beeps");
    // The spins stop at the edits' own limits (period 0 to 40, rate -5 to 40) and beep there.
    QTest::newRow("period down from 1") << "1" << "6" << "spPeriod" << false << "0" << "6.000" << 0;
    QTest::newRow("period up from 40") << "40" << "6" << "spPeriod" << true << "40" << "6.000" << 1;
    QTest::newRow("period at 0 up") << "0" << "6" << "spPeriod" << true << "1" << "6.000" << 0;
    QTest::newRow("period at 0 down") << "0" << "6" << "spPeriod" << false << "0" << "6.000" << 1;
    QTest::newRow("rate up from 29.75") << "5" << "29.75" << "spInflation" << true << "5" << "30.000" << 0;
    QTest::newRow("rate up from 35") << "5" << "35" << "spInflation" << true << "5" << "35.250" << 0;
    QTest::newRow("rate up from 40") << "5" << "40" << "spInflation" << true << "5" << "40.000" << 1;
    QTest::newRow("rate down from -5") << "5" << "-5" << "spInflation" << false << "5" << "-5.000" << 1;
    // A rate that lands on 0 beeps although it has moved and 0 is no limit. The period reaching 0
    // in the first row is silent.
    QTest::newRow("rate up from -0.25 to 0") << "5" << "-0.25" << "spInflation" << true << "5" << "0.000" << 1;
}

// The column names fetched here must match those added in the _data function, or QFETCH ends the
// test.
void InflationWindowTest::spinsWrapAndBeep() {
    QFETCH(QString, period);
    QFETCH(QString, rate);
    QFETCH(QString, spin);
    QFETCH(bool, up);
    QFETCH(QString, periodAfter);
    QFETCH(QString, rateAfter);
    QFETCH(int, beeps);
    StoreFolder store;
    gx::ui::InflationWindow w(store.shared);
    QVERIFY(showActive(&w));
    typeInto(&w, "numPresCost", "1000");
    typeInto(&w, "numPeriod", period);
    typeInto(&w, "numInflaRate", rate);
    // Starts counting after the three entries, so that a beep heard here belongs to the click.
    gx::ui::BeepRecorder heard;
    // The Latin-1 copy of the name is a temporary that lives to the end of this statement, long
    // enough for the lookup.
    auto* s = child<gx::ui::SpinButtons>(&w, spin.toLatin1().constData());
    QVERIFY(s);
    QTest::mouseClick(up ? s->upButton() : s->downButton(), Qt::LeftButton);
    QCOMPARE(heard.count(), beeps);
    QCOMPARE(shown(&w, "numPeriod"), periodAfter);
    QCOMPARE(shown(&w, "numInflaRate"), rateAfter);
    // The step recalculated with the shown values.
    const double expected = 1000 * std::pow(1 + rateAfter.toDouble() / 100, periodAfter.toDouble());
    // Calculate is never clicked, so the figure comes from the spin, also where the value stayed
    // at its limit. For the period 40 row it is 1000 * 1.06^40 = 10 286, and for period 0 it is
    // the present cost, 1 000.
    QCOMPARE(shown(&w, "numAns1"), gx::ui::formatGrouped(expected, 0));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "cmdOK"));
}

// A refused entry raises one message, takes the focus back and leaves the stored value at its
// initial 0.
void InflationWindowTest::outOfRangeEntriesAreRefused() {
    StoreFolder store;
    gx::ui::InflationWindow w(store.shared);
    QVERIFY(showActive(&w));
    gx::ui::MessageRecorder seen;
    typeInto(&w, "numPeriod", "41");
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Incorrect Period!"));
    QCOMPARE(seen.last().text, std::string("The maximum period allowed 40 years"));
    QCOMPARE(seen.last().icon, gx::Message::Icon::Error);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "numPeriod"));
    QCOMPARE(store.shared.finance.inflation.period, 0.0);

    typeInto(&w, "numInflaRate", "40.5");
    // Exactly one more message: moving on from the refused period to the rate did not report the
    // period a second time.
    QCOMPARE(seen.count(), 2);
    QCOMPARE(seen.last().title, std::string("Incorrect Inflation Rate!"));
    QCOMPARE(seen.last().text, std::string("The range of the Inflation Rate is between -5% and 40%"));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "numInflaRate"));
    // The other side of the range, just below -5, is refused as well, and the stored rate is still
    // 0 after both attempts.
    typeInto(&w, "numInflaRate", "-5.5");
    QCOMPARE(seen.count(), 3);
    QCOMPARE(store.shared.finance.inflation.rate, 0.0);
}

// At 40% over 40 years 1 000 000 grows about 700 000 times, to some 700 thousand million. The
// label then takes the place of the answer field, and Print opens no panel.
void InflationWindowTest::tooLargeReplacesTheFutureCostAndDoesNotPrint() {
    StoreFolder store;
    gx::ui::InflationWindow w(store.shared);
    QVERIFY(showActive(&w));
    typeInto(&w, "numPresCost", "1000000");
    typeInto(&w, "numPeriod", "40");
    typeInto(&w, "numInflaRate", "40");
    click(&w, "cmdCalculate");
    auto* label = child<QLabel>(&w, "lblTooLarge");
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Amount too large to display"));
    QVERIFY(label->isVisible());
    QVERIFY(!child<QWidget>(&w, "numAns1")->isVisible());
    click(&w, "cmdPrint");
    QVERIFY(!panelShowing(&w, "fraPrint"));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "cmdOK"));

    // One year gives 1 000 000 * 1.4 = 1 400 000, which fits. The label must go and the field come
    // back, so the switch has to work in both directions on each Calculate.
    typeInto(&w, "numPeriod", "1");
    click(&w, "cmdCalculate");
    QVERIFY(!label->isVisible());
    QVERIFY(child<QWidget>(&w, "numAns1")->isVisible());
    QCOMPARE(shown(&w, "numAns1"), QStringLiteral("1 400 000"));
}

void InflationWindowTest::printWritesTheRowAndShowsThePanel() {
    StoreFolder store;
    gx::ui::InflationWindow w(store.shared);
    QVERIFY(showActive(&w));
    typeInto(&w, "numPresCost", "1000");
    typeInto(&w, "numPeriod", "10");
    typeInto(&w, "numInflaRate", "6");
    click(&w, "cmdCalculate");
    click(&w, "cmdPrint");
    QVERIFY(panelShowing(&w, "fraPrint"));
    const auto ans2 = reportValue(store.shared.reportStorePath, "Inflation", "ANS2");
    QVERIFY(ans2.has_value());
    // The row holds the unrounded buying power, 558.39 and further decimals, not the 558 on the
    // screen, so it is compared with the shared state.
    QCOMPARE(std::get<double>(*ans2), store.shared.finance.inflation.buyingPower);
    click(&w, "cmdPrintCancel");
    QVERIFY(!panelShowing(&w, "fraPrint"));

    // Cancel has only closed the panel; the same loanless figures can be printed again without
    // another Calculate.
    click(&w, "cmdPrint");
    click(&w, "cmdVR");
    QVERIFY(!panelShowing(&w, "fraPrint"));
    // The cast gives both sides one type, which QCOMPARE requires. Viewing goes with destination
    // 0.
    QCOMPARE(store.shared.printDestination, std::int16_t{0});
    auto* preview = newestPreview();
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(),
             QStringLiteral("Inflation - To export printout click on the suitcase button or goto Help"));
    // Preview windows are separate from the inflation window, so they are closed here and can't be
    // found by a later newestPreview.
    closePreviews();
}

// The values are typed but never calculated, and the first window is gone before the second opens.
// The second fills its fields from the shared state and calculates by itself: 2500 * 1.04125^3 = 2
// 822.
void InflationWindowTest::reopenedWindowKeepsTheValues() {
    StoreFolder store;
    {
        gx::ui::InflationWindow w(store.shared);
        QVERIFY(showActive(&w));
        typeInto(&w, "numPresCost", "2500");
        typeInto(&w, "numPeriod", "3");
        typeInto(&w, "numInflaRate", "4.125");
    }
    gx::ui::InflationWindow again(store.shared);
    QVERIFY(showActive(&again));
    QCOMPARE(shown(&again, "numPresCost"), QStringLiteral("2 500"));
    QCOMPARE(shown(&again, "numPeriod"), QStringLiteral("3"));
    QCOMPARE(shown(&again, "numInflaRate"), QStringLiteral("4.125"));
    QCOMPARE(shown(&again, "numAns1"), QStringLiteral("2 822"));
}

// Provides main for this test program. The moc file has to follow the class, as its Q_OBJECT code
// is generated from this source file.
QTEST_MAIN(InflationWindowTest)
#include "inflation_window_test.moc"
