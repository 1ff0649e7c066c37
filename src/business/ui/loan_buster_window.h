#pragma once
// Loan buster (frmLoanBuster): the window over gx::LoanBusterModel. The left column holds the
// loan as agreed, the right one the same loan with the extra payment.
#include <QWidget>
#include <array>
#include <optional>

#include "business/loan_buster.h"
#include "core/shared_state.h"

class QLabel;

namespace gx::charts {
class ChartLink;
}

namespace gx::ui {

class NumberEdit;
class PrintPanel;
class ResultField;
class StaleResults;

class LoanBusterWindow : public QWidget {
    Q_OBJECT
public:
    explicit LoanBusterWindow(gx::SharedState& shared, QWidget* parent = nullptr);

    static constexpr const char* kObjectName = "frmLoanBuster";

    // Each activation: the values into their fields, then the model calculates.
    void activate();

private:
    void calculate();
    void showValues();
    void print();
    void runReport(bool direct);

    gx::SharedState& shared_;
    gx::LoanBusterModel model_;
    // What Print wrote; written again with the report in one held step (see runReport).
    std::optional<gx::PrintJob> job_;
    NumberEdit* principal_ = nullptr;       // numPrinAmount
    NumberEdit* period_ = nullptr;          // numPeriod
    NumberEdit* rate_ = nullptr;            // numIntRate
    NumberEdit* extra_ = nullptr;           // numXtraPay
    ResultField* repayment_ = nullptr;      // numMonRePay
    std::array<ResultField*, 8> answers_{}; // numAns1(0) .. numAns1(7)
    ResultField* newPeriod_ = nullptr;      // numAns2
    QLabel* extraNote_ = nullptr;           // what was done to the extra payment typed
    StaleResults* stale_ = nullptr;
    gx::charts::ChartLink* chart_ = nullptr;
    PrintPanel* printPanel_ = nullptr;
};

} // namespace gx::ui
