/*
 * Keeps two dates behind the text: value_ follows the typing as soon as it gives an acceptable
 * date, while committed_ moves only on an accepted commit or setDate(). Typing runs through
 * onTextEdited(), which never refuses anything; Enter and loss of focus run through commitText(),
 * which adopts the entry or goes back to committed_.
 */
#include "widgets/date_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

#include "taxengine/day_number.h"

namespace gx::ui {

namespace {
const QDate kDayZero(1899, 12, 30);
}

QDate dateFromDayNumber(double dayNumber) {
    if (!std::isfinite(dayNumber))
        return {};
    // The fraction is dropped towards the past: 1.75 gives day 1, 31/12/1899, and -0.5 gives day
    // -1, 29/12/1899.
    return kDayZero.addDays(static_cast<qint64>(std::floor(dayNumber)));
}

double dayNumberFromDate(const QDate& date) {
    return static_cast<double>(kDayZero.daysTo(date));
}

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    // Every digit optional, so a half-typed date can be committed and reported as not a date.
    setInputMask(QStringLiteral("00/00/0000;_"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QLineEdit::textEdited, this, &DateEdit::onTextEdited);
}

DateEdit::DateEdit(const gx::FieldSpec& field, QWidget* parent) : DateEdit(parent) {
    configure(field);
}

void DateEdit::configure(const gx::FieldSpec& field) {
    if (!field.control.empty())
        setObjectName(QString::fromStdString(field.control));
    if (field.min != 0 || field.max != 0)
        setDateRange(dateFromDayNumber(field.min), dateFromDayNumber(field.max));
}

void DateEdit::setDateRange(const QDate& earliest, const QDate& latest) {
    min_ = earliest;
    max_ = latest;
}

void DateEdit::show(const QDate& d) {
    if (d.isValid())
        setText(d.toString(QLatin1String(kFormat)));
    else
        clear();
}

void DateEdit::setDate(const QDate& date) {
    value_ = date.isValid() ? date : QDate();
    // Both dates move together, so a later refusal returns to this one. Changing the text from
    // code does not raise textEdited, so onTextEdited() stays out of it.
    committed_ = value_;
    show(value_);
}

std::optional<double> DateEdit::dayNumber() const {
    if (value_.isNull())
        return std::nullopt;
    return dayNumberFromDate(value_);
}

void DateEdit::setDayNumber(double dayNumber) {
    setDate(dateFromDayNumber(dayNumber));
}

bool DateEdit::inRange(const QDate& d) const {
    return (min_.isNull() || d >= min_) && (max_.isNull() || d <= max_);
}

bool DateEdit::typedIsEmpty() const {
    // The mask's separators stay when the digits are gone.
    const QString t = text();
    for (QChar c : t)
        if (c.isDigit())
            return false;
    return true;
}

QDate DateEdit::typedDate() const {
    // The mask's blanks are left out of text(): "1_/6_/2024" reads "1/6/2024". A day and a month
    // of one digit name the same day as their two-digit forms; the year takes all four digits.
    const auto day = gx::parseDate(text().toStdString());
    return day ? dateFromDayNumber(*day) : QDate();
}

void DateEdit::onTextEdited(const QString&) {
    if (typedIsEmpty()) {
        if (allowEmpty_ && !value_.isNull()) {
            value_ = QDate();
            emit dateChanged(value_);
        }
        return;
    }
    const QDate d = typedDate();
    // Half-typed or out-of-range text is passed over silently, since the user may still be typing;
    // value_ keeps the last good date meanwhile.
    if (!d.isValid() || !inRange(d) || d == value_)
        return;
    value_ = d;
    emit dateChanged(d);
}

void DateEdit::revert() {
    show(committed_);
    // Listeners may already have been told of a date that is now withdrawn. With 01/06/2024
    // committed, typing an in-range 05/06/2024 and then committing a refused text reports the 5th,
    // and afterwards the 1st again.
    if (value_ != committed_) {
        value_ = committed_;
        emit dateChanged(value_);
    }
}

bool DateEdit::commitText(bool leaving) {
    // A handler of the signals below may open a box or move the focus, which comes back here
    // through focusOutEvent(); the flag makes that nested call do nothing.
    if (committing_)
        return true;
    // Typing sets the modified flag and setText() resets it, so a date shown by the program is not
    // judged, whatever the limits.
    if (!isModified()) {
        if (leaving)
            emit focusLost();
        return true;
    }
    committing_ = true;
    QDate accepted;
    if (typedIsEmpty()) {
        if (!allowEmpty_) {
            revert();
            emit notADate();
            committing_ = false;
            return false;
        }
    } else {
        const QDate d = typedDate();
        if (!d.isValid()) {
            revert();
            emit notADate();
            committing_ = false;
            return false;
        }
        if (!inRange(d)) {
            revert();
            emit outOfRange(d);
            committing_ = false;
            return false;
        }
        accepted = d;
    }
    // Both fields are settled before or as the signal goes out, and nothing is written to them
    // afterwards, so a handler that calls setDate() has the last word.
    committed_ = accepted;
    show(accepted);
    if (value_ != accepted) {
        value_ = accepted;
        emit dateChanged(accepted);
    }
    committing_ = false;
    // A refused entry has returned before this point, so it never emits focusLost().
    if (leaving)
        emit focusLost();
    return true;
}

void DateEdit::commit() {
    commitText(false);
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    emit focusGained();
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
        return;
    commitText(true);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    // Commits before the base class can emit returnPressed(), so listeners to that signal find the
    // entry already judged.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        commitText(false);
    QLineEdit::keyPressEvent(event);
}

QSize DateEdit::sizeHint() const {
    QSize s = QLineEdit::sizeHint();
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const int text = fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000"));
    return {style()->sizeFromContents(QStyle::CT_LineEdit, &opt, QSize(text + 8, s.height()), this).width(),
            s.height()};
}

} // namespace gx::ui
