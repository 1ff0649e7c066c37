/*
 * Builds a print panel from a PrintPanelOptions and turns its buttons into signals. The
 * constructor stacks the optional language row, the optional name row, an empty layout for the
 * window's own controls and the three buttons. The two print buttons go through press(), which
 * reads language() and either emits the matching signal or, with no language chosen, hides the
 * panel and cancels. The Cancel button only emits cancelled(), so the listener has to do the
 * hiding.
 */
#include "widgets/print_panel.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "widgets/text_edit.h"

namespace gx::ui {

PrintPanelOptions PrintPanel::taxWindowOptions() {
    PrintPanelOptions o;
    o.languageOptions = true;
    o.nameLabel = QStringLiteral("Employee name :");
    o.nameHint = QStringLiteral("(max.50 chrs.)");
    return o;
}

PrintPanelOptions PrintPanel::buttonsOnlyOptions() {
    return PrintPanelOptions{};
}

// languageOptions stays false, so language() gives 0 and press() always reaches one of the print
// signals.
PrintPanelOptions PrintPanel::secondFlavourOptions() {
    PrintPanelOptions o;
    o.cancelName = QStringLiteral("cmdPrintCancel");
    o.cancelCaption = QStringLiteral("Cance&l");
    return o;
}

PrintPanel::PrintPanel(const QString& objectName, const PrintPanelOptions& options, QWidget* parent)
    : Panel(objectName, options.title, parent), options_(options) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 12, 14, 12);
    outer->setSpacing(10);

    if (options.languageOptions) {
        english_ = new QRadioButton(QStringLiteral("&English print"), this);
        english_->setObjectName(QStringLiteral("Option1"));
        afrikaans_ = new QRadioButton(QStringLiteral("&Afrikaans print"), this);
        afrikaans_->setObjectName(QStringLiteral("Option2"));
        english_->setChecked(true);
        // The group makes the two options exclusive. Its ids match the language numbers, but
        // language() reads the buttons themselves, so a change of numbering has to be made there
        // too.
        auto* group = new QButtonGroup(this);
        group->addButton(english_, 0);
        group->addButton(afrikaans_, 1);
        auto* row = new QHBoxLayout;
        row->addWidget(english_);
        row->addSpacing(24);
        row->addWidget(afrikaans_);
        row->addStretch(1);
        outer->addLayout(row);
    }

    // The label decides whether there is a name box at all. Without it nameEdit_ stays null, which
    // name() and setName() allow for, and a nameHint is not shown.
    if (!options.nameLabel.isEmpty()) {
        auto* label = new QLabel(options.nameLabel, this);
        nameEdit_ = new TextEdit(this);
        nameEdit_->setObjectName(QStringLiteral("Text1"));
        nameEdit_->setMaxLength(options.nameMaxLength);
        nameEdit_->setMinimumWidth(nameEdit_->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 22);
        label->setBuddy(nameEdit_);
        auto* row = new QHBoxLayout;
        row->addWidget(label);
        row->addWidget(nameEdit_, 1);
        if (!options.nameHint.isEmpty())
            row->addWidget(new QLabel(options.nameHint, this));
        outer->addLayout(row);
        // textChanged also fires for setText(), so nameChanged() reports names set through
        // setName() as well as typed ones.
        connect(nameEdit_, &QLineEdit::textChanged, this, &PrintPanel::nameChanged);
    }

    // Added while still empty to hold its place: whatever the window puts in later through
    // extraLayout() lands above the buttons.
    extra_ = new QVBoxLayout;
    extra_->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(extra_);

    printDirect_ = new QPushButton(QStringLiteral("P&rint directly to printer"), this);
    printDirect_->setObjectName(QStringLiteral("cmdPD"));
    view_ = new QPushButton(QStringLiteral("&View/Export report"), this);
    view_->setObjectName(QStringLiteral("cmdVR"));
    cancel_ = new QPushButton(options.cancelCaption, this);
    cancel_->setObjectName(options.cancelName);
    // Beside the name box the buttons make a row; alone they stand in a column, which keeps the
    // panel narrow enough for the small windows.
    QBoxLayout* buttons = options.nameLabel.isEmpty() ? static_cast<QBoxLayout*>(new QVBoxLayout)
                                                      : static_cast<QBoxLayout*>(new QHBoxLayout);
    buttons->setSpacing(options.nameLabel.isEmpty() ? 6 : 8);
    for (QPushButton* b : {printDirect_, view_, cancel_}) {
        b->setMinimumWidth(b->sizeHint().width() + 16);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);

    // Set outright because the panel has several push buttons, and the search in escapeButton()
    // would otherwise depend on cancelName containing "Cancel".
    setEscapeButton(cancel_);

    connect(printDirect_, &QPushButton::clicked, this, [this] { press(true); });
    connect(view_, &QPushButton::clicked, this, [this] { press(false); });
    connect(cancel_, &QPushButton::clicked, this, &PrintPanel::cancelled);
}

int PrintPanel::language() const {
    if (!options_.languageOptions)
        return 0;
    if (english_->isChecked())
        return 0;
    if (afrikaans_->isChecked())
        return 1;
    // Reached only when both options are unchecked; press() takes any negative value as a cancel.
    return -1;
}

// Any value but 1 selects English, -1 included, so feeding back the result of language() does not
// restore an empty choice.
void PrintPanel::setLanguage(int language) {
    if (!options_.languageOptions)
        return;
    if (language == 1)
        afrikaans_->setChecked(true);
    else
        english_->setChecked(true);
}

QString PrintPanel::name() const {
    return nameEdit_ ? nameEdit_->text() : QString();
}

// Text longer than nameMaxLength is cut by the edit, so name() can return less than was passed in.
void PrintPanel::setName(const QString& name) {
    if (nameEdit_)
        nameEdit_->setText(name);
}

void PrintPanel::press(bool direct) {
    const int lang = language();
    if (lang < 0) {
        hide();
        emit cancelled();
        return;
    }
    if (direct)
        emit printDirect(lang);
    else
        emit viewReport(lang);
}

} // namespace gx::ui
