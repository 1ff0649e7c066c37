#pragma once
// The tax years found at start-up: the delivered year files (programFolder()/taxyears) and the
// user's own (dataFolder()/taxyears). Each file is read and checked once; a bad file is kept as
// a fault that names it, and the other years stay usable.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "taxengine/year_figures.h"
#include "taxengine/year_file.h"

namespace gx {

using YearPtr = std::shared_ptr<const YearFigures>;

// The year every caller gets when it names none: the delivered stores, printouts and scripts
// rely on it.
inline constexpr int kDefaultTaxYear = 2025;

class TaxYears {
public:
    // Reads every *.json in the folders, in order; a year already read from an earlier file is a
    // fault of the later one. A folder that does not exist adds nothing.
    static TaxYears load(const std::vector<std::string>& folders);
    // What load would give for find and faultFor of these years, reading and checking only the
    // files that can hold them: the file named for one, and any other whose text could claim
    // one (it holds the year's digits, which a valid file's last day must show, or an escape).
    // years() and faults() then list only those files'. Nothing when the folders hold what only
    // load can answer (a file named for a wanted year that holds another year, a folder cut).
    static std::optional<TaxYears> loadFor(const std::vector<std::string>& folders, const std::vector<int>& wanted);

    // The years in ascending order.
    const std::vector<YearPtr>& years() const { return years_; }
    const std::vector<YearFileFault>& faults() const { return faults_; }
    YearPtr find(int year) const;
    // The fault of the file that claimed this year, if one did (by file name <year>.json).
    const YearFileFault* faultFor(int year) const;

private:
    std::vector<YearPtr> years_;
    std::vector<YearFileFault> faults_;
};

// The folders searched: the delivered one, then the user's (when it is another folder).
std::vector<std::string> taxYearFolders();

// The years of this process, loaded on first use.
const TaxYears& taxYears();

// A run that works in one year says so before any year is used: the first use then reads only
// the files that can hold that year and the default year (a calculation's start-up need not
// check every year's file). taxYears() still reads them all when asked for.
void limitProcessYears(int year);
// The years this process works with: exact for find and faultFor of kDefaultTaxYear and the
// year given to limitProcessYears; without a limit, taxYears().
const TaxYears& processTaxYears();

// The year new calculators work in when nobody chose one: kDefaultTaxYear, or the year a
// command-line run chose with --year (selectProcessYear) before it built any calculator.
// When that year could not be read, an empty record (year 0) that the rules refuse.
YearPtr processYear();
const YearFigures& processYearFigures();
// false when the year is not among taxYears().
bool selectProcessYear(int year);

// A value built once for each year's dates (field limits hold the year's first and last day).
// The reference stays valid for the life of the process.
template <class T, class Build>
const T& perYearDates(const YearFigures& y, Build build) {
    static std::mutex lock;
    static std::map<std::tuple<int, double, double>, std::unique_ptr<const T>> built;
    std::lock_guard guard(lock);
    auto& slot = built[{y.year, y.firstDay, y.lastDay}];
    if (!slot)
        slot = std::make_unique<const T>(build(y));
    return *slot;
}

// A printout's or a picture's title in its year: the default year's titles stay as they always
// were; another year is named ("Monthly Check - 2027 tax year").
std::string yearTitle(const std::string& title, const YearFigures& y);

// A calculator window's caption: its year is named whenever more than one year was found (or it
// is not the default year), so a clerk always sees which year a window works in; a window left
// in another year than the one chosen since says so ("Monthly - 2025 tax year (the year chosen
// is 2027)").
std::string yearCaption(const std::string& caption, int windowYear, int chosenYear);

// "1 March 2024 to 28 February 2025": the year's dates as a printout's heading writes them.
std::string yearPeriodText(const YearFigures& y);

// The sections the year lacks, in words ("the company-car rates and the vehicle cost scale");
// empty when it lacks none.
std::string missingSectionsInWords(const YearFigures& y);

// Refusal text for a calculator that needs a section the year lacks: what is missing, and where
// the user puts a year file that holds it (taxyears/ in the data folder; the program folder may
// not be theirs to change).
std::string missingSectionText(const YearFigures& y, const char* section, const char* what);

} // namespace gx
