/*
 * Shows a finished report one page at a time in its own window and lets the user page, zoom, print
 * it or save it as a PDF. The window holds the report, the page index, the zoom factor and the fit
 * mode; the page widget holds no copy and reads them back each time it measures or paints itself.
 * Toolbar, zoom box and keys change that state and then call refresh(), which brings the label,
 * the buttons and the page widget into line. While a fit mode is on, a resize of the scroll area's
 * viewport works the zoom out again.
 */
#include "printing/preview_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/message.h"
#include "printing/report_runner.h"
#include "widgets/message_box.h"

namespace gx::ui {

namespace {

// Both a typed-in factor and a computed fit are clamped to this range, so a fit in a very small
// window stops at 0.25 and the page then scrolls.
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
constexpr int kMargin = 16; // grey border around the page

const double kZoomSteps[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

// Runs the same drawing once per size, so each pixmap is drawn sharp and not scaled from another.
// The callback works in a 32 by 32 square whatever the size: at 16 pixels the scale is 0.5, so a
// point at 24 lands on pixel 12.
QIcon drawnIcon(const std::function<void(QPainter&)>& draw) {
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        draw(p);
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon printerIcon() {
    return drawnIcon([](QPainter& p) {
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 4, 14, 10)); // paper in
        p.setBrush(QColor(120, 125, 135));
        // Order matters: the body starts at y 12 and covers the end of the paper above, which
        // reaches 14, while the outgoing sheet is drawn after it and lies on top.
        p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2); // body
        p.setBrush(Qt::white);
        p.drawRect(QRectF(9, 20, 14, 9)); // paper out
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.drawLine(QPointF(12, 23.5), QPointF(20, 23.5));
        p.drawLine(QPointF(12, 26), QPointF(18, 26));
        p.setBrush(QColor(90, 200, 90));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(25, 16), 1.5, 1.5);
    });
}

} // namespace

// The page on screen: the current page of the report, painted at the window's zoom on a
// grey desk.
class PreviewPage : public QWidget {
public:
    // The window pointer is borrowed: the page is a descendant of that window and does not outlive
    // it. WA_OpaquePaintEvent stops Qt from clearing the background, so paintEvent must cover the
    // whole widget itself.
    explicit PreviewPage(const PreviewWindow* window) : window_(window) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setObjectName(QStringLiteral("previewPage"));
    }

    // Points are 1/72 inch, so at 96 dots per inch and zoom 1 a page 595 points wide takes 595 /
    // 72 * 96, about 793 pixels. The result is linear in the zoom, which applyFit relies on.
    QSizeF pagePixels(double zoom) const {
        const QSizeF points = window_->report().pageSizePoints();
        const double perPoint = logicalDpiX() / 72.0 * zoom;
        return {points.width() * perPoint, points.height() * perPoint};
    }

    void updateSize() {
        const QSizeF page = pagePixels(window_->zoom());
        // Part pixels round up so that no page edge is cut off. Taking off 0.01 first keeps
        // floating-point noise from adding a pixel: 816.000001 gives 816, not 817, which could
        // otherwise bring up a scroll bar on a page fitted exactly.
        setFixedSize(static_cast<int>(std::ceil(page.width() - 0.01)) + 2 * kMargin,
                     static_cast<int>(std::ceil(page.height() - 0.01)) + 2 * kMargin);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Filled before the check for pages, because an empty report must still paint every pixel.
        p.fillRect(rect(), QColor(128, 128, 128));
        if (window_->pageCount() <= 0)
            return;
        const QSizeF page = pagePixels(window_->zoom());
        const QRectF target(kMargin, kMargin, page.width(), page.height());
        // The shadow sticks out 3 pixels to the right and below, well within the margin of 16.
        p.fillRect(target.translated(3, 3), QColor(70, 70, 70)); // shadow
        p.fillRect(target, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        window_->report().paintPage(p, window_->currentPage(), target);
    }

private:
    const PreviewWindow* window_;
};

