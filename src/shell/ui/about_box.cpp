/*
 * Builds the about box from program and publisher constants and carries one setting from the
 * caller to the start-up store. The flag passed in sets the tick box, each toggle updates the
 * flag, and closing writes it. The OK button and Escape both go through close(), so saving is done
 * in closeEvent alone.
 */
#include "shell/ui/about_box.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/message.h"
#include "core/program_version.h"
#include "core/publisher.h"
#include "store/startup_state.h"
#include "shell/ui/twips.h"

namespace gx::ui {

namespace {

// Makes a wrapped label owned by parent. Plain text format shows characters such as < or &
// literally instead of reading them as markup. The caller's alignment is combined with vertical
// centring, so it should name only the horizontal part.
QLabel* label(QWidget* parent, const char* name, const QString& text, Qt::Alignment align = Qt::AlignLeft) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

} // namespace

frmAbout::frmAbout(bool viewAbout, std::string startupStorePath, QWidget* parent)
    : QWidget(parent), viewAbout_(viewAbout), storePath_(std::move(startupStorePath)) {
    setObjectName("frmAbout");
    setWindowTitle("About Grossup 2025...");
    // Qt deletes the box once a close is accepted, so it must be created with new. Read
    // viewAbout() before that, as the pointer is invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    const QString publisher = QString::fromUtf8(kPublisherName);
    auto* product = label(this, "Label1(4)", QString::fromUtf8(kProgramTitle) + " from " + publisher);
    // font() gives a copy, so the changes take effect only through setFont. Fonts must be final
    // before the height loop below, because larger or bolder text may wrap onto more lines.
    QFont big = product->font();
    big.setPointSizeF(big.pointSizeF() * 1.35);
    big.setBold(true);
    product->setFont(big);
    auto* version = label(this, "Label1(3)", "Version: " + QString::fromStdString(versionText()));
    auto* address = label(this, "Label3(1)", publisher + ", " + QString::fromUtf8(kPublisherPostalAddress));
    auto* phone = label(this, "Label3(2)", "Help line: " + QString::fromUtf8(kPublisherHelpLine));
    auto* web = label(this, "Label3(4)", "Web: " + QString::fromUtf8(kPublisherWebAddress));
    auto* mail = label(this, "Label1(5)", "E-mail: " + QString::fromUtf8(kPublisherEmail));
    auto* legal =
        label(this, "Label4(1)",
              "Warning: this computer program is protected by copyright law. Copying or distributing "
              "it, or any part of it, without the written permission of " +
                  publisher + " is not allowed.");
    QFont bold = legal->font();
    bold.setBold(true);
    legal->setFont(bold);

    check1_ = new QCheckBox("Do not display this message again on start up", this);
    check1_->setObjectName("Check1");
    // The box is worded as a negative, so it shows the inverse of the flag: viewAbout_ true leaves
    // it unticked.
    check1_->setChecked(!viewAbout_);
    auto* command1 = new QPushButton("&OK", this);
    command1->setObjectName("Command1");
    command1->setDefault(true);
    command1->setMinimumWidth(twipsX(this, 1215));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(twipsX(this, 300), twipsY(this, 240), twipsX(this, 300), twipsY(this, 240));
    layout->setSpacing(twipsY(this, 60));
    layout->addWidget(product);
    layout->addWidget(version);
    layout->addSpacing(twipsY(this, 180));
    for (QLabel* l : {address, phone, web, mail})
        layout->addWidget(l);
    layout->addSpacing(twipsY(this, 180));
    layout->addWidget(legal);
    layout->addSpacing(twipsY(this, 120));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(check1_);
    bottom->addStretch();
    bottom->addWidget(command1);
    layout->addLayout(bottom);
    // Wrapped labels in a fixed-size window get their height from their width, or they clip.
    for (QLabel* l : {product, version, address, phone, web, mail, legal}) {
        // The width is fixed first because the next line measures the wrapped height at that
        // width.
        l->setFixedWidth(twipsX(this, 6000));
        l->setFixedHeight(l->heightForWidth(l->width()));
    }
    // The window follows the layout's size hint and can't be resized, so the label sizes set above
    // decide its final size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Inverts again on the way back: ticking the box sets viewAbout_ to false. Only memory changes
    // here.
    connect(check1_, &QCheckBox::toggled, this, [this](bool ticked) { viewAbout_ = !ticked; });
    connect(command1, &QPushButton::clicked, this, &QWidget::close);
}

void frmAbout::keyPressEvent(QKeyEvent* event) {
    // Escape with a modifier held goes to the base class instead. A plain QWidget, unlike QDialog,
    // doesn't close on Escape by itself.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmAbout::closeEvent(QCloseEvent* event) {
    // Closing by the button or by the frame both reach here; write once.
    if (!written_) {
        // Set before the write, so a later close event doesn't try again even if this write
        // failed.
        written_ = true;
        writeViewAbout(storePath_, viewAbout_);
    }
    // The base class accepts the event, which lets the close finish and the deletion follow.
    QWidget::closeEvent(event);
}

} // namespace gx::ui
