/*
 * Builds a fixed-width update notice whose two version numbers stay out of view until asked for.
 * The constructor creates the children, then layOut() finds them by name, stacks them and works
 * out a short and a tall height, with the numbers in the strip between. Key presses reach
 * handleKey() through the event filter that childEvent() puts on each child widget, or through
 * keyPressEvent(). From there setTall() and applyHeight() switch the height and refit the
 * surrounding frame.
 */
#include "shell/ui/update_notice.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>

#include "core/publisher.h"
#include "shell/ui/emphasis_label.h"
#include "shell/ui/twips.h"

namespace gx::ui {

namespace {

// In twips: at 96 dpi the width is 8400 * 96 / 1440 = 560 pixels. The two heights differ by 775
// twips, the strip that holds the numbers.
constexpr int kWidthTwips = 8400;
constexpr int kShortTwips = 4725;
constexpr int kTallTwips = 5500;
constexpr int kTitleBarTwips = 330;

// Plain text keeps Qt from reading markup into the string. layOut() looks children up by `name`,
// so a label renamed here has to be renamed there too.
QLabel* plainLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

QFont withStyle(QFont f, qreal scale, bool bold, bool underline = false) {
    f.setPointSizeF(f.pointSizeF() * scale);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

} // namespace

QString plainNumber(double value) {
    // Fifteen significant digits hide the binary rounding tail: 1.1 prints as 1.1, where seventeen
    // would give 1.1000000000000001.
    return QString::number(value, 'g', 15);
}

frmWebExpiry::frmWebExpiry(double webNumber, double programNumber, QWidget* parent) : QWidget(parent) {
    setObjectName("frmWebExpiry");
    setWindowTitle("Warning - Grossup Needs Updating ! ! !");
    setAttribute(Qt::WA_DeleteOnClose);
    // Without this a child widget does not fill itself with its own Window colour, so the white
    // set below would not show inside a document area.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);

    const QColor red(0xC0, 0, 0);
    auto* label3 = plainLabel(this, "Label3", "! ! ! Warning ! ! !");
    label3->setFont(withStyle(font(), 1.8, true));
    label3->setAlignment(Qt::AlignCenter);
    auto* label4 = plainLabel(this, "Label4", "Your Grossup program is out-of-date!");
    label4->setFont(withStyle(font(), 1.15, true));
    label4->setAlignment(Qt::AlignCenter);
    for (QLabel* l : {label3, label4}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, red);
        l->setPalette(p);
    }
    plainLabel(
        this, "Label1",
        "An update has been issued for your Grossup program!  You need to download and run the update as "
        "soon as possible to cater for the latest changes, additional features, reports etc.");

    // The bold and underlined phrases keep labels of their own (Label6 and its kin, by name); the
    // paragraph draws them in place so the words never overlap.
    auto* label2 = new EmphasisLabel(
        "Exit this Grossup program, go to the Software downloads     page on our web site", this);
    label2->setObjectName("Label2");
    auto* label6 = plainLabel(this, "Label6(1)", "Software downloads ");
    label6->setFont(withStyle(font(), 1, true));
    // Hidden explicitly, since a child widget otherwise appears along with its parent; it only
    // lends its text and font to Label2.
    label6->hide();
    label2->emphasise(label6->text(), label6->font());

    auto* text1 = new QLineEdit(QString::fromUtf8(kPublisherWebAddress), this);
    text1->setObjectName("Text1");
    text1->setFrame(false);
    text1->setReadOnly(true);
    text1->setAlignment(Qt::AlignCenter);
    text1->setFont(withStyle(font(), 1.6, true));

