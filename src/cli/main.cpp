// grossup-cli: the calculators without their windows, for scripts, payroll batches and tests.
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "calc/calculator_list.h"
#include "core/message.h"
#include "core/program_folder.h"
#include "core/tax_years.h"
#include "core/program_version.h"

namespace gx::cli {

namespace {
char** gCommandLine = nullptr;

// Standard output through writeStandardOutput (every write checked) and standard error through
// stdio: <iostream> would build the locale and its facets at every start, a good part of a
// one-line calculation's time.
class Stream {
public:
    explicit Stream(std::FILE* f) : f_(f) {}
    Stream& operator<<(std::string_view s) {
        if (f_)
            std::fwrite(s.data(), 1, s.size(), f_);
        else
            writeStandardOutput(s);
        return *this;
    }
    Stream& operator<<(char c) { return *this << std::string_view(&c, 1); }
    Stream& operator<<(int v) { return *this << std::string_view(std::to_string(v)); }

private:
    std::FILE* f_; // null: standard output
};
Stream standardOutput(nullptr);
Stream standardError(stderr);
} // namespace

void rememberCommandLine(char** argv) { gCommandLine = argv; }
char** rememberedCommandLine() { return gCommandLine; }

int usage(const io::UsageError& e) {
    std::fprintf(stderr, "%s\n", e.line().c_str());
    return kExitUsage;
}

int openInput(const std::string& path, io::UsageError& error) {
    if (path.empty())
        return STDIN_FILENO;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fd = -1;
        errno = EISDIR;
    }
    if (fd < 0)
        error = {"--input", path, std::string("a readable file (") + std::strerror(errno) + ")"};
    return fd;
}

namespace {

// The whole input as text, at most `limit` bytes.
bool readAll(int fd, std::string& text, io::UsageError& error, std::size_t limit) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = {"input", "", std::string("a readable input (") + std::strerror(errno) + ")"};
            return false;
        }
        if (n == 0)
            return true;
        // One calculation's input is a few hundred bytes; a bound keeps /dev/zero or a runaway
        // pipe from taking the machine's memory.
        if (text.size() + static_cast<std::size_t>(n) > limit) {
            error = {"input", "", "an input of at most " + std::to_string(limit >> 20) + " MiB"};
            return false;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
}

} // namespace

bool readJsonInput(const std::string& path, std::size_t limit, io::json& value, io::UsageError& error) {
    const int fd = openInput(path, error);
    if (fd < 0)
        return false;
    // The text is let go of as soon as it is read into the value: a register of thousands of
    // cars is large in every form.
    std::string text;
    const bool ok = readAll(fd, text, error, limit);
    if (fd != STDIN_FILENO)
        ::close(fd);
    return ok && io::parseJsonText(text, value, error);
}

std::optional<Settings> loadStoreSettings(Message& failure) {
    SettingsLoad load = loadSettings(dataFile("Settings.db"));
    if (load.readFailed) {
        failure = *load.message;
        return std::nullopt;
    }
    if (load.message)
        std::fprintf(stderr, "%s: %s\n", load.message->title.c_str(), load.message->text.c_str());
    return load.settings;
}

SharedState freshSharedState() {
    SharedState s;
    s.settingsStorePath = dataFile("Settings.db");
    s.reportStorePath = dataFile("Crysprin.db");
    return s;
}

std::optional<int> calculate(const io::Calculator& calc, const io::json& input, const Settings& settings,
                             io::CalcResult& result) {
    SharedState shared = freshSharedState();
    io::CalcContext ctx{shared, settings};
    io::CalcOutcome outcome = calc.calculate(input, ctx);
    if (auto* e = std::get_if<io::UsageError>(&outcome))
        return usage(*e);
    result = std::move(std::get<io::CalcResult>(outcome));
    if (result.refusal)
        return refused(*result.refusal);
    return std::nullopt;
}

int refused(const Message& window, bool compact) {
    const Message m = io::explained(window);
    io::json out = {{"error", {{"title", m.title}, {"message", m.text}}}};
    standardOutput << out.dump(compact ? -1 : 2, ' ', false, io::json::error_handler_t::replace) << '\n';
    return kExitRefused;
}

