#pragma once
// The engine's own types, shared by its three steps: the template parser (report_template.cpp),
// the data and formatting step (report_data.cpp) and the page composer and painter
// (report_layout.cpp). Nothing outside src/report includes this.
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <variant>
#include <vector>

#include "core/chart_data.h"
#include "report/report.h"
#include "store/sqlite_db.h"

namespace gx::report {

namespace detail {

// Layout works in twentieths of a point, fine enough that integer font pixel sizes carry
// fractional point sizes and that hinting plays no part in the measured widths.
constexpr double kUnitsPerPoint = 20.0;
constexpr double kPointsPerMm = 72.0 / 25.4;

inline double mmToUnits(double mm) {
    return mm * kPointsPerMm * kUnitsPerPoint;
}
inline double ptToUnits(double pt) {
    return pt * kUnitsPerPoint;
}

// ---------------------------------------------------------------- template syntax

enum class Align { Left, Center, Right };

struct TabStop {
    double x = 0; // units from the left margin
    Align align = Align::Left;
};

struct Condition {
    bool negate = false;
    QString column;
};

struct Element {
    enum Kind { Text, Band, Row, Rule, Space, NewPage, Repeat, Carry, Release, Chart } kind = Text;
    int line = 0;
    QString style;
    Align align = Align::Left;
    QStringList cells; // Text/Band: one; Row: one per tab stop
    std::vector<TabStop> tabs;
    double amount = 0;         // Space: units; Rule: pen width in units
    double from = -1, to = -1; // Rule: optional extent in units from the left margin
    double width = -1;         // Chart: units, -1 for the width between the margins
    QColor color;              // Band fill
    std::optional<Condition> condition;
    QString table; // Repeat
    std::vector<Element> children;
};

struct StyleDef {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 10;
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;
};

struct Footer {
    QString style;
    Align align = Align::Left;
    QString content;
};

struct Template {
    QString fileName;
    QString table;
    QString title;
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double left = mmToUnits(20), top = mmToUnits(20), right = mmToUnits(20), bottom = mmToUnits(20);
    double lineFactor = 1.2;
    std::map<QString, StyleDef> styles;
    std::vector<Footer> footers;
    std::vector<Element> body;
};

// A column a template reads, checked against the store before anything is laid out.
struct ColumnUse {
    QString column;
    QString repeatTable; // empty: the template's table
    int line;
    bool sum = false; // {sum:COLUMN}: any table the template reads may hold it
};

struct ParsedTemplate {
    Template tpl;
    std::vector<QString> repeatTables;
    std::vector<ColumnUse> columnsUsed;
};

std::variant<ParsedTemplate, Error> parseTemplate(const QString& fileName, const QString& text);

// ---------------------------------------------------------------- data

struct TableData {
    QString name;                 // as the schema spells it
    std::map<QString, int> index; // lower-case column name -> position
    std::vector<std::vector<sql::Value>> rows;
};

std::variant<TableData, Error> readTable(const ReportTableReader& read, const QString& table);

// The values a field can reach: the current row of a repeated table first, then the row of the
// template's own table.
struct Scope {
    const TableData* main = nullptr;
    const std::vector<sql::Value>* mainRow = nullptr;
    const TableData* repeat = nullptr;
    const std::vector<sql::Value>* repeatRow = nullptr;
    int page = 0;
    int pages = 0;
    // The tables a {sum:COLUMN} field adds up over: the repeated ones in the order the template
    // names them, then the template's own.
    const std::vector<const TableData*>* sumTables = nullptr;

    const sql::Value* find(const QString& column) const {
        const QString key = column.toLower();
        if (repeat && repeatRow) {
            auto it = repeat->index.find(key);
            if (it != repeat->index.end())
                return &(*repeatRow)[static_cast<std::size_t>(it->second)];
        }
        if (main && mainRow) {
            auto it = main->index.find(key);
            if (it != main->index.end())
                return &(*mainRow)[static_cast<std::size_t>(it->second)];
        }
        return nullptr;
    }

