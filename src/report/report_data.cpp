// The data step: the report tables read from the store, and the values of fields formatted
// into text.
#include "report/report_internal.h"

#include <algorithm>
#include <cmath>

#include "core/display_rounding.h"
#include "store/report_store.h"
#include "taxengine/day_number.h"

namespace gx::report {

using namespace detail;

namespace detail {

// A reader that returns nothing has put its reason in error, which becomes the Error's message as
// it stands.
std::variant<TableData, Error> readTable(const ReportTableReader& read, const QString& table) {
    std::string error;
    auto data = read(table.toStdString(), &error);
    if (!data)
        return Error{error};
    TableData t;
    const ReportTable* def = findReportTable(table.toStdString());
    t.name = def ? QString::fromUtf8(def->name) : table;
    // The position is that of the value within a row, so columns and row values must come in the
    // same order. Names are lowered here because the lookups lower theirs.
    for (std::size_t i = 0; i < data->columns.size(); ++i)
        t.index[QString::fromStdString(data->columns[i]).toLower()] = static_cast<int>(i);
    t.rows = std::move(data->rows);
    return t;
}

// Stops at the first table that has the column, so a column found in both a repeated table and the
// main one is not added twice. A table that has the column but no rows gives 0; nothing is
// returned only when no table has it.
std::optional<double> Scope::sum(const QString& column) const {
    if (!sumTables)
        return std::nullopt;
    const QString key = column.toLower();
    for (const TableData* t : *sumTables) {
        auto it = t->index.find(key);
        if (it == t->index.end())
            continue;
        double total = 0;
        for (const auto& row : t->rows) {
            const sql::Value& v = row[static_cast<std::size_t>(it->second)];
            if (auto* d = std::get_if<double>(&v))
                total += *d;
            else if (auto* i = std::get_if<std::int64_t>(&v))
                total += static_cast<double>(*i);
            else if (auto* s = std::get_if<std::string>(&v)) {
                // A figure written as text counts; a label does not.
                bool ok = false;
                const double d = QString::fromStdString(*s).trimmed().toDouble(&ok);
                if (ok)
                    total += d;
            }
        }
        return total;
    }
    return std::nullopt;
}

// The pointers lead into main and repeats, which must stay in place as long as the list is used. A
// body repeating B, A and B again over main table M gives B, A, M.
std::vector<const TableData*> sumOrder(const std::vector<Element>& body, const TableData& main,
                                       const std::map<QString, TableData>& repeats) {
    std::vector<const TableData*> out;
    for (const Element& e : body) {
        if (e.kind != Element::Repeat)
            continue;
        auto it = repeats.find(e.table.toLower());
        if (it != repeats.end() && std::find(out.begin(), out.end(), &it->second) == out.end())
            out.push_back(&it->second);
    }
    out.push_back(&main);
    return out;
}

// Splits at the first colon: "Amount:0.00" is column Amount with format 0.00, and
// "sum:Amount:0.00" is the total of Amount in that format. Without a colon, "sum" is an ordinary
// column name. The format is not trimmed, because spaces in a picture are printed.
FieldRef parseField(const QString& inner) {
    FieldRef f;
    const int colon = static_cast<int>(inner.indexOf(QLatin1Char(':')));
    f.column = (colon < 0 ? inner : inner.left(colon)).trimmed();
    f.format = colon < 0 ? QString() : inner.mid(colon + 1);
    if (f.column == QLatin1String("sum") && colon >= 0) {
        const QString rest = f.format;
        const int second = static_cast<int>(rest.indexOf(QLatin1Char(':')));
        f.sum = true;
        f.column = (second < 0 ? rest : rest.left(second)).trimmed();
        f.format = second < 0 ? QString() : rest.mid(second + 1);
    }
    return f;
}

// Whole numbers go through an integer, which also turns -0.0 into "0"; the bound keeps the cast in
// range. Other values get 15 significant digits, enough to hide binary tails: 0.1 + 0.2 comes out
// as 0.3.
QString plainNumber(double v) {
    if (!std::isfinite(v))
        return QStringLiteral("*");
    if (std::floor(v) == v && std::fabs(v) < 1e15)
        return QString::number(static_cast<long long>(v));
    return QString::number(v, 'g', 15);
}

// A null prints as nothing, and text that is no number prints unchanged whatever the format.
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
        // Goes round once only, since the value is now a double. The date format works for text
        // this way too.
        return formatValue(sql::Value{d}, format);
    }
    const double d = std::holds_alternative<std::int64_t>(v) ? static_cast<double>(std::get<std::int64_t>(v))
                                                             : std::get<double>(v);
    // An integer is printed from its own 64 bits rather than from d, which cannot hold every whole
    // number above 2^53.
    if (fmt.isEmpty() || fmt == QLatin1String("text"))
        return std::holds_alternative<std::int64_t>(v) ? QString::number(std::get<std::int64_t>(v))
                                                       : plainNumber(d);
    if (fmt == QLatin1String("date")) {
        if (!std::isfinite(d) || d < -657434 || d > 2958465) // outside 01/01/0100 .. 31/12/9999
            return plainNumber(d);
        // floor drops the time of day, so 45000.75 prints as the date of day 45000.
        return QString::fromStdString(formatDate(std::floor(d)));
    }
    // The untrimmed format is passed on, so spaces at the ends of the picture are printed.
    return formatNumber(d, format);
}