namespace {

const char* kUsage =
    "usage:\n"
    "  grossup-cli calc NAME [--input FILE] [--year YYYY]\n"
    "                                              one calculation: JSON object in, JSON object out\n"
    "  grossup-cli batch NAME [--input FILE] [--year YYYY]\n"
    "                                              CSV in (header = input keys), CSV out (input keys + "
    "output "
    "keys)\n"
    "  grossup-cli print NAME --language en|af --pdf OUT.pdf [--input FILE] [--year YYYY]\n"
    "                                              calculate, write the printout's report-table row(s) into "
    "the\n"
    "                                              report-data store, render the printout's template to a "
    "PDF "
    "file\n"
    "  grossup-cli calc NAME --lines [--jobs N] [--input FILE]\n"
    "                                              JSON Lines: one object a line in, one result a line out\n"
    "  grossup-cli batch NAME --jobs N ...         batch on N threads, the output in the input's order\n"
    "  grossup-cli chart NAME --svg FILE | --png FILE [--input FILE] [--year YYYY]\n"
    "                                              the calculation's picture\n"
    "  grossup-cli --help | grossup-cli calc --help NAME   lists the calculators / one calculator's keys\n"
    "  grossup-cli years                           the tax years found, where each came from, what each lacks\n"
    "calc, batch, print and chart take --year YYYY (the tax year ending in February YYYY; default 2025).\n"
    "  grossup-cli --version                       the program's version, as the About box shows it\n"
    "\n"
    "Input comes from standard input when --input is not given. Exit 0: done; 1: the calculation was\n"
    "refused as the window refuses it ({\"error\": {...}} on standard output), or standard output\n"
    "could not be written (one line on standard error); 2: bad usage or input (one line on standard\n"
    "error, nothing written).\n"
    "In batch, nested keys are columns with dotted names (beneficiaries.Jan, otherExpenses.0.amount);\n"
    "an empty cell leaves its key out; refused rows get the columns errorTitle and errorMessage.\n";

std::string calculatorNames() {
    std::string s;
    for (const auto& c : io::calculators())
        s += (s.empty() ? "" : ", ") + c.name;
    return s;
}

int help() {
    standardOutput << kUsage << "\ncalculators:\n";
    for (const auto& c : io::calculators()) {
        std::string name = c.name;
        name.resize(std::max<std::size_t>(name.size() + 1, 18), ' ');
        standardOutput << "  " << name << c.summary << '\n';
    }
    return kExitOk;
}

int calculatorHelp(const io::Calculator& c) {
    standardOutput << c.name << ": " << c.summary << "\n\ntax year: " << processYearFigures().label()
              << "\n\ninput keys (a key left out takes the window's starting value):\n";
    for (const auto& f : c.inputs) {
        std::string key = f.key;
        key.resize(std::max<std::size_t>(key.size() + 1, 24), ' ');
        standardOutput << "  " << key << io::describeAllowed(f) << '\n';
    }
    if (c.hasName)
        standardOutput << "  name                    (print only) a text of at most 50 characters\n";
    standardOutput << "\noutput keys:\n";
    for (const auto& o : c.outputs)
        standardOutput << "  " << o << '\n';
    standardOutput << "\nprint: ";
    if (!c.print)
        standardOutput << "no printout from the command line\n";
    else
        standardOutput << (c.hasLanguage ? "English (--language en) or Afrikaans (--language af)\n"
                                    : "English only (--language is ignored)\n");
    return kExitOk;
}

int runCalc(const io::Calculator& calc, const std::string& inputPath) {
    io::UsageError err;
    io::json input;
    if (!readJsonInput(inputPath, inputLimit(calc), input, err))
        return usage(err);
    // Every check before any store is opened: bad input leaves no trace.
    if (auto e = calc.validate(input))
        return usage(*e);

    Message failure;
    auto settings = loadStoreSettings(failure);
    if (!settings)
        return refused(failure);
    io::CalcResult result;
    if (auto code = calculate(calc, input, *settings, result))
        return *code;
    standardOutput << result.output.dump(2, ' ', false, io::json::error_handler_t::replace) << '\n';
    return kExitOk;
}

bool parseJobs(const std::string& text, int& jobs) {
    int n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n < 1 || n > kMaxJobs)
        return false;
    jobs = n;
    return true;
}

