#pragma once
// Loan comparison (frmLoanComp): the bond amount and rate, and a grid of the six terms. The
// window only shows what gx::LoanComparisonModel works out; each activation recalculates.
#include <QWidget>

#include "business/loan_comparison.h"
#include "core/shared_state.h"

class QPushButton;

namespace gx::ui {

class StaleResults;

class AmountGrid;
class DecimalEdit;
class FinancePrintView;

class LoanComparisonWindow : public QWidget {
    Q_OBJECT
public:
    explicit LoanComparisonWindow(gx::SharedState& shared, QWidget* parent = nullptr);

    static constexpr const char* kObjectName = "frmLoanComp";
    // The grid's number format.
    static QString formatAmount(double value);

private:
    void activate();
    void calculate();
    void fillGrid();

    gx::SharedState& shared_;
    gx::LoanComparisonModel model_;
    DecimalEdit* amount_ = nullptr; // numBAmt
    DecimalEdit* rate_ = nullptr;   // numIntRate
    AmountGrid* grid_ = nullptr;    // grdPayments
    StaleResults* stale_ = nullptr;   // blanks the results while out of date
    FinancePrintView* printView_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace gx::ui
