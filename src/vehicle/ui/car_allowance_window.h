#pragma once
// The travel allowance window. The rules live in gx::CarAllowanceModel; the window
// forwards changes, Enter and Esc to it and shows the pane of the method in use.
#include <QWidget>
#include <map>
#include <vector>

#include "core/shared_state.h"
#include "vehicle/car_allowance.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace gx::ui {

class StaleResults;

class DateEdit;
class IntegerEdit;
class PrintPanel;
class ResultField;
class TextEdit;

class CarAllowanceWindow : public QWidget {
    Q_OBJECT
public:
    explicit CarAllowanceWindow(gx::SharedState& shared, QWidget* parent = nullptr);

    static constexpr const char* kObjectName = "frmCarAll1";

    gx::CarAllowanceModel& model() { return model_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectEdits();
    void sync(QWidget* except = nullptr);
    void print(bool direct);

    gx::SharedState& shared_;
    gx::CarAllowanceModel model_;
    TextEdit* car_ = nullptr;
    QRadioButton* no_ = nullptr;  // Option3
    QRadioButton* yes_ = nullptr; // Option4
    std::map<int, IntegerEdit*> amounts_; // silgEdit1 .. silgEdit12
    QLineEdit* cover_ = nullptr;          // silgEdit14
    DateEdit* start_ = nullptr;
    DateEdit* end_ = nullptr;
    QCheckBox* fuel_ = nullptr;  // Check1
    QCheckBox* maint_ = nullptr; // Check2
    std::map<std::string, ResultField*> results_;
    std::map<std::string, QLabel*> labels_; // captions the method enables or disables
    QWidget* deemedPane_ = nullptr;
    QWidget* actualPane_ = nullptr;
    QStackedWidget* panes_ = nullptr;
    QLabel* ifKept_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* calculate_ = nullptr;
    QPushButton* printButton_ = nullptr;
    PrintPanel* printPanel_ = nullptr;
    StaleResults* stale_ = nullptr; // blanks the results while out of date
};

} // namespace gx::ui
