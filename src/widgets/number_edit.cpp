#include "widgets/number_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QTimer>
#include <QPointer>
#include <QApplication>
#include <QMetaMethod>
#include <QValidator>
#include <cmath>

#include "core/amount_text.h"
#include "core/display_rounding.h"
#include "widgets/beep.h"

namespace gx::ui {

gx::AmountReading readText(const QString& text, int decimals) {
    // Spaces around a figure come with pasted text; they are no part of it.
    const QByteArray utf8 = text.trimmed().toUtf8();
    return gx::readAmount(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), decimals);
}

namespace {

// A double holds 15 significant digits exactly; more would show figures the program never had.
constexpr int kMostDigits = 15;

// Refuses, character by character, what the edit's digit count, decimals and sign cannot hold,
// by the one rule for typed and pasted amounts (gx::readAmount). A figure still being typed
// ("15 00") is let through; committing it unfinished is refused then. Range is not its business:
// an out-of-range number is refused only on commit, with a signal.
class NumberValidator : public QValidator {
public:
    explicit NumberValidator(const NumberEdit* edit)
        : QValidator(const_cast<NumberEdit*>(edit)), edit_(edit) {}

    State validate(QString& input, int&) const override {
        const gx::AmountReading r = readText(input, edit_->decimals());
        const bool negativeAllowed = !edit_->hasRange() || edit_->minimum() < 0;
        const int maxDigits = edit_->digits() > 0 ? std::min(edit_->digits(), kMostDigits) : kMostDigits;
        if (r.status == gx::AmountStatus::Refused || (r.negative && !negativeAllowed) || r.wholeDigits > maxDigits)
            return Invalid;
        return r.status == gx::AmountStatus::Unfinished ? Intermediate : Acceptable;
    }

private:
    const NumberEdit* edit_;
};

int charsFor(int digits, int decimals) {
    const int d = digits > 0 ? std::min(digits, kMostDigits) : 10;
    return d + (decimals > 0 ? decimals + 1 : 0) + 1;
}

} // namespace

QString formatFixed(double value, int decimals) {
    return QString::fromStdString(gx::displayText(value, decimals));
}

QString formatGrouped(double value, int decimals) {
    return QString::fromStdString(gx::displayText(value, decimals, ' '));
}

// ---- NumberEdit ----

NumberEdit::NumberEdit(int decimals, QWidget* parent) : QLineEdit(parent), decimals_(std::max(decimals, 0)) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberValidator(this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setText(formatGrouped(0, decimals_));
    connect(this, &QLineEdit::textEdited, this, &NumberEdit::onTextEdited);
    connect(this, &QLineEdit::inputRejected, this, [this] { cue(acceptsText(), true); });
}

void NumberEdit::configure(const gx::FieldSpec& field) {
    if (!field.control.empty())
        setObjectName(QString::fromStdString(field.control));
    digits_ = std::max(field.digits, 0);
    decimals_ = field.kind == gx::FieldKind::Integer ? 0 : std::max(field.decimals, 0);
    min_ = field.min;
    max_ = field.max;
    setText(formatGrouped(value_, decimals_));
    updateGeometry();
}

void NumberEdit::setDigits(int digits) {
    digits_ = std::max(digits, 0);
    updateGeometry();
}

void NumberEdit::setDecimals(int decimals) {
    decimals_ = std::max(decimals, 0);
    setText(formatGrouped(value_, decimals_));
    updateGeometry();
}

void NumberEdit::setRange(double minimum, double maximum) {
    min_ = minimum;
    max_ = maximum;
}

void NumberEdit::setValue(double value) {
    value_ = value;
    committed_ = value;
    setText(formatGrouped(value, decimals_));
}

bool NumberEdit::inRange(double v) const {
    return !hasRange() || (v >= min_ && v <= max_);
}

void NumberEdit::onTextEdited(const QString& text) {
    const gx::AmountReading r = readText(text, decimals_);
    if (r.status != gx::AmountStatus::Number && r.status != gx::AmountStatus::Empty)
        return;
    const double v = r.value;
    if (!inRange(v) || v == value_)
        return;
    value_ = v;
    emit valueChanged(v);
}

