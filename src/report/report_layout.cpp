// The page composer and painter: a parsed template over its rows, laid out into pages of
// positioned texts, lines and fills, then painted to a preview, a PDF file or a printer.
#include "charts/chart_render.h"
#include "report/report_internal.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QBuffer>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>

namespace gx::report {

using namespace detail;

namespace detail {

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
        sumTables_ = sumOrder(tpl_.body, main, repeats);
        Scope scope;
        scope.sumTables = &sumTables_;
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
        case Element::Chart:
            return out_.chart.empty() ? 0 : e.amount;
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
        // A printout without a picture (one laid out again from the store alone) leaves no gap.
        if (e.kind == Element::Chart && out_.chart.empty())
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
        case Element::Chart: {
            const double w = e.width > 0 ? std::min(e.width, width_) : width_;
            LayoutItem chart;
            chart.kind = LayoutItem::Chart;
            chart.rect = QRectF(left + (width_ - w) / 2, y_, w, e.amount);
            page.push_back(chart);
            y_ += e.amount;
            break;
        }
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
    std::vector<const TableData*> sumTables_;
    double width_ = 0;
    double bottom_ = 0;
    double y_ = 0;
    bool fresh_ = true;
};

} // namespace

void compose(const Template& tpl, const TableData& main, const std::map<QString, TableData>& repeats, Layout& out) {
    Composer composer(tpl, out);
    composer.run(main, repeats);
}

} // namespace detail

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
        case LayoutItem::Chart:
            // Qt Charts draws through this painter: shapes and text stay vectors in a PDF.
            gx::charts::paint(painter, layout_->chart, it.rect);
            break;
        }
    }
    painter.restore();
}

std::optional<Error> Report::writePdf(QIODevice& device) const {
    if (!layout_)
        return Error{"There is no report to write."};
    QPdfWriter writer(&device);
    writer.setPageSize(layout_->pageSize);
    writer.setPageOrientation(layout_->orientation);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Grossup 2025"));
    writer.setTitle(layout_->title);
    QPainter painter;
    if (!painter.begin(&writer))
        return Error{"The PDF could not be started."};
    const QRectF target(0, 0, writer.width(), writer.height());
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        paintPage(painter, i, target);
    }
    if (!painter.end())
        return Error{"The PDF could not be completed."};
    return std::nullopt;
}

std::optional<Error> Report::writePdf(const QString& path) const {
    if (!layout_)
        return Error{"There is no report to write."};
    const QString shown = QDir::toNativeSeparators(path);
    auto failed = [&](const QString& why) {
        return Error{QStringLiteral("The PDF file %1 could not be written (%2); nothing was written under that name.")
                         .arg(shown, why)
                         .toStdString()};
    };
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (auto e = writePdf(buffer))
        return failed(QString::fromStdString(e->message));
    const QByteArray& bytes = buffer.data();

    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return failed(out.errorString());
        qint64 done = 0;
        while (done < bytes.size()) {
            const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
            if (n <= 0)
                return Error{QStringLiteral("The PDF file %1 could not be written completely (%2).")
                                 .arg(shown, out.errorString())
                                 .toStdString()};
            done += n;
        }
        out.close();
        if (out.error() != QFileDevice::NoError)
            return Error{QStringLiteral("The PDF file %1 could not be written completely (%2).")
                             .arg(shown, out.errorString())
                             .toStdString()};
        return std::nullopt;
    }
    QSaveFile out(path);
    // Never straight into the target: a write that fails half-way must leave no half file.
    out.setDirectWriteFallback(false);
    // Qt words a full disk or a size limit only as "Unknown error"; the system's own reason is
    // clearer.
    auto why = [&] {
        const int code = errno;
        return code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : out.errorString();
    };
    errno = 0;
    if (!out.open(QIODevice::WriteOnly))
        return failed(out.errorString());
    errno = 0;
    if (out.write(bytes) != bytes.size()) {
        const QString reason = why();
        out.cancelWriting();
        return failed(reason);
    }
    errno = 0;
    if (!out.commit())
        return failed(why());
    return std::nullopt;
}

std::optional<Error> Report::print(QPrinter& printer) const {
    if (!layout_)
        return Error{"There is no report to print."};
    return print(printer, layout_->pageSize);
}

std::optional<Error> Report::print(QPrinter& printer, const QPageSize& paper) const {
    if (!layout_)
        return Error{"There is no report to print."};
    printer.setPageSize(paper);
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
