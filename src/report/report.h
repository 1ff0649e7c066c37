#pragma once
// The report engine: a text template (*.rpt) laid over one table of the report-data store,
// painted to the preview, to a PDF file or to a printer. The template format is described in
// docs/templates.md.
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>
#include <string>
#include <variant>

#include "core/chart_data.h"
#include "store/report_store.h"

class QIODevice;

namespace gx::report {

struct Error {
    std::string message; // names the missing file, table or column
};

struct Layout; // the laid-out pages (private to the engine)

// One text as the engine draws it on a page, in points from the page's top left corner.
struct DrawnText {
    QString text;
    QRectF rect;   // its advance from its ascent to its descent, as drawn (after any shrinking)
    QRectF column; // where the template lets it stand: a row cell's column (the room between its
                   // neighbours' stops), otherwise the width between the margins; at rect's height
    int line = 0;  // the template line that drew it; 0 for a footer
    int cell = -1; // a row's cell (0-based), -1 for a text, band or footer line
    double scale = 1; // below 1 where a figure was drawn smaller to fit its column
};

// Everything one page draws that can collide: its texts and its pictures.
struct DrawnPage {
    QSizeF size; // the page, points
    std::vector<DrawnText> texts;
    std::vector<QRectF> pictures;
};

class Report {
public:
    // Finds templateName in programFolder without regard to case, reads its table from the
    // SQLite store at storePath, lays the pages out.
    // `chart` is the printout's picture, drawn where the template has a chart element (an
    // empty one leaves no gap).
    static std::variant<Report, Error> load(const std::string& programFolder, const std::string& templateName,
                                            const std::string& storePath, const ChartData& chart = {});
    // The same, reading the tables through `read` (a print that holds the store while it lays
    // its page out from the rows it has just written).
    static std::variant<Report, Error> load(const std::string& programFolder, const std::string& templateName,
                                            const ReportTableReader& read, const ChartData& chart = {});

    Report(const Report&);
    Report& operator=(const Report&);
    Report(Report&&) noexcept;
    Report& operator=(Report&&) noexcept;
    ~Report();

    int pageCount() const;
    QSizeF pageSizePoints() const;
    // Scales the page into target, keeping its proportions (for the preview window).
    void paintPage(QPainter& painter, int pageIndex, const QRectF& target) const;
    // Writes the whole file beside the target first and puts it in place only when every byte
    // was written, so a full disk or a size limit leaves no half file under the name; a target
    // that is not a regular file (a device, a pipe) is written directly, every write checked.
    std::optional<Error> writePdf(const QString& path) const;
    // The PDF into an open device (the bytes only; the caller owns the device's errors).
    std::optional<Error> writePdf(QIODevice& device) const;
    std::optional<Error> print(QPrinter& printer) const;
    // On the paper the user chose instead of the template's own, the page scaled to fit it.
    std::optional<Error> print(QPrinter& printer, const QPageSize& paper) const;

    // The template's own title line (the "title" directive), empty when it has none.
    QString title() const;

    // What page pageIndex (0-based) draws, laid out exactly as it is painted; empty when there
    // is no such page.
    DrawnPage drawnPage(int pageIndex) const;

private:
    Report();
    std::shared_ptr<const Layout> layout_;
};

// The file in folder whose name equals name without regard to case; empty when absent.
QString findFileNoCase(const QString& folder, const QString& name);

// Formats value by a picture such as "# ### ### ##0.00" (space-grouped, two decimals),
// "0", "0.0", "#0.00 %" (value shown as is, followed by the percent sign). Halves round away
// from zero; negatives get a leading minus.
QString formatNumber(double value, const QString& pattern);

} // namespace gx::report