QIcon PreviewWindow::suitcaseIcon() {
    return drawnIcon([](QPainter& p) {
        const QColor leather(139, 90, 43);
        const QColor dark(92, 56, 22);
        // Handle.
        p.setPen(QPen(dark, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(11.5, 4.5, 9, 7), 2.5, 2.5);
        // Body.
        p.setPen(QPen(dark, 1.5));
        p.setBrush(leather);
        // Drawn from y 9.5, over the lower end of the handle, which reaches 11.5, so that the
        // handle seems to come out of the body.
        p.drawRoundedRect(QRectF(2.5, 9.5, 27, 19), 3, 3);
        // Straps and the clasp.
        p.setPen(QPen(dark, 2));
        p.drawLine(QPointF(9, 10), QPointF(9, 28));
        p.drawLine(QPointF(23, 10), QPointF(23, 28));
        p.setPen(QPen(QColor(70, 50, 20), 1));
        p.setBrush(QColor(230, 190, 60));
        p.drawRect(QRectF(14, 13, 4, 3.5));
    });
}

PreviewWindow::PreviewWindow(gx::report::Report report, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), report_(std::move(report)) {
    setObjectName(QLatin1String(kObjectName));
    // Closing the window destroys it, so it must be created with new, and a pointer kept by a
    // caller is dead after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    auto* exportAction = bar->addAction(suitcaseIcon(), tr("Export"));
    exportAction->setObjectName(QStringLiteral("actExport"));
    exportAction->setToolTip(tr("Export the report to a PDF file"));
    connect(exportAction, &QAction::triggered, this, &PreviewWindow::exportWithDialog);

    auto* printAction = bar->addAction(printerIcon(), tr("Print"));
    printAction->setObjectName(QStringLiteral("actPrint"));
    printAction->setToolTip(tr("Print the report"));
    connect(printAction, &QAction::triggered, this, &PreviewWindow::printWithDialog);
    bar->addSeparator();

    first_ = bar->addAction(style()->standardIcon(QStyle::SP_MediaSkipBackward), tr("First page"));
    previous_ = bar->addAction(style()->standardIcon(QStyle::SP_MediaSeekBackward), tr("Previous page"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    pageLabel_->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(pageLabel_);
    next_ = bar->addAction(style()->standardIcon(QStyle::SP_MediaSeekForward), tr("Next page"));
    last_ = bar->addAction(style()->standardIcon(QStyle::SP_MediaSkipForward), tr("Last page"));
    // The four handlers may ask for a page outside the report; showPage clamps the index.
    connect(first_, &QAction::triggered, this, [this] { showPage(0); });
    connect(previous_, &QAction::triggered, this, [this] { showPage(page_ - 1); });
    connect(next_, &QAction::triggered, this, [this] { showPage(page_ + 1); });
    connect(last_, &QAction::triggered, this, [this] { showPage(pageCount() - 1); });
    bar->addSeparator();

    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("zoom"));
    // Each entry carries its zoom factor as item data. The two fit entries carry -1 and -2, which
    // no real factor can equal; onZoomChosen tells them apart by these values.
    for (double z : kZoomSteps)
        zoomBox_->addItem(QStringLiteral("%1%").arg(static_cast<int>(z * 100)), z);
    zoomBox_->addItem(tr("Page width"), -1.0);
    zoomBox_->addItem(tr("Whole page"), -2.0);
    // Selects "Page width", the last entry but one, to match the fit mode the window starts with.
    // An entry added after it needs this index changed.
    zoomBox_->setCurrentIndex(zoomBox_->count() - 2);
    // The activated signal comes only from a choice by the user, so setting the index in code does
    // not zoom. It also comes when the current entry is picked again, which repeats the fit.
    connect(zoomBox_, &QComboBox::activated, this, &PreviewWindow::onZoomChosen);
    bar->addWidget(zoomBox_);

    // This action has no button; adding it to the window is what makes Escape work there.
    auto* close = new QAction(tr("Close"), this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);

    view_ = new PreviewPage(this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("previewScroll"));
    scroll_->setWidget(view_);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setFrameShape(QFrame::NoFrame);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll_, 1);

    // A portrait page at a readable size, within the screen.
    QSize size(860, 960);
    // Takes at most nine tenths of the screen's free area in each direction: with 1280 by 700 free
    // the limit is 1152 by 630, and the window opens at 860 by 630. With no screen the size stays
    // as it is.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
    // The fit is worked out when the view has its size: on first show and on every resize of
    // the viewport, not now, while the viewport still has the size of a widget never laid out.
    scroll_->viewport()->installEventFilter(this);
    // Needs the label, the actions and the page widget, so it comes after all of them are made.
    refresh();
}

bool PreviewWindow::eventFilter(QObject* watched, QEvent* event) {
    // A zoom chosen as a fixed factor has fit mode None and survives a resize.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && fit_ != Fit::None) {
        const double before = zoom_;
        applyFit();
        // Resizing the page can show or hide a scroll bar and so resize the viewport again. The
        // fit does not depend on the bars shown, so the second pass finds the same zoom and stops
        // here.
        if (zoom_ != before)
            refresh();
    }
    return QWidget::eventFilter(watched, event);
}

// Must follow every change of the page index or the zoom. On the last of 3 pages the index is 2,
// so the label says 3 of 3 and Next is off because 2 + 1 < 3 fails; with no pages all four buttons
// are off.
void PreviewWindow::refresh() {
    const int count = pageCount();
    pageLabel_->setText(count > 0 ? tr("Page %1 of %2").arg(page_ + 1).arg(count) : tr("No pages"));
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < count);
    last_->setEnabled(page_ + 1 < count);
    view_->updateSize();
}

void PreviewWindow::showPage(int index) {
    const int count = pageCount();
    // An empty report is handled apart because std::clamp needs an upper bound no lower than the
    // lower one, and count - 1 would be -1.
    page_ = count > 0 ? std::clamp(index, 0, count - 1) : 0;
    refresh();
    // A new page starts at its top; the horizontal position is kept.
    scroll_->verticalScrollBar()->setValue(0);
}

