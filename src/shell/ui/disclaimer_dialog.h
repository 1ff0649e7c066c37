#pragma once
// frmDisclaimerYesNo: accepted once per program version. OK is possible only while the box is
// ticked; it records the version in the start-up store. Cancel or closing the dialog leaves
// the disclaimer not accepted, and the main window then ends the program.
#include <QDialog>
#include <string>

#include "core/shared_state.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace gx::ui {

class frmDisclaimerYesNo : public QDialog {
    Q_OBJECT
public:
    frmDisclaimerYesNo(gx::SharedState& state, std::string startupStorePath, QWidget* parent = nullptr);

private:
    void accept() override;
    void cancel();

    gx::SharedState& state_;
    std::string storePath_;
    QCheckBox* chkDisclaimerYesNo_ = nullptr;
    QPushButton* cmdOk_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

} // namespace gx::ui
