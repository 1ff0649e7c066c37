// Every delivered template, filled by its calculator with every input at the largest value the
// calculator takes, laid out page by page and checked text by text: no two drawn texts meet, no
// text leaves its column or the page, nothing is drawn over a picture, and a block of a repeat
// (a car of the register) never starts a page without its first line (the car's heading).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "calc/calculator_io.h"
#include "core/field_limits.h"
#include "report/report.h"
#include "store/report_store.h"
#include "taxengine/day_number.h"

using namespace gx;
using gx::io::json;
using gx::report::DrawnPage;
using gx::report::Report;

namespace {

// Two texts on one line closer than this read as one ("R" against its figure).
constexpr double kLeastGap = 1.5; // points
// Rounding of the engine's units (twentieths of a point) into points.
constexpr double kSlack = 0.05;

std::string describe(const report::DrawnText& t) {
    std::ostringstream s;
    s << '"' << t.text.toStdString() << "\" (line " << t.line;
    if (t.cell >= 0)
        s << ", cell " << t.cell + 1;
    s << ", x " << t.rect.left() << ".." << t.rect.right() << " pt)";
    return s.str();
}

// What is wrong on one page; empty when nothing is.
std::vector<std::string> faultsOf(const DrawnPage& page) {
    std::vector<std::string> out;
    const QRectF paper(QPointF(0, 0), page.size);
    for (std::size_t i = 0; i < page.texts.size(); ++i) {
        const auto& t = page.texts[i];
        if (!paper.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(t.rect))
            out.push_back(describe(t) + " leaves the page");
        if (t.rect.left() < t.column.left() - kSlack || t.rect.right() > t.column.right() + kSlack)
            out.push_back(describe(t) + " leaves its column " + std::to_string(t.column.left()) + ".." +
                          std::to_string(t.column.right()));
        for (const QRectF& picture : page.pictures)
            if (picture.intersects(t.rect))
                out.push_back(describe(t) + " is drawn over the picture");
        for (std::size_t j = i + 1; j < page.texts.size(); ++j) {
            const auto& u = page.texts[j];
            const QRectF grown = t.rect.adjusted(-kLeastGap + kSlack, kSlack, kLeastGap - kSlack, -kSlack);
            if (grown.intersects(u.rect))
                out.push_back(describe(t) + " meets " + describe(u));
        }
    }
    return out;
}

// The template's repeat blocks as ranges of its lines (first line of the block, last line).
std::vector<std::pair<int, int>> repeatBlocks(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    std::vector<std::pair<int, int>> blocks;
    int line = 0, first = 0;
    bool inside = false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        ++line;
        const QByteArray l = raw.trimmed();
        if (l.startsWith("repeat ")) {
            inside = true;
            first = 0;
        } else if (inside && l == "end") {
            inside = false;
            blocks.emplace_back(first, line);
        } else if (inside && first == 0 && !l.isEmpty() && !l.startsWith('#') && !l.startsWith("tabs") &&
                   !l.startsWith("space")) {
            first = line;
        }
    }
    return blocks;
}

// A page that begins inside a block: its first text of the block is not the block's first line.
std::optional<std::string> splitBlock(const DrawnPage& page, const std::vector<std::pair<int, int>>& blocks) {
    for (const auto& [first, last] : blocks) {
        for (const auto& t : page.texts) {
            if (t.line < first || t.line > last)
                continue;
            if (t.line != first)
                return "the page begins with " + describe(t) + ", inside a block whose first line (" +
                       std::to_string(first) + ") is on the page before";
            break;
        }
    }
    return std::nullopt;
}

// ---- inputs at their largest ----

void setDotted(json& obj, const std::string& key, const json& value) {
    json* at = &obj;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = key.find('.', start);
        const std::string part = key.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const bool index = !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
        json& next = index ? (*at)[std::stoul(part)] : (*at)[part];
        if (dot == std::string::npos) {
            next = value;
            return;
        }
        at = &next;
        start = dot + 1;
    }
}

std::optional<io::PrintResult> printOf(const io::Calculator& calc, const json& input, int language) {
    SharedState shared;
    io::CalcContext ctx{shared, Settings{}};
    io::PrintOutcome outcome = calc.print(input, ctx, language);
    if (std::holds_alternative<io::UsageError>(outcome))
        return std::nullopt;
    return std::get<io::PrintResult>(std::move(outcome));
}

bool accepted(const io::Calculator& calc, const json& input) {
    auto r = printOf(calc, input, 0);
    return r && r->job && !r->refusal;
}

