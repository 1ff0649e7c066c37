// The page composer and painter: a parsed template over its rows, laid out into pages of
// positioned texts, lines and fills, then painted to a preview, a PDF file or a printer.
#include "charts/chart_render.h"
#include "report/report_internal.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cerrno>
#include <cstring>
#include <cmath>

namespace gx::report {

using namespace detail;

namespace {

std::atomic<int> pagesAlive{0};
std::atomic<int> pagesMostAlive{0};

} // namespace

LaidOutPage::LaidOutPage() {
    const int now = ++pagesAlive;
    int most = pagesMostAlive.load();
    while (now > most && !pagesMostAlive.compare_exchange_weak(most, now)) {
    }
}

LaidOutPage::~LaidOutPage() {
    --pagesAlive;
}

int LaidOutPage::alive() {
    return pagesAlive.load();
}

int LaidOutPage::mostAlive() {
    return pagesMostAlive.load();
}

void LaidOutPage::resetMostAlive() {
    pagesMostAlive.store(pagesAlive.load());
}

namespace detail {

namespace {

// Between a text and the amount right-aligned after it (an "R" and its figure).
const double kCellGap = ptToUnits(2);
// A figure wider than its column is drawn no smaller than this part of its size.
constexpr double kSmallestScale = 0.5;
// A band's text stands this far in from the band's ends.
const double kBandInset = ptToUnits(6);

double lineHeightOf(const Layout& layout, int style) {
    return layout.metrics[static_cast<std::size_t>(style)].height() * layout.tpl.lineFactor;
}

int styleIndexOf(const Layout& layout, const QString& name) {
    auto it = layout.styleIndex.find(name.toLower());
    return it == layout.styleIndex.end() ? 0 : it->second;
}

void addStyle(Layout& out, const QString& name, const StyleDef& def) {
    QFont f(def.family);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(ptToUnits(def.size)))));
    f.setBold(def.bold);
    f.setItalic(def.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    out.styleIndex[name.toLower()] = static_cast<int>(out.fonts.size());
    out.fonts.push_back(f);
    out.metrics.emplace_back(f);
    out.colors.push_back(def.color);
}

// The page, the styles and the room for the body, from the template alone.
void measurePage(Layout& out) {
    const Template& tpl = out.tpl;
    out.pageSize = tpl.pageSize;
    out.orientation = tpl.orientation;
    // From millimetres: the size in points that QPageSize gives is rounded to whole points.
    QSizeF pt = tpl.pageSize.size(QPageSize::Millimeter) * kPointsPerMm;
    if (tpl.orientation == QPageLayout::Landscape)
        pt.transpose();
    out.size = QSizeF(ptToUnits(pt.width()), ptToUnits(pt.height()));
    addStyle(out, QStringLiteral("normal"), StyleDef{});
    for (const auto& [name, def] : tpl.styles)
        addStyle(out, name, def);
    out.width = out.size.width() - tpl.left - tpl.right;
    double footerHeight = 0;
    for (const Footer& f : tpl.footers)
        footerHeight += lineHeightOf(out, styleIndexOf(out, f.style));
    out.bottom = out.size.height() - tpl.bottom - (footerHeight > 0 ? footerHeight + ptToUnits(8) : 0);
    // A template whose margins leave no room still gets its lines, one page after another.
    if (out.bottom < tpl.top + ptToUnits(24))
        out.bottom = tpl.top + ptToUnits(24);
}

// Runs the template's body from a page start. Without a page to fill it only finds where every
// later page starts (measuring what decides a break, drawing nothing); with one it lays out that
// page alone and stops where the next one would begin.
class Composer {
public:
    Composer(const Layout& layout, LaidOutPage* page, int pageIndex, std::vector<PageStart>* starts)
        : l_(layout), tpl_(layout.tpl), page_(page), pageIndex_(pageIndex), starts_(starts) {
        scope_.sumTables = &layout.sumTables;
        scope_.main = &layout.main;
        scope_.mainRow = layout.main.rows.empty() ? nullptr : &layout.main.rows.front();
    }

