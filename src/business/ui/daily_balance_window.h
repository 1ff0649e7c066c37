#pragma once
// Daily balance (frmDayBal). Capital, rate and dates live in the shared state; the window shows
// what gx::DailyBalanceModel works out and recalculates on each activation.
#include <QWidget>

#include "business/daily_balance.h"
#include "core/shared_state.h"

class QPushButton;

namespace gx::ui {

class StaleResults;

class DateEdit;
class DecimalEdit;
class FinancePrintView;
class ResultField;

class DailyBalanceWindow : public QWidget {
    Q_OBJECT
public:
    explicit DailyBalanceWindow(gx::SharedState& shared, QWidget* parent = nullptr);

    static constexpr const char* kObjectName = "frmDayBal";

private:
    void activate();
    void calculate();
    void showResults();
    void showDate(DateEdit* edit, std::int32_t day, bool shown);
    void dateSpun(bool moved);
    void rateSpun(bool beeped);

    gx::DailyBalanceModel model_;
    DecimalEdit* capital_ = nullptr;  // numCapAmount
    DateEdit* start_ = nullptr;       // dtStartDate
    DateEdit* end_ = nullptr;         // dtEndDate
    DecimalEdit* rate_ = nullptr;     // numIntRate
    ResultField* interest_ = nullptr; // numAnsDB1
    ResultField* days_ = nullptr;     // numAnsDB2
    StaleResults* stale_ = nullptr;   // blanks the results while out of date
    FinancePrintView* printView_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace gx::ui
