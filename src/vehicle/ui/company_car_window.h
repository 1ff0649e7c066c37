#pragma once
// The company-car window. Every rule lives in gx::CompanyCarModel; the window
// forwards each change and click to it and mirrors back what each control shows, which controls
// are usable, the caption and where the focus goes.
#include <QWidget>
#include <map>
#include <vector>

#include "core/shared_state.h"
#include "vehicle/company_car.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace gx::ui {

class StaleResults;

class DateEdit;
class NumberEdit;
class PrintPanel;
class ResultField;
class TextEdit;

class CompanyCarWindow : public QWidget {
    Q_OBJECT
public:
    explicit CompanyCarWindow(gx::SharedState& shared, QWidget* parent = nullptr);

    static constexpr const char* kObjectName = "frmCompCar";

    gx::CompanyCarModel& model() { return model_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* build();
    void connectEdits();
    // Shows the model's state in every control but `except` (the one being typed in).
    void sync(QWidget* except = nullptr);
    void press(void (gx::CompanyCarModel::*action)());
    void print(bool direct);
    void showDateMessage(const gx::Message& message);

    gx::SharedState& shared_;
    gx::CompanyCarModel model_;
    std::map<std::string, TextEdit*> texts_;
    std::map<std::string, NumberEdit*> numbers_; // entry fields (and the days field)
    std::map<std::string, ResultField*> results_;
    std::map<std::string, QCheckBox*> checks_;
    std::map<std::string, DateEdit*> dates_;
    std::map<std::string, QPushButton*> buttons_;
    std::vector<std::pair<QLabel*, std::string>> captions_; // caption, the control it names
    PrintPanel* printPanel_ = nullptr;
    StaleResults* stale_ = nullptr; // blanks the results while out of date
};

} // namespace gx::ui