// The tax years found, one a line: year, dates, file, and the sections it lacks; then each file
// that failed its check. Exit 2 when one did.
int listYears() {
    const TaxYears& t = taxYears();
    for (const YearPtr& y : t.years()) {
        standardOutput << y->year << "  " << y->firstDayText << " - " << y->lastDayText << "  " << y->source;
        const auto missing = y->missingSections();
        if (!missing.empty()) {
            standardOutput << "  not published:";
            for (const auto& m : missing)
                standardOutput << ' ' << m;
        }
        if (y->year == kDefaultTaxYear)
            standardOutput << "  (default)";
        standardOutput << '\n';
    }
    for (const YearFileFault& f : t.faults())
        standardError << "bad tax-year file: " << f.text() << '\n';
    return t.faults().empty() ? kExitOk : kExitUsage;
}

} // namespace

// The year of this run, chosen before any calculator is built (their date limits are the
// year's). A year whose file failed its check is named with the fault.
int chooseYear(const std::string& text, bool given) {
    // The list of years only where a message names them: it takes reading every year's file.
    auto names = [] {
        std::string list;
        for (const YearPtr& y : taxYears().years())
            list += (list.empty() ? "" : ", ") + std::to_string(y->year);
        return list;
    };
    int year = kDefaultTaxYear;
    if (given) {
        const bool digits = text.size() == 4 && text.find_first_not_of("0123456789") == std::string::npos;
        if (!digits)
            return usage({"--year", text, "a tax year: " + names()});
        year = std::stoi(text);
    }
    limitProcessYears(year);
    const TaxYears& years = processTaxYears();
    if (given && !years.find(year) && !years.faultFor(year))
        return usage({"--year", text, "a tax year: " + names()});
    if (const YearFileFault* f = years.faultFor(year); f && !years.find(year))
        return usage({"--year", std::to_string(year), "a year whose file passes its check (" + f->text() + ")"});
    if (!selectProcessYear(year))
        return usage({"--year", std::to_string(year), "a tax year with a file in taxyears/"});
    return kExitOk;
}