// The largest of lo .. hi (lo accepted) that the calculator takes, on the field's grid of `step`.
double largestTaken(const io::Calculator& calc, json& input, const std::string& key, double lo, double hi,
                    double step, const std::function<json(double)>& asJson) {
    for (int i = 0; i < 60 && hi - lo > step / 2; ++i) {
        double mid = std::floor((lo + (hi - lo) / 2) / step) * step;
        if (mid <= lo)
            mid = lo + step;
        if (mid >= hi)
            break;
        setDotted(input, key, asJson(mid));
        if (accepted(calc, input))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// The first input of the calculator's table of cases that it prints with the choices in `fixed`:
// where the raising starts (a loan needs a principal, a daily balance its dates).
json seedOf(const io::Calculator& calc, const json& fixed) {
    QFile f(QStringLiteral(GROSSUP_CASES_DIR "/%1.json").arg(QString::fromStdString(calc.name)));
    if (f.open(QIODevice::ReadOnly)) {
        const json cases = json::parse(f.readAll().toStdString(), nullptr, false);
        if (cases.is_array())
            for (const json& c : cases) {
                if (!c.contains("input") || !c["input"].is_object())
                    continue;
                json input = c["input"];
                for (auto it = fixed.begin(); it != fixed.end(); ++it)
                    input[it.key()] = it.value();
                if (accepted(calc, input))
                    return input;
            }
    }
    return fixed;
}

// Raises the inputs one after another to the largest value the calculator still takes, the
// choices in `fixed` kept as given and booleans set to `flags`.
json largestInput(const io::Calculator& calc, const json& fixed, bool flags) {
    json input = seedOf(calc, fixed);
    std::vector<FieldSpec> specs = calc.inputs;
    if (calc.hasName && std::none_of(specs.begin(), specs.end(), [](const FieldSpec& f) { return f.key == "name"; }))
        specs.push_back({.key = "name", .kind = FieldKind::Text, .maxLength = 50}); // the print panel's box
    for (FieldSpec spec : specs) {
        // One car's keys stand for every car's: the first car's are raised here.
        for (std::size_t n; (n = spec.key.find(".N.")) != std::string::npos;)
            spec.key.replace(n, 3, ".0.");
        if (fixed.contains(spec.key))
            continue;
        const json before = input;
        auto tryValue = [&](const json& v) {
            setDotted(input, spec.key, v);
            if (accepted(calc, input))
                return true;
            input = before;
            return false;
        };
        switch (spec.kind) {
        case FieldKind::Integer:
        case FieldKind::Decimal: {
            const auto high = highestAllowed(spec);
            if (!high)
                break;
            const int decimals = spec.kind == FieldKind::Integer ? 0 : spec.decimals;
            const double step = std::pow(10.0, -decimals);
            auto asJson = [decimals](double v) {
                // The shortest text of a figure on the field's grid, as a user would type it.
                const double r = std::round(v * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
                return decimals == 0 ? json(static_cast<long long>(r)) : json(r);
            };
            if (tryValue(asJson(*high)))
                break;
            const double low = std::max(lowestAllowed(spec).value_or(0), 0.0);
            if (!tryValue(asJson(low)))
                break;
            const double best = largestTaken(calc, input, spec.key, low, *high, step, asJson);
            input = before;
            tryValue(asJson(best));
            break;
        }
        case FieldKind::Date: {
            if (spec.min == 0 && spec.max == 0)
                break;
            auto asJson = [](double day) { return json(formatDate(day)); };
            if (tryValue(asJson(spec.max)) || !tryValue(asJson(spec.min)))
                break;
            const double best = largestTaken(calc, input, spec.key, spec.min, spec.max, 1, asJson);
            input = before;
            tryValue(asJson(best));
            break;
        }
        case FieldKind::Text: {
            // The widest capital, as many as the field takes.
            const int cap = spec.maxLength > 0 ? spec.maxLength : 200;
            if (tryValue(json(std::string(static_cast<std::size_t>(cap), 'W'))))
                break;
            auto asJson = [](double n) { return json(std::string(static_cast<std::size_t>(n), 'W')); };
            const double best = largestTaken(calc, input, spec.key, 0, cap, 1, asJson);
            input = before;
            tryValue(asJson(best));
            break;
        }
        case FieldKind::Boolean:
            tryValue(json(flags));
            break;
        case FieldKind::Choice:
            break; // every combination is its own run
        }
    }
    return input;
}

// Every combination of the calculator's choices (a loan's mode and schedule, a fringe-benefit
// rate), each as a JSON value of the input.
std::vector<json> choiceCombinations(const io::Calculator& calc) {
    std::vector<json> combos{json::object()};
    for (const FieldSpec& spec : calc.inputs) {
        if (spec.kind != FieldKind::Choice || spec.choices.size() < 2)
            continue;
        const bool numeric = std::all_of(spec.choices.begin(), spec.choices.end(), [](const std::string& c) {
            char* end = nullptr;
            std::strtod(c.c_str(), &end);
            return !c.empty() && *end == '\0';
        });
        std::vector<json> next;
        for (const json& base : combos)
            for (const std::string& choice : spec.choices) {
                json j = base;
                j[spec.key] = numeric ? json(std::stod(choice)) : json(choice);
                next.push_back(j);
            }
        combos = std::move(next);
    }
    return combos;
}

// ---- laying the printout out ----

// A program folder with every delivered template and one report store, which each printout
// writes its rows into as a print does (a store made afresh for every printout costs more
// in its writes to the disk than all the laying out).
struct Checked {
    Checked() {
        EXPECT_TRUE(dir.isValid());
        const QDir data(QStringLiteral(GROSSUP_DATA_DIR));
        for (const QString& t : data.entryList({QStringLiteral("*.rpt")}))
            EXPECT_TRUE(QFile::copy(data.filePath(t), dir.filePath(t))) << t.toStdString();
        store = dir.filePath(QStringLiteral("Crysprin.db")).toStdString();
        EXPECT_TRUE(ensureReportStore(store).ok);
    }
    QTemporaryDir dir;
    std::string store;
    std::set<std::string> templates;
    std::size_t pages = 0;
    std::size_t texts = 0;
    std::size_t shrunk = 0; // drawn smaller to fit their columns
};

// Writes the job into a fresh store as a print does, lays it out, and checks the pages asked
// for (all of them when `pagesToCheck` is empty; negative numbers count from the end).
void checkJob(io::PrintResult&& printed, const std::string& label, Checked& checked,
              std::vector<int> pagesToCheck = {}) {
    ASSERT_TRUE(printed.job.has_value()) << label;
    PrintJob job = std::move(*printed.job);
    const std::string templateName = job.templateName;
    const QString from = report::findFileNoCase(checked.dir.path(), QString::fromStdString(templateName));
    ASSERT_FALSE(from.isEmpty()) << templateName;
    const QString fileName = QFileInfo(from).fileName();
    const ChartData chart = job.chart;
    std::optional<std::variant<Report, report::Error>> loaded;
    auto written = writePrintJob(checked.store, std::move(job), [&](const ReportTableReader& read) {
        loaded = Report::load(checked.dir.path().toStdString(), templateName, read, chart);
    });
    ASSERT_TRUE(written.ok) << written.error;
    ASSERT_TRUE(loaded.has_value());
    if (auto* e = std::get_if<report::Error>(&*loaded))
        FAIL() << label << ": " << e->message;
    const Report& report = std::get<Report>(*loaded);
    const auto blocks = repeatBlocks(from);
    if (pagesToCheck.empty())
        for (int p = 0; p < report.pageCount(); ++p)
            pagesToCheck.push_back(p);
    for (int p : pagesToCheck) {
        const int page = p < 0 ? report.pageCount() + p : p;
        const DrawnPage drawn = report.drawnPage(page);
        EXPECT_FALSE(drawn.texts.empty()) << label << ", page " << page + 1;
        for (const std::string& fault : faultsOf(drawn))
            ADD_FAILURE() << fileName.toStdString() << ", " << label << ", page " << page + 1 << " of "
                          << report.pageCount() << ": " << fault;
        if (auto split = splitBlock(drawn, blocks))
            ADD_FAILURE() << fileName.toStdString() << ", " << label << ", page " << page + 1 << ": " << *split;
        ++checked.pages;
        checked.texts += drawn.texts.size();
        for (const auto& t : drawn.texts)
            if (t.scale < 1) {
                ++checked.shrunk;
                if (qEnvironmentVariableIsSet("OVERLAP_SHOW_SHRUNK"))
                    std::cout << fileName.toStdString() << " " << describe(t) << " at " << t.scale << "\n";
            }
    }
    checked.templates.insert(fileName.toLower().toStdString());
}

// The largest register: every car at the largest figures, as many cars as the register holds.
json registerOf(const json& oneCar, std::size_t cars) {
    json input = oneCar;
    json car = oneCar["cars"][0];
    input["cars"] = json::array();
    for (std::size_t i = 0; i < cars; ++i) {
        car["regNumber"] = std::string(car["regNumber"].get<std::string>().size(), 'W');
        input["cars"].push_back(car);
    }
    input["currentCar"] = cars;
    return input;
}

} // namespace

TEST(PrintoutOverlap, EveryTemplateAtTheLargestFiguresDrawsNoTextOverAnother) {
    Checked checked;
    for (const io::Calculator& calc : io::calculators()) {
        if (!calc.print)
            continue;
        std::set<std::string> seen; // the same input reached twice is laid out once
        for (const json& fixed : choiceCombinations(calc)) {
            for (bool flags : {true, false}) {
                const json input = largestInput(calc, fixed, flags);
                if (!seen.insert(input.dump()).second)
                    continue;
                for (int language : calc.hasLanguage ? std::vector<int>{0, 1} : std::vector<int>{0}) {
                    const std::string label = calc.name + " " + input.dump().substr(0, 400) +
                                              (language ? " (Afrikaans)" : "");
                    SCOPED_TRACE(label);
                    auto printed = printOf(calc, input, language);
                    ASSERT_TRUE(printed.has_value()) << "a usage error";
                    if (printed->refusal || !printed->job)
                        continue; // this combination prints nothing (no inputs it takes)
                    checkJob(std::move(*printed), label, checked);
                }
            }
        }
        if (calc.name == "company-car") {
            // A long register on every page, and the largest one's first and last pages (its
            // totals are the largest the printout shows).
            const json oneCar = largestInput(calc, json::object(), true);
            ASSERT_TRUE(oneCar.contains("cars"));
            for (std::size_t cars : {std::size_t{30}, std::size_t{32767}}) {
                const std::string label = "company-car, " + std::to_string(cars) + " cars at the largest figures";
                SCOPED_TRACE(label);
                auto printed = printOf(calc, registerOf(oneCar, cars), 0);
                ASSERT_TRUE(printed && printed->job && !printed->refusal);
                if (cars > 100)
                    checkJob(std::move(*printed), label, checked, {0, -2, -1});
                else
                    checkJob(std::move(*printed), label, checked);
            }
        }
    }
    // Every delivered template was among them.
    const QStringList delivered = QDir(QStringLiteral(GROSSUP_DATA_DIR)).entryList({QStringLiteral("*.rpt")});
    for (const QString& t : delivered)
        EXPECT_TRUE(checked.templates.count(t.toLower().toStdString())) << t.toStdString() << " was not checked";
    std::cout << "[ overlap  ] " << checked.templates.size() << " templates of " << delivered.size()
              << " delivered, " << checked.pages << " pages, " << checked.texts << " text boxes checked (" << checked.shrunk << " drawn smaller to fit)\n";
    RecordProperty("templates", static_cast<int>(checked.templates.size()));
    RecordProperty("textBoxes", static_cast<int>(checked.texts));
}

// The register printouts the issue saw go wrong, each on every page.
TEST(PrintoutOverlap, CompanyCarRegistersThatRanFiguresTogether) {
    const io::Calculator* calc = io::findCalculator("company-car");
    ASSERT_NE(calc, nullptr);
    const struct {
        const char* what;
        std::size_t cars;
        double price;
    } cases[] = {
        {"one car at 3 000 000: the weekly benefits ran into their caption", 1, 3000000},
        {"20 cars at 1 500 000: \"R\" against the total", 20, 1500000},
        {"12 cars at 999 999 999: the total over the captions", 12, 999999999},
        {"8 cars: a car's last lines on a page of their own", 8, 999999999},
    };
    Checked checked;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json input{{"actual3802", 0}, {"autoSplit3802", true}, {"cars", json::array()}};
        for (std::size_t i = 0; i < c.cars; ++i)
            input["cars"].push_back({{"regNumber", "CA " + std::to_string(100000 + i)},
                                     {"make", "Toyota"},
                                     {"model", "Corolla"},
                                     {"price", c.price},
                                     {"maintenancePlan", true},
                                     {"startDate", "01/03/2024"},
                                     {"endDate", "28/02/2025"}});
        auto printed = printOf(*calc, input, 0);
        ASSERT_TRUE(printed && printed->job && !printed->refusal);
        checkJob(std::move(*printed), c.what, checked);
    }
}