    void run(const PageStart& from) {
        carries_ = from.carries;
        skip_ = from.consumed;
        startPage();
        const std::vector<Element>& body = tpl_.body;
        for (std::size_t i = from.element; i < body.size(); ++i) {
            const Element& e = body[i];
            const bool resumed = i == from.element;
            if (e.kind == Element::Repeat) {
                const TableData& t = l_.repeats.at(e.table.toLower());
                Scope inner = scope_;
                inner.repeat = &t;
                for (std::size_t r = resumed ? from.row : 0; r < t.rows.size(); ++r) {
                    inner.repeatRow = &t.rows[r];
                    const std::size_t first = resumed && r == from.row ? from.child : 0;
                    if (first == 0 && !keepTogether(i, r, e, inner))
                        return finish();
                    for (std::size_t c = first; c < e.children.size(); ++c)
                        if (!step(i, r, c, e.children[c], inner))
                            return finish();
                }
            } else if (e.kind == Element::Carry) {
                for (std::size_t c = resumed ? from.child : 0; c < e.children.size(); ++c)
                    if (!step(i, 0, c, e.children[c], scope_))
                        return finish();
                carries_.push_back(&e);
            } else if (e.kind == Element::Release) {
                carries_.clear();
            } else if (!step(i, 0, 0, e, scope_)) {
                return finish();
            }
        }
        finish();
    }

private:
    // Places one element; false once the page being laid out is full.
    bool step(std::size_t element, std::size_t row, std::size_t child, const Element& e, const Scope& scope) {
        at_ = PageStart{element, row, child, false, {}};
        if (skip_) {
            skip_ = false;
            return true;
        }
        place(e, scope);
        return !stop_;
    }

    void finish() {
        if (page_)
            addFooters();
    }

    // One row's lines of a repeat (a car's heading and its figures) start on a new page rather
    // than leave the heading behind, unless they would not fit on a page of their own either.
    // Spaces at the block's end do not count: they are dropped at a page's foot anyway.
    bool keepTogether(std::size_t element, std::size_t row, const Element& block, const Scope& scope) {
        if (fresh_ || block.children.size() < 2)
            return true;
        std::size_t last = block.children.size();
        while (last > 0 && block.children[last - 1].kind == Element::Space)
            --last;
        double height = 0;
        for (std::size_t c = 0; c < last; ++c) {
            if (block.children[c].kind == Element::NewPage)
                return true;
            height += measure(block.children[c], scope);
        }
        if (y_ + height <= l_.bottom || height > l_.bottom - topOfBody_)
            return true;
        at_ = PageStart{element, row, 0, false, {}};
        newPage(false);
        return !stop_;
    }

    int styleIndex(const QString& name) const { return styleIndexOf(l_, name); }

    double lineHeight(int style) const { return lineHeightOf(l_, style); }

    double textWidth(int style, const QString& s) const {
        return l_.metrics[static_cast<std::size_t>(style)].horizontalAdvance(s);
    }

    double baselineIn(int style, double y) const {
        const QFontMetricsF& fm = l_.metrics[static_cast<std::size_t>(style)];
        return y + (lineHeight(style) - fm.height()) / 2 + fm.ascent();
    }

    void startPage() {
        y_ = tpl_.top;
        if (!carries_.empty()) {
            // Carried headings come back on every later page, unless they would fill half of it.
            double height = 0;
            for (const Element* c : carries_)
                for (const Element& e : c->children)
                    height += measure(e, scope_);
            if (height < (l_.bottom - tpl_.top) / 2) {
                for (const Element* c : carries_)
                    for (const Element& e : c->children)
                        if (shown(e, scope_))
                            draw(e, scope_);
            }
        }
        topOfBody_ = y_;
        fresh_ = true;
    }

    // `consumed`: the element asking for the page has done all it does by breaking it.
    void newPage(bool consumed) {
        if (page_) {
            stop_ = true;
            return;
        }
        PageStart start = at_;
        start.consumed = consumed;
        start.carries = carries_;
        starts_->push_back(std::move(start));
        startPage();
    }

    // Room for `height` on this page, or a new page; a line taller than a page goes on anyway.
    void reserve(double height) {
        if (y_ + height > l_.bottom && !fresh_)
            newPage(false);
    }

    // A band's text wraps inside the band's insets.
    QStringList bandLines(int style, const QString& text) const {
        return wrap(style, text, l_.width - 2 * kBandInset);
    }

    QStringList wrap(int style, const QString& text) const { return wrap(style, text, l_.width); }