namespace {

struct Args {
    std::string command;
    std::string name;
    std::string input;
    std::string language;
    std::string pdf;
    std::string year;
    bool yearGiven = false;
    bool inputGiven = false;
    bool jobsGiven = false;
    bool help = false;
    bool lines = false; // calc --lines: JSON Lines in and out
    int jobs = 1;       // --jobs N: threads for batch and calc --lines
    bool languageGiven = false;
    bool pdfGiven = false;
};

int run(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty())
        return usage({"command", "", "calc, batch, print, chart, years, --help or --version (see grossup-cli --help)"});
    if (a[0] == "--help" || a[0] == "-h" || a[0] == "help")
        return help();
    if (a[0] == "--version") {
        standardOutput << "grossup-cli (" << kProgramTitle << ") " << versionText() << '\n';
        return kExitOk;
    }
    if (a[0] == "years")
        return a.size() == 1 ? listYears() : usage({"argument", a[1], "nothing after years"});
    if (a[0] == "chart")
        return runChart(std::vector<std::string>(a.begin() + 1, a.end()));
    Args args;
    args.command = a[0];
    if (args.command != "calc" && args.command != "batch" && args.command != "print")
        return usage({"command", args.command, "calc, batch, print, chart, years, --help or --version"});
    for (std::size_t i = 1; i < a.size(); ++i) {
        const std::string& arg = a[i];
        // An option given twice is a mistake in the call, not a choice for the later one.
        auto twice = [&] {
            return usage({arg, i + 1 < a.size() ? a[i + 1] : "", arg + " once"});
        };
        auto value = [&](std::string& into, bool* given) -> bool {
            if (i + 1 >= a.size())
                return false;
            into = a[++i];
            if (given)
                *given = true;
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            args.help = true;
        } else if (arg == "--input") {
            if (args.inputGiven)
                return twice();
            if (!value(args.input, &args.inputGiven))
                return usage({"--input", "", "a file name after --input"});
            if (args.input.empty())
                return usage({"--input", "", "a file name"});
        } else if (arg == "--lines" && args.command == "calc") {
            args.lines = true;
        } else if (arg == "--jobs" && args.command != "print") {
            if (args.jobsGiven)
                return twice();
            std::string n;
            if (!value(n, &args.jobsGiven) || !parseJobs(n, args.jobs))
                return usage({"--jobs", n, "a number of threads from 1 to " + std::to_string(kMaxJobs)});
        } else if (arg == "--year") {
            if (args.yearGiven)
                return twice();
            if (!value(args.year, &args.yearGiven))
                return usage({"--year", "", "a tax year after --year (2025, 2026 ...)"});
        } else if (arg == "--language" && args.command == "print") {
            if (args.languageGiven)
                return twice();
            if (!value(args.language, &args.languageGiven))
                return usage({"--language", "", "en or af"});
        } else if (arg == "--pdf" && args.command == "print") {
            if (args.pdfGiven)
                return twice();
            if (!value(args.pdf, &args.pdfGiven))
                return usage({"--pdf", "", "an output file name after --pdf"});
        } else if (!arg.empty() && arg[0] != '-' && args.name.empty()) {
            args.name = arg;
        } else {
            std::string allowed = args.command == "print"
                                      ? "NAME, --language en|af, --pdf OUT.pdf, --input FILE, --year YYYY"
                                      : args.command == "calc"
                                          ? "NAME, --input FILE, --year YYYY, --lines, --jobs N, --help"
                                          : "NAME, --input FILE, --year YYYY, --jobs N, --help";
            return usage({"argument", arg, allowed});
        }
    }
    if (args.name.empty()) {
        if (args.help)
            return help();
        return usage({"NAME", "", "a calculator name: " + calculatorNames()});
    }
    if (int rc = chooseYear(args.year, args.yearGiven); rc != kExitOk)
        return rc;
    const io::Calculator* calc = io::findCalculator(args.name);
    if (!calc)
        return usage({"NAME", args.name, "a calculator name: " + calculatorNames()});
    if (args.help)
        return calculatorHelp(*calc);

    if (args.command == "calc" && args.jobs != 1 && !args.lines)
        return usage({"--jobs", std::to_string(args.jobs), "--jobs with calc --lines or batch only"});
    if (args.command == "calc")
        return args.lines ? runLines(*calc, args.input, args.jobs) : runCalc(*calc, args.input);
    if (args.command == "batch")
        return runBatch(*calc, args.input, args.jobs);

    int language = 0;
    if (args.languageGiven) {
        if (args.language == "af")
            language = 1;
        else if (args.language != "en")
            return usage({"--language", args.language, "en or af"});
    }
    if (!args.pdfGiven || args.pdf.empty())
        return usage({"--pdf", args.pdf, "the name of the PDF file to write (--pdf OUT.pdf)"});
    return runPrint(*calc, args.input, calc->hasLanguage ? language : 0, args.pdf);
}

} // namespace
} // namespace gx::cli

int main(int argc, char** argv) {
    // The few statements a run makes need neither SQLite's per-connection lookaside arena nor a
    // page cache allocated in bulk; both would be written through (and faulted in) at every start.
    sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    // Bulk runs (batch, calc --lines) free and take again the same few megabytes block after
    // block, and a long printout the same few hundred kilobytes page after page: memory handed
    // back to the system at each free comes back as fresh pages, each one a page fault, so the
    // allocator keeps it.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // A file-size limit must end in a failed write that is reported (a store, a PDF), not in
    // the signal's silent end of the program.
    std::signal(SIGXFSZ, SIG_IGN);
    gx::cli::rememberCommandLine(argv);
    return gx::cli::finishStandardOutput(gx::cli::run(argc, argv));
}