    // The total of a column over every row of the first table that has it; nothing when none has.
    std::optional<double> sum(const QString& column) const;
};

// The tables of a body in the order a sum looks in them.
std::vector<const TableData*> sumOrder(const std::vector<Element>& body, const TableData& main,
                                       const std::map<QString, TableData>& repeats);

// The parts of a field, the text between its braces: {COLUMN}, {COLUMN:FORMAT}, or a total
// {sum:COLUMN} / {sum:COLUMN:FORMAT}.
struct FieldRef {
    QString column;
    QString format;
    bool sum = false;
};
FieldRef parseField(const QString& inner);

QString plainNumber(double v);
QString formatValue(const sql::Value& v, const QString& format);
bool truthy(const sql::Value* v);
// The text of a line or a cell with its fields filled in. Callers trim it: labels written with
// spaces around them (" For : ", "Apr ") would otherwise sit off their alignment.
QString fill(const QString& text, const Scope& scope);

} // namespace detail

// ---------------------------------------------------------------- layout

struct LayoutItem {
    enum Kind { Text, Line, Fill, Chart } kind = Text;
    QPointF at;  // Text: baseline start; Line: start
    QPointF to;  // Line: end
    QRectF rect; // Fill, Chart; Text: the text's advance from its ascent to its descent
    QString text;
    int style = 0;
    double pen = 0;
    QColor color;
    // Text: what the page records of it (Report::drawnPage). `box` is where the template lets it
    // stand (a row cell's column, otherwise the width between the margins), at the text's height.
    QRectF box;
    int line = 0;      // the template line that drew it; 0 for a footer
    int cell = -1;     // a row's cell, else -1
    double scale = 1;  // below 1: drawn smaller to fit its column
};

// One laid-out page. Every one alive is counted: a printout of any length is written holding
// one page at a time, and the count is what shows it.
class LaidOutPage {
public:
    LaidOutPage();
    LaidOutPage(const LaidOutPage&) = delete;
    LaidOutPage& operator=(const LaidOutPage&) = delete;
    ~LaidOutPage();

    std::vector<LayoutItem> items;

    // Pages alive now, and the most alive at once since the last reset.
    static int alive();
    static int mostAlive();
    static void resetMostAlive();
};

// Where a page begins in the body: the element (and, inside a repeat or a carry, the row and the
// child) whose placing broke the page, and the carried headings in force there. A page is laid
// out again from its start alone, so neither a writer nor the preview keeps more than the page
// it is on.
struct PageStart {
    std::size_t element = 0;
    std::size_t row = 0;
    std::size_t child = 0;
    bool consumed = false; // the element broke the page by itself (a space, a page break): skip it
    std::vector<const detail::Element*> carries;
};

struct Layout {
    QString title;
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF size; // units, oriented
    std::vector<QFont> fonts;
    std::vector<QFontMetricsF> metrics; // one per font
    std::vector<QColor> colors;
    std::map<QString, int> styleIndex; // lower-case style name -> font
    double width = 0;                  // between the margins, units
    double bottom = 0;                 // where the body stops above the footers, units
    ChartData chart; // what a chart element draws (the printout's picture); may be empty

    // What the pages are laid out from: kept, and never moved once the page starts point into it.
    detail::Template tpl;
    detail::TableData main;
    std::map<QString, detail::TableData> repeats;
    std::vector<const detail::TableData*> sumTables;
    std::vector<PageStart> pageStarts; // one per page
};

namespace detail {

// Measures the template's page and styles into out (which already holds tpl, its tables and chart),
// then runs the body once without keeping anything to find where every page begins.
void paginate(Layout& out);

// Lays out one page (0-based) from its start, footers included.
void layPage(const Layout& layout, int pageIndex, LaidOutPage& page);

} // namespace detail

} // namespace gx::report
