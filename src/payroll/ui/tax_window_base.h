#pragma once
// What the five payroll tax windows (annual, monthly, fortnightly, weekly, daily) have in common
// on screen: the two-column form (inputs on the left, period and results on the right), the
// buttons along the bottom, the Setup panel, the print panel and the information panel. Each
// window adds its own fields and binds them to its model; every rule stays in the model.
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "payroll/tax_window_common.h"
#include "core/shared_state.h"
#include "widgets/date_edit.h"
#include "widgets/print_panel.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace gx::ui {

class NumberEdit;
class Panel;
class ResultField;
class StaleResults;

class TaxWindowBase : public QWidget {
    Q_OBJECT
public:
    // cmdCalculate: runs the model's Calculate and shows the results, or its refusal.
    void calculate();

protected:
    TaxWindowBase(gx::SharedState& shared, QWidget* parent);

    virtual gx::TaxWindowModel& model() = 0;
    // Shows every input the model holds in its edit (after loading).
    virtual void showInputs() = 0;
    // Shows the model's results (after every calculation, and after loading).
    virtual void showResults() = 0;
    // showResults, then blank while the model holds them out of date.
    void refreshResults();

    // ---- building the form ----
    // A grid of rows: caption | "R" | field. Captions are left-aligned, fields share one
    // right edge.
    struct Form {
        QGridLayout* grid = nullptr;
        int row = 0;
    };
    Form newForm();
    // Adds a row; `rand` puts the small "R" label between caption and field; `extra` goes
    // beside the field.
    QLabel* addRow(Form& form, const QString& caption, bool rand, QWidget* field, QWidget* extra = nullptr);
    // An edit for a declared field: whole numbers or decimals as the field says. The amounts
    // every tax window takes (age, salary, ... travel allowance) are bound to the model here.
    NumberEdit* inputEdit(const gx::FieldSpec& field);
    // The field the model declares with this control name (it must exist).
    static const gx::FieldSpec& fieldNamed(const std::vector<gx::FieldSpec>& fields, const char* control);
    // A read-only result of `decimals` decimals.
    ResultField* resultField(const char* objectName, int decimals = 2);
    // The small picture button cmdInfo(0) that opens fraInfo_One.
    QWidget* infoButton();
    // The results of the four periodic windows, in their order on screen.
    struct PeriodicResults {
        ResultField* deduction = nullptr;   // numAllowableRFundDed
        ResultField* uifEmployee = nullptr; // numMAns1
        ResultField* uifEmployer = nullptr; // numMAns2
        ResultField* sdl = nullptr;         // numMAns3
        ResultField* tax = nullptr;         // numMAns
        ResultField* credit = nullptr;      // numTaxCredit
        ResultField* additional = nullptr;  // numMTCForContri
        ResultField* total = nullptr;       // numTaxLiability
        void show(const gx::PeriodicTaxWindow::Display& d) const;
    };
    PeriodicResults addPeriodicResults(Form& form);
    // The inputs the daily, fortnightly and weekly windows share, age to beneficiaries, bound
    // to the model; returns the beneficiaries edit.
    NumberEdit* addPeriodicInputs(Form& form, const std::vector<gx::FieldSpec>& fields,
                                  const char* ageControl, gx::PeriodicTaxWindow& model);
    // Binds a start and an end date edit to a model that takes and refuses dates (annual,
    // monthly): an entry the edit lets through goes to the model; what either refuses is told
    // by the model, and a refused date goes back to the model's.
    template <class Model> void bindDateEdits(Model& model, DateEdit* start, DateEdit* end) {
        const auto enter = [this, &model](DateEdit* edit, bool isStart, double day) {
            const auto refusal = isStart ? model.setStartDate(day) : model.setEndDate(day);
            if (refusal) {
                edit->setDayNumber(isStart ? model.startDate() : model.endDate());
                entryRefused(refusal);
            }
        };
        for (const bool isStart : {true, false}) {
            DateEdit* edit = isStart ? start : end;
            connect(edit, &DateEdit::dateChanged, this, [enter, edit, isStart](const QDate& d) {
                if (d.isValid())
                    enter(edit, isStart, dayNumberFromDate(d));
            });
            // The edit's limits are the model's, so the model refuses such a date too.
            connect(edit, &DateEdit::outOfRange, this,
                    [enter, edit, isStart](const QDate& d) { enter(edit, isStart, dayNumberFromDate(d)); });
            connect(edit, &DateEdit::notADate, this, [this, &model, isStart] {
                entryRefused(isStart ? model.startDateRejected() : model.endDateRejected());
            });
        }
    }
    // An untitled group box around a form.
    QGroupBox* group(const Form& form, const QString& title = QString());

    // Lays out the window: the input group on the left, `right` groups stacked on the right,
    // `below` (may be null) under both, then the buttons; adds the three panels; loads the
    // model and shows what it holds; fixes the window's size.
    void assemble(QGroupBox* inputs, const std::vector<QWidget*>& right, QWidget* below,
                  const gx::ui::PrintPanelOptions& printOptions = PrintPanel::taxWindowOptions());

    // ---- mirroring the model ----
    void showMessage(const gx::Message& message);
    void showMessages(const std::vector<gx::Message>& messages);
    // An edit's own refusal of an entry (out of range, not a date): the message, if any, and
    // Enter pressed with that entry does not go on to Calculate.
    void entryRefused(const std::optional<gx::Message>& message);
    void syncPanels();
    void showSetupValues();
    // Shows the amounts bound by inputEdit() (age .. travel allowance).
    void showCommonInputs();

    void keyPressEvent(QKeyEvent* event) override;

    gx::SharedState& shared_;

private:
    void buildSetupPanel();
    void buildInfoPanel();
    void buildPrintPanel(const gx::ui::PrintPanelOptions& options);
    void print(bool direct, int language);

    std::vector<std::pair<NumberEdit*, std::string>> amountEdits_; // edit, field key
    QPushButton* ok_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QPushButton* settings_ = nullptr;
    QPushButton* print_ = nullptr;
    Panel* setupPanel_ = nullptr;
    Panel* infoPanel_ = nullptr;
    PrintPanel* printPanel_ = nullptr;
    NumberEdit* employeeUif_ = nullptr;
    NumberEdit* employerUif_ = nullptr;
    NumberEdit* uifLimit_ = nullptr;
    NumberEdit* skillsLevy_ = nullptr;
    QRadioButton* rate80_ = nullptr;
    QRadioButton* rate20_ = nullptr;
    bool refusedJustNow_ = false;
    StaleResults* stale_ = nullptr;
};

} // namespace gx::ui
