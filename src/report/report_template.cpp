// The template parser: the *.rpt text into a Template, with every column it reads noted so
// that the store can be checked before anything is laid out.
#include "report/report_internal.h"

#include <cmath>

namespace gx::report::detail {

namespace {

// Splits a line into words; "quoted text" is one word with \" and \\ escapes.
std::optional<QStringList> tokenize(const QString& line, QString& error) {
    QStringList out;
    int i = 0;
    const int n = static_cast<int>(line.size());
    // A quoted word ends at its closing quote even when no blank follows, so "a"b gives the two
    // words a and b. A quote inside an unquoted word is an ordinary character: ab"c d" gives ab"c
    // and d".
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
                // The backslash takes whatever follows it literally, so \n in a template yields
                // the letter n, not a line break. A backslash that ends the line has nothing to
                // take; it is added as it stands and the text is then reported as not closed.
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
        // An empty quoted text is kept as an empty word, so the argument counts checked in parse()
        // still come out right for a blank cell.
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

// Reads one template in a single pass and stops at the first error. Directives act in the order
// they stand: a font must be defined before a line uses it, and a row takes the tab stops set
// last. Nothing is reset between runs, so one Parser serves one text.
class Parser {
public:
    explicit Parser(QString fileName) { tpl_.fileName = std::move(fileName); }

    std::optional<Error> parse(const QString& text) {
        const QStringList lines = text.split(QLatin1Char('\n'));
        // The lists now open, innermost last: the template's body, and above it the children of an
        // open 'repeat' or 'carry'. New elements go to stack.back(). Blocks do not nest, so the
        // size is 1 outside a block and 2 inside one.
        std::vector<std::vector<Element>*> stack{&tpl_.body};
        // Line numbers of the open blocks, pushed and popped together with the stack; they serve
        // the message about a missing 'end'.
        std::vector<int> openedAt;
        for (int ln = 0; ln < lines.size(); ++ln) {
            // Set before anything on the line is read, because fail() and the recorded column uses
            // take the line number from here. It counts from 1.
            line_ = ln + 1;
            QString raw = lines[ln];
            if (raw.endsWith(QLatin1Char('\r')))
                raw.chop(1);
            const QString trimmed = raw.trimmed();
            // '#' opens a comment only at the start of a line; further on it can begin a colour
            // such as #ff0000. What passes this test has at least one word, which makes t[0] below
            // valid.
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
                // Three words is the least that works: the 'if', its column and a directive. That
                // also leaves at least one word after the first two are cut off.
                if (t.size() < 3)
                    return fail(QStringLiteral("'%1' needs a column and a line to show").arg(t[0]));
                cond = Condition{first == QLatin1String("ifnot"), t[1]};
                // A condition's column is recorded like a field's, against the table of the block
                // the line stands in, so that it is checked along with the others.
                columnsUsed_.push_back({t[1], currentTable(stack.size()), line_});
                // The rest of the line is then read as if it had no condition: 'if VAT text normal
                // left "x"' goes on as 'text normal left "x"', with cond holding VAT.
                t = t.mid(2);
            }
            const QString d = t[0].toLower();
            const QStringList args = t.mid(1);

            // This also refuses two conditions on one line: after the first is cut off, the
            // directive found is the second 'if', which is not in the list.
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
                // The title belongs to no block, so its fields are recorded with an empty table
                // name. The footer flag stays off, which refuses {page} and {pages} here.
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
                // A wrong number of arguments is turned into a missing value, so that it and an
                // unreadable or out-of-range number share one message.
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
                // A new 'tabs' line replaces the whole set and does not add to it. Rows already
                // read are not affected, as each holds its own copy of the stops.
                tabs_.clear();
                for (const QString& a : args) {
                    QString num = a;
                    Align al = Align::Left;
                    // The empty word, which "" produces, is tested first because back() must not
                    // be called on an empty string.
                    const QChar last = a.isEmpty() ? QChar() : a.back().toLower();
                    if (last == QLatin1Char('r') || last == QLatin1Char('c') || last == QLatin1Char('l')) {
                        al = last == QLatin1Char('r')   ? Align::Right
                             : last == QLatin1Char('c') ? Align::Center
                                                        : Align::Left;
                        // The letter is cut off before the number is read: 120r becomes 120 with
                        // right alignment, while a bare r leaves an empty text, which parseNumber
                        // refuses. Without a letter the stop is left aligned.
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
                // The last argument marks the text as a footer's, the one place where {page} and
                // {pages} are accepted.
                if (auto e = checkFields(args[2], QString(), true))
                    return e;
                tpl_.footers.push_back({args[0], *al, args[2]});
            } else if (d == QLatin1String("text") || d == QLatin1String("band")) {
                const bool band = d == QLatin1String("band");
                // Both take three arguments; only a band may have a fourth, its colour.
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
                // The default colour, set for a text as well; only a band's fourth argument
                // replaces it.
                el.color = QColor(0xe4, 0xe9, 0xef);
                if (band && args.size() == 4) {
                    // QColor reads names such as "red" as well as the #rrggbb form, and gives an
                    // invalid colour for what it does not know, hence the test after it.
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
                // Fewer cells than stops are accepted, more are not. The font is one of the
                // arguments, so with two stops set, 'row normal "A" "B" "C"' has 4 - 1 = 3 cells
                // and is refused.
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
                // A copy, since a later 'tabs' line clears the parser's own list.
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
                // Counts the arguments used so far: 1 after a weight word, 0 when the line has
                // none and keeps the thin default. So 'rule thick 10 50' and 'rule 10 50' both
                // leave two for the positions.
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
                    // Reached with one argument left over or more than two: a start without an end
                    // is refused, not completed.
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
            } else if (d == QLatin1String("chart")) {
                // The printout's picture: a height and optionally a width in mm, centred.
                auto h = !args.isEmpty() && args.size() <= 2 ? parseNumber(args[0]) : std::nullopt;
                // -1 stands for a width that was not given, so that an empty w can only mean a
                // word that is not a number.
                auto w = args.size() == 2 ? parseNumber(args[1]) : std::optional<double>(-1);
                if (!h || !w || *h < 10 || *h > 300 || (*w != -1 && (*w < 10 || *w > 500)))
                    return fail(QStringLiteral("'chart' takes a height from 10 to 300 mm and optionally a width from 10 to 500 mm"));
                if (stack.size() > 1)
                    return fail(QStringLiteral("'chart' cannot stand inside a block"));
                Element el;
                el.kind = Element::Chart;
                el.line = line_;
                el.amount = mmToUnits(*h);
                // The -1 is passed on without conversion to units, so that it still reads as "no
                // width" in the element.
                el.width = *w < 0 ? -1 : mmToUnits(*w);
                stack.back()->push_back(el);
            } else if (d == QLatin1String("newpage") || d == QLatin1String("release")) {
                if (!args.isEmpty())
                    return fail(QStringLiteral("'%1' takes nothing more").arg(d));
                Element el;
                el.kind = d == QLatin1String("newpage") ? Element::NewPage : Element::Release;
                el.line = line_;
                stack.back()->push_back(el);
            } else if (d == QLatin1String("repeat") || d == QLatin1String("carry")) {
                // Refusing nested blocks is what lets one repeatTable_ do for currentTable(), and
                // what keeps the pointers on the stack valid (see where the block is pushed
                // below).
                if (stack.size() > 1)
                    return fail(QStringLiteral("'%1' cannot be nested inside another block").arg(d));
                Element el;
                el.line = line_;
                if (d == QLatin1String("repeat")) {
                    if (args.size() != 1)
                        return fail(QStringLiteral("'repeat' names one table"));
                    el.kind = Element::Repeat;
                    el.table = args[0];
                    // One entry for each 'repeat' in template order, so a table repeated twice is
                    // listed twice.
                    repeatTables_.push_back(args[0]);
                    repeatTable_ = args[0];
                } else {
                    if (!args.isEmpty())
                        return fail(QStringLiteral("'carry' takes nothing more"));
                    // repeatTable_ is empty here, because the last 'end' cleared it. Columns used
                    // inside a 'carry' are therefore recorded with no table name, like those
                    // outside a block.
                    el.kind = Element::Carry;
                }
                stack.back()->push_back(el);
                // This points into the element just added, so the list that holds it must not grow
                // while the block is open, or the element could move and leave the pointer
                // dangling. It does not: until 'end', new elements go to the children, and no
                // second block can open.
                stack.push_back(&stack.back()->back().children);
                openedAt.push_back(line_);
            } else if (d == QLatin1String("end")) {
                // The body itself must stay on the stack, as stack.back() is used without a test
                // elsewhere.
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
            // The message should name the line that opened the block, not the last line of the
            // text, which is where line_ stands now.
            line_ = openedAt.back();
            return fail(QStringLiteral("this block has no 'end'"));
        }
        // Can only be judged once the whole text is read, as 'table' may stand on any line. An
        // empty quoted name counts as none. The error concerns the template as a whole and gives
        // no line.
        if (tpl_.table.isEmpty()) {
            line_ = 0;
            return Error{
                QStringLiteral("The report template %1 names no table.").arg(tpl_.fileName).toStdString()};
        }
        return std::nullopt;
    }

    // Not const, so that parseTemplate() can move the template out instead of copying it.
    Template& result() { return tpl_; }

    const std::vector<ColumnUse>& columnsUsed() const { return columnsUsed_; }
    const std::vector<QString>& repeatTables() const { return repeatTables_; }

private:
    // Builds the message from line_ as it stands, so line_ must already be the line at fault.
    Error fail(const QString& what) const {
        return Error{QStringLiteral("The report template %1, line %2: %3.")
                         .arg(tpl_.fileName)
                         .arg(line_)
                         .arg(what)
                         .toStdString()};
    }

    // The table against which a column is recorded: the repeated one inside a block, an empty name
    // at depth 1. The depth is the size of parse()'s stack.
    QString currentTable(std::size_t depth) const { return depth > 1 ? repeatTable_ : QString(); }

    // Font names are compared without regard to case, matching the lower-case keys that
    // parseFont() stores. "normal" passes even when the template does not define it.
    std::optional<Error> needStyle(const QString& name) {
        if (name.toLower() == QLatin1String("normal") || tpl_.styles.count(name.toLower()))
            return std::nullopt;
        return fail(QStringLiteral("font '%1' is not defined").arg(name));
    }

    // Reads the size, then an optional orientation. While the size is read, i stays on its last
    // argument: 0 for a named size, 2 for 'custom 100 150'. The step after it then lands on the
    // orientation in both cases. Without an orientation the template keeps the one it had.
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
        // Anything after the orientation is refused here, where i has passed every argument that
        // was understood.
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
        // Options may come in any order, and a second colour replaces the first. Colours must be
        // written with '#'; a name such as red is refused as an unknown option.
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
        // Elements carry only the font's name, so defining a name again also changes the style
        // that lines further up refer to. The style is stored only after its options have passed.
        tpl_.styles[args[0].toLower()] = s;
        return std::nullopt;
    }

    // Checks the {field} syntax of a text and records the columns it uses.
    std::optional<Error> checkFields(const QString& text, const QString& repeatTable, bool footer = false) {
        // For "Due {DATE} {{x}}" the scan meets '{' at 4 and the next '}' at 9, hands DATE to
        // parseField and goes on from 10; the doubled braces are skipped in pairs and record
        // nothing.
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
            const FieldRef f = parseField(text.mid(i + 1, close - i - 1));
            const QString& column = f.column;
            if (column.isEmpty())
                return fail(f.sum ? QStringLiteral("{sum:COLUMN} names no column")
                                  : QStringLiteral("a field names no column"));
            // A sum is recorded with its flag set and skips the page test below, so it is accepted
            // outside a footer too, and {sum:page} means a column called page.
            if (f.sum) {
                columnsUsed_.push_back({column, repeatTable, line_, true});
                i = close;
                continue;
            }
            // The match is exact: {Page} is taken for a column and recorded as one.
            const bool pageField = column == QLatin1String("page") || column == QLatin1String("pages");
            if (pageField && !footer)
                return fail(QStringLiteral("{%1} can only be used in a footer").arg(column));
            if (!pageField)
                columnsUsed_.push_back({column, repeatTable, line_});
            // The loop's own step then moves past the closing brace, which would otherwise be
            // reported as standing alone.
            i = close;
        }
        return std::nullopt;
    }

    Template tpl_;
    int line_ = 0;
    std::vector<TabStop> tabs_;
    QString repeatTable_;
    // The tables named by 'repeat' and, below, the columns used. A column used several times has
    // an entry for each use, with its line, so that a later check can point to the place.
    std::vector<QString> repeatTables_;
    std::vector<ColumnUse> columnsUsed_;
};

} // namespace

// Gives either the complete template with its lists or the first error; on an error the
// half-filled template is dropped with the parser. Moving the template out leaves the two lists
// intact, as they are separate members of the parser.
std::variant<ParsedTemplate, Error> parseTemplate(const QString& fileName, const QString& text) {
    Parser parser(fileName);
    if (auto e = parser.parse(text))
        return *e;
    return ParsedTemplate{std::move(parser.result()), parser.repeatTables(), parser.columnsUsed()};
}

} // namespace gx::report::detail