    auto* label5 = new EmphasisLabel("Download and run the update for an existing copy of Grossup from the  "
                                     "Software downloads   page. The "
                                     "Unzip button will extract all the latest-version files.  Note that the "
                                     "new update contains everything "
                                     "that was included in previous updates.",
                                     this);
    label5->setObjectName("Label5(0)");
    auto* label5a = plainLabel(this, "Label5(2)", "and run");
    auto* label5b = plainLabel(this, "Label5(3)", "Software downloads");
    for (QLabel* l : {label5a, label5b}) {
        l->setFont(withStyle(font(), 1, true, true));
        l->hide();
        label5->emphasise(l->text(), l->font());
    }
    plainLabel(this, "Label5(1)",
               "For help, phone our help line on " + QString::fromUtf8(kPublisherHelpLine) + ".");

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("cmdOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);

    plainLabel(this, "Label7(0)", "Web Number:");
    plainLabel(this, "Label7(1)", plainNumber(webNumber));
    plainLabel(this, "Label7(2)", "Program Number:");
    plainLabel(this, "Label7(3)", plainNumber(programNumber));

    layOut();
    ok->setFocus();
}

void frmWebExpiry::layOut() {
    const int width = twipsX(this, kWidthTwips);
    const int margin = twipsX(this, 240);
    const int inner = width - 2 * margin;
    const int gap = twipsY(this, 90);
    int y = twipsY(this, 120);
    auto place = [&](const char* name) {
        auto* w = findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        // Word-wrapped labels get the height their text needs at this width; a widget without such
        // a rule uses its size hint.
        const int h = w->hasHeightForWidth() ? w->heightForWidth(inner) : w->sizeHint().height();
        w->setGeometry(margin, y, inner, h);
        y += h + gap;
    };
    for (const char* name : {"Label3", "Label4", "Label1", "Label2", "Text1", "Label5(0)", "Label5(1)"})
        place(name);
    auto* ok = findChild<QPushButton*>("cmdOK");
    const QSize okSize(twipsX(this, 1215), qMax(ok->sizeHint().height(), twipsY(this, 375)));
    ok->setGeometry((width - okSize.width()) / 2, y, okSize.width(), okSize.height());
    y += okSize.height() + twipsY(this, 150);

    // The two numbers sit just below what the short window shows (its 4725 twips less a title
    // bar). Should large fonts make the text longer, the window grows rather than hide OK.
    visibleHeight_ = qMax(y, twipsY(this, kShortTwips - kTitleBarTwips));
    // At 96 dpi the short height is at least 293 pixels (4395 twips), so this row starts at 301 or
    // lower; the tall height adds 52 pixels, giving 345 or more.
    int rowY = visibleHeight_ + twipsY(this, 120);
    const int rowH = fontMetrics().height() + 4;
    const int col[] = {margin, margin + twipsX(this, 1500), margin + twipsX(this, 3600),
                       margin + twipsX(this, 5400)};
    const char* names[] = {"Label7(0)", "Label7(1)", "Label7(2)", "Label7(3)"};
    for (int i = 0; i < 4; ++i)
        findChild<QLabel*>(names[i])->setGeometry(col[i], rowY, twipsX(this, 1800), rowH);
    tallHeight_ = visibleHeight_ + twipsY(this, kTallTwips - kShortTwips);
    setFixedSize(width, tall_ ? tallHeight_ : visibleHeight_);
}

void frmWebExpiry::setTall(bool tall) {
    if (tall_ == tall)
        return;
    tall_ = tall;
    applyHeight();
}

void frmWebExpiry::applyHeight() {
    // The inner height is fixed first, because the frame's adjustSize() takes its size from it.
    // Outside a document area the cast gives null and the window resizes alone.
    setFixedHeight(tall_ ? tallHeight_ : visibleHeight_);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->adjustSize();
    // Inside a document-area frame the newly uncovered strip is not always repainted by itself.
    update();
}

// The text test is case-sensitive, so a capital U does nothing. The result is true even when the
// window is already tall, and no key handled here makes it short again.
bool frmWebExpiry::handleKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_F6 || event->text() == QLatin1String("u")) {
        setTall(true);
        return true;
    }
    return false;
}

// Acts on the key without consuming it, so the control still receives it. A key the control
// ignores then travels up to keyPressEvent() and is handled again, which the early return in
// setTall() makes harmless.
bool frmWebExpiry::eventFilter(QObject* watched, QEvent* event) {
    // The window sees every key before its controls do.
    if (event->type() == QEvent::KeyPress)
        handleKey(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

void frmWebExpiry::keyPressEvent(QKeyEvent* event) {
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}

// Runs as each child is attached, those made in the constructor included. Without the filter, a
// focused control that accepts a key would keep it from the window.
void frmWebExpiry::childEvent(QChildEvent* event) {
    if (event->added() && event->child()->isWidgetType())
        event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

} // namespace gx::ui
