#include "core/tax_years.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "core/program_folder.h"

namespace gx {

namespace fs = std::filesystem;

namespace {

struct Process {
    std::once_flag once;
    TaxYears years;
    YearPtr selected;
};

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
        p.years = TaxYears::load(taxYearFolders());
        p.selected = p.years.find(kDefaultTaxYear);
        selectedFigures.store(p.selected ? p.selected.get() : emptyYear().get(), std::memory_order_release);
    });
    return p;
}

} // namespace

TaxYears TaxYears::load(const std::vector<std::string>& folders) {
    TaxYears t;
    std::vector<fs::path> seen;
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
        if (files.size() > 200)
            files.resize(200);
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            YearFileResult r = readYearFile(f.string());
            if (r.fault) {
                t.faults_.push_back(*r.fault);
                continue;
            }
            if (YearPtr have = t.find(r.figures->year)) {
                t.faults_.push_back({f.string(), "year",
                                     "year " + std::to_string(r.figures->year) + " was already read from " +
                                         have->source});
                continue;
            }
            t.years_.push_back(std::make_shared<const YearFigures>(std::move(*r.figures)));
        }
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

const TaxYears& taxYears() { return process().years; }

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

std::string yearCaption(const std::string& caption, const YearFigures& y) {
    if (y.year == kDefaultTaxYear)
        return caption;
    return caption + " - " + std::to_string(y.year) + " tax year";
}

std::string missingSectionText(const YearFigures& y, const char* section, const char* what) {
    return "The " + std::string(what) + " of the " + std::to_string(y.year) +
           " tax year are not published in this program's tax-year files: add the section \"" + section +
           "\" to " + (y.source.empty() ? std::to_string(y.year) + ".json" : y.source) + ".";
}

} // namespace gx
