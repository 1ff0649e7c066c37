#include "shell/ui/help_browser.h"

#include <QGuiApplication>
#include <QPdfDocument>
#include <QPdfView>
#include <QScreen>

#include "core/program_folder.h"
#include "shell/ui/twips.h"

namespace gx::ui {

frmHelpBrowser::frmHelpBrowser(QWidget* parent)
    // A window of its own without a minimise button; tied to the main window, so it gets no task
    // bar entry of its own.
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmHelpBrowser");
    setWindowTitle("Grossup Help");
    setAttribute(Qt::WA_DeleteOnClose);

    document_ = new QPdfDocument(this);
    brwWebBrowser_ = new QPdfView(this);
    brwWebBrowser_->setObjectName("brwWebBrowser");
    brwWebBrowser_->setPageMode(QPdfView::PageMode::MultiPage);
    brwWebBrowser_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    brwWebBrowser_->setDocument(document_);

    const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    resize(qMin(avail.width() * 3 / 4, twipsX(this, 12000)), avail.height() * 7 / 8);

    // A missing or broken document is not reported: the viewer then simply shows no pages.
    document_->load(QString::fromStdString(programFile("gx2025Help.pdf")));
    fitViewer();
}

QSize frmHelpBrowser::viewerMargin() const {
    return QSize(twipsX(this, 100), twipsY(this, 100));
}

void frmHelpBrowser::fitViewer() {
    const QSize margin = viewerMargin();
    // Centred, so the 100 twips show as an even border.
    brwWebBrowser_->setGeometry(margin.width() / 2, margin.height() / 2, qMax(0, width() - margin.width()),
                                qMax(0, height() - margin.height()));
}

void frmHelpBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitViewer();
}

} // namespace gx::ui