void PreviewWindow::setZoom(double zoom) {
    // Without this the next resize would replace the chosen factor with a fitted one.
    fit_ = Fit::None;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    refresh();
}

void PreviewWindow::fitWidth() {
    // The mode is stored, not just applied once, so that later resizes repeat the fit.
    fit_ = Fit::Width;
    applyFit();
    refresh();
}

void PreviewWindow::fitPage() {
    fit_ = Fit::Page;
    applyFit();
    refresh();
}

// Sets only the zoom; the caller refreshes. It leaves the zoom alone when no fit is on or the page
// has no size, which also avoids dividing by zero.
void PreviewWindow::applyFit() {
    if (fit_ == Fit::None)
        return;
    const QSizeF at1 = view_->pagePixels(1.0);
    if (at1.width() <= 0 || at1.height() <= 0)
        return;
    // The room with no scroll bar shown, so that a bar coming or going does not change the fit.
    const QSize room = scroll_->maximumViewportSize() - QSize(2 * kMargin, 2 * kMargin);
    // Leave room for the vertical scroll bar that a page taller than the window needs.
    const int bar = fit_ == Fit::Width ? scroll_->verticalScrollBar()->sizeHint().width() : 0;
    // With a page of 800 by 1100 pixels at zoom 1, room of 816 by 900 and a bar of 16, the width
    // fit gives (816 - 16) / 800 = 1. The whole-page fit reserves no bar and takes the smaller of
    // 816 / 800 and 900 / 1100, about 0.82.
    double z = (room.width() - bar) / at1.width();
    if (fit_ == Fit::Page)
        z = std::min(z, room.height() / at1.height());
    zoom_ = std::clamp(z, kMinZoom, kMaxZoom);
}

void PreviewWindow::onZoomChosen(int index) {
    const double z = zoomBox_->itemData(index).toDouble();
    // Comparing doubles exactly is fine here: the markers are stored and read back without
    // arithmetic.
    if (z == -1.0)
        fitWidth();
    else if (z == -2.0)
        fitPage();
    else
        setZoom(z);
}

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        showPage(page_ + 1);
        return;
    case Qt::Key_PageUp:
        showPage(page_ - 1);
        return;
    case Qt::Key_Home:
        // Plain Home and End go on to the base class; only with Ctrl do they jump to the first or
        // last page.
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            showPage(pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

std::optional<std::string> PreviewWindow::exportPdf(const QString& path) const {
    // An empty result means success; otherwise the caller gets the report's own error text. No
    // dialog is shown here.
    if (auto error = report_.writePdf(path))
        return error->message;
    return std::nullopt;
}

void PreviewWindow::exportWithDialog() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the documents folder is unknown or does not exist.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    QString base = report_.title();
    // With no report title the name comes from the window title up to its first hyphen, so
    // "Payslip - March" gives "Payslip".
    if (base.isEmpty())
        base = windowTitle().section(QLatin1Char('-'), 0, 0).trimmed();
    if (base.isEmpty())
        base = QStringLiteral("Report");
    // These characters are not allowed in Windows file names, and a slash would be read as a
    // folder: "Tax 1/2" becomes "Tax 1_2".
    base.replace(QRegularExpression(QStringLiteral(R"([\\/:*?"<>|])")), QStringLiteral("_"));
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export report"), QDir(folder).filePath(base + ".pdf"), tr("PDF files (*.pdf)"));
    // An empty path means the user cancelled, so nothing is written or reported.
    if (path.isEmpty())
        return;
    // "report" becomes "report.pdf", while "report.PDF" is kept as typed.
    const QString file = path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? path : path + ".pdf";
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto error = exportPdf(file);
    // Override cursors stack, so each set needs its restore; it comes before the messages so that
    // they do not appear under a wait cursor.
    QApplication::restoreOverrideCursor();
    if (error) {
        showMessage(this, gx::Message{gx::kProgramTitle,
                                      "The report could not be exported to " +
                                          QDir::toNativeSeparators(file).toStdString() + ".\n\n" + *error,
                                      gx::Message::Icon::Error,
                                      {}});
        return;
    }
    showMessage(
        this, gx::Message{gx::kProgramTitle,
                          "The report was exported to " + QDir::toNativeSeparators(file).toStdString() + ".",
                          gx::Message::Icon::Information,
                          {}});
}

void PreviewWindow::printWithDialog() {
    printReport(this, report_, windowTitle(), true);
}

// Asks Qt for its top-level widgets, so there is no list of windows to keep up to date. The
// visibility test leaves out a window that has been closed but not yet deleted.
QList<PreviewWindow*> PreviewWindow::openWindows() {
    QList<PreviewWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible())
            found.append(p);
    return found;
}

} // namespace gx::ui
