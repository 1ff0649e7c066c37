#pragma once
// Loans (frmLoans): the window over gx::LoansModel. It shows the loan of the shared state,
// marks the quantity being solved (yellow, read-only, out of the tab order), lists the schedule
// in a grid and prints through the Loans and Amort tables.
#include <QWidget>
#include <array>

#include "business/loans.h"
#include "core/shared_state.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace gx::charts {
class ChartLink;
}

namespace gx::ui {

class StaleResults;

class NumberEdit;
class Panel;
class PrintPanel;
class ResultField;

class LoansWindow : public QWidget {
    Q_OBJECT
public:
    explicit LoansWindow(gx::SharedState& shared, QWidget* parent = nullptr);

    static constexpr const char* kObjectName = "frmLoans";

    // What each activation does: the mode, the solved field, the values, the calculation.
    void activate();

private:
    NumberEdit* edit(gx::LoansModel::Quantity q) const { return edits_[q]; }
    void showMode();
    void showValues();
    void calculate();
    void showSchedule(bool byYear);
    void closeGrid();
    void sizeGrid(int rows);
    void syncPrintPanel();
    void print(bool direct);

    gx::SharedState& shared_;
    gx::LoansModel model_;
    QLabel* modeLabel_ = nullptr;
    std::array<NumberEdit*, 4> edits_{}; // by LoansModel::Quantity
    std::array<QRadioButton*, 4> options_{};
    ResultField* totalInterest_ = nullptr;   // numAns1
    ResultField* totalRepayments_ = nullptr; // numAns2
    std::array<QLabel*, 4> totalLabels_{};
    QLineEdit* error_ = nullptr; // Text1, "   Error"
    QLabel* note_ = nullptr;     // why the rate is in error, or what was done to a typed value
    StaleResults* stale_ = nullptr;
    gx::charts::ChartLink* chart_ = nullptr;
    QPushButton* ok_ = nullptr;
    Panel* gridFrame_ = nullptr;
    QTableWidget* grid_ = nullptr;
    PrintPanel* printPanel_ = nullptr;
    QCheckBox* include_ = nullptr;
    QGroupBox* kindFrame_ = nullptr;
    QRadioButton* annual_ = nullptr;
    QRadioButton* monthly_ = nullptr;
};

} // namespace gx::ui
