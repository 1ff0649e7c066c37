/*
 * Shows a modal disclaimer and turns the answer into a dialog result, a flag in the shared state
 * and a stored version number. Ticking the box enables OK, which leads to accept(), where the tick
 * is checked again before anything is recorded. The Cancel button leads to cancel(), which clears
 * the flag and leaves the store alone.
 */
#include "shell/ui/disclaimer_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/program_version.h"
#include "core/publisher.h"
#include "store/startup_state.h"
#include "shell/ui/twips.h"

namespace gx::ui {

namespace {

// Plain text format keeps the wording literal, and word wrap lets the constructor work out a
// height from a chosen width.
QLabel* paragraph(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Joins the publisher name into the text in three places, so a changed constant carries through.
// The pieces hold their own spaces around the name, which must survive any edit.
QString warrantyText() {
    const QString p = QString::fromUtf8(kPublisherName);
    return p + " gives no warranty, expressed or implied, for the use of this program or of its results. " +
           p +
           " is not liable for any inconvenience, losses or damages of whatever kind arising from the "
           "results of "
           "this program. Checking the correctness of the calculations is entirely the responsibility of the "
           "purchaser and the user of the program. " +
           p +
           " will not be required to substantiate or defend any result that differs from a result given by "
           "any other party, SARS included.";
}

} // namespace

// CustomizeWindowHint switches off the default frame decorations, so the title and close button
// are asked for by name. state is kept by reference and must outlive the dialog.
frmDisclaimerYesNo::frmDisclaimerYesNo(gx::SharedState& state, std::string startupStorePath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state), storePath_(std::move(startupStorePath)) {
    setObjectName("frmDisclaimerYesNo");
    setWindowTitle(QString::fromUtf8(kPublisherName) + " Disclaimer");
    setModal(true);

    auto* label1 = paragraph("Label1", warrantyText(), this);
    auto* label2 =
        paragraph("Label2",
                  "This program is changed and updated regularly and free updates are made available "
                  "to all users.  It is the program purchaser and user's responsibility to take "
                  "advantage of these free updates.",
                  this);
    // The bold font has to be set before the height is measured below, since bold text is wider
    // and may need another line.
    QFont bold = label2->font();
    bold.setBold(true);
    label2->setFont(bold);

    chkDisclaimerYesNo_ = new QCheckBox(
        " I have read this disclaimer and I understand and agree with the contents of this disclaimer", this);
    chkDisclaimerYesNo_->setObjectName("chkDisclaimerYesNo");
    // Unticked must match the disabled OK button below. The toggled signal fires only on a change,
    // so a box that started ticked would leave OK disabled.
    chkDisclaimerYesNo_->setChecked(false);

    cmdOk_ = new QPushButton("&OK", this);
    cmdOk_->setObjectName("cmdOk");
    cmdOk_->setEnabled(false);
    cmdCancel_ = new QPushButton("&Cancel", this);
    cmdCancel_->setObjectName("cmdCancel");
    for (QPushButton* b : {cmdOk_, cmdCancel_}) {
        // Buttons in a QDialog are auto-default unless told otherwise. With that off, and no
        // default button set, the dialog doesn't pass Enter on to either button.
        b->setAutoDefault(false);
        b->setMinimumWidth(twipsX(this, 1215));
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk_);
    buttons->addWidget(cmdCancel_);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(twipsX(this, 360), twipsY(this, 300), twipsX(this, 360), twipsY(this, 240));
    layout->setSpacing(twipsY(this, 200));
    layout->addWidget(label1);
    layout->addWidget(label2);
    layout->addWidget(chkDisclaimerYesNo_);
    layout->addLayout(buttons);
    // Wrapped labels in a fixed-size dialog get their height from their width, or they clip.
    const int textWidth = qMax(twipsX(this, 7200), chkDisclaimerYesNo_->sizeHint().width());
    // textWidth is the larger of the two widths because a check box doesn't wrap its text. If the
    // converted width were 480 pixels and the check box needed 560, both labels would take 560.
    for (QLabel* l : {label1, label2}) {
        l->setFixedWidth(textWidth);
        l->setFixedHeight(l->heightForWidth(l->width()));
    }
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The signal's bool goes straight to setEnabled, so clearing the tick disables OK again.
    connect(chkDisclaimerYesNo_, &QCheckBox::toggled, cmdOk_, &QPushButton::setEnabled);
    connect(cmdOk_, &QPushButton::clicked, this, &frmDisclaimerYesNo::accept);
    connect(cmdCancel_, &QPushButton::clicked, this, &frmDisclaimerYesNo::cancel);
    // Focus starts on Cancel, so pressing Space at once declines.
    cmdCancel_->setFocus();
}

void frmDisclaimerYesNo::accept() {
    // Only a ticked box counts, however OK was reached.
    if (!chkDisclaimerYesNo_->isChecked())
        return;
    // Set before the store is written, so the acceptance holds for this run whatever becomes of
    // the write. QDialog::accept() comes last, as it hides the dialog and ends exec() with
    // Accepted.
    state_.disclaimerAccepted = true;
    // A failed write only means the disclaimer shows again next time.
    writeVar1(storePath_, VersionNumber());
    QDialog::accept();
}

// Nothing is written to the store, so a version number saved earlier stays there. reject() then
// ends the dialog with Rejected.
void frmDisclaimerYesNo::cancel() {
    state_.disclaimerAccepted = false;
    reject();
}

} // namespace gx::ui