    QStringList wrap(int style, const QString& text, double width) const {
        QStringList lines;
        if (textWidth(style, text) <= width) {
            lines << text;
            return lines;
        }
        QString current;
        for (const QString& word : text.split(QLatin1Char(' '))) {
            const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            bool alone = current.isEmpty();
            if (!current.isEmpty() && textWidth(style, candidate) > width) {
                lines << current;
                current = word;
                alone = true;
            } else {
                current = candidate;
            }
            // A word longer than the line (a name typed without a space) is broken where it
            // reaches the margin rather than run off the page.
            while (alone && current.size() > 1 && textWidth(style, current) > width) {
                qsizetype fits = 1;
                while (fits + 1 < current.size() && textWidth(style, current.left(fits + 1)) <= width)
                    ++fits;
                if (fits > 1 && current[fits - 1].isHighSurrogate())
                    --fits;
                lines << current.left(fits);
                current = current.mid(fits);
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
        case Element::Band: {
            // A repeat's first line is measured for keeping its block together and again for
            // placing it: its text is filled and wrapped once.
            if (&e == measured_ && scope.repeatRow == measuredRow_)
                return measuredHeight_;
            const int st = styleIndex(e.style);
            const QString text = fill(e.cells[0], scope).trimmed();
            measured_ = &e;
            measuredRow_ = scope.repeatRow;
            measuredHeight_ = e.kind == Element::Text ? lineHeight(st) * wrap(st, text).size()
                                                      : lineHeight(st) * bandLines(st, text).size() + ptToUnits(6);
            return measuredHeight_;
        }
        case Element::Row:
            return lineHeight(styleIndex(e.style));
        case Element::Rule:
            return ptToUnits(6) + e.amount;
        case Element::Space:
            return e.amount;
        case Element::Chart:
            return l_.chart.empty() ? 0 : e.amount;
        default:
            return 0;
        }
    }

    void place(const Element& e, const Scope& scope) {
        if (e.kind == Element::NewPage) {
            if (!fresh_)
                newPage(true);
            return;
        }
        if (!shown(e, scope))
            return;
        // A printout without a picture (one laid out again from the store alone) leaves no gap.
        if (e.kind == Element::Chart && l_.chart.empty())
            return;
        if (e.kind == Element::Space) {
            // Space at the top of a page is not carried over to it.
            if (y_ + e.amount > l_.bottom)
                newPage(true);
            else
                y_ += e.amount;
            return;
        }
        const double height = measure(e, scope);
        reserve(height);
        if (stop_)
            return;
        // Finding the page starts needs only the height.
        if (page_)
            draw(e, scope);
        else
            y_ += height;
        fresh_ = false;
    }

    // Moves down past the element and, when a page is being laid out, puts its items there;
    // finding the page starts only needs the heights.
    void draw(const Element& e, const Scope& scope) {
        std::vector<LayoutItem>* page = page_ ? &page_->items : nullptr;
        const double left = tpl_.left;
        const double width = l_.width;
        switch (e.kind) {
        case Element::Text: {
            const int st = styleIndex(e.style);
            for (const QString& line : wrap(st, fill(e.cells[0], scope).trimmed())) {
                if (page)
                    page->push_back(lineItem(st, line, textWidth(st, line), left, width, e.align, baselineIn(st, y_),
                                             left, left + width, e.line));
                y_ += lineHeight(st);
            }
            break;
        }
        case Element::Band: {
            const int st = styleIndex(e.style);
            const double pad = ptToUnits(3);
            const QStringList lines = bandLines(st, fill(e.cells[0], scope).trimmed());
            const double h = lineHeight(st) * lines.size() + 2 * pad;
            if (page) {
                LayoutItem fillItem;
                fillItem.kind = LayoutItem::Fill;
                fillItem.rect = QRectF(left, y_, width, h);
                fillItem.color = e.color;
                page->push_back(fillItem);
                const double from = left + kBandInset, to = left + width - kBandInset;
                double y = y_ + pad;
                for (const QString& text : lines) {
                    page->push_back(lineItem(st, text, textWidth(st, text), from, to - from, e.align,
                                             baselineIn(st, y), from, to, e.line));
                    y += lineHeight(st);
                }
            }
            y_ += h;
            break;
        }
        case Element::Row: {
            const int st = styleIndex(e.style);
            if (page)
                drawRow(e, scope, st, *page);
            y_ += lineHeight(st);
            break;
        }
        case Element::Rule: {
            if (page) {
                const double mid = y_ + (ptToUnits(6) + e.amount) / 2;
                LayoutItem line;
                line.kind = LayoutItem::Line;
                line.at = QPointF(left + (e.from >= 0 ? e.from : 0), mid);
                line.to = QPointF(left + (e.to >= 0 ? e.to : width), mid);
                line.pen = e.amount;
                line.color = Qt::black;
                page->push_back(line);
            }
            y_ += ptToUnits(6) + e.amount;
            break;
        }
        case Element::Space:
            y_ += e.amount;
            break;
        case Element::Chart: {
            if (page) {
                const double w = e.width > 0 ? std::min(e.width, width) : width;
                LayoutItem chart;
                chart.kind = LayoutItem::Chart;
                chart.rect = QRectF(left + (width - w) / 2, y_, w, e.amount);
                page->push_back(chart);
            }
            y_ += e.amount;
            break;
        }
        default:
            break;
        }
    }

    // A row's cells from left to right. A cell's column reaches from the stop before it to the
    // stop after it, counting only the stops the template writes something at (a stop whose
    // cell is "" leaves its room to its neighbours); an amount also stops short of the text drawn
    // to its left. A figure wider than its column is drawn smaller, down to kSmallestScale of
    // its size; what does not fit even then stands out of its column (the overlap test's fault).
    void drawRow(const Element& e, const Scope& scope, int st, std::vector<LayoutItem>& page) const {
        const double left = tpl_.left;
        const double base = baselineIn(st, y_);
        const int n = static_cast<int>(e.cells.size());
        // The stops in the order of their positions (a template may write them in any order).
        std::vector<int>& order = order_;
        order.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            order[static_cast<std::size_t>(i)] = i;
        const int count = n;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return e.tabs[static_cast<std::size_t>(a)].x < e.tabs[static_cast<std::size_t>(b)].x;
        });
        double drawnTo = -1; // the right edge of the text last drawn in this row, -1 for none
        for (int k = 0; k < count; ++k) {
            const int i = order[static_cast<std::size_t>(k)];
            if (e.cells[i].isEmpty())
                continue;
            const QString text = fill(e.cells[i], scope).trimmed();
            if (text.isEmpty())
                continue;
            const TabStop& tab = e.tabs[static_cast<std::size_t>(i)];
            double before = 0, after = l_.width;
            for (int j = k - 1; j >= 0; --j)
                if (!e.cells[order[static_cast<std::size_t>(j)]].isEmpty()) {
                    before = e.tabs[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])].x;
                    break;
                }
            for (int j = k + 1; j < count; ++j)
                if (!e.cells[order[static_cast<std::size_t>(j)]].isEmpty()) {
                    after = e.tabs[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])].x - kCellGap;
                    break;
                }
            if (drawnTo >= 0)
                before = std::max(before, drawnTo + kCellGap);
            double from = before, to = after;
            if (tab.align == Align::Left) {
                from = tab.x;
            } else if (tab.align == Align::Right) {
                to = tab.x;
            } else {
                const double half = std::min(tab.x - before, after - tab.x);
                from = tab.x - half;
                to = tab.x + half;
            }
            from = std::max(from, 0.0);
            to = std::min(to, l_.width);
            double w = textWidth(st, text);
            double scale = 1;
            if (w > to - from && to > from) {
                scale = std::max(kSmallestScale, (to - from) / w);
                w *= scale;
            }
            double x = tab.x;
            if (tab.align == Align::Right)
                x -= w;
            else if (tab.align == Align::Center)
                x -= w / 2;
            LayoutItem item = textItem(st, text, left + x, base, left + from, left + to, e.line, w, i, scale);
            page.push_back(std::move(item));
            drawnTo = std::max(drawnTo, x + w);
        }
    }

    double alignedX(double w, double left, double width, Align align) const {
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

    // A text at its baseline, noted with its own box and the column [from, to] it may fill;
    // `drawn` is its width as drawn (scaled).
    LayoutItem textItem(int style, const QString& text, double x, double baseline, double from, double to,
                        int line, double drawn, int cell = -1, double scale = 1) const {
        const QFontMetricsF& fm = l_.metrics[static_cast<std::size_t>(style)];
        LayoutItem it;
        it.kind = LayoutItem::Text;
        it.at = QPointF(x, baseline);
        it.text = text;
        it.style = style;
        it.color = l_.colors[static_cast<std::size_t>(style)];
        const double top = baseline - fm.ascent() * scale;
        const double height = (fm.ascent() + fm.descent()) * scale;
        it.rect = QRectF(x, top, drawn, height);
        it.box = QRectF(from, top, to - from, height);
        it.line = line;
        it.cell = cell;
        it.scale = scale;
        return it;
    }

    // A whole line's text (a text, band or footer line) aligned between left and left + width.
    LayoutItem lineItem(int style, const QString& text, double w, double left, double width, Align align,
                        double baseline, double from, double to, int line) const {
        return textItem(style, text, alignedX(w, left, width, align), baseline, from, to, line, w);
    }

    void addFooters() {
        Scope scope = scope_;
        scope.pages = static_cast<int>(l_.pageStarts.size());
        scope.page = pageIndex_ + 1;
        double y = l_.size.height() - tpl_.bottom;
        for (auto it = tpl_.footers.rbegin(); it != tpl_.footers.rend(); ++it) {
            const int st = styleIndex(it->style);
            y -= lineHeight(st);
            const QString text = fill(it->content, scope).trimmed();
            page_->items.push_back(lineItem(st, text, textWidth(st, text), tpl_.left, l_.width, it->align,
                                            baselineIn(st, y), tpl_.left, tpl_.left + l_.width, 0));
        }
    }

    const Layout& l_;
    const Template& tpl_;
    LaidOutPage* page_;
    int pageIndex_;
    std::vector<PageStart>* starts_;
    Scope scope_;
    std::vector<const Element*> carries_;
    PageStart at_;
    double y_ = 0;
    double topOfBody_ = 0; // below the carried headings
    mutable const Element* measured_ = nullptr; // the text or band measured last, in which row
    mutable const std::vector<sql::Value>* measuredRow_ = nullptr;
    mutable double measuredHeight_ = 0;
    mutable std::vector<int> order_; // a row's cells by the positions of their stops
    bool fresh_ = true;
    bool skip_ = false;
    bool stop_ = false;
};

} // namespace

