#pragma once
// frmHelpBrowser: the user manual (gx2025Help.pdf in the program folder) in a window of its own,
// beside the main window rather than inside it.
#include <QWidget>

class QPdfDocument;
class QPdfView;

namespace gx::ui {

class frmHelpBrowser : public QWidget {
    Q_OBJECT
public:
    explicit frmHelpBrowser(QWidget* parent = nullptr);

    QPdfView* viewer() const { return brwWebBrowser_; }
    QPdfDocument* document() const { return document_; }
    // The viewer's margin inside the window, in pixels: 100 twips across and down.
    QSize viewerMargin() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitViewer();

    QPdfDocument* document_ = nullptr;
    QPdfView* brwWebBrowser_ = nullptr;
};

} // namespace gx::ui
