// The loan comparison window: the grid of six terms, the rate message, printing, and the
// amount and rate kept between openings.
#include <QtTest>

#include "business/ui/loan_comparison_window.h"
#include "../../support/tax_window_support.h"
#include "widgets/amount_grid.h"
#include "widgets/message_box.h"

using namespace gx::test;

// Each test opens the window on its own shared state. The amount and the rate are the sole inputs;
// the grid and the BondComp row in the report store both derive from them.
class LoanComparisonWindowTest : public QObject {
    Q_OBJECT
private slots:
    void gridShowsTheSixTerms();
    void rateAbove50IsRefused();
    void printNeedsAnAmountAndARate();
    void printAfterActivateWithoutCalculate();
};

// Row 0 holds the headings, so term r of the six is in row r and row 4 is 20 years. The padding
// spaces are part of the cell texts and must match exactly.
void LoanComparisonWindowTest::gridShowsTheSixTerms() {
    StoreFolder store;
    gx::ui::LoanComparisonWindow w(store.shared);
    QVERIFY(showActive(&w));
    QCOMPARE(w.windowTitle(), QStringLiteral("Loan Comparison"));
    typeInto(&w, "numBAmt", "100000");
    typeInto(&w, "numIntRate", "10");
    click(&w, "cmdCalculate");
    auto* grid = child<gx::ui::AmountGrid>(&w, "grdPayments");
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 7);
    QCOMPARE(grid->columnCount(), 4);
    QCOMPARE(grid->cell(0, 0), QStringLiteral(" Period "));
    QCOMPARE(grid->cell(0, 1), QStringLiteral("Monthly repayment"));
    QCOMPARE(grid->cell(0, 2), QStringLiteral("   Total Interest   "));
    QCOMPARE(grid->cell(0, 3), QStringLiteral("  Total Paid    "));
    const QStringList labels = {"5 yrs.", "10 yrs.", "15 yrs.", "20 yrs.", "25 yrs.", "30 yrs."};
    for (int r = 1; r <= 6; ++r)
        QCOMPARE(grid->cell(r, 0), labels.at(r - 1));
    QCOMPARE(grid->cell(4, 1), QStringLiteral("965.02 "));
    // The totals use the unrounded repayment: 965.0216 * 240 = 231 605.19, whereas the shown
    // 965.02 times 240 would give 231 604.80. The interest is that total less the 100 000.
    QCOMPARE(grid->cell(4, 2), QStringLiteral("131 605.19 "));
    QCOMPARE(grid->cell(4, 3), QStringLiteral("231 605.19 "));
    QCOMPARE(grid->cell(1, 1), QStringLiteral("2 124.70 "));
    // The alignment flags are cast to int because QCOMPARE needs the same type on both sides and
    // textAlignment returns a number.
    QCOMPARE(grid->item(4, 1)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    // Wide enough for the largest figure the edits allow, on one line.
    QVERIFY(grid->columnWidth(1) >= grid->fontMetrics().horizontalAdvance(QStringLiteral("9 999 999 999.99 ")));
    QVERIFY(grid->columnWidth(2) >= grid->fontMetrics().horizontalAdvance(QStringLiteral("9 999 999 999.99 ")));
    QVERIFY(grid->columnWidth(3) >= grid->fontMetrics().horizontalAdvance(QStringLiteral("9 999 999 999.99 ")));
    screenshot(&w, "loan-comparison.png");

    // A zero rate: no repayments, and the interest is minus the amount.
    typeInto(&w, "numIntRate", "0");
    click(&w, "cmdCalculate");
    // Total paid is 0 at this rate, so the interest column shows 0 - 100 000. The last row is
    // checked, so the zero case is seen to reach the end of the grid.
    QCOMPARE(grid->cell(6, 1), QStringLiteral("0.00 "));
    QCOMPARE(grid->cell(6, 2), QStringLiteral("-100 000.00 "));
}

// The limit itself is allowed: 50.5 is refused and leaves the stored rate at 0, while 50 is stored
// without a second message.
void LoanComparisonWindowTest::rateAbove50IsRefused() {
    StoreFolder store;
    gx::ui::LoanComparisonWindow w(store.shared);
    QVERIFY(showActive(&w));
    gx::ui::MessageRecorder seen;
    typeInto(&w, "numIntRate", "50.5");
    QCOMPARE(seen.count(), 1);
    QCOMPARE(seen.last().title, std::string("Incorrect Interest Rate!"));
    QCOMPARE(seen.last().text, std::string("The maximum interest rate allowed is 50%"));
    QCOMPARE(seen.last().icon, gx::Message::Icon::Error);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "numIntRate"));
    QCOMPARE(store.shared.finance.comparisonRate, 0.0f);
    typeInto(&w, "numIntRate", "50");
    QCOMPARE(seen.count(), 1);
    QCOMPARE(store.shared.finance.comparisonRate, 50.0f);
}

// The rate is left at 0, so Print must do no more than move the focus to cmdOK, even though
// Calculate has run.
void LoanComparisonWindowTest::printNeedsAnAmountAndARate() {
    StoreFolder store;
    gx::ui::LoanComparisonWindow w(store.shared);
    QVERIFY(showActive(&w));
    typeInto(&w, "numBAmt", "100000");
    click(&w, "cmdCalculate");
    click(&w, "cmdPrint");
    QVERIFY(!panelShowing(&w, "fraPrint"));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&w, "cmdOK"));
    const auto written = reportValue(store.shared.reportStorePath, "BondComp", "PAmt");
    // Accepts a store with no such row, or with a value that is not a double. The test fails only
    // if the typed amount 100 000 is found there.
    const double* amount = written ? std::get_if<double>(&*written) : nullptr;
    QVERIFY2(!amount || *amount != 100000, "the row was written");
}

// The shared state is filled before the window is made, as if by an earlier opening. Showing the
// window must calculate the terms, since Print is clicked with no Calculate before it.
void LoanComparisonWindowTest::printAfterActivateWithoutCalculate() {
    StoreFolder store;
    store.shared.finance.comparisonAmount = 100000;
    store.shared.finance.comparisonRate = 10;
    gx::ui::LoanComparisonWindow w(store.shared);
    QVERIFY(showActive(&w));
    QCOMPARE(shown(&w, "numBAmt"), QStringLiteral("100 000.00"));
    QCOMPARE(shown(&w, "numIntRate"), QStringLiteral("10.000"));
    click(&w, "cmdPrint");
    QVERIFY(panelShowing(&w, "fraPrint"));
    const auto repayment = reportValue(store.shared.reportStorePath, "BondComp", "MonRep4");
    QVERIFY(repayment.has_value());
    // Compared in whole cents, as the stored repayment is unrounded: 965.0216 * 100 rounds to
    // 96502. MonRep4 agrees with the 20 year term, the fourth row of the grid.
    QCOMPARE(qRound(std::get<double>(*repayment) * 100), 96502);
    click(&w, "cmdVR");
    QVERIFY(!panelShowing(&w, "fraPrint"));
    auto* preview = newestPreview();
    QVERIFY(preview);
    QCOMPARE(preview->windowTitle(), QStringLiteral("Loan Comparison"));
    closePreviews();
}

// Provides main and runs the tests in the order of their slots; the moc file included next holds
// the generated code for the class above.
QTEST_MAIN(LoanComparisonWindowTest)
#include "loan_comparison_window_test.moc"
