#include "core/tax_years.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "core/program_folder.h"
#include "taxengine/day_number.h"

namespace gx {

namespace fs = std::filesystem;

namespace {

struct Process {
    std::once_flag once;
    TaxYears years; // every year, or only those limitProcessYears asked for (partial)
    bool partial = false;
    std::once_flag allOnce;
    TaxYears all; // every year, when partial and asked for
    YearPtr selected;
};

std::atomic<int> onlyYear{0};

YearPtr emptyYear() {
    static const YearPtr empty = std::make_shared<const YearFigures>();
    return empty;
}

// The record processYearFigures hands out, once the years are loaded. Every rule call that names
// no year goes through it, so it is one load rather than a guard, a call_once and a branch each
// time. It points into Process (or the empty year), which live until the process ends.
std::atomic<const YearFigures*> selectedFigures{nullptr};

Process& process() {
    static Process p;
    std::call_once(p.once, [] {
        std::optional<TaxYears> some;
        if (const int only = onlyYear.load(std::memory_order_acquire))
            some = TaxYears::loadFor(taxYearFolders(), {kDefaultTaxYear, only});
        p.partial = some.has_value();
        p.years = some ? std::move(*some) : TaxYears::load(taxYearFolders());
        p.selected = p.years.find(kDefaultTaxYear);
        selectedFigures.store(p.selected ? p.selected.get() : emptyYear().get(), std::memory_order_release);
    });
    return p;
}

} // namespace

namespace {

// The year files in reading order: each folder once, its *.json files sorted. `cut` is set when
// a folder held more than are read.
std::vector<fs::path> yearFiles(const std::vector<std::string>& folders, bool& cut) {
    std::vector<fs::path> all;
    std::vector<fs::path> seen;
    cut = false;
    for (const std::string& folder : folders) {
        std::error_code ec;
        fs::path dir = fs::weakly_canonical(fs::path(folder), ec);
        if (ec)
            dir = folder;
        if (std::find(seen.begin(), seen.end(), dir) != seen.end())
            continue;
        seen.push_back(dir);
        std::vector<fs::path> files;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".json")
                files.push_back(it->path());
        // A folder is not a list of thousands of years; past this it is something else.
        if (files.size() > 200) {
            files.resize(200);
            cut = true;
        }
        std::sort(files.begin(), files.end());
        all.insert(all.end(), files.begin(), files.end());
    }
    return all;
}

} // namespace

namespace {

// A later file of a year already read takes the earlier one's place only when it brings a
// section the earlier marks as not published and keeps every one the earlier has: a user's file
// with the figures a delivered year waits for. Any other repeat is a fault, so a delivered
// year's figures are never shadowed.
bool completes(const YearFigures& earlier, const YearFigures& later) {
    const bool keeps = (!earlier.carBenefit || later.carBenefit) && (!earlier.costScale || later.costScale);
    const bool brings = (!earlier.carBenefit && later.carBenefit) || (!earlier.costScale && later.costScale);
    return keeps && brings;
}

void replaceYear(std::vector<YearPtr>& years, YearFigures&& figures) {
    for (YearPtr& y : years)
        if (y->year == figures.year)
            y = std::make_shared<const YearFigures>(std::move(figures));
}

} // namespace

TaxYears TaxYears::load(const std::vector<std::string>& folders) {
    TaxYears t;
    bool cut = false;
    for (const fs::path& f : yearFiles(folders, cut)) {
        YearFileResult r = readYearFile(f.string());
        if (r.fault) {
            t.faults_.push_back(*r.fault);
            continue;
        }
        if (YearPtr have = t.find(r.figures->year)) {
            if (completes(*have, *r.figures)) {
                replaceYear(t.years_, std::move(*r.figures));
                continue;
            }
            t.faults_.push_back({f.string(), "year",
                                 "year " + std::to_string(r.figures->year) + " was already read from " +
                                     have->source});
            continue;
        }
        t.years_.push_back(std::make_shared<const YearFigures>(std::move(*r.figures)));
    }
    std::sort(t.years_.begin(), t.years_.end(), [](const YearPtr& a, const YearPtr& b) { return a->year < b->year; });
    return t;
}

