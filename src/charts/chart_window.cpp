/*
 * Shows the picture of a calculation in a separate window and ties that window to the calculator
 * that produces it. The link pulls a picture from its source function and keeps a copy, then
 * pushes that copy through the window into the view, which repaints. Copying and saving read the
 * picture back from the view, so they use the one on display. The kept copy outlives the picture
 * window, which is destroyed on closing and built anew at the next opening.
 */
#include "charts/chart_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "charts/chart_render.h"

namespace gx::charts {

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picChart"));
    setMinimumSize(320, 240);
    // Qt then no longer clears the background before painting, so paintEvent has to fill the whole
    // rectangle itself, or stale pixels would remain.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartView::setChart(const ChartData& data) {
    data_ = data;
    update();
}

void ChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (data_.empty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(rect(), Qt::AlignCenter, QString::fromLatin1(ChartWindow::kEmptyText));
        return;
    }
    paint(painter, data_, QRectF(rect()).adjusted(8, 8, -8, -8));
}

ChartWindow::ChartWindow(QWidget* owner, const QString& caption) : QWidget(owner, Qt::Window) {
    setObjectName(QLatin1String(kObjectName));
    // Closing destroys the object, so a pointer kept elsewhere must notice that; ChartLink holds a
    // QPointer, which turns null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption + QStringLiteral(" - Chart"));
    view_ = new ChartView(this);
    copy_ = new QPushButton(QStringLiteral("&Copy"), this);
    copy_->setObjectName(QStringLiteral("cmdCopy"));
    save_ = new QPushButton(QStringLiteral("&Save as..."), this);
    save_->setObjectName(QStringLiteral("cmdSave"));
    auto* close = new QPushButton(QStringLiteral("C&lose"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy_);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(buttons);
    connect(copy_, &QPushButton::clicked, this, &ChartWindow::copyToClipboard);
    connect(save_, &QPushButton::clicked, this, &ChartWindow::saveAs);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Starts empty, which also disables Copy and Save until a picture arrives.
    setChart(ChartData{});
}

void ChartWindow::setChart(const ChartData& data) {
    view_->setChart(data);
    copy_->setEnabled(!data.empty());
    save_->setEnabled(!data.empty());
}

void ChartWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ChartWindow::copyToClipboard() const {
    if (chart().empty())
        return;
    // The same 1.5 scale as writePng: one plot without title or notes is laid out at 720 by 300
    // and copied as 1080 by 450 pixels.
    const QSize size = (naturalSize(chart()) * 1.5).toSize();
    QApplication::clipboard()->setImage(toImage(chart(), size));
}

// False means either that there is no picture or that writing failed; the error text is not passed
// on.
bool ChartWindow::savePng(const QString& path) {
    return !chart().empty() && writePng(chart(), path);
}

bool ChartWindow::saveSvg(const QString& path) {
    return !chart().empty() && writeSvg(chart(), path);
}

void ChartWindow::saveAs() {
    if (chart().empty())
        return;
    QString filter;
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the picture"), QString(),
                                                      QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg)"),
                                                      &filter);
    if (path.isEmpty())
        return;
    // A known ending beats the chosen filter: "a.png" is written as PNG even under the SVG filter.
    // The filter decides only for other names, and no ending is added to them.
    const bool svg = path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive) ||
                     (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) && filter.contains(QStringLiteral("svg")));
    QString error;
    const bool ok = svg ? writeSvg(chart(), path, &error) : writePng(chart(), path, &error);
    if (!ok)
        QMessageBox::critical(this, QStringLiteral("Grossup 2025"),
                              QStringLiteral("The picture could not be saved as %1 (%2).").arg(path, error));
}

namespace {

// Puts `added` right after `anchor` in the layout that holds it; true when there is one.
bool insertAfter(QLayout* layout, QWidget* anchor, QWidget* added) {
    if (!layout)
        return false;
    if (auto* box = qobject_cast<QBoxLayout*>(layout)) {
        const int at = box->indexOf(anchor);
        if (at >= 0) {
            box->insertWidget(at + 1, added);
            return true;
        }
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        const int at = grid->indexOf(anchor);
        if (at >= 0) {
            // A grid of buttons: at the end of Print's row.
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(at, &row, &column, &rows, &columns);
            // columnCount() is one past the grid's last column, so with columns 0 to 2 the button
            // opens column 3 and cannot land on an occupied cell.
            grid->addWidget(added, row, grid->columnCount());
            return true;
        }
    }
    // The anchor is not directly in this layout, so nested ones are searched depth first; an item
    // that is a widget or a spacer has no layout and ends in the null check above.
    for (int i = 0; i < layout->count(); ++i)
        if (insertAfter(layout->itemAt(i)->layout(), anchor, added))
            return true;
    return false;
}

} // namespace

// The link is a child of `window` and is deleted with it. `print` must already have a parent
// widget, since its layout is searched.
ChartLink::ChartLink(QWidget* window, QPushButton* print, Source picture)
    : QObject(window), window_(window), picture_(std::move(picture)) {
    QWidget* row = print->parentWidget();
    button_ = new QPushButton(QStringLiteral("&Diagram"), row);
    button_->setObjectName(QStringLiteral("cmdChart"));
    button_->setToolTip(QStringLiteral("The picture of the last calculation, in a window of its own"));
    if (!insertAfter(row->layout(), print, button_)) {
        // A window placed by coordinates: the button goes to the right of Print.
        button_->setGeometry(print->geometry().translated(print->width() + 6, 0));
    }
    QWidget::setTabOrder(print, button_);
    connect(button_, &QPushButton::clicked, this, &ChartLink::open);
    // Qt runs slots in the order they were connected, so the window's own Calculate handler must
    // be connected before the link is made, or refresh would fetch the previous results.
    if (auto* calculate = window->findChild<QPushButton*>(QStringLiteral("cmdCalculate")))
        connect(calculate, &QPushButton::clicked, this, &ChartLink::refresh);
}

// The source is asked even while no picture window exists, so that a later open() has the latest
// picture.
void ChartLink::refresh() {
    last_ = picture_();
    if (chartWindow_)
        chartWindow_->setChart(last_);
}

void ChartLink::blank() {
    last_ = ChartData{};
    if (chartWindow_)
        chartWindow_->setChart(last_);
}

// Shows the kept picture without asking the source, so opening never brings up figures that no
// refresh has delivered.
void ChartLink::open() {
    if (!chartWindow_) {
        chartWindow_ = new ChartWindow(window_, window_->windowTitle());
        chartWindow_->resize(chartWindow_->sizeHint());
    }
    chartWindow_->setChart(last_);
    chartWindow_->show();
    chartWindow_->raise();
    chartWindow_->activateWindow();
}

} // namespace gx::charts
