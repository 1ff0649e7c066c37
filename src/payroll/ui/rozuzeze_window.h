#pragma once
// RozuzEze (frmDaroRud): the breakdown of the tax on one taxable income. The window only shows
// what gx::RozuzEzeModel works out, and recalculates whenever it becomes the active window.
#include <QWidget>
#include <array>

#include "payroll/rozuzeze.h"
#include "core/shared_state.h"

class QPushButton;

namespace gx::ui {

class IntegerEdit;
class PrintPanel;
class ResultField;
class StaleResults;

class RozuzEzeWindow : public QWidget {
    Q_OBJECT
public:
    explicit RozuzEzeWindow(gx::SharedState& shared, QWidget* parent = nullptr);

    static constexpr const char* kObjectName = "frmDaroRud";

    // Calculate, then show the results (the Calculate button, and each activation).
    void calculate();

protected:
    // Enter runs Calculate, as in the other tax windows.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showValues();
    void syncPrintPanel();
    void print(bool direct);

    gx::SharedState& shared_;
    gx::RozuzEzeModel model_;
    IntegerEdit* income_ = nullptr;          // sidbEdit1(0)
    IntegerEdit* age_ = nullptr;             // sidbEdit1(1)
    std::array<ResultField*, 10> results_{}; // sidbEdit1(2) .. sidbEdit1(9); 0 and 1 unused
    StaleResults* stale_ = nullptr;
    PrintPanel* printPanel_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QPushButton* print_ = nullptr;
    bool refusedJustNow_ = false;
};

} // namespace gx::ui
