/*
 * Pairs one calculation model, held by value, with raw pointers to the controls that edit and show
 * it. The model belongs to the window and ends with it, while the shared state is only borrowed.
 * Control pointers start null, so building the widgets has to come before any step that reads or
 * fills them.
 */
#pragma once
// The four salary-package windows (frmGrossupMon, frmGrossupAnn, frmFTaxMon, frmFTaxAnn): one
// window class that shows what gx::SalaryPackageModel holds and hands it every entry and click.
// The form record passed in says which of the four it is.
#include <QWidget>
#include <array>

#include "core/shared_state.h"
#include "salarypackage/salary_package.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace gx::ui {

// Forward declarations are enough here because the class holds only pointers to these widgets. A
// source file that creates one or calls into it needs the full definition.
class NumberEdit;
class Panel;
class PrintPanel;
class ResultField;
class StaleResults;
class TextEdit;

class SalaryPackageWindow : public QWidget {
    Q_OBJECT
public:
    // The window keeps a reference to shared, so that object must outlive it.
    SalaryPackageWindow(gx::SharedState& shared, const gx::SalaryPackageForm& form, QWidget* parent = nullptr);

    // The reference points into the window and is dangling once the window is deleted. Being
    // const, it lets a caller read the model but not change it past the controls.
    const gx::SalaryPackageModel& model() const { return model_; }

    void calculate(); // cmdCalculate

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildSetupPanel();
    void buildPrintPanel();
    void showSetupValues();
    void showInputs();
    void showResults();
    void syncPanels();
    void runCalculate();
    void print(bool direct);
    void afterFundPercentChange();

    gx::SharedState& shared_;
    // Declared after shared_, so it is constructed after that reference is bound and destroyed
    // first. Keep the order if the model is built from shared_.
    gx::SalaryPackageModel model_;

    NumberEdit* target_ = nullptr;
    ResultField* targetCC_ = nullptr;
    NumberEdit* age_ = nullptr;
    NumberEdit* car_ = nullptr;
    NumberEdit* carCC_ = nullptr;
    NumberEdit* travel_ = nullptr;
    ResultField* travelCC_ = nullptr;
    NumberEdit* medical_ = nullptr;
    NumberEdit* medicalCC_ = nullptr;
    NumberEdit* beneficiaries_ = nullptr;
    NumberEdit* otherFB_ = nullptr;
    ResultField* otherFBCC_ = nullptr;
    NumberEdit* fund_ = nullptr;
    NumberEdit* fundCC_ = nullptr;
    NumberEdit* medDeduct_ = nullptr;
    // All three arrays take their length from the same constant, so an index valid in one is valid
    // in the others. The empty braces set every pointer to null.
    std::array<TextEdit*, gx::kOtherExpenses> otherText_{};
    std::array<NumberEdit*, gx::kOtherExpenses> other_{};
    std::array<NumberEdit*, gx::kOtherExpenses> otherCC_{};

    ResultField* uif_ = nullptr;
    ResultField* uifCC_ = nullptr;
    ResultField* skills_ = nullptr;
    ResultField* taxDue_ = nullptr;
    ResultField* taxCredit_ = nullptr;
    ResultField* taxDeduct_ = nullptr;
    ResultField* gross_ = nullptr;
    ResultField* total_ = nullptr;
    QWidget* onceOffNote_ = nullptr;
    ResultField* onceOff_ = nullptr;
    StaleResults* stale_ = nullptr;
    QLabel* overLimit_ = nullptr;

    QPushButton* ok_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QPushButton* settings_ = nullptr;
    QPushButton* print_ = nullptr;

    Panel* setupPanel_ = nullptr;
    PrintPanel* printPanel_ = nullptr;
    NumberEdit* pension_ = nullptr;
    NumberEdit* employerPension_ = nullptr;
    NumberEdit* employeeUif_ = nullptr;
    NumberEdit* employerUif_ = nullptr;
    NumberEdit* uifLimit_ = nullptr;
    NumberEdit* skillsLevy_ = nullptr;
    // Qt makes radio buttons with the same parent mutually exclusive by default. These three pairs
    // therefore need separate parents or button groups, or choosing in one pair would clear
    // another.
    QRadioButton* travel80_ = nullptr;
    QRadioButton* travel20_ = nullptr;
    QRadioButton* car80_ = nullptr;
    QRadioButton* car20_ = nullptr;
    QRadioButton* planYes_ = nullptr;
    QRadioButton* planNo_ = nullptr;
};

} // namespace gx::ui
