#pragma once
// The picture of a calculator window in a window of its own (frmChart), and the Chart button
// that opens it. The calculator window hands over a function that gives its model's picture;
// the link asks it again after every Calculate while the picture window is open.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/chart_data.h"

class QKeyEvent;
class QLabel;
class QPushButton;

namespace gx::charts {

// Draws a picture to fit the widget; says what to do while there is none.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent = nullptr);
    void setChart(const ChartData& data);
    const ChartData& chart() const { return data_; }
    QSize sizeHint() const override { return {760, 520}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ChartData data_;
};

class ChartWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kObjectName = "frmChart";
    static constexpr const char* kEmptyText = "Press Calculate to draw the picture.";

    // A window of its own that belongs to `owner` (it closes with it).
    ChartWindow(QWidget* owner, const QString& caption);

    void setChart(const ChartData& data);
    const ChartData& chart() const { return view_->chart(); }

    // The buttons' work, callable without the file dialog.
    void copyToClipboard() const;
    bool savePng(const QString& path);
    bool saveSvg(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* event) override; // Esc closes it, as it does a dialog

private:
    void saveAs();

    ChartView* view_;
    QPushButton* copy_;
    QPushButton* save_;
};

// The Chart button of a calculator window (cmdChart, "&Diagram"), put right after `print` in its
// row, and the picture window it opens. After each click of the window's cmdCalculate the open
// picture is drawn again from `picture` (an empty one, after a refused Calculate, clears it);
// blank() clears it when the window's results go out of date.
// Until a Calculate of this window has given a picture, the window shows none.
class ChartLink : public QObject {
    Q_OBJECT
public:
    using Source = std::function<ChartData()>;
    ChartLink(QWidget* window, QPushButton* print, Source picture);

    QPushButton* button() const { return button_; }
    ChartWindow* chartWindow() const { return chartWindow_; }
    // Asks the model again (after a Calculate); the windows call it themselves where their
    // Calculate is not the cmdCalculate button.
    void refresh();
    void open();
    // The window's results went out of date: the picture of them goes too, until the next
    // Calculate (connect the window's out-of-date signal here).
    void blank();

private:
    QWidget* window_;
    QPushButton* button_;
    Source picture_;
    ChartData last_;
    QPointer<ChartWindow> chartWindow_;
};

} // namespace gx::charts
