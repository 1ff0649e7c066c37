#pragma once
// frmWebExpiry: tells the user that a newer version has been published. It changes nothing;
// F6 or "u" makes it taller to show the two version numbers it compared.
#include <QWidget>

class QLabel;

namespace gx::ui {

class frmWebExpiry : public QWidget {
    Q_OBJECT
public:
    frmWebExpiry(double webNumber, double programNumber, QWidget* parent = nullptr);

    bool isTall() const { return tall_; }
    void setTall(bool tall);
    // Fits the window (or the document-area frame around it) to the current height.
    void applyHeight();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void layOut();

    bool tall_ = false;
    int visibleHeight_ = 0; // inner height while short
    int tallHeight_ = 0;    // inner height while tall
};

// The notice's text as "Web Number:" / "Program Number:" show it: a plain decimal number.
QString plainNumber(double value);

} // namespace gx::ui