// Text counts as true when it is not blank, so the text "0" is true while the number 0 is false. A
// null pointer, which Scope::find returns for an unknown column, is false.
bool truthy(const sql::Value* v) {
    if (!v || std::holds_alternative<std::monostate>(*v))
        return false;
    if (auto* s = std::get_if<std::string>(v))
        return !QString::fromStdString(*s).trimmed().isEmpty();
    if (auto* i = std::get_if<std::int64_t>(v))
        return *i != 0;
    return std::get<double>(*v) != 0;
}

QString fill(const QString& text, const Scope& scope) {
    QString out;
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A doubled brace stands for one literal brace: "{{A}}" prints {A} and looks up no column.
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
        // A brace that is never closed is kept as plain text, together with the rest of the line.
        if (close < 0) {
            out += text.mid(i);
            break;
        }
        const FieldRef f = parseField(text.mid(i + 1, close - i - 1));
        // Here sum, page and pages come before the columns, so a column named exactly page cannot
        // be reached; Page, with a capital, still can. A sum that no table can supply prints
        // nothing.
        if (f.sum) {
            if (auto total = scope.sum(f.column))
                out += formatValue(sql::Value{*total}, f.format);
        } else if (f.column == QLatin1String("page"))
            out += QString::number(scope.page);
        else if (f.column == QLatin1String("pages"))
            out += QString::number(scope.pages);
        else if (const sql::Value* v = scope.find(f.column))
            out += formatValue(*v, f.format);
        i = close;
    }
    return out;
}

} // namespace detail

// Example: 1234.5 with "# ### ##0.00" has a space as separator, at least one whole digit and two
// fixed decimals, and gives "1 234.50".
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
    // No placeholder and no point: the pattern is ignored, its text included.
    if (start == n)
        return plainNumber(value);
    // In "#0 %" the walk runs over the space and stops at the percent sign, then steps back,
    // leaving "#0" as the whole part and " %" as the suffix.
    int end = start;
    while (end < n &&
           (isPlace(pattern[end]) || pattern[end] == QLatin1Char(' ') || pattern[end] == QLatin1Char(',')))
        ++end;
    // Separators after the last placeholder belong to the suffix.
    while (end > start && !isPlace(pattern[end - 1]))
        --end;
    const QString intPic = pattern.mid(start, end - start);
    // decimals is where the value is rounded, minDecimals the place of the last 0. With "0.0#",
    // 1.5 prints as 1.5 and 1.25 as 1.25; the loop below trims zeros only down to minDecimals.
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
    // Every 0 in the whole part asks for one digit, so "000" shows 7 as 007.
    const int minInt = static_cast<int>(intPic.count(QLatin1Char('0')));
    const QChar separator = intPic.contains(QLatin1Char(' '))   ? QLatin1Char(' ')
                            : intPic.contains(QLatin1Char(',')) ? QLatin1Char(',')
                                                                : QChar();

    // The one display rule: half a cent as the user typed it (1.005) goes away from zero, half a
    // rand (2.5) to the even neighbour, as the result fields show them.
    DisplayDigits rounded = roundForDisplay(value, decimals);
    std::string& whole = rounded.whole;
    std::string& frac = rounded.fraction;
    while (static_cast<int>(frac.size()) > minDecimals && frac.back() == '0')
        frac.pop_back();
    while (static_cast<int>(whole.size()) < minInt)
        whole.insert(whole.begin(), '0');
    // Looks at the rounded digits, so -0.004 at two decimals prints 0.00 without a minus.
    const bool nonZero =
        whole.find_first_not_of('0') != std::string::npos || frac.find_first_not_of('0') != std::string::npos;

    QString grouped;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // Counted from the right, in threes however the picture spaces its places: 1234567 gets a
        // separator before the 2 and the 5. Zeros padded on above are grouped too, so "0 000"
        // shows 7 as "0 007".
        if (i > 0 && !separator.isNull() && (whole.size() - i) % 3 == 0)
            grouped += separator;
        grouped += QLatin1Char(whole[i]);
    }
    QString out = prefix;
    // The minus follows the prefix: -5 with "R 0.00" prints "R -5.00".
    if (value < 0 && nonZero)
        out += QLatin1Char('-');
    out += grouped;
    if (!frac.empty())
        out += QLatin1Char('.') + QString::fromLatin1(frac.data(), static_cast<qsizetype>(frac.size()));
    return out + suffix;
}

} // namespace gx::report
