#include "widgets/number_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <cmath>

#include "taxengine/rounding.h"

namespace gx::ui {

namespace {

// A double holds 15 significant digits exactly; more would show figures the program never had.
constexpr int kMostDigits = 15;

// Refuses, character by character, what the edit's digit count, decimals and sign cannot hold.
// Range is not its business: an out-of-range number is refused only on commit, with a signal.
class NumberValidator : public QValidator {
public:
    explicit NumberValidator(const NumberEdit* edit)
        : QValidator(const_cast<NumberEdit*>(edit)), edit_(edit) {}

    State validate(QString& input, int& pos) const override {
        // Grouping spaces and a decimal comma come in with pasted figures; take them as meant.
        QString clean;
        clean.reserve(input.size());
        int newPos = pos;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c == QLatin1Char(' ') || c == QChar(0x00A0)) {
                if (i < pos)
                    --newPos;
                continue;
            }
            clean.append(c == QLatin1Char(',') ? QLatin1Char('.') : c);
        }
        const bool negativeAllowed = !edit_->hasRange() || edit_->minimum() < 0;
        const int maxDigits = edit_->digits() > 0 ? std::min(edit_->digits(), kMostDigits) : kMostDigits;
        int i = 0;
        if (!clean.isEmpty() && clean.at(0) == QLatin1Char('-')) {
            if (!negativeAllowed)
                return Invalid;
            i = 1;
        }
        int whole = 0;
        int fraction = 0;
        bool point = false;
        for (; i < clean.size(); ++i) {
            const QChar c = clean.at(i);
            if (c == QLatin1Char('.')) {
                if (point || edit_->decimals() == 0)
                    return Invalid;
                point = true;
            } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                ++(point ? fraction : whole);
            } else {
                return Invalid;
            }
        }
        if (whole > maxDigits || fraction > edit_->decimals())
            return Invalid;
        input = clean;
        pos = std::clamp(newPos, 0, static_cast<int>(clean.size()));
        return Acceptable;
    }

private:
    const NumberEdit* edit_;
};

// Empty, "-", "." and "-." read as 0: the user has cleared the box.
double readNumber(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

int charsFor(int digits, int decimals) {
    const int d = digits > 0 ? std::min(digits, kMostDigits) : 10;
    return d + (decimals > 0 ? decimals + 1 : 0) + 1;
}

} // namespace

QString formatFixed(double value, int decimals) {
    if (!std::isfinite(value))
        return QString();
    if (decimals <= 0)
        value = gx::roundHalfEven(value);
    QString s = QString::number(value, 'f', std::max(decimals, 0));
    // A tiny negative rounds to "-0.00"; a figure of nothing has no sign.
    if (s.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (int i = 1; i < s.size() && allZero; ++i)
            allZero = s.at(i) == QLatin1Char('0') || s.at(i) == QLatin1Char('.');
        if (allZero)
            s.remove(0, 1);
    }
    return s;
}

// ---- NumberEdit ----

NumberEdit::NumberEdit(int decimals, QWidget* parent) : QLineEdit(parent), decimals_(std::max(decimals, 0)) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberValidator(this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setText(formatFixed(0, decimals_));
    connect(this, &QLineEdit::textEdited, this, &NumberEdit::onTextEdited);
}

void NumberEdit::configure(const gx::FieldSpec& field) {
    if (!field.control.empty())
        setObjectName(QString::fromStdString(field.control));
    digits_ = std::max(field.digits, 0);
    decimals_ = field.kind == gx::FieldKind::Integer ? 0 : std::max(field.decimals, 0);
    min_ = field.min;
    max_ = field.max;
    setText(formatFixed(value_, decimals_));
    updateGeometry();
}

void NumberEdit::setDigits(int digits) {
    digits_ = std::max(digits, 0);
    updateGeometry();
}

void NumberEdit::setDecimals(int decimals) {
    decimals_ = std::max(decimals, 0);
    setText(formatFixed(value_, decimals_));
    updateGeometry();
}

void NumberEdit::setRange(double minimum, double maximum) {
    min_ = minimum;
    max_ = maximum;
}

void NumberEdit::setValue(double value) {
    value_ = value;
    committed_ = value;
    setText(formatFixed(value, decimals_));
}

bool NumberEdit::inRange(double v) const {
    return !hasRange() || (v >= min_ && v <= max_);
}

void NumberEdit::onTextEdited(const QString& text) {
    const double v = readNumber(text);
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
    const double v = readNumber(text());
    if (!inRange(v)) {
        setText(formatFixed(committed_, decimals_));
        if (value_ != committed_) {
            value_ = committed_;
            emit valueChanged(value_);
        }
        emit outOfRange(v);
        committing_ = false;
        return false;
    }
    committed_ = v;
    setText(formatFixed(v, decimals_));
    if (value_ != v) {
        value_ = v;
        emit valueChanged(v);
    }
    committing_ = false;
    if (leaving)
        emit focusLost();
    return true;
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
    setText(formatFixed(0, decimals_));
}

ResultField::ResultField(const QString& objectName, int decimals, QWidget* parent)
    : ResultField(decimals, parent) {
    setObjectName(objectName);
}

void ResultField::setDecimals(int decimals) {
    decimals_ = std::max(decimals, 0);
    setText(formatFixed(value_, decimals_));
}

void ResultField::setValue(double value) {
    value_ = value;
    setText(formatFixed(value, decimals_));
}

void ResultField::clearValue() {
    value_ = 0;
    clear();
}

} // namespace gx::ui