bool NumberEdit::commitText(bool leaving) {
    if (committing_)
        return true;
    // Only what the user typed is judged: a value the program showed stays as shown, even
    // when it lies outside the range the user may type.
    if (!isModified()) {
        if (leaving)
            emit focusLost();
        return true;
    }
    committing_ = true;
    const gx::AmountReading r = readText(text(), decimals_);
    const bool figure = r.status == gx::AmountStatus::Number || r.status == gx::AmountStatus::Empty;
    const double v = figure ? r.value : 0.0;
    if (!figure || !inRange(v)) {
        setText(formatGrouped(committed_, decimals_));
        if (value_ != committed_) {
            value_ = committed_;
            emit valueChanged(value_);
        }
        if (!figure) {
            cue(acceptsText(), true, leaving);
        } else {
            const bool heard = isSignalConnected(QMetaMethod::fromSignal(&NumberEdit::outOfRange));
            if (rangeCue_)
                cue(tr("%1 is outside what this field takes.").arg(formatFixed(v, decimals_)) +
                        QLatin1Char(' ') + acceptsText(),
                    !heard, leaving);
            else if (!heard)
                gx::ui::beep();
            emit outOfRange(v);
        }
        committing_ = false;
        return false;
    }
    committed_ = v;
    setText(formatGrouped(v, decimals_));
    if (value_ != v) {
        value_ = v;
        emit valueChanged(v);
    }
    committing_ = false;
    if (leaving)
        emit focusLost();
    return true;
}

QString NumberEdit::acceptsText() const {
    QString what = decimals_ == 0   ? tr("Type a whole number")
                   : decimals_ == 1 ? tr("Type a number with at most 1 decimal")
                                    : tr("Type a number with at most %1 decimals").arg(decimals_);
    if (hasRange())
        what += tr(" from %1 to %2").arg(formatGrouped(min_, decimals_), formatGrouped(max_, decimals_));
    if (decimals_ == 0)
        what += tr(". Digits may be grouped by spaces or commas (15 000); a decimal part may only be "
                   "zeros (15000.00).");
    else
        what += tr(". Digits may be grouped by spaces or commas; the decimal mark is \".\" or \",\" "
                   "(7 500,50 or 7,500.50).");
    return what;
}

void NumberEdit::cue(const QString& text, bool withBeep, bool leaving) {
    if (withBeep)
        gx::ui::beep();
    setStatusTip(text);
    // Shown under the edit, where the eye is; it stays until the pointer or the focus moves on.
    // When the entry was refused as the focus left, the tip would close at once with the focus
    // arriving elsewhere: it is shown once the focus has settled, so Tab says what Enter says.
    if (leaving) {
        QPointer<NumberEdit> self(this);
        QTimer::singleShot(0, this, [self, text] {
            if (self)
                QToolTip::showText(self->mapToGlobal(QPoint(0, self->height())), text, self);
        });
    } else {
        QToolTip::showText(mapToGlobal(QPoint(0, height())), text, this);
    }
    emit inputRefused(text);
}

void NumberEdit::commit() {
    commitText(false);
}

QSize NumberEdit::sizeHint() const {
    QSize s = QLineEdit::sizeHint();
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const int text = fontMetrics().horizontalAdvance(QLatin1Char('0')) * charsFor(digits_, decimals_);
    const int width =
        style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(text + 8, s.height()), this).width();
    return {width, s.height()};
}

void NumberEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    emit focusGained();
}

void NumberEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A menu or another application taking the focus is not the user leaving the field.
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    commitText(true);
}

void NumberEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        commitText(false);
    QLineEdit::keyPressEvent(event);
}

// ---- ResultField ----

ResultField::ResultField(int decimals, QWidget* parent)
    : QLineEdit(parent), decimals_(std::max(decimals, 0)) {
    setReadOnly(true);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Read-only figures look like the window's face, not like a box to type into.
    QPalette p = palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window).lighter(104));
    setPalette(p);
    setText(formatGrouped(0, decimals_));
}

ResultField::ResultField(const QString& objectName, int decimals, QWidget* parent)
    : ResultField(decimals, parent) {
    setObjectName(objectName);
}

void ResultField::setDecimals(int decimals) {
    decimals_ = std::max(decimals, 0);
    setText(formatGrouped(value_, decimals_));
}

void ResultField::setValue(double value) {
    value_ = value;
    setText(formatGrouped(value, decimals_));
}

void ResultField::clearValue() {
    value_ = 0;
    clear();
}

} // namespace gx::ui
