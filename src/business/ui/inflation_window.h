#pragma once
// Inflation projections (frmInflation). The inputs and results live in the shared state; the
// window shows what gx::InflationModel works out and recalculates on each activation.
#include <QWidget>

#include "business/inflation.h"
#include "core/shared_state.h"

class QLabel;
class QPushButton;

namespace gx::charts {
class ChartLink;
}

namespace gx::ui {

class StaleResults;

class FinancePrintView;
class IntegerEdit;
class DecimalEdit;
class ResultField;
class SpinButtons;

class InflationWindow : public QWidget {
    Q_OBJECT
public:
    explicit InflationWindow(gx::SharedState& shared, QWidget* parent = nullptr);

    static constexpr const char* kObjectName = "frmInflation";

private:
    void activate();
    void calculate();
    void showResults();
    void spun(bool beeped);

    gx::InflationModel model_;
    IntegerEdit* presentCost_ = nullptr; // numPresCost
    IntegerEdit* period_ = nullptr;      // numPeriod
    DecimalEdit* rate_ = nullptr;        // numInflaRate
    ResultField* futureCost_ = nullptr;  // numAns1
    ResultField* buyingPower_ = nullptr; // numAns2
    StaleResults* stale_ = nullptr;   // blanks the results while out of date
    gx::charts::ChartLink* chart_ = nullptr;
    QLabel* tooLarge_ = nullptr;
    FinancePrintView* printView_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace gx::ui
