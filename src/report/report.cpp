/*
 * Builds a Report from a template file and the tables it names, and answers simple questions about
 * the result. load finds and parses the template, reads its main table and the repeated ones,
 * checks the columns it uses, and has paginate find where the pages begin; the first step that
 * fails returns its Error and ends the load. The overload taking a store path only wraps it in a
 * reader and forwards. What comes out is one Layout holding template, tables and page starts,
 * which a Report shares with its copies.
 */
#include "report/report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "report/report_internal.h"
#include "store/report_store.h"

namespace gx::report {

using namespace detail;

namespace {

QString fileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

// Leading slashes are dropped, so "\Tax.rpt" is looked up as "Tax.rpt", while "..\Tax.rpt" still
// holds a separator and gives an empty result.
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
    // The exact spelling wins, which matters where the file system can hold both Tax.rpt and
    // TAX.rpt. Otherwise the first match in name order is taken, so the pick does not depend on
    // how the folder happens to be listed.
    if (QFileInfo(dir.filePath(wanted)).isFile())
        return dir.filePath(wanted);
    QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& e : entries)
        if (e.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return QString();
}

// Copies share the layout through a pointer to const, so copying a report copies no rows. A
// moved-from report has no layout, and the getters at the end of the file answer for that case
// with 0 or an empty value.
Report::Report() = default;
Report::Report(const Report&) = default;
Report& Report::operator=(const Report&) = default;
Report::Report(Report&&) noexcept = default;
Report& Report::operator=(Report&&) noexcept = default;
Report::~Report() = default;

std::variant<Report, Error> Report::load(const std::string& programFolder, const std::string& templateName,
                                         const std::string& storePath, const ChartData& chart) {
    return load(
        programFolder, templateName,
        [storePath](const std::string& table, std::string* error) { return readReportTable(storePath, table, error); },
        chart);
}

std::variant<Report, Error> Report::load(const std::string& programFolder, const std::string& templateName,
                                         const ReportTableReader& read, const ChartData& chart) {
    const QString folder = QString::fromStdString(programFolder);
    const QString name = QString::fromStdString(templateName);
    const QString path = findFileNoCase(folder, name);
    // Stripped the same way as in findFileNoCase, so the message names the file that was really
    // looked for.
    QString shownName = name;
    while (shownName.startsWith(QLatin1Char('\\')) || shownName.startsWith(QLatin1Char('/')))
        shownName.remove(0, 1);
    if (path.isEmpty())
        return Error{QStringLiteral("The report template %1 was not found in %2.")
                         .arg(shownName, QDir::toNativeSeparators(folder))
                         .toStdString()};
    // A link to a device (/dev/zero) reports no size and never ends: only a regular file can
    // be a template, and no more than the limit is ever read from it.
    constexpr qint64 kMaxTemplate = 1024 * 1024;
    const QFileInfo info(path);
    if (!info.isFile())
        return Error{QStringLiteral("The report template %1 is not a regular file, so it cannot be a template.")
                         .arg(fileNameOf(path))
                         .toStdString()};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{QStringLiteral("The report template %1 could not be read (%2).")
                         .arg(fileNameOf(path), file.errorString())
                         .toStdString()};
    // One byte more than the limit is asked for so that an oversized file shows itself: 1048576
    // bytes pass, while a 1048577th makes bytes too long even if the size reported for the file is
    // smaller.
    const QByteArray bytes = file.read(kMaxTemplate + 1);
    if (file.size() > kMaxTemplate || bytes.size() > kMaxTemplate)
        return Error{QStringLiteral("The report template %1 is too large to be a template.")
                         .arg(fileNameOf(path))
                         .toStdString()};
    const QString text = QString::fromUtf8(bytes);

    auto parsed = parseTemplate(fileNameOf(path), text);
    if (auto* e = std::get_if<Error>(&parsed))
        return *e;
    ParsedTemplate& parsedTemplate = std::get<ParsedTemplate>(parsed);
    Template& tpl = parsedTemplate.tpl;

    // Reads tpl by reference, so it may be called only before tpl is moved into the layout.
    auto unknownTable = [&](const QString& table) {
        return Error{
            QStringLiteral("The report template %1 reads the table %2, which the report store does not have.")
                .arg(tpl.fileName, table)
                .toStdString()};
    };
    // Settles that the schema knows the table, which is why mainDef can be used below without a
    // null check.
    if (!findReportTable(tpl.table.toStdString()))
        return unknownTable(tpl.table);
    auto mainData = readTable(read, tpl.table);
    if (auto* e = std::get_if<Error>(&mainData))
        return *e;
    const TableData& main = std::get<TableData>(mainData);
    const ReportTable* mainDef = findReportTable(tpl.table.toStdString());
    // A list table may be empty and still print; another table needs at least one row. Later code
    // must therefore allow for a main table without rows.
    if (!mainDef->listTable && main.rows.empty())
        return Error{QStringLiteral("The table %1 of the report store holds no row to print.")
                         .arg(main.name)
                         .toStdString()};

    // Keyed by lower-case name, so a template that repeats Items and ITEMS reads that table once.
    std::map<QString, TableData> repeats;
    for (const QString& t : parsedTemplate.repeatTables) {
        if (repeats.count(t.toLower()))
            continue;
        if (!findReportTable(t.toStdString()))
            return unknownTable(t);
        auto data = readTable(read, t);
        if (auto* e = std::get_if<Error>(&data))
            return *e;
        repeats[t.toLower()] = std::move(std::get<TableData>(data));
    }
    // fill prints nothing for a column it cannot find, so a misspelt name would leave a silent gap
    // on the page; it is refused here instead, with its template line.
    for (const auto& use : parsedTemplate.columnsUsed) {
        const QString key = use.column.toLower();
        bool found = main.index.count(key) > 0;
        QString where = main.name;
        if (use.sum) {
            // All the tables are gathered for the message: main table A with repeats B and C gives
            // "C or B or A". A main table that is also repeated is not named twice.
            for (const auto& [name, r] : repeats) {
                found = found || r.index.count(key) > 0;
                if (r.name != main.name)
                    where = r.name + QStringLiteral(" or ") + where;
            }
        } else if (!use.repeatTable.isEmpty()) {
            // at() throws on a missing key, so a repeatTable given in columnsUsed must also be in
            // repeatTables.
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

    // Laid out where it stays: the page starts point into the template and the tables.
    auto layout = std::make_shared<Layout>();
    layout->chart = chart;
    layout->tpl = std::move(tpl);
    layout->main = std::move(std::get<TableData>(mainData));
    layout->repeats = std::move(repeats);
    // Needs the chart, template and tables in their final place. Moving any of them after this
    // would leave the carried headings in the page starts pointing at nothing.
    paginate(*layout);
    if (!layout->tpl.title.isEmpty()) {
        Scope scope;
        scope.sumTables = &layout->sumTables;
        scope.main = &layout->main;
        // Column fields in the title take the first row of the main table; an empty list table
        // leaves them blank.
        scope.mainRow = layout->main.rows.empty() ? nullptr : &layout->main.rows.front();
        layout->title = fill(layout->tpl.title, scope);
    }
    Report report;
    // Only the pointer moves; the Layout stays at its address, so the pointers into it hold.
    report.layout_ = std::move(layout);
    return report;
}

int Report::pageCount() const {
    return layout_ ? static_cast<int>(layout_->pageStarts.size()) : 0;
}

QSizeF Report::pageSizePoints() const {
    if (!layout_)
        return {};
    // Back from layout units to points: a width of 11900 units is 595 points.
    return QSizeF(layout_->size.width() / kUnitsPerPoint, layout_->size.height() / kUnitsPerPoint);
}

QString Report::title() const {
    return layout_ ? layout_->title : QString();
}

} // namespace gx::report
