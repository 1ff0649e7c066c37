#pragma once
// frmAbout: the product, version and publisher, and the choice of seeing this box at start-up.
// The choice is written to the start-up store when the box closes, however it is closed.
#include <QWidget>
#include <string>

class QCheckBox;

namespace gx::ui {

class frmAbout : public QWidget {
    Q_OBJECT
public:
    frmAbout(bool viewAbout, std::string startupStorePath, QWidget* parent = nullptr);
    bool viewAbout() const { return viewAbout_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Esc closes the box as OK does

private:
    bool viewAbout_;
    bool written_ = false;
    std::string storePath_;
    QCheckBox* check1_ = nullptr;
};

} // namespace gx::ui
