#pragma once
// A date edit showing dd/mm/yyyy in a fixed mask, with an earliest and a latest date that the
// window may move at run time (a start date whose latest date follows the end date, and so on).
//
// An entry is judged when it is committed (Enter, or the focus leaving the edit), and only when
// the user typed it. A refused entry puts back the date the edit held before and emits one of
// two separate signals: notADate() for text that names no calendar day (or an empty box, unless
// empty is allowed), outOfRange() for a real date outside [minimumDate, maximumDate]. The window
// shows its message and puts the focus back.
//
// While typing, each complete in-range date is reported at once by dateChanged(). setDate() is
// the program speaking: it shows any date, in range or not, and emits nothing. Moving the limits
// never changes the date shown.
#include <QDate>
#include <QLineEdit>
#include <optional>

#include "core/field_spec.h"

namespace gx::ui {

// Day numbers count days from 30/12/1899 (day 0), as the calculators hold dates.
QDate dateFromDayNumber(double dayNumber);
double dayNumberFromDate(const QDate& date);

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    // Takes the control name and, unless both are 0, the range (min and max as day numbers).
    explicit DateEdit(const gx::FieldSpec& field, QWidget* parent = nullptr);
    void configure(const gx::FieldSpec& field);

    // The accepted date; null when the edit is empty.
    QDate date() const { return value_; }
    void setDate(const QDate& date); // a null date empties the edit
    bool isEmpty() const { return value_.isNull(); }

    std::optional<double> dayNumber() const;
    void setDayNumber(double dayNumber);

    // A null limit means no limit on that side.
    void setMinimumDate(const QDate& date) { min_ = date; }
    void setMaximumDate(const QDate& date) { max_ = date; }
    void setDateRange(const QDate& earliest, const QDate& latest);
    QDate minimumDate() const { return min_; }
    QDate maximumDate() const { return max_; }

    // Whether clearing the box is an accepted entry (dateChanged with a null date) rather than
    // "not a date". Off unless set.
    void setAllowEmpty(bool allow) { allowEmpty_ = allow; }
    bool allowEmpty() const { return allowEmpty_; }

    // Commits what is typed now, as leaving the edit would.
    void commit();

    QSize sizeHint() const override;

    static constexpr const char* kFormat = "dd/MM/yyyy";

signals:
    void dateChanged(const QDate& date);
    void notADate();
    void outOfRange(const QDate& refused);
    void focusGained();
    void focusLost();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTextEdited(const QString& text);
    bool inRange(const QDate& d) const;
    bool typedIsEmpty() const;
    QDate typedDate() const;
    void show(const QDate& d);
    void revert();
    bool commitText(bool leaving);

    QDate value_;     // what the window was last told, or what the program set
    QDate committed_; // what a refused entry goes back to
    QDate min_;
    QDate max_;
    bool allowEmpty_ = false;
    bool committing_ = false;
};

} // namespace gx::ui
