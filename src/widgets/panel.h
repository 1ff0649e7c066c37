#pragma once
// A panel (frame) that lies over part of its window: hidden until asked for, then shown in
// front of the window's other controls, and hidden again. It paints its own background so the
// controls underneath do not show through. A title, when given, is drawn in the frame.
//
// The panel is not meant to sit in the window's layout: it floats over it. By default
// showInFront() sizes it to its contents and centres it in its parent; a window that places its
// panels itself turns that off with setAutoCentre(false) and sets the geometry.
#include <QGroupBox>

class QAbstractButton;

namespace gx::ui {

class Panel : public QGroupBox {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
    Panel(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    void setAutoCentre(bool centre) { autoCentre_ = centre; }
    bool autoCentre() const { return autoCentre_; }

    // The button Esc presses while the focus is in the panel (Cancel, or the panel's only
    // button). Without one set, the panel's only push button, or the one named *Cancel*.
    void setEscapeButton(QAbstractButton* button) { escape_ = button; }
    QAbstractButton* escapeButton() const;

    // Shows the panel above every sibling and gives the focus to its first control.
    void showInFront();
    // Centres the panel in its parent at its size hint.
    void centreInParent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool autoCentre_ = true;
    QAbstractButton* escape_ = nullptr;
};

} // namespace gx::ui