void paginate(Layout& out) {
    measurePage(out);
    out.sumTables = sumOrder(out.tpl.body, out.main, out.repeats);
    out.pageStarts.assign(1, PageStart{});
    Composer composer(out, nullptr, 0, &out.pageStarts);
    composer.run(PageStart{});
}

void layPage(const Layout& layout, int pageIndex, LaidOutPage& page) {
    page.items.clear();
    Composer composer(layout, &page, pageIndex, nullptr);
    composer.run(layout.pageStarts[static_cast<std::size_t>(pageIndex)]);
}

} // namespace detail

namespace {

void paintItems(QPainter& painter, const Layout& layout, const std::vector<LayoutItem>& items,
                const QRectF& target) {
    const QSizeF size = layout.size;
    const double scale = std::min(target.width() / size.width(), target.height() / size.height());
    painter.save();
    painter.translate(target.left() + (target.width() - size.width() * scale) / 2,
                      target.top() + (target.height() - size.height() * scale) / 2);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    for (const LayoutItem& it : items) {
        switch (it.kind) {
        case LayoutItem::Fill:
            painter.fillRect(it.rect, it.color);
            break;
        case LayoutItem::Line:
            painter.setPen(QPen(it.color, it.pen, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(it.at, it.to);
            break;
        case LayoutItem::Text:
            painter.setFont(layout.fonts[static_cast<std::size_t>(it.style)]);
            painter.setPen(it.color);
            if (it.scale != 1) {
                painter.save();
                painter.translate(it.at);
                painter.scale(it.scale, it.scale);
                painter.drawText(QPointF(0, 0), it.text);
                painter.restore();
            } else {
                painter.drawText(it.at, it.text);
            }
            break;
        case LayoutItem::Chart:
            // Qt Charts draws through this painter: shapes and text stay vectors in a PDF.
            gx::charts::paint(painter, layout.chart, it.rect);
            break;
        }
    }
    painter.restore();
}

// Passes every write on to the file and keeps the system's reason for the first one that
// failed: the PDF writer does not look at what its writes return, and a full disk must stop the
// printout at once rather than after every page was laid out for nothing.
class CheckedWrites : public QIODevice {
public:
    explicit CheckedWrites(QFileDevice& file) : file_(file) { open(QIODevice::WriteOnly); }
    bool failed() const { return failed_; }
    QString reason() const { return reason_; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (failed_)
            return -1;
        qint64 done = 0;
        while (done < size) {
            errno = 0;
            const qint64 n = file_.write(data + done, size - done);
            if (n <= 0) {
                const int code = errno;
                failed_ = true;
                reason_ = code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : file_.errorString();
                return -1;
            }
            done += n;
        }
        return size;
    }

private:
    QFileDevice& file_;
    bool failed_ = false;
    QString reason_;
};

// The pages one after another, each laid out from its start and let go once painted. Stops at
// the first page after `stopped` says so.
std::optional<Error> writePages(const Layout& layout, QIODevice& device, const std::function<bool()>& stopped) {
    QPdfWriter writer(&device);
    writer.setPageSize(layout.pageSize);
    writer.setPageOrientation(layout.orientation);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Grossup 2025"));
    writer.setTitle(layout.title);
    QPainter painter;
    if (!painter.begin(&writer))
        return Error{"The PDF could not be started."};
    const QRectF target(0, 0, writer.width(), writer.height());
    LaidOutPage page;
    const int count = static_cast<int>(layout.pageStarts.size());
    for (int i = 0; i < count; ++i) {
        if (stopped && stopped())
            break;
        if (i > 0)
            writer.newPage();
        layPage(layout, i, page);
        paintItems(painter, layout, page.items, target);
    }
    if (!painter.end())
        return Error{"The PDF could not be completed."};
    return std::nullopt;
}

} // namespace

void Report::paintPage(QPainter& painter, int pageIndex, const QRectF& target) const {
    if (!layout_ || pageIndex < 0 || pageIndex >= pageCount() || target.isEmpty())
        return;
    LaidOutPage page;
    layPage(*layout_, pageIndex, page);
    paintItems(painter, *layout_, page.items, target);
}

DrawnPage Report::drawnPage(int pageIndex) const {
    DrawnPage out;
    if (!layout_ || pageIndex < 0 || pageIndex >= pageCount())
        return out;
    LaidOutPage page;
    layPage(*layout_, pageIndex, page);
    auto points = [](const QRectF& r) {
        return QRectF(r.x() / kUnitsPerPoint, r.y() / kUnitsPerPoint, r.width() / kUnitsPerPoint,
                      r.height() / kUnitsPerPoint);
    };
    out.size = pageSizePoints();
    for (const LayoutItem& it : page.items) {
        if (it.kind == LayoutItem::Text)
            out.texts.push_back(DrawnText{it.text, points(it.rect), points(it.box), it.line, it.cell, it.scale});
        else if (it.kind == LayoutItem::Chart)
            out.pictures.push_back(points(it.rect));
    }
    return out;
}

std::optional<Error> Report::writePdf(QIODevice& device) const {
    if (!layout_)
        return Error{"There is no report to write."};
    return writePages(*layout_, device, {});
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
    // Written as the pages are laid out: a printout of any length needs no more memory than one
    // page and the PDF writer's own bookkeeping.
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return failed(out.errorString());
        CheckedWrites checked(out);
        auto e = writePages(*layout_, checked, [&] { return checked.failed(); });
        if (checked.failed())
            return Error{QStringLiteral("The PDF file %1 could not be written completely (%2).")
                             .arg(shown, checked.reason())
                             .toStdString()};
        if (e)
            return Error{QStringLiteral("The PDF file %1 could not be written completely (%2).")
                             .arg(shown, QString::fromStdString(e->message))
                             .toStdString()};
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
    CheckedWrites checked(out);
    auto e = writePages(*layout_, checked, [&] { return checked.failed(); });
    if (checked.failed() || e) {
        out.cancelWriting();
        return failed(checked.failed() ? checked.reason() : QString::fromStdString(e->message));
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
    LaidOutPage page;
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return Error{QStringLiteral("The printer %1 stopped after page %2.")
                             .arg(printer.printerName())
                             .arg(i)
                             .toStdString()};
        }
        layPage(*layout_, i, page);
        paintItems(painter, *layout_, page.items, target);
    }
    if (!painter.end())
        return Error{QStringLiteral("The printer %1 could not finish the report.")
                         .arg(printer.printerName())
                         .toStdString()};
    return std::nullopt;
}

} // namespace gx::report
