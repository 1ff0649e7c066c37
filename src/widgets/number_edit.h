#pragma once
// Numeric edits of the calculator windows. Each one is configured from the field limits its
// model declares (gx::FieldSpec) and polices its own input:
//
//  - typed and pasted text is read by gx::readAmount (core/amount_text.h): digits grouped by
//    spaces or commas, "." or "," as the decimal mark, a leading "R" ("R 15 000,00");
//  - a keystroke or paste that the rule refuses, or that would give more digits before the mark
//    than `digits`, or a minus sign where the range has no negative numbers, is refused
//    outright: the text does not change, and the edit beeps and says in a tooltip what it
//    takes (inputRefused());
//  - a figure still being typed ("15 00") may stand in the box; committing it so is refused the
//    same way, and the edit goes back to the value it held;
//  - a value outside [minimum, maximum] can be typed, but is refused when the entry is committed
//    (Enter, or the focus leaving the edit): the edit goes back to the value it held before the
//    entry, reports valueChanged() with that value when the model had been told otherwise,
//    says in a tooltip which range it takes (unless setRangeCue(false): the window has its own
//    message), and then emits outOfRange() with the refused value, so the window can show its
//    message and put the focus back; with nobody listening to outOfRange() the edit also beeps;
//  - every change the user types that reads as an in-range number is reported at once by
//    valueChanged(); an empty box, a lone "-" or "." read as 0;
//  - an accepted commit shows the value in the edit's format, grouped as results are ("15000"
//    becomes "15 000.00" with two decimals) and emits focusLost() when it was the focus leaving.
//
// setValue() is the program speaking: it shows any value in full, whatever the digit count or
// range, and emits nothing.
//
// The edits show a value they hold as the result fields and printouts do: the whole part grouped
// in threes by spaces, a point and exactly `decimals` decimals ("42 679", "20.9", "-1 500.00");
// what is being typed stands as typed until the entry is committed. Figures are rounded for display
// by the one rule of core/display_rounding.h, as the printouts round them: half a cent away from
// zero, whole numbers with halves going to the even neighbour.
#include <QLineEdit>

#include "core/amount_text.h"
#include "core/field_spec.h"

namespace gx::ui {

// The display form of a number (gx::displayText): plain, fixed decimals, half a cent away from
// zero, halves to even for whole numbers, never "-0"; empty for NaN or infinity.
QString formatFixed(double value, int decimals);
// formatFixed with the whole part grouped in threes by spaces ("989 809 603.00").
QString formatGrouped(double value, int decimals);

// Text in a number edit read by the amount rule, surrounding spaces ignored.
gx::AmountReading readText(const QString& text, int decimals);

class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    // digits: most digits before the point (0: no limit beyond what a double holds exactly).
    // A range with minimum > maximum, or both 0, is no range: only the digit count limits.
    explicit NumberEdit(int decimals, QWidget* parent = nullptr);

    // Takes the control name (objectName), digits, decimals, minimum and maximum of `field`.
    void configure(const gx::FieldSpec& field);

    void setDigits(int digits);
    void setDecimals(int decimals);
    void setRange(double minimum, double maximum);
    int digits() const { return digits_; }
    int decimals() const { return decimals_; }
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    bool hasRange() const { return min_ <= max_ && !(min_ == 0 && max_ == 0); }

    // The last value accepted (typed in range, committed, or set by the program).
    double value() const { return value_; }
    void setValue(double value);

    // Commits what is typed now, as leaving the edit would (for tests and for windows that
    // act before the focus moves, e.g. on an access key).
    void commit();

    // Wide enough for the digit count, the point, the decimals and a sign.
    QSize sizeHint() const override;

    // What the edit takes, in words: the text of its tooltip after a refused entry.
    QString acceptsText() const;
    // Whether an out-of-range commit is told in a tooltip (on by default). A window that shows
    // its own message for the field turns it off.
    void setRangeCue(bool on) { rangeCue_ = on; }

signals:
    void valueChanged(double value);
    void outOfRange(double refused);
    // A keystroke, paste or commit was refused; `cue` is what the tooltip said.
    void inputRefused(const QString& cue);
    void focusGained();
    void focusLost();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTextEdited(const QString& text);
    bool inRange(double v) const;
    bool commitText(bool leaving);
    void cue(const QString& text, bool withBeep, bool leaving = false);

    int digits_ = 0;
    int decimals_ = 0;
    double min_ = 0;
    double max_ = 0;
    double value_ = 0;     // what the model was last told, or what the program set
    double committed_ = 0; // what a refused entry goes back to
    bool committing_ = false;
    bool rangeCue_ = true;
};

// Whole numbers (the old whole-number edit).
class IntegerEdit : public NumberEdit {
    Q_OBJECT
public:
    explicit IntegerEdit(QWidget* parent = nullptr) : NumberEdit(0, parent) {}
    explicit IntegerEdit(const gx::FieldSpec& field, QWidget* parent = nullptr) : NumberEdit(0, parent) {
        configure(field);
    }
};

// Numbers with a fixed count of decimals (the old decimal edit).
class DecimalEdit : public NumberEdit {
    Q_OBJECT
public:
    explicit DecimalEdit(int decimals = 2, QWidget* parent = nullptr) : NumberEdit(decimals, parent) {}
    explicit DecimalEdit(const gx::FieldSpec& field, QWidget* parent = nullptr)
        : NumberEdit(field.decimals, parent) {
        configure(field);
    }
};

// A result: a read-only, right-aligned number with a fixed count of decimals, its digits grouped
// by spaces as on the printouts (formatGrouped). It can take the focus (to copy the figure) but
// not be changed.
class ResultField : public QLineEdit {
    Q_OBJECT
public:
    explicit ResultField(int decimals = 0, QWidget* parent = nullptr);
    ResultField(const QString& objectName, int decimals, QWidget* parent = nullptr);

    void setDecimals(int decimals);
    int decimals() const { return decimals_; }
    void setValue(double value);
    double value() const { return value_; }
    // Shows nothing (a blank result).
    void clearValue();

private:
    int decimals_ = 0;
    double value_ = 0;
};

} // namespace gx::ui
