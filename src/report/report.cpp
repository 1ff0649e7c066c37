#include "report/report.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "store/report_store.h"
#include "taxengine/day_number.h"

namespace gx::report {

namespace {

// Layout works in twentieths of a point, fine enough that integer font pixel sizes carry
// fractional point sizes and that hinting plays no part in the measured widths.
constexpr double kUnitsPerPoint = 20.0;
constexpr double kPointsPerMm = 72.0 / 25.4;

double mmToUnits(double mm) {
    return mm * kPointsPerMm * kUnitsPerPoint;
}
double ptToUnits(double pt) {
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
    enum Kind { Text, Band, Row, Rule, Space, NewPage, Repeat, Carry, Release } kind = Text;
    int line = 0;
    QString style;
    Align align = Align::Left;
    QStringList cells; // Text/Band: one; Row: one per tab stop
    std::vector<TabStop> tabs;
    double amount = 0;         // Space: units; Rule: pen width in units
    double from = -1, to = -1; // Rule: optional extent in units from the left margin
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

// Splits a line into words; "quoted text" is one word with \" and \\ escapes.
std::optional<QStringList> tokenize(const QString& line, QString& error) {
    QStringList out;
    int i = 0;
    const int n = static_cast<int>(line.size());
    while (i < n) {
        while (i < n && line[i].isSpace())
            ++i;
        if (i >= n)
            break;
        QString word;
        if (line[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                QChar c = line[i++];
                if (c == QLatin1Char('\\') && i < n) {
                    word += line[i++];
                } else if (c == QLatin1Char('"')) {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = QStringLiteral("a quoted text is not closed");
                return std::nullopt;
            }
        } else {
            while (i < n && !line[i].isSpace())
                word += line[i++];
        }
        out << word;
    }
    return out;
}

std::optional<Align> parseAlign(const QString& s) {
    const QString l = s.toLower();
    if (l == QLatin1String("left"))
        return Align::Left;
    if (l == QLatin1String("center") || l == QLatin1String("centre"))
        return Align::Center;
    if (l == QLatin1String("right"))
        return Align::Right;
    return std::nullopt;
}

std::optional<double> parseNumber(const QString& s) {
    bool ok = false;
    const double v = s.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

class Parser {
public:
    explicit Parser(QString fileName) { tpl_.fileName = std::move(fileName); }

    std::optional<Error> parse(const QString& text) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        std::vector<std::vector<Element>*> stack{&tpl_.body};
        std::vector<int> openedAt;
        for (int ln = 0; ln < lines.size(); ++ln) {
            line_ = ln + 1;
            QString raw = lines[ln];
            if (raw.endsWith(QLatin1Char('\r')))
                raw.chop(1);
            const QString trimmed = raw.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
                continue;
            QString tokError;
            auto tokens = tokenize(trimmed, tokError);
            if (!tokens)
                return fail(tokError);
            QStringList t = *tokens;

            std::optional<Condition> cond;
            const QString first = t[0].toLower();
            if (first == QLatin1String("if") || first == QLatin1String("ifnot")) {
                if (t.size() < 3)
                    return fail(QStringLiteral("'%1' needs a column and a line to show").arg(t[0]));
                cond = Condition{first == QLatin1String("ifnot"), t[1]};
                columnsUsed_.push_back({t[1], currentTable(stack.size()), line_});
                t = t.mid(2);
            }
            const QString d = t[0].toLower();
            const QStringList args = t.mid(1);

            if (cond && d != QLatin1String("text") && d != QLatin1String("row") && d != QLatin1String("band"))
                return fail(QStringLiteral("'if' applies only to text, band and row lines"));

            if (d == QLatin1String("table")) {
                if (args.size() != 1)
                    return fail(QStringLiteral("'table' names one table"));
                if (!tpl_.table.isEmpty())
                    return fail(QStringLiteral("the table is named twice"));
                tpl_.table = args[0];
            } else if (d == QLatin1String("title")) {
                if (args.size() != 1)
                    return fail(QStringLiteral("'title' takes one quoted text"));
                tpl_.title = args[0];
                if (auto e = checkFields(args[0], QString()))
                    return e;
            } else if (d == QLatin1String("page")) {
                if (auto e = parsePage(args))
                    return e;
            } else if (d == QLatin1String("margins")) {
                if (args.size() != 4)
                    return fail(QStringLiteral("'margins' takes left, top, right and bottom in mm"));
                double m[4];
                for (int i = 0; i < 4; ++i) {
                    auto v = parseNumber(args[i]);
                    if (!v || *v < 0)
                        return fail(QStringLiteral("margin '%1' is not a size in mm").arg(args[i]));
                    m[i] = mmToUnits(*v);
                }
                tpl_.left = m[0];
                tpl_.top = m[1];
                tpl_.right = m[2];
                tpl_.bottom = m[3];
            } else if (d == QLatin1String("linespacing")) {
                auto v = args.size() == 1 ? parseNumber(args[0]) : std::nullopt;
                if (!v || *v < 0.8 || *v > 4)
                    return fail(QStringLiteral("'linespacing' takes a factor from 0.8 to 4"));
                tpl_.lineFactor = *v;
            } else if (d == QLatin1String("font")) {
                if (auto e = parseFont(args))
                    return e;
            } else if (d == QLatin1String("tabs")) {
                if (args.isEmpty())
                    return fail(QStringLiteral("'tabs' needs at least one stop"));
                tabs_.clear();
                for (const QString& a : args) {
                    QString num = a;
                    Align al = Align::Left;
                    const QChar last = a.isEmpty() ? QChar() : a.back().toLower();
                    if (last == QLatin1Char('r') || last == QLatin1Char('c') || last == QLatin1Char('l')) {
                        al = last == QLatin1Char('r')   ? Align::Right
                             : last == QLatin1Char('c') ? Align::Center
                                                        : Align::Left;
                        num.chop(1);
                    }
                    auto v = parseNumber(num);
                    if (!v || *v < 0)
                        return fail(QStringLiteral("tab stop '%1' is not a position in mm").arg(a));
                    tabs_.push_back({mmToUnits(*v), al});
                }
            } else if (d == QLatin1String("footer")) {
                if (args.size() != 3)
                    return fail(QStringLiteral("'footer' takes a font, an alignment and a quoted text"));
                auto al = parseAlign(args[1]);
                if (!al)
                    return fail(QStringLiteral("unknown alignment '%1'").arg(args[1]));
                if (auto e = needStyle(args[0]))
                    return e;
                if (auto e = checkFields(args[2], QString(), true))
                    return e;
                tpl_.footers.push_back({args[0], *al, args[2]});
            } else if (d == QLatin1String("text") || d == QLatin1String("band")) {
                const bool band = d == QLatin1String("band");
                if (args.size() != 3 && !(band && args.size() == 4))
                    return fail(QStringLiteral("'%1' takes a font, an alignment and a quoted text%2")
                                    .arg(d, band ? QStringLiteral(" (and a colour)") : QString()));
                auto al = parseAlign(args[1]);
                if (!al)
                    return fail(QStringLiteral("unknown alignment '%1'").arg(args[1]));
                if (auto e = needStyle(args[0]))
                    return e;
                if (auto e = checkFields(args[2], currentTable(stack.size())))
                    return e;
                Element el;
                el.kind = band ? Element::Band : Element::Text;
                el.line = line_;
                el.style = args[0];
                el.align = *al;
                el.cells = QStringList{args[2]};
                el.condition = cond;
                el.color = QColor(0xe4, 0xe9, 0xef);
                if (band && args.size() == 4) {
                    el.color = QColor(args[3]);
                    if (!el.color.isValid())
                        return fail(QStringLiteral("'%1' is not a colour").arg(args[3]));
                }
                stack.back()->push_back(el);
            } else if (d == QLatin1String("row")) {
                if (args.size() < 2)
                    return fail(QStringLiteral("'row' takes a font and one quoted text per tab stop"));
                if (tabs_.empty())
                    return fail(QStringLiteral("'row' comes before any 'tabs'"));
                if (args.size() - 1 > static_cast<qsizetype>(tabs_.size()))
                    return fail(QStringLiteral("'row' has %1 cells but only %2 tab stops are set")
                                    .arg(args.size() - 1)
                                    .arg(tabs_.size()));
                if (auto e = needStyle(args[0]))
                    return e;
                Element el;
                el.kind = Element::Row;
                el.line = line_;
                el.style = args[0];
                el.tabs = tabs_;
                el.condition = cond;
                for (int i = 1; i < args.size(); ++i) {
                    if (auto e = checkFields(args[i], currentTable(stack.size())))
                        return e;
                    el.cells << args[i];
                }
                stack.back()->push_back(el);
            } else if (d == QLatin1String("rule")) {
                Element el;
                el.kind = Element::Rule;
                el.line = line_;
                el.amount = ptToUnits(0.6);
                int i = 0;
                if (i < args.size() && (args[i].toLower() == QLatin1String("thin") ||
                                        args[i].toLower() == QLatin1String("thick"))) {
                    el.amount = ptToUnits(args[i].toLower() == QLatin1String("thick") ? 1.6 : 0.6);
                    ++i;
                }
                if (args.size() - i == 2) {
                    auto a = parseNumber(args[i]);
                    auto b = parseNumber(args[i + 1]);
                    if (!a || !b || *a < 0 || *b <= *a)
                        return fail(QStringLiteral("'rule' takes a weight and optionally from and to in mm"));
                    el.from = mmToUnits(*a);
                    el.to = mmToUnits(*b);
                } else if (args.size() != i) {
                    return fail(QStringLiteral("'rule' takes a weight and optionally from and to in mm"));
                }
                stack.back()->push_back(el);
            } else if (d == QLatin1String("space")) {
                auto v = args.size() == 1 ? parseNumber(args[0]) : std::nullopt;
                if (!v || *v < 0 || *v > 300)
                    return fail(QStringLiteral("'space' takes a height in mm"));
                Element el;
                el.kind = Element::Space;
                el.line = line_;
                el.amount = mmToUnits(*v);
                stack.back()->push_back(el);
            } else if (d == QLatin1String("newpage") || d == QLatin1String("release")) {
                if (!args.isEmpty())
                    return fail(QStringLiteral("'%1' takes nothing more").arg(d));
                Element el;
                el.kind = d == QLatin1String("newpage") ? Element::NewPage : Element::Release;
                el.line = line_;
                stack.back()->push_back(el);
            } else if (d == QLatin1String("repeat") || d == QLatin1String("carry")) {
                if (stack.size() > 1)
                    return fail(QStringLiteral("'%1' cannot be nested inside another block").arg(d));
                Element el;
                el.line = line_;
                if (d == QLatin1String("repeat")) {
                    if (args.size() != 1)
                        return fail(QStringLiteral("'repeat' names one table"));
                    el.kind = Element::Repeat;
                    el.table = args[0];
                    repeatTables_.push_back(args[0]);
                    repeatTable_ = args[0];
                } else {
                    if (!args.isEmpty())
                        return fail(QStringLiteral("'carry' takes nothing more"));
                    el.kind = Element::Carry;
                }
                stack.back()->push_back(el);
                stack.push_back(&stack.back()->back().children);
                openedAt.push_back(line_);
            } else if (d == QLatin1String("end")) {
                if (stack.size() == 1)
                    return fail(QStringLiteral("'end' without 'repeat' or 'carry'"));
                stack.pop_back();
                openedAt.pop_back();
                repeatTable_.clear();
            } else {
                return fail(QStringLiteral("unknown directive '%1'").arg(t[0]));
            }
        }
        if (stack.size() > 1) {
            line_ = openedAt.back();
            return fail(QStringLiteral("this block has no 'end'"));
        }
        if (tpl_.table.isEmpty()) {
            line_ = 0;
            return Error{
                QStringLiteral("The report template %1 names no table.").arg(tpl_.fileName).toStdString()};
        }
        return std::nullopt;
    }

    Template& result() { return tpl_; }

    struct ColumnUse {
        QString column;
        QString repeatTable; // empty: the template's table
        int line;
    };
    const std::vector<ColumnUse>& columnsUsed() const { return columnsUsed_; }
    const std::vector<QString>& repeatTables() const { return repeatTables_; }

private:
    Error fail(const QString& what) const {
        return Error{QStringLiteral("The report template %1, line %2: %3.")
                         .arg(tpl_.fileName)
                         .arg(line_)
                         .arg(what)
                         .toStdString()};
    }

    QString currentTable(std::size_t depth) const { return depth > 1 ? repeatTable_ : QString(); }

    std::optional<Error> needStyle(const QString& name) {
        if (name.toLower() == QLatin1String("normal") || tpl_.styles.count(name.toLower()))
            return std::nullopt;
        return fail(QStringLiteral("font '%1' is not defined").arg(name));
    }

    std::optional<Error> parsePage(const QStringList& args) {
        if (args.isEmpty())
            return fail(QStringLiteral("'page' takes a size and an orientation"));
        int i = 0;
        const QString size = args[0].toLower();
        if (size == QLatin1String("a4"))
            tpl_.pageSize = QPageSize(QPageSize::A4);
        else if (size == QLatin1String("a5"))
            tpl_.pageSize = QPageSize(QPageSize::A5);
        else if (size == QLatin1String("letter"))
            tpl_.pageSize = QPageSize(QPageSize::Letter);
        else if (size == QLatin1String("legal"))
            tpl_.pageSize = QPageSize(QPageSize::Legal);
        else if (size == QLatin1String("custom") && args.size() >= 3) {
            auto w = parseNumber(args[1]);
            auto h = parseNumber(args[2]);
            if (!w || !h || *w < 50 || *h < 50 || *w > 2000 || *h > 2000)
                return fail(QStringLiteral("a custom page takes a width and a height in mm (50 to 2000)"));
            tpl_.pageSize = QPageSize(QSizeF(*w, *h), QPageSize::Millimeter);
            i = 2;
        } else {
            return fail(QStringLiteral("unknown page size '%1'").arg(args[0]));
        }
        ++i;
        if (i < args.size()) {
            const QString o = args[i].toLower();
            if (o == QLatin1String("portrait"))
                tpl_.orientation = QPageLayout::Portrait;
            else if (o == QLatin1String("landscape"))
                tpl_.orientation = QPageLayout::Landscape;
            else
                return fail(QStringLiteral("unknown orientation '%1'").arg(args[i]));
            ++i;
        }
        if (i != args.size())
            return fail(QStringLiteral("'page' takes a size and an orientation"));
        return std::nullopt;
    }

    std::optional<Error> parseFont(const QStringList& args) {
        if (args.size() < 3)
            return fail(QStringLiteral("'font' takes a name, a family and a size in points"));
        StyleDef s;
        s.family = args[1];
        auto size = parseNumber(args[2]);
        if (!size || *size < 4 || *size > 96)
            return fail(QStringLiteral("font size '%1' is not from 4 to 96 points").arg(args[2]));
        s.size = *size;
        for (int i = 3; i < args.size(); ++i) {
            const QString a = args[i].toLower();
            if (a == QLatin1String("bold"))
                s.bold = true;
            else if (a == QLatin1String("italic"))
                s.italic = true;
            else if (a.startsWith(QLatin1Char('#')) && QColor(a).isValid())
                s.color = QColor(a);
            else
                return fail(QStringLiteral("unknown font option '%1'").arg(args[i]));
        }
        tpl_.styles[args[0].toLower()] = s;
        return std::nullopt;
    }

    // Checks the {field} syntax of a text and records the columns it uses.
    std::optional<Error> checkFields(const QString& text, const QString& repeatTable, bool footer = false) {
        const int n = static_cast<int>(text.size());
        for (int i = 0; i < n; ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('}')) {
                if (i + 1 < n && text[i + 1] == QLatin1Char('}')) {
                    ++i;
                    continue;
                }
                return fail(QStringLiteral("a '}' stands alone (write '}}' for the character)"));
            }
            if (c != QLatin1Char('{'))
                continue;
            if (i + 1 < n && text[i + 1] == QLatin1Char('{')) {
                ++i;
                continue;
            }
            const int close = static_cast<int>(text.indexOf(QLatin1Char('}'), i + 1));
            if (close < 0)
                return fail(QStringLiteral("a '{' is not closed"));
            const QString inner = text.mid(i + 1, close - i - 1);
            const int colon = static_cast<int>(inner.indexOf(QLatin1Char(':')));
            const QString column = (colon < 0 ? inner : inner.left(colon)).trimmed();
            if (column.isEmpty())
                return fail(QStringLiteral("a field names no column"));
            const bool pageField = column == QLatin1String("page") || column == QLatin1String("pages");
            if (pageField && !footer)
                return fail(QStringLiteral("{%1} can only be used in a footer").arg(column));
            if (!pageField)
                columnsUsed_.push_back({column, repeatTable, line_});
            i = close;
        }
        return std::nullopt;
    }

    Template tpl_;
    int line_ = 0;
    std::vector<TabStop> tabs_;
    QString repeatTable_;
    std::vector<QString> repeatTables_;
    std::vector<ColumnUse> columnsUsed_;
};

// ---------------------------------------------------------------- data

struct TableData {
    QString name;                 // as the schema spells it
    std::map<QString, int> index; // lower-case column name -> position
    std::vector<std::vector<sql::Value>> rows;
};

std::variant<TableData, Error> readTable(const std::string& storePath, const QString& table) {
    std::string error;
    auto data = readReportTable(storePath, table.toStdString(), &error);
    if (!data)
        return Error{error};
    TableData t;
    const ReportTable* def = findReportTable(table.toStdString());
    t.name = def ? QString::fromUtf8(def->name) : table;
    for (std::size_t i = 0; i < data->columns.size(); ++i)
        t.index[QString::fromStdString(data->columns[i]).toLower()] = static_cast<int>(i);
    t.rows = std::move(data->rows);
    return t;
}

// The values a field can reach: the current row of a repeated table first, then the row of the
// template's own table.
struct Scope {
    const TableData* main = nullptr;
    const std::vector<sql::Value>* mainRow = nullptr;
    const TableData* repeat = nullptr;
    const std::vector<sql::Value>* repeatRow = nullptr;
    int page = 0;
    int pages = 0;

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
};

QString plainNumber(double v) {
    if (!std::isfinite(v))
        return QStringLiteral("*");
    if (std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(static_cast<long long>(v));
    return QString::number(v, 'g', 15);
}

QString formatValue(const sql::Value& v, const QString& format) {
    const QString fmt = format.trimmed();
    if (std::holds_alternative<std::monostate>(v))
        return QString();
    if (auto* s = std::get_if<std::string>(&v)) {
        const QString text = QString::fromStdString(*s);
        if (fmt.isEmpty() || fmt == QLatin1String("text"))
            return text;
        // A number held as text (a day count written by one language) formats like a number.
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (!ok)
            return text;
        return formatValue(sql::Value{d}, format);
    }
    const double d = std::holds_alternative<std::int64_t>(v) ? static_cast<double>(std::get<std::int64_t>(v))
                                                             : std::get<double>(v);
    if (fmt.isEmpty() || fmt == QLatin1String("text"))
        return std::holds_alternative<std::int64_t>(v) ? QString::number(std::get<std::int64_t>(v))
                                                       : plainNumber(d);
    if (fmt == QLatin1String("date")) {
        if (!std::isfinite(d) || d < -657434 || d > 2958465) // outside 01/01/0100 .. 31/12/9999
            return plainNumber(d);
        return QString::fromStdString(formatDate(std::floor(d)));
    }
    return formatNumber(d, format);
}

bool truthy(const sql::Value* v) {
    if (!v || std::holds_alternative<std::monostate>(*v))
        return false;
    if (auto* s = std::get_if<std::string>(v))
        return !QString::fromStdString(*s).trimmed().isEmpty();
    if (auto* i = std::get_if<std::int64_t>(v))
        return *i != 0;
    return std::get<double>(*v) != 0;
}

// The text of a line or a cell with its fields filled in. Callers trim it: labels written with
// spaces around them (" For : ", "Apr ") would otherwise sit off their alignment.
QString fill(const QString& text, const Scope& scope) {
    QString out;
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if ((c == QLatin1Char('{') || c == QLatin1Char('}')) && i + 1 < n && text[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c != QLatin1Char('{')) {
            out += c;
            continue;
        }
        const int close = static_cast<int>(text.indexOf(QLatin1Char('}'), i + 1));
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        const QString inner = text.mid(i + 1, close - i - 1);
        const int colon = static_cast<int>(inner.indexOf(QLatin1Char(':')));
        const QString column = (colon < 0 ? inner : inner.left(colon)).trimmed();
        const QString format = colon < 0 ? QString() : inner.mid(colon + 1);
        if (column == QLatin1String("page"))
            out += QString::number(scope.page);
        else if (column == QLatin1String("pages"))
            out += QString::number(scope.pages);
        else if (const sql::Value* v = scope.find(column))
            out += formatValue(*v, format);
        i = close;
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- layout

struct LayoutItem {
    enum Kind { Text, Line, Fill } kind = Text;
    QPointF at;  // Text: baseline start; Line: start
    QPointF to;  // Line: end
    QRectF rect; // Fill
    QString text;
    int style = 0;
    double pen = 0;
    QColor color;
};

struct Layout {
    QString title;
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF size; // units, oriented
    std::vector<QFont> fonts;
    std::vector<QColor> colors;
    std::vector<std::vector<LayoutItem>> pages;
};

namespace {

class Composer {
public:
    Composer(const Template& tpl, Layout& out) : tpl_(tpl), out_(out) {
        out_.pageSize = tpl.pageSize;
        out_.orientation = tpl.orientation;
        // From millimetres: the size in points that QPageSize gives is rounded to whole points.
        QSizeF pt = tpl.pageSize.size(QPageSize::Millimeter) * kPointsPerMm;
        if (tpl.orientation == QPageLayout::Landscape)
            pt.transpose();
        out_.size = QSizeF(ptToUnits(pt.width()), ptToUnits(pt.height()));
        addStyle(QStringLiteral("normal"), StyleDef{});
        for (const auto& [name, def] : tpl.styles)
            addStyle(name, def);
        width_ = out_.size.width() - tpl.left - tpl.right;
        double footerHeight = 0;
        for (const Footer& f : tpl.footers)
            footerHeight += lineHeight(styleIndex(f.style));
        bottom_ = out_.size.height() - tpl.bottom - (footerHeight > 0 ? footerHeight + ptToUnits(8) : 0);
        // A template whose margins leave no room still gets its lines, one page after another.
        if (bottom_ < tpl.top + ptToUnits(24))
            bottom_ = tpl.top + ptToUnits(24);
    }

    void run(const TableData& main, const std::map<QString, TableData>& repeats) {
        Scope scope;
        scope.main = &main;
        scope.mainRow = main.rows.empty() ? nullptr : &main.rows.front();
        newPage();
        for (const Element& e : tpl_.body) {
            if (e.kind == Element::Repeat) {
                const TableData& t = repeats.at(e.table.toLower());
                Scope inner = scope;
                inner.repeat = &t;
                for (const auto& row : t.rows) {
                    inner.repeatRow = &row;
                    for (const Element& c : e.children)
                        place(c, inner);
                }
            } else if (e.kind == Element::Carry) {
                for (const Element& c : e.children)
                    place(c, scope);
                carries_.push_back({&e, scope});
            } else if (e.kind == Element::Release) {
                carries_.clear();
            } else {
                place(e, scope);
            }
        }
        addFooters(scope);
    }

private:
    struct ActiveCarry {
        const Element* element;
        Scope scope;
    };

    void addStyle(const QString& name, const StyleDef& def) {
        QFont f(def.family);
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(ptToUnits(def.size)))));
        f.setBold(def.bold);
        f.setItalic(def.italic);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setKerning(false);
        styleIndex_[name.toLower()] = static_cast<int>(out_.fonts.size());
        out_.fonts.push_back(f);
        out_.colors.push_back(def.color);
    }

    int styleIndex(const QString& name) const {
        auto it = styleIndex_.find(name.toLower());
        return it == styleIndex_.end() ? 0 : it->second;
    }

    double lineHeight(int style) const {
        return QFontMetricsF(out_.fonts[static_cast<std::size_t>(style)]).height() * tpl_.lineFactor;
    }

    double textWidth(int style, const QString& s) const {
        return QFontMetricsF(out_.fonts[static_cast<std::size_t>(style)]).horizontalAdvance(s);
    }

    double baselineIn(int style, double y) const {
        QFontMetricsF fm(out_.fonts[static_cast<std::size_t>(style)]);
        return y + (lineHeight(style) - fm.height()) / 2 + fm.ascent();
    }

    void newPage() {
        out_.pages.emplace_back();
        y_ = tpl_.top;
        if (!carries_.empty()) {
            // Carried headings come back on every later page, unless they would fill half of it.
            double height = 0;
            for (const auto& c : carries_)
                for (const Element& e : c.element->children)
                    height += measure(e, c.scope);
            if (height < (bottom_ - tpl_.top) / 2) {
                auto carries = carries_;
                for (const auto& c : carries)
                    for (const Element& e : c.element->children)
                        if (shown(e, c.scope))
                            draw(e, c.scope);
            }
        }
        fresh_ = true;
    }

    // Room for `height` on this page, or a new page; a line taller than a page goes on anyway.
    void reserve(double height) {
        if (y_ + height > bottom_ && !fresh_)
            newPage();
    }

    QStringList wrap(int style, const QString& text) const {
        QStringList lines;
        if (textWidth(style, text) <= width_) {
            lines << text;
            return lines;
        }
        QString current;
        for (const QString& word : text.split(QLatin1Char(' '))) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (!current.isEmpty() && textWidth(style, candidate) > width_) {
                lines << current;
                current = word;
            } else {
                current = candidate;
            }
        }
        lines << current;
        return lines;
    }

    bool shown(const Element& e, const Scope& scope) const {
        if (!e.condition)
            return true;
        const bool value = truthy(scope.find(e.condition->column));
        return e.condition->negate ? !value : value;
    }

    double measure(const Element& e, const Scope& scope) const {
        if (!shown(e, scope))
            return 0;
        switch (e.kind) {
        case Element::Text:
            return lineHeight(styleIndex(e.style)) *
                   wrap(styleIndex(e.style), fill(e.cells[0], scope).trimmed()).size();
        case Element::Band:
            return lineHeight(styleIndex(e.style)) + ptToUnits(6);
        case Element::Row:
            return lineHeight(styleIndex(e.style));
        case Element::Rule:
            return ptToUnits(6) + e.amount;
        case Element::Space:
            return e.amount;
        default:
            return 0;
        }
    }

    void place(const Element& e, const Scope& scope) {
        if (e.kind == Element::NewPage) {
            if (!fresh_)
                newPage();
            return;
        }
        if (!shown(e, scope))
            return;
        if (e.kind == Element::Space) {
            // Space at the top of a page is not carried over to it.
            if (y_ + e.amount > bottom_)
                newPage();
            else
                y_ += e.amount;
            return;
        }
        reserve(measure(e, scope));
        draw(e, scope);
        fresh_ = false;
    }

    void draw(const Element& e, const Scope& scope) {
        auto& page = out_.pages.back();
        const double left = tpl_.left;
        switch (e.kind) {
        case Element::Text: {
            const int st = styleIndex(e.style);
            for (const QString& line : wrap(st, fill(e.cells[0], scope).trimmed())) {
                page.push_back(
                    textItem(st, line, alignedX(st, line, left, width_, e.align), baselineIn(st, y_)));
                y_ += lineHeight(st);
            }
            break;
        }
        case Element::Band: {
            const int st = styleIndex(e.style);
            const double pad = ptToUnits(3);
            const double h = lineHeight(st) + 2 * pad;
            LayoutItem fillItem;
            fillItem.kind = LayoutItem::Fill;
            fillItem.rect = QRectF(left, y_, width_, h);
            fillItem.color = e.color;
            page.push_back(fillItem);
            const QString text = fill(e.cells[0], scope).trimmed();
            const double inset = ptToUnits(6);
            page.push_back(textItem(st, text, alignedX(st, text, left + inset, width_ - 2 * inset, e.align),
                                    baselineIn(st, y_ + pad)));
            y_ += h;
            break;
        }
        case Element::Row: {
            const int st = styleIndex(e.style);
            const double base = baselineIn(st, y_);
            for (int i = 0; i < e.cells.size(); ++i) {
                const QString text = fill(e.cells[i], scope).trimmed();
                if (text.isEmpty())
                    continue;
                const TabStop& tab = e.tabs[static_cast<std::size_t>(i)];
                const double w = textWidth(st, text);
                double x = left + tab.x;
                if (tab.align == Align::Right)
                    x -= w;
                else if (tab.align == Align::Center)
                    x -= w / 2;
                page.push_back(textItem(st, text, x, base));
            }
            y_ += lineHeight(st);
            break;
        }
        case Element::Rule: {
            const double mid = y_ + (ptToUnits(6) + e.amount) / 2;
            LayoutItem line;
            line.kind = LayoutItem::Line;
            line.at = QPointF(left + (e.from >= 0 ? e.from : 0), mid);
            line.to = QPointF(left + (e.to >= 0 ? e.to : width_), mid);
            line.pen = e.amount;
            line.color = Qt::black;
            page.push_back(line);
            y_ += ptToUnits(6) + e.amount;
            break;
        }
        case Element::Space:
            y_ += e.amount;
            break;
        default:
            break;
        }
    }

    double alignedX(int style, const QString& text, double left, double width, Align align) const {
        const double w = textWidth(style, text);
        switch (align) {
        case Align::Left:
            return left;
        case Align::Center:
            return left + (width - w) / 2;
        case Align::Right:
            return left + width - w;
        }
        return left;
    }

    LayoutItem textItem(int style, const QString& text, double x, double baseline) const {
        LayoutItem it;
        it.kind = LayoutItem::Text;
        it.at = QPointF(x, baseline);
        it.text = text;
        it.style = style;
        it.color = out_.colors[static_cast<std::size_t>(style)];
        return it;
    }

    void addFooters(Scope scope) {
        scope.pages = static_cast<int>(out_.pages.size());
        for (std::size_t p = 0; p < out_.pages.size(); ++p) {
            scope.page = static_cast<int>(p + 1);
            double y = out_.size.height() - tpl_.bottom;
            for (auto it = tpl_.footers.rbegin(); it != tpl_.footers.rend(); ++it) {
                const int st = styleIndex(it->style);
                y -= lineHeight(st);
                const QString text = fill(it->content, scope).trimmed();
                out_.pages[p].push_back(
                    textItem(st, text, alignedX(st, text, tpl_.left, width_, it->align), baselineIn(st, y)));
            }
        }
    }

    const Template& tpl_;
    Layout& out_;
    std::map<QString, int> styleIndex_;
    std::vector<ActiveCarry> carries_;
    double width_ = 0;
    double bottom_ = 0;
    double y_ = 0;
    bool fresh_ = true;
};

QString fileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

// ---------------------------------------------------------------- public

QString findFileNoCase(const QString& folder, const QString& name) {
    QString wanted = name;
    while (wanted.startsWith(QLatin1Char('\\')) || wanted.startsWith(QLatin1Char('/')))
        wanted.remove(0, 1);
    // Only a plain file name is looked up: nothing may lead out of the folder.
    if (wanted.isEmpty() || wanted.contains(QLatin1Char('/')) || wanted.contains(QLatin1Char('\\')) ||
        wanted == QLatin1String(".") || wanted == QLatin1String(".."))
        return QString();
    QDir dir(folder);
    if (!dir.exists())
        return QString();
    if (QFileInfo(dir.filePath(wanted)).isFile())
        return dir.filePath(wanted);
    QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return QString();
}

QString formatNumber(double value, const QString& pattern) {
    if (!std::isfinite(value))
        return QStringLiteral("*");
    // Picture: [prefix] integer placeholders (# 0, grouped by spaces or commas) [. decimal
    // placeholders] [suffix].
    const int n = static_cast<int>(pattern.size());
    auto isPlace = [](QChar c) { return c == QLatin1Char('#') || c == QLatin1Char('0'); };
    int start = 0;
    while (start < n && !isPlace(pattern[start]) && pattern[start] != QLatin1Char('.'))
        ++start;
    if (start == n)
        return plainNumber(value);
    int end = start;
    while (end < n &&
           (isPlace(pattern[end]) || pattern[end] == QLatin1Char(' ') || pattern[end] == QLatin1Char(',')))
        ++end;
    // Separators after the last placeholder belong to the suffix.
    while (end > start && !isPlace(pattern[end - 1]))
        --end;
    const QString intPic = pattern.mid(start, end - start);
    int decimals = 0, minDecimals = 0;
    int rest = end;
    if (rest < n && pattern[rest] == QLatin1Char('.')) {
        ++rest;
        while (rest < n && isPlace(pattern[rest])) {
            ++decimals;
            if (pattern[rest] == QLatin1Char('0'))
                minDecimals = decimals;
            ++rest;
        }
    }
    const QString prefix = pattern.left(start);
    const QString suffix = pattern.mid(rest);
    const int minInt = static_cast<int>(intPic.count(QLatin1Char('0')));
    const QChar separator = intPic.contains(QLatin1Char(' '))   ? QLatin1Char(' ')
                            : intPic.contains(QLatin1Char(',')) ? QLatin1Char(',')
                                                                : QChar();

    // Round the shortest decimal form of the value, so that a half as the user typed it
    // (1.005, 2.5) goes away from zero even where the binary value lies just below it.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string digits(buf, res.ptr);
    const auto dot = digits.find('.');
    std::string whole = dot == std::string::npos ? digits : digits.substr(0, dot);
    std::string frac = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
    if (static_cast<int>(frac.size()) > decimals) {
        const bool up = frac[static_cast<std::size_t>(decimals)] >= '5';
        frac.resize(static_cast<std::size_t>(decimals));
        if (up) {
            std::string all = whole + frac;
            int i = static_cast<int>(all.size()) - 1;
            while (i >= 0 && all[static_cast<std::size_t>(i)] == '9')
                all[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0)
                ++all[static_cast<std::size_t>(i)];
            else
                all.insert(all.begin(), '1');
            whole = all.substr(0, all.size() - frac.size());
            frac = all.substr(all.size() - frac.size());
        }
    }
    frac.resize(static_cast<std::size_t>(decimals), '0');
    while (static_cast<int>(frac.size()) > minDecimals && frac.back() == '0')
        frac.pop_back();
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? std::string() : whole.substr(firstNonZero);
    while (static_cast<int>(whole.size()) < minInt)
        whole.insert(whole.begin(), '0');
    const bool nonZero =
        whole.find_first_not_of('0') != std::string::npos || frac.find_first_not_of('0') != std::string::npos;

    QString grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && !separator.isNull() && (whole.size() - i) % 3 == 0)
            grouped += separator;
        grouped += QLatin1Char(whole[i]);
    }
    QString out = prefix;
    if (value < 0 && nonZero)
        out += QLatin1Char('-');
    out += grouped;
    if (!frac.empty())
        out += QLatin1Char('.') + QString::fromLatin1(frac.data(), static_cast<qsizetype>(frac.size()));
    return out + suffix;
}

Report::Report() = default;
Report::Report(const Report&) = default;
Report& Report::operator=(const Report&) = default;
Report::Report(Report&&) noexcept = default;
Report& Report::operator=(Report&&) noexcept = default;
Report::~Report() = default;

std::variant<Report, Error> Report::load(const std::string& programFolder, const std::string& templateName,
                                         const std::string& storePath) {
    const QString folder = QString::fromStdString(programFolder);
    const QString name = QString::fromStdString(templateName);
    const QString path = findFileNoCase(folder, name);
    QString shownName = name;
    while (shownName.startsWith(QLatin1Char('\\')) || shownName.startsWith(QLatin1Char('/')))
        shownName.remove(0, 1);
    if (path.isEmpty())
        return Error{QStringLiteral("The report template %1 was not found in %2.")
                         .arg(shownName, QDir::toNativeSeparators(folder))
                         .toStdString()};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{QStringLiteral("The report template %1 could not be read (%2).")
                         .arg(fileNameOf(path), file.errorString())
                         .toStdString()};
    if (file.size() > 1024 * 1024)
        return Error{QStringLiteral("The report template %1 is too large to be a template.")
                         .arg(fileNameOf(path))
                         .toStdString()};
    const QString text = QString::fromUtf8(file.readAll());

    Parser parser(fileNameOf(path));
    if (auto e = parser.parse(text))
        return *e;
    Template& tpl = parser.result();

    auto unknownTable = [&](const QString& table) {
        return Error{
            QStringLiteral("The report template %1 reads the table %2, which the report store does not have.")
                .arg(tpl.fileName, table)
                .toStdString()};
    };
    if (!findReportTable(tpl.table.toStdString()))
        return unknownTable(tpl.table);
    auto mainData = readTable(storePath, tpl.table);
    if (auto* e = std::get_if<Error>(&mainData))
        return *e;
    const TableData& main = std::get<TableData>(mainData);
    const ReportTable* mainDef = findReportTable(tpl.table.toStdString());
    if (!mainDef->listTable && main.rows.empty())
        return Error{QStringLiteral("The table %1 of the report store holds no row to print.")
                         .arg(main.name)
                         .toStdString()};

    std::map<QString, TableData> repeats;
    for (const QString& t : parser.repeatTables()) {
        if (repeats.count(t.toLower()))
            continue;
        if (!findReportTable(t.toStdString()))
            return unknownTable(t);
        auto data = readTable(storePath, t);
        if (auto* e = std::get_if<Error>(&data))
            return *e;
        repeats[t.toLower()] = std::move(std::get<TableData>(data));
    }
    for (const auto& use : parser.columnsUsed()) {
        const QString key = use.column.toLower();
        bool found = main.index.count(key) > 0;
        QString where = main.name;
        if (!use.repeatTable.isEmpty()) {
            const TableData& r = repeats.at(use.repeatTable.toLower());
            found = found || r.index.count(key) > 0;
            where = r.name + QStringLiteral(" or ") + main.name;
        }
        if (!found)
            return Error{QStringLiteral("The report template %1, line %2: the table %3 has no column %4.")
                             .arg(tpl.fileName)
                             .arg(use.line)
                             .arg(where, use.column)
                             .toStdString()};
    }

    auto layout = std::make_shared<Layout>();
    Composer composer(tpl, *layout);
    composer.run(main, repeats);
    if (!tpl.title.isEmpty()) {
        Scope scope;
        scope.main = &main;
        scope.mainRow = main.rows.empty() ? nullptr : &main.rows.front();
        layout->title = fill(tpl.title, scope);
    }
    Report report;
    report.layout_ = std::move(layout);
    return report;
}

int Report::pageCount() const {
    return layout_ ? static_cast<int>(layout_->pages.size()) : 0;
}

QSizeF Report::pageSizePoints() const {
    if (!layout_)
        return {};
    return QSizeF(layout_->size.width() / kUnitsPerPoint, layout_->size.height() / kUnitsPerPoint);
}

QString Report::title() const {
    return layout_ ? layout_->title : QString();
}

void Report::paintPage(QPainter& painter, int pageIndex, const QRectF& target) const {
    if (!layout_ || pageIndex < 0 || pageIndex >= pageCount() || target.isEmpty())
        return;
    const QSizeF size = layout_->size;
    const double scale = std::min(target.width() / size.width(), target.height() / size.height());
    painter.save();
    painter.translate(target.left() + (target.width() - size.width() * scale) / 2,
                      target.top() + (target.height() - size.height() * scale) / 2);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    for (const LayoutItem& it : layout_->pages[static_cast<std::size_t>(pageIndex)]) {
        switch (it.kind) {
        case LayoutItem::Fill:
            painter.fillRect(it.rect, it.color);
            break;
        case LayoutItem::Line:
            painter.setPen(QPen(it.color, it.pen, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(it.at, it.to);
            break;
        case LayoutItem::Text:
            painter.setFont(layout_->fonts[static_cast<std::size_t>(it.style)]);
            painter.setPen(it.color);
            painter.drawText(it.at, it.text);
            break;
        }
    }
    painter.restore();
}

std::optional<Error> Report::writePdf(const QString& path) const {
    if (!layout_)
        return Error{"There is no report to write."};
    QPdfWriter writer(path);
    writer.setPageSize(layout_->pageSize);
    writer.setPageOrientation(layout_->orientation);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Grossup 2025"));
    writer.setTitle(layout_->title);
    QPainter painter;
    if (!painter.begin(&writer))
        return Error{QStringLiteral("The PDF file %1 could not be written.")
                         .arg(QDir::toNativeSeparators(path))
                         .toStdString()};
    const QRectF target(0, 0, writer.width(), writer.height());
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(painter, i, target);
    }
    if (!painter.end())
        return Error{QStringLiteral("The PDF file %1 could not be completed.")
                         .arg(QDir::toNativeSeparators(path))
                         .toStdString()};
    return std::nullopt;
}

std::optional<Error> Report::print(QPrinter& printer) const {
    if (!layout_)
        return Error{"There is no report to print."};
    printer.setPageSize(layout_->pageSize);
    printer.setPageOrientation(layout_->orientation);
    printer.setFullPage(true);
    if (!layout_->title.isEmpty())
        printer.setDocName(layout_->title);
    QPainter painter;
    if (!painter.begin(&printer))
        return Error{
            QStringLiteral("The printer %1 could not be started.").arg(printer.printerName()).toStdString()};
    const QRectF target(QPointF(0, 0), printer.pageLayout().fullRectPixels(printer.resolution()).size());
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return Error{QStringLiteral("The printer %1 stopped after page %2.")
                             .arg(printer.printerName())
                             .arg(i)
                             .toStdString()};
        }
        paintPage(painter, i, target);
    }
    if (!painter.end())
        return Error{QStringLiteral("The printer %1 could not finish the report.")
                         .arg(printer.printerName())
                         .toStdString()};
    return std::nullopt;
}

} // namespace gx::report