// The same reading as load, file by file in the same order, skipping only the files that cannot
// change find or faultFor of a wanted year: not named for one (faultFor goes by file name), and
// unable to pass the check as one. A file passes as year Y only with its last day in February Y,
// written d/m/yyyy with one or two digits for d and m, so "/02/Y" or "/2/Y" is in its text
// unless an escape spells them.
std::optional<TaxYears> TaxYears::loadFor(const std::vector<std::string>& folders, const std::vector<int>& wanted) {
    bool cut = false;
    const std::vector<fs::path> files = yearFiles(folders, cut);
    if (cut)
        return std::nullopt;
    std::vector<std::string> lastDays, names;
    for (int y : wanted) {
        lastDays.push_back("/02/" + std::to_string(y));
        lastDays.push_back("/2/" + std::to_string(y));
        names.push_back(std::to_string(y) + ".json");
    }
    auto has = [](const std::vector<std::string>& list, const std::string& s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    TaxYears t;
    std::string text;
    for (const fs::path& f : files) {
        const std::string name = f.filename().string();
        const bool named = has(names, name);
        if (auto fault = readYearFileText(f.string(), text)) {
            t.faults_.push_back(std::move(*fault));
            continue;
        }
        bool mayClaim = named || text.find('\\') != std::string::npos;
        for (const std::string& d : lastDays)
            mayClaim = mayClaim || text.find(d) != std::string::npos;
        if (!mayClaim)
            continue;
        YearFileResult r = parseYearFile(text, f.string());
        if (r.fault) {
            t.faults_.push_back(*r.fault);
            continue;
        }
        const int year = r.figures->year;
        // Whether it is a repeat of an earlier file could rest on a file not read here.
        if (named && name != std::to_string(year) + ".json")
            return std::nullopt;
        if (std::find(wanted.begin(), wanted.end(), year) == wanted.end())
            continue;
        if (YearPtr have = t.find(year)) {
            if (completes(*have, *r.figures)) {
                replaceYear(t.years_, std::move(*r.figures));
                continue;
            }
            t.faults_.push_back({f.string(), "year",
                                 "year " + std::to_string(year) + " was already read from " + have->source});
            continue;
        }
        t.years_.push_back(std::make_shared<const YearFigures>(std::move(*r.figures)));
    }
    std::sort(t.years_.begin(), t.years_.end(), [](const YearPtr& a, const YearPtr& b) { return a->year < b->year; });
    return t;
}

YearPtr TaxYears::find(int year) const {
    for (const YearPtr& y : years_)
        if (y->year == year)
            return y;
    return nullptr;
}

const YearFileFault* TaxYears::faultFor(int year) const {
    const std::string name = std::to_string(year) + ".json";
    for (const YearFileFault& f : faults_)
        if (fs::path(f.file).filename() == name)
            return &f;
    return nullptr;
}

std::vector<std::string> taxYearFolders() {
    return {(fs::path(programFolder()) / "taxyears").string(), (fs::path(dataFolder()) / "taxyears").string()};
}

const TaxYears& taxYears() {
    Process& p = process();
    if (!p.partial)
        return p.years;
    std::call_once(p.allOnce, [&p] { p.all = TaxYears::load(taxYearFolders()); });
    return p.all;
}

void limitProcessYears(int year) { onlyYear.store(year, std::memory_order_release); }

const TaxYears& processTaxYears() { return process().years; }

YearPtr processYear() {
    YearPtr y = process().selected;
    return y ? y : emptyYear();
}

// Called on every rule call that names no year: no shared_ptr copy (its count is atomic).
const YearFigures& processYearFigures() {
    if (const YearFigures* y = selectedFigures.load(std::memory_order_acquire))
        return *y;
    process();
    return *selectedFigures.load(std::memory_order_acquire);
}

bool selectProcessYear(int year) {
    Process& p = process();
    YearPtr y = p.years.find(year);
    if (!y)
        return false;
    p.selected = y;
    selectedFigures.store(y.get(), std::memory_order_release);
    return true;
}

std::string yearTitle(const std::string& title, const YearFigures& y) {
    if (y.year == kDefaultTaxYear)
        return title;
    return title + " - " + std::to_string(y.year) + " tax year";
}

std::string yearCaption(const std::string& caption, int windowYear, int chosenYear) {
    if (windowYear == kDefaultTaxYear && chosenYear == windowYear && taxYears().years().size() <= 1)
        return caption;
    std::string text = caption + " - " + std::to_string(windowYear) + " tax year";
    if (chosenYear != windowYear && chosenYear != 0)
        text += " (the year chosen is " + std::to_string(chosenYear) + ")";
    return text;
}

std::string yearPeriodText(const YearFigures& y) {
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    auto longDate = [](double day) {
        const CivilDate d = civilDate(day);
        if (d.month < 1 || d.month > 12)
            return formatDate(day);
        return std::to_string(d.day) + " " + kMonths[d.month - 1] + " " + std::to_string(d.year);
    };
    if (y.year == 0)
        return {};
    return longDate(y.firstDay) + " to " + longDate(y.lastDay);
}

namespace {

// The optional sections a year lacks, each with its file key and its name in words.
std::vector<std::pair<const char*, const char*>> missing(const YearFigures& y) {
    std::vector<std::pair<const char*, const char*>> m;
    if (!y.carBenefit)
        m.emplace_back(kCompanyCarSection, "the company-car rates");
    if (!y.costScale)
        m.emplace_back(kCostScaleSection, "the vehicle cost scale");
    return m;
}

} // namespace

std::string missingSectionsInWords(const YearFigures& y) {
    std::string words;
    const auto m = missing(y);
    for (std::size_t i = 0; i < m.size(); ++i)
        words += (i == 0 ? "" : i + 1 == m.size() ? " and " : ", ") + std::string(m[i].second);
    return words;
}

std::string missingSectionText(const YearFigures& y, const char* section, const char* what) {
    const std::string year = std::to_string(y.year);
    const std::string file = y.source.empty() ? year + ".json" : y.source;
    const fs::path userFolder = fs::path(dataFolder()) / "taxyears";
    std::string text = "The " + std::string(what) + " of the " + year + " tax year are not published in its year file (" +
                       file + "). ";
    // A file the user put there is theirs to complete; a delivered one is not: a year file of
    // their own, holding every section, takes the delivered year's place.
    std::error_code ec;
    const bool usersOwn =
        !y.source.empty() && fs::equivalent(fs::path(y.source).parent_path(), userFolder, ec) && !ec;
    if (usersOwn)
        return text + "Add the section \"" + section + "\" to that file and start the program again.";
    return text + "To work with them, put a " + year + " year file holding every section, \"" + section +
           "\" too, into the folder " + userFolder.string() + " and start the program again.";
}

} // namespace gx
