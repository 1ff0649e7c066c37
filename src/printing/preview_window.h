#pragma once
// The preview of a printout: one page at a time with page navigation and zoom, an export button
// (the suitcase) that writes a PDF, and a print button. A window of its own (objectName
// `frmPreview`), not modal, deleted when closed; its title is the printout's preview title.
#include <QString>
#include <QWidget>
#include <optional>
#include <string>

#include "report/report.h"

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;

namespace gx::ui {

class PreviewPage;

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    PreviewWindow(gx::report::Report report, const QString& title, QWidget* parent = nullptr);

    static constexpr const char* kObjectName = "frmPreview";

    const gx::report::Report& report() const { return report_; }
    int pageCount() const { return report_.pageCount(); }
    int currentPage() const { return page_; } // 0-based
    void showPage(int index);                 // clamped to the pages there are

    // Zoom factor (1 = the page at its printed size on screen); 0.25 to 4.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();

    // Writes the report as a PDF at `path` without asking; an error names what failed.
    std::optional<std::string> exportPdf(const QString& path) const;

    // The export button: asks for a file name, writes the PDF and says how it went.
    void exportWithDialog();
    // The print button: the printer dialog, then the printer (a message when there is none).
    void printWithDialog();

    // Every preview window now open, newest last.
    static QList<PreviewWindow*> openWindows();

    // The icon of the export button: a suitcase.
    static QIcon suitcaseIcon();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Fit { None, Width, Page };
    void refresh();
    void applyFit();
    void onZoomChosen(int index);

    gx::report::Report report_;
    int page_ = 0;
    double zoom_ = 1.0;
    Fit fit_ = Fit::Width;
    QScrollArea* scroll_ = nullptr;
    PreviewPage* view_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QAction* first_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
};

} // namespace gx::ui
