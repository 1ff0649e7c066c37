#pragma once
// The print panels of the calculator windows.
//
// First flavour (tax, RozuzEze, salary-package and vehicle windows): optional language options
// `Option1` "&English print" (selected at first) and `Option2` "&Afrikaans print", an optional
// name box `Text1` (at most 50 characters) with the window's label and hint, and the buttons
// `cmdPD` "P&rint directly to printer", `cmdVR` "&View/Export report" and `cmdCancel` "Cance&l".
// cmdPD / cmdVR emit printDirect(language) / viewReport(language), language 0 English, 1
// Afrikaans (always 0 without the options). When the options are shown and neither is selected,
// the panel hides itself and emits cancelled() instead.
//
// Second flavour (loans, loan buster, loan comparison, inflation, daily balance): the window has
// written its table already; the buttons `cmdPD`, `cmdVR` and `cmdPrintCancel` "Cance&l" only run
// the report. The same signals are emitted, with language 0. Extra controls of a window (the
// loans panel's schedule choices) go into extraLayout(), between the name row and the buttons.
//
// The panel never hides itself after printing: the window hides it when its model says so.
#include <QString>

#include "widgets/panel.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace gx::ui {

class TextEdit;

struct PrintPanelOptions {
    bool languageOptions = false;
    QString nameLabel; // e.g. "Employee name :"; empty: no name box
    QString nameHint;  // e.g. "(max.50 chrs.)"
    int nameMaxLength = 50;
    QString cancelName = QStringLiteral("cmdCancel");
    // Alt+L: C is Calculate's and A the Afrikaans option's in the same windows.
    QString cancelCaption = QStringLiteral("Cance&l");
    QString title; // frame caption; usually none
};

class PrintPanel : public Panel {
    Q_OBJECT
public:
    // objectName: the window's name for the panel (`fraPrint`, `Frame1`).
    PrintPanel(const QString& objectName, const PrintPanelOptions& options, QWidget* parent = nullptr);

    // The first flavour with language options and the tax windows' name box.
    static PrintPanelOptions taxWindowOptions();
    // The first flavour with just the three buttons (RozuzEze, vehicle windows).
    static PrintPanelOptions buttonsOnlyOptions();
    // The second flavour: cmdPD, cmdVR, cmdPrintCancel "Cance&l".
    static PrintPanelOptions secondFlavourOptions();

    // 0 English, 1 Afrikaans; -1 when the options are shown and neither is selected.
    int language() const;
    void setLanguage(int language);
    // The name typed (empty without a name box).
    QString name() const;
    void setName(const QString& name);

    QVBoxLayout* extraLayout() const { return extra_; }
    QPushButton* printDirectButton() const { return printDirect_; }
    QPushButton* viewButton() const { return view_; }
    QPushButton* cancelButton() const { return cancel_; }
    TextEdit* nameEdit() const { return nameEdit_; }

signals:
    void printDirect(int language);
    void viewReport(int language);
    void cancelled();
    void nameChanged(const QString& name);

private:
    void press(bool direct);

    PrintPanelOptions options_;
    QRadioButton* english_ = nullptr;
    QRadioButton* afrikaans_ = nullptr;
    TextEdit* nameEdit_ = nullptr;
    QVBoxLayout* extra_ = nullptr;
    QPushButton* printDirect_ = nullptr;
    QPushButton* view_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace gx::ui
