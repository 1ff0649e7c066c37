// grossup-cli run as a user runs it: a process with its own data folder, its exit code, its
// standard output and standard error, and what it leaves in the data folder.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <map>
#include <sstream>
#include <string>
#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "../support/case_table.h"
#include "calc/calculator_io.h"
#include "core/echo_text.h"
#include "core/field_limits.h"
#include "store/sqlite_db.h"
#include "store/report_store.h"
#include "store/settings_store.h"

namespace fs = std::filesystem;
using gx::cases::Case;
using json = nlohmann::json;

namespace {

// Owns a fresh folder for the length of a scope. Tests use one instance as the program's data
// folder and another for their own files, so that a check that the data folder is empty sees only
// what the program wrote. The folder and its contents go when the object does, so paths taken from
// it must not outlive it.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in place with characters that make the name unique, so the
        // template has to sit in a writable buffer.
        std::string t = (fs::temp_directory_path() / "grossup-cli-XXXXXX").string();
        char* p = ::mkdtemp(t.data());
        // mkdtemp returns null when it cannot create the folder; path_ then stays empty.
        if (p)
            path_ = p;
    }
    ~TempDir() {
        // The overload with an error code is used because a destructor must not throw; a folder
        // that cannot be removed is left without failing the test.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Two copies would both delete the same folder, the first one while the other is still in use.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    // Builds a path and creates nothing. A nested name such as "no/such/folder/out.pdf" therefore
    // gives a path whose parent folder does not exist, which some tests rely on.
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    bool empty() const { return fs::is_empty(path_); }
    // The names found in the folder, each followed by a space, in whatever order the file system
    // gives them. It serves failure messages, not comparisons.
    std::string listing() const {
        std::string s;
        for (const auto& e : fs::directory_iterator(path_))
            s += e.path().filename().string() + " ";
        return s;
    }

private:
    fs::path path_;
};

// Returns the whole file as bytes. A file that cannot be opened gives an empty string, the same as
// an empty file, so callers that care about existence check it separately.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the file or replaces its contents. The stream is closed when the function returns, so a
// process started afterwards reads the complete text.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// What is left of a finished process: its exit code and the full text of both output streams.
struct Outcome {
    // Stays -1 when the process did not exit by itself, for example when a signal ended it. No
    // test expects -1, so a crash fails every check of the code.
    int code = -1;
    std::string out;
    std::string err;
};

// Runs a program with standard input from `input`, GROSSUP_DATA_DIR set to dataDir.
Outcome runProgram(const std::vector<std::string>& args, const std::string& input,
                   const std::string& dataDir) {
    // The capture files get a folder of their own; in the data folder they would break the checks
    // that nothing was written there. It is removed on return, after the outputs have been read
    // into the result.
    TempDir io;
    const std::string in = io.file("stdin"), out = io.file("stdout"), err = io.file("stderr");
    // Input and outputs pass through files rather than pipes, so parent and child never wait for
    // each other on a full pipe, even with the 50 MB input used further down.
    writeFile(in, input);
    // From here two processes run: the child redirects its streams and becomes the program, the
    // parent waits for it.
    pid_t pid = ::fork();
    if (pid == 0) {
        // The three files become descriptors 0, 1 and 2, which execv passes on to the new program.
        int fi = ::open(in.c_str(), O_RDONLY);
        int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fi, 0);
        ::dup2(fo, 1);
        ::dup2(fe, 2);
        // An empty dataDir means the variable is removed, not set to an empty text. The
        // installed-copy test needs this so that the program chooses its folder itself; the PDF
        // tools do not use the variable.
        if (dataDir.empty())
            ::unsetenv("GROSSUP_DATA_DIR");
        else
            ::setenv("GROSSUP_DATA_DIR", dataDir.c_str(), 1);
        // execv wants an array of char pointers. They point into args, which lives until the
        // process image is replaced, and the const_cast only satisfies the signature. The first
        // entry must be a path, since execv does not search PATH.
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // The null pointer marks the end of the list for execv. execv returns only when it fails;
        // the child then leaves with 127 through _exit, which skips the exit handlers and buffered
        // output it inherited from the test process.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome r;
    // The wait has no time limit: a program that hangs holds the test here.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit, so any other ending is turned into -1.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after the wait, when the child has finished writing.
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

// Runs the binary under test with the given arguments and data folder. args is taken by value
// because the program's path is put in front of it.
Outcome cli(std::vector<std::string> args, const std::string& input, const TempDir& data) {
    args.insert(args.begin(), GROSSUP_CLI);
    return runProgram(args, input, data.path().string());
}

// Exactly one line, ending in a newline.
bool oneLine(const std::string& s) {
    // The first newline must also be the last character: "a\n" has it at index 1 of size 2 and
    // passes, "a\nb\n" has it at 1 of size 4 and fails. A lone newline passes too. The test for
    // empty comes first because back() needs at least one character.
    return !s.empty() && s.back() == '\n' && s.find('\n') == s.size() - 1;
}

// The expectations every usage error shares: code 2, one line naming `key` on standard error,
// nothing on standard output, nothing in the data folder.
void expectUsage(const Outcome& r, const TempDir& data, const std::string& key) {
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_TRUE(oneLine(r.err)) << "stderr: [" << r.err << "]";
    // rfind with position 0 can match only at the start, so it works as a "begins with" test. The
    // colon is part of the match, so a longer key that merely starts with the expected one does
    // not pass.
    EXPECT_EQ(r.err.rfind(key + ":", 0), 0u) << "stderr does not begin with the key " << key << ": " << r.err;
    EXPECT_EQ(r.out, "");
    // Since even the settings store is absent, this also proves that the input was checked before
    // any store was created.
    EXPECT_TRUE(data.empty()) << "written: " << data.listing();
}

// A CSV parser for the tests' own outputs (quotes, doubled quotes, LF or CRLF).
std::vector<std::vector<std::string>> parseCsv(const std::string& text) {
    // A single pass over the text with two states, inside and outside quotes. Cells collect in
    // row, finished rows in rows.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    // quoted is true between an opening and a closing quote. any records that the current line has
    // some content, which decides at the end of the text whether an unfinished row is left.
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character, so "a""b" reads as
            // a"b. The second quote is skipped by the extra increment; a quote on its own closes
            // the quoted part.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
            // Commas and line breaks inside quotes are data, so they must not reach the separator
            // tests below.
            continue;
        }
        if (c == '"') {
            quoted = true;
            // Set at the quote itself, so that a final line holding only "" still counts as a row
            // with one empty cell.
            any = true;
        } else if (c == ',') {
            // The comma does not set any; the row is no longer empty after it, and the check after
            // the loop looks at that as well.
            row.push_back(cell);
            cell.clear();
        } else if (c == '\n' || c == '\r') {
            // CR followed by LF is one line end. Without the skip the LF would add a row with a
            // single empty cell.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += c;
            any = true;
        }
    }
    // Handles a last line without a line end. For text ending in "1," the row holds "1" and the
    // empty cell after the comma is still added. After a final line end both conditions are false
    // and no extra row appears.
    if (any || !row.empty()) {
        row.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

// ---- every case of every table, through the binary ----

const std::vector<Case>& allCases() {
    // Loaded once, on first use. The tests are registered with indexes into this vector, so its
    // order must not change between registration and run, and the local static makes it available
    // while other static objects are still being initialised.
    static const std::vector<Case> cases = gx::cases::loadCases(GROSSUP_CASES_DIR);
    return cases;
}

// The parameter is an index into allCases(), not the case itself.
class CliCaseTable : public testing::TestWithParam<std::size_t> {};

// A case belongs to one of three groups: bad usage (exit 2 and one line on standard error), a
// refused calculation (exit 1 and an error object) or a result (exit 0 and figures). The branches
// follow that order, and each of the first two returns when done.
TEST_P(CliCaseTable, CalcGivesTheListedResult) {
    const Case& c = allCases()[GetParam()];
    SCOPED_TRACE(gx::cases::describe(c));
    // A case that carries a problem fails here with that text instead of being run.
    ASSERT_TRUE(c.problem.empty()) << c.problem;
    TempDir data, work;
    // The input lies in the work folder; placed in the data folder it would make the check for an
    // empty folder fail.
    const std::string input = work.file("input.json");
    writeFile(input, c.input.dump());
    Outcome r = cli({"calc", c.calculator, "--input", input}, "", data);

    if (c.usage) {
        EXPECT_EQ(r.code, 2) << r.out;
        EXPECT_TRUE(oneLine(r.err)) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(data.empty()) << "written: " << data.listing();
        // The line names a key of the input (or a key inside one of its objects).
        const std::string named = r.err.substr(0, r.err.find(':'));
        // For an error line that begins "beneficiaries.Jan:", named is "beneficiaries.Jan" and top
        // is "beneficiaries", the member that must be present in the input. A key without a dot is
        // used whole.
        const std::string top = named.substr(0, named.find('.'));
        EXPECT_TRUE(c.input.contains(top)) << "names no key of the input: " << r.err;
        return;
    }
    // With the last argument false the parser returns a discarded value instead of throwing, so
    // the assertion can show what the program really printed.
    json out = json::parse(r.out, nullptr, false);
    ASSERT_FALSE(out.is_discarded()) << "stdout is not JSON: " << r.out << r.err;
    if (c.error) {
        EXPECT_EQ(r.code, 1);
        // The whole document is compared, so figures printed beside the error would fail the test
        // as well.
        EXPECT_EQ(out, json({{"error", *c.error}}));
        return;
    }
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // compare returns an empty text when the results agree and otherwise a description of the
    // difference. The tolerance comes from the case.
    const std::string diff = gx::cases::compare(*c.output, out, c.tolerance);
    EXPECT_TRUE(diff.empty()) << diff;
}

// The upper bound of Range is exclusive, so the indexes run from 0 to size - 1. The size is needed
// at registration, which makes this the point where the case files are read.
INSTANTIATE_TEST_SUITE_P(Cases, CliCaseTable, testing::Range<std::size_t>(0, allCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return gx::cases::testName(allCases()[info.param], info.param);
                         });

// ---- bad input: exit 2, one line naming the key, nothing written ----

struct BadInput {
    // Also becomes the test's name, with every character that is not a letter or digit turned into
    // an underscore, so two entries must still differ after that.
    const char* what;
    const char* calculator;
    // The raw text for standard input, not a JSON object, so that malformed text can be tested. A
    // C string ends at its first NUL, which is why the NUL case is written as a JSON escape.
    const char* input;
    const char* key;   // the line begins with this key
    const char* shows; // and shows this value
};

class CliBadInput : public testing::TestWithParam<BadInput> {};

// No --input is given, so the program takes the JSON from standard input.
TEST_P(CliBadInput, RefusedBeforeAnythingIsWritten) {
    const BadInput& b = GetParam();
    TempDir data;
    Outcome r = cli({"calc", b.calculator}, b.input, data);
    expectUsage(r, data, b.key);
    // The refused value must appear between single quotes. For empty input, shows is empty and the
    // line must contain a pair of quotes with nothing between them.
    EXPECT_NE(r.err.find(std::string("'") + b.shows + "'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("allowed: "), std::string::npos) << r.err;
}

// Several values are wrong only as text. 1e400 is above the largest double (about 1.8e308), and
// 100.000000000000000001 would become exactly 100 once converted, so both must be judged and shown
// as written. 0.19999999999999998 is a double of its own, just below 0.2. The array is different:
// it goes in as [1, 2] and is shown without the space.
INSTANTIATE_TEST_SUITE_P(
    Usage, CliBadInput,
    testing::Values(
        BadInput{"malformed JSON", "rozuzeze", "{\"taxableIncome\": 1", "input", "{\"taxableIncome\": 1"},
        BadInput{"not an object", "tax", "[1, 2]", "input", "[1,2]"},
        BadInput{"empty input", "tax", "", "input", ""},
        BadInput{"unknown key", "rozuzeze", "{\"income\": 5}", "income", "5"},
        BadInput{"wrong type", "rozuzeze", "{\"age\": \"forty\"}", "age", "forty"},
        BadInput{"above the edit's range", "rozuzeze", "{\"age\": 120}", "age", "120"},
        BadInput{"below the edit's range", "rozuzeze", "{\"taxableIncome\": -5}", "taxableIncome", "-5"},
        BadInput{"decimals in a whole-number edit", "rozuzeze", "{\"age\": 40.5}", "age", "40.5"},
        BadInput{"settings key out of range", "monthly", "{\"employeeUIF\": 100.5}", "employeeUIF", "100.5"},
        BadInput{"inclusion rate other than 0.8 or 0.2", "monthly", "{\"travelInclusionRate\": 0.5}",
                 "travelInclusionRate", "0.5"},
        BadInput{"not a calendar date", "monthly", "{\"startDate\": \"31/02/2024\"}", "startDate",
                 "31/02/2024"},
        BadInput{"date after the tax year", "monthly", "{\"endDate\": \"01/03/2025\"}", "endDate",
                 "01/03/2025"},
        BadInput{"date in another form", "monthly", "{\"startDate\": \"2024-03-01\"}", "startDate",
                 "2024-03-01"},
        BadInput{"date as a number", "monthly", "{\"startDate\": 45352}", "startDate", "45352"},
        BadInput{"a number no double holds", "monthly", "{\"salary\": 1e400}", "salary", "1e400"},
        BadInput{"such a number inside an object", "annual", "{\"beneficiaries\": {\"Jan\": -1e400}}",
                 "beneficiaries.Jan", "-1e400"},
        BadInput{"more digits than a double keeps", "monthly", "{\"salary\": 100.000000000000000001}", "salary",
                 "100.000000000000000001"},
        BadInput{"a hair off the cents", "monthly", "{\"salary\": 1.0000000001}", "salary", "1.0000000001"},
        BadInput{"a hair off a whole number", "monthly", "{\"age\": 40.0000000001}", "age", "40.0000000001"},
        BadInput{"a hair off the 0.2 option", "monthly", "{\"travelInclusionRate\": 0.19999999999999998}",
                 "travelInclusionRate", "0.19999999999999998"},
        BadInput{"a settings rate off its three decimals", "monthly", "{\"employeeUIF\": 1.0001}", "employeeUIF",
                 "1.0001"},
        BadInput{"an empty key", "annual", "{\"\": 1}", "\"\"", "1"},
        BadInput{"a NUL inside a key", "weekly", "{\"em\\u0000x\": 1}", "em\\0x", "1"}),
    [](const testing::TestParamInfo<BadInput>& info) {
        // googletest accepts only letters, digits and underscores in these names: "not an object"
        // becomes "not_an_object". The cast to unsigned char is needed because isalnum is
        // undefined for negative values.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// A command line that must be refused: args holds what follows the program's path, and key is what
// the error line must begin with.
struct BadCall {
    const char* what;
    std::vector<std::string> args;
    const char* key;
};

TEST(CliUsage, BadCommandLinesAreRefusedWithOneLine) {
    // Each entry has one mistake. The input handed to all of them is a valid empty object, so the
    // refusal can only come from the command line.
    const std::vector<BadCall> calls = {
        {"no command", {}, "command"},
        {"unknown command", {"compute", "tax"}, "command"},
        {"unknown calculator", {"calc", "hourly"}, "NAME"},
        {"no calculator", {"calc"}, "NAME"},
        {"missing input file", {"calc", "tax", "--input", "/nonexistent/in.json"}, "--input"},
        {"--input without a file", {"calc", "tax", "--input"}, "--input"},
        {"unknown option", {"calc", "tax", "--fast"}, "argument"},
        {"second calculator", {"batch", "tax", "rozuzeze"}, "argument"},
        {"unknown language", {"print", "rozuzeze", "--language", "fr", "--pdf", "x.pdf"}, "--language"},
        {"print without --pdf", {"print", "rozuzeze", "--language", "en"}, "--pdf"},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.what);
        // A new folder for every call, so that a file left behind is blamed on the call that wrote
        // it.
        TempDir data;
        Outcome r = cli(c.args, "{}", data);
        expectUsage(r, data, c.key);
    }
}

// ---- the stores ----

TEST(CliSettings, KeysLeftOutComeFromTheSetupRow) {
    TempDir data, work;
    // Both values differ from the 17712 and 1 passed in the third run, so the runs can be told
    // apart by their result.
    gx::Settings s;
    s.uifLimit = 5000;
    s.employeeUIF = 2;
    ASSERT_TRUE(gx::saveSettings(data.file("Settings.db"), s, gx::taxWindowColumns()).ok);

    // The store's limit and rate apply when the keys are left out, and the keys override them.
    Outcome fromStore = cli({"calc", "monthly"}, R"({"age": 40, "salary": 30000})", data);
    ASSERT_EQ(fromStore.code, 0) << fromStore.err;
    Outcome given =
        cli({"calc", "monthly"}, R"({"age": 40, "salary": 30000, "uifLimit": 5000, "employeeUIF": 2})", data);
    ASSERT_EQ(given.code, 0) << given.err;
    // Here the input's values win although the store still holds 5000 and 2.
    Outcome delivered = cli({"calc", "monthly"},
                            R"({"age": 40, "salary": 30000, "uifLimit": 17712, "employeeUIF": 1})", data);
    ASSERT_EQ(delivered.code, 0) << delivered.err;
    // Parsed documents are compared, so member order and spacing play no part.
    EXPECT_EQ(json::parse(fromStore.out), json::parse(given.out));
    EXPECT_NE(json::parse(fromStore.out)["uifEmployee"], json::parse(delivered.out)["uifEmployee"]);
    // The salary of 30000 is above the stored limit, so the contribution is taken on 5000: 5000 *
    // 2 / 100 = 100. With 17712 and 1 it would be 177.12.
    EXPECT_DOUBLE_EQ(json::parse(fromStore.out)["uifEmployee"].get<double>(), 5000 * 2 / 100.0);
}

// A first start in a new folder is quiet; a damaged store that was replaced is told on standard
// error, never mixed into the result.
TEST(CliSettings, StoreNoticeGoesToStandardErrorOnly) {
    // A folder without any store: the run has to create Settings.db without a word about it.
    TempDir fresh;
    Outcome first = cli({"calc", "tax"}, R"({"taxableIncome": 370500})", fresh);
    ASSERT_EQ(first.code, 0);
    EXPECT_EQ(first.err, "");
    EXPECT_TRUE(fs::exists(fresh.file("Settings.db")));

    TempDir data;
    {
        // The inner scope closes the file before the program opens it. The text lacks the header
        // that every SQLite file starts with, so it cannot be opened as a database.
        std::ofstream damaged(data.file("Settings.db"), std::ios::binary);
        damaged << "this is not an SQLite store, only some text of the right length to look like one";
    }
    Outcome r = cli({"calc", "tax"}, R"({"taxableIncome": 370500})", data);
    // A damaged store does not stop the calculation: the exit code stays 0 and standard output
    // must still parse as JSON.
    ASSERT_EQ(r.code, 0);
    EXPECT_FALSE(json::parse(r.out, nullptr, false).is_discarded()) << r.out;
    EXPECT_NE(r.err.find("Settings.db"), std::string::npos) << "a replaced store is told: " << r.err;
}

// ---- print ----

#ifndef GROSSUP_NO_PRINT
TEST(CliPrint, RozuzezeWritesItsRowAndAOnePagePdf) {
    TempDir data, work;
    const std::string pdf = work.file("rozuzeze.pdf");
    Outcome r = cli({"print", "rozuzeze", "--language", "af", "--pdf", pdf},
                    R"({"taxableIncome": 370500, "age": 40})", data);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    // A successful print is silent on standard output; its result is the file.
    EXPECT_EQ(r.out, "");

    std::string error;
    auto table = gx::readReportTable(data.file("Crysprin.db"), "darorud", &error);
    ASSERT_TRUE(table.has_value()) << error;
    ASSERT_EQ(table->rows.size(), 1u);
    // Finds a figure by column name in the single row. SQLite may hand a number back as an integer
    // or as a double, so both are accepted. A missing or non-numeric column records a failure and
    // returns -1 so that the remaining checks still run.
    auto column = [&](const std::string& name) -> double {
        for (std::size_t i = 0; i < table->columns.size(); ++i)
            if (table->columns[i] == name) {
                const auto& v = table->rows[0][i];
                if (auto* d = std::get_if<double>(&v))
                    return *d;
                if (auto* n = std::get_if<std::int64_t>(&v))
                    return static_cast<double>(*n);
            }
        ADD_FAILURE() << "no number in column " << name;
        return -1;
    };
    EXPECT_EQ(column("AGE"), 40);
    EXPECT_EQ(column("TAXINCOME"), 370500);
    // The figures belong together: 42678 + 34684 = 77362, less the rebate of 17235 gives 60127.
    EXPECT_EQ(column("TAXTOPAY"), 42678);
    EXPECT_EQ(column("MARGRATE"), 26);
    EXPECT_EQ(column("PORTION"), 34684);
    EXPECT_EQ(column("TOTTAX"), 77362);
    EXPECT_EQ(column("REBATE"), 17235);
    EXPECT_EQ(column("TAXCOM4"), 60127);
    // Despite the "/2" in its name, this column holds a twelfth of TAXCOM4: 60127 / 12 = 5010.58
    // when rounded.
    EXPECT_DOUBLE_EQ(column("TAXCOM4/2"), 60127.0 / 12);

    Outcome info = runProgram({"/usr/bin/pdfinfo", pdf}, "", "");
    ASSERT_EQ(info.code, 0) << info.err;
    // The match depends on the padding pdfinfo puts after its label. The newline in the pattern
    // keeps a count such as 10 from passing as 1.
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    // -layout keeps figures of one printed line on one line of text, and "-" sends the text to
    // standard output.
    Outcome text = runProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, "", "");
    ASSERT_EQ(text.code, 0) << text.err;
    // The page groups thousands with spaces. The two percentages are 77362 / 370500 = 20.9 and
    // 60127 / 370500 = 16.2, rounded to one decimal.
    for (const char* figure : {"370 500.00", "42 678.00", "34 684.00", "77 362.00", "17 235.00", "60 127.00",
                               "5 010.58", "20.9", "16.2"})
        EXPECT_NE(text.out.find(figure), std::string::npos) << figure << " not in:\n" << text.out;
}

// The printouts whose Print button writes their row first: each row as the model holds it,
// and the figures on the page.
struct FinancePrintCase {
    const char* calculator;
    const char* input;
    const char* table;
    // Expected store values by column name. They are compared for exact equality, so they are
    // written with all their digits.
    std::vector<std::pair<const char*, double>> columns;
    // Texts that must occur somewhere on the page, rounded and grouped as printed.
    std::vector<const char*> figures;
};

class CliFinancePrint : public testing::TestWithParam<FinancePrintCase> {};

// The common body for the finance calculators: print, read the single row back, then read the PDF.
TEST_P(CliFinancePrint, WritesItsRowAndAOnePagePdf) {
    const FinancePrintCase& c = GetParam();
    TempDir data, work;
    const std::string pdf = work.file("out.pdf");
    Outcome r = cli({"print", c.calculator, "--language", "af", "--pdf", pdf}, c.input, data);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    std::string error;
    auto table = gx::readReportTable(data.file("Crysprin.db"), c.table, &error);
    ASSERT_TRUE(table.has_value()) << error;
    ASSERT_EQ(table->rows.size(), 1u);
    for (const auto& [name, expected] : c.columns) {
        // Without this flag a column missing from the table would simply never be compared and the
        // test would pass.
        bool found = false;
        for (std::size_t i = 0; i < table->columns.size(); ++i) {
            if (table->columns[i] != name)
                continue;
            found = true;
            const auto& v = table->rows[0][i];
            // A value that is neither a double nor an integer becomes -1e300, which equals no
            // expected figure, so text or null in a number column shows up as a mismatch.
            const double got = std::holds_alternative<double>(v) ? std::get<double>(v)
                               : std::holds_alternative<std::int64_t>(v)
                                   ? static_cast<double>(std::get<std::int64_t>(v))
                                   : -1e300;
            EXPECT_EQ(got, expected) << name;
        }
        EXPECT_TRUE(found) << "no column " << name;
    }
    Outcome info = runProgram({"/usr/bin/pdfinfo", pdf}, "", "");
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;
    Outcome text = runProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, "", "");
    ASSERT_EQ(text.code, 0) << text.err;
    for (const char* figure : c.figures)
        EXPECT_NE(text.out.find(figure), std::string::npos) << figure << " not in:\n" << text.out;
}

// The figures can be worked out again. Inflation: 1000 * 1.06^10 = 1790.85 and 1000 / 1.06^10 =
// 558.39. Loan: 965.0216 a month for 240 months makes 231605.19, of which 131605.19 is interest.
// Daily balance: 100000 * 12% * 30 / 365 = 986.30137; the stored 986.3013916015625 is that number
// rounded to single precision. The dates are stored as day numbers, 45382 - 45352 = 30 days.
INSTANTIATE_TEST_SUITE_P(
    Finance, CliFinancePrint,
    testing::Values(
        FinancePrintCase{"loan-comparison",
                         R"({"amount": 100000, "rate": 10})",
                         "BondComp",
                         {{"PAmt", 100000}, {"IntRate", 10}, {"MonRep4", 965.021645074009},
                          {"IntPaid4", 131605.19481776218}, {"Total4", 231605.19481776218},
                          {"MonRep1", 2124.704471126833}, {"Total6", 315925.7652319677}},
                         {"Loan Comparison", "100 000.00", "10.000", "20 yrs.", "965.02", "131 605.19", "231 605.19",
                          "2 124.70", "877.57", "315 925.77"}},
        FinancePrintCase{"inflation",
                         R"({"presentCost": 1000, "period": 10, "rate": 6})",
                         "Inflation",
                         {{"PresCost", 1000}, {"Period", 10}, {"InflaRate", 6}, {"Ans1", 1790.8476965428536},
                          {"ANS2", 558.3947769151182}},
                         {"Projections", "1 000", "6.000", "1 791", "558"}},
        FinancePrintCase{"daily-balance",
                         R"({"capital": 100000, "startDate": "01/03/2024", "endDate": "31/03/2024", "rate": 12})",
                         "DailyBal",
                         {{"CapAmount", 100000}, {"StartDate", 45352}, {"EndDate", 45382}, {"IntRate", 12},
                          {"ANS1", 986.3013916015625}, {"ANS2", 30}},
                         {"Daily Balance Calculation", "100 000.00", "01/03/2024", "31/03/2024", "12.000", "986.30",
                          "30"}}),
    [](const testing::TestParamInfo<FinancePrintCase>& info) {
        // Calculator names contain hyphens, which googletest does not accept in a test name.
        std::string n = info.param.calculator;
        for (char& ch : n)
            if (ch == '-')
                ch = '_';
        return n;
    });

// Where the window's Print button does nothing, the command line refuses, says in one line
// that nothing was printed, and writes no PDF.
TEST(CliPrint, NothingToPrintIsARefusalThatSaysSo) {
    // These values are valid as input, hence exit 1 and an error object rather than exit 2. They
    // include a rate of 0, a present cost of 0, a negative capital, a span of no days and an end
    // date left out.
    const char* const cases[][2] = {
        {"loan-comparison", R"({"amount": 100000, "rate": 0})"},
        {"inflation", R"({"presentCost": 1000000, "period": 40, "rate": 40})"},
        {"inflation", R"({"presentCost": 0, "period": 10, "rate": 6})"},
        {"daily-balance", R"({"capital": -5000, "startDate": "01/03/2024", "endDate": "31/03/2024", "rate": 12})"},
        {"daily-balance", R"({"capital": 5000, "startDate": "01/03/2024", "endDate": "01/03/2024", "rate": 12})"},
        {"daily-balance", R"({"capital": 5000, "startDate": "01/03/2024", "rate": 12})"},
    };
    for (const auto& c : cases) {
        TempDir data, work;
        const std::string pdf = work.file("out.pdf");
        Outcome r = cli({"print", c[0], "--pdf", pdf}, c[1], data);
        EXPECT_EQ(r.code, 1) << c[0] << " " << c[1] << ": " << r.out << r.err;
        const json out = json::parse(r.out, nullptr, false);
        EXPECT_EQ(out["error"]["title"], "Grossup 2025") << c[1] << ": " << r.out;
        // get on a value that is not a string throws, so any other type becomes an empty text,
        // which then fails the check of the opening words.
        const std::string message = out["error"]["message"].is_string() ? out["error"]["message"].get<std::string>() : "";
        EXPECT_EQ(message.rfind("Nothing was printed: ", 0), 0u) << c[1] << ": " << r.out;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        EXPECT_FALSE(fs::exists(pdf)) << c[1];
    }
}

// Two refusals, one for a value in the input and one for the output path. Both must come before
// the stores are created, which expectUsage checks through the data folder.
TEST(CliPrint, BadInputWritesNeitherStoreNorPdf) {
    TempDir data, work;
    const std::string pdf = work.file("out.pdf");
    Outcome r =
        cli({"print", "rozuzeze", "--language", "en", "--pdf", pdf}, R"({"taxableIncome": 1.5})", data);
    expectUsage(r, data, "taxableIncome");
    // The PDF would lie in the work folder, which expectUsage does not look at.
    EXPECT_FALSE(fs::exists(pdf));

    // The input is valid here, but the PDF's folder does not exist. That has to be noticed before
    // the row is written, not when the file is opened at the end.
    Outcome folder = cli({"print", "rozuzeze", "--pdf", work.file("no/such/folder/out.pdf")}, "{}", data);
    expectUsage(folder, data, "--pdf");
}

// Other printouts take a name, as the salary packages and monthly do. Here the key must be refused
// rather than dropped in silence.
TEST(CliPrint, CalculatorWithoutNameBoxRefusesAName) {
    TempDir data, work;
    Outcome r = cli({"print", "rozuzeze", "--pdf", work.file("x.pdf")}, R"({"name": "A. Person"})", data);
    expectUsage(r, data, "name");
}

// All four calculators write to the same table, SalPackage; the title in MonAnn tells them apart.
TEST(CliPrint, SalaryPackagesWriteTheirRowAndStatement) {
    const std::pair<const char*, const char*> calculators[] = {
        {"grossup-monthly", "Grossup Salary Package Calculation : Monthly"},
        {"grossup-annual", "Grossup Salary Package Calculation : Annual"},
        {"forward-monthly", "ZidurevAva Salary Package Calculation : Monthly"},
        {"forward-annual", "ZidurevAva Salary Package Calculation : Annual"},
    };
    for (const auto& [name, title] : calculators) {
        SCOPED_TRACE(name);
        TempDir data, work;
        const std::string pdf = work.file("package.pdf");
        // The four other expenses alternate between a zero and a non-zero amount, to show what
        // happens to a line without an amount.
        Outcome r = cli({"print", name, "--pdf", pdf}, R"({"age": 40, "target": 20000, "companyCarValue": 250000,
            "name": "T. Payer", "otherExpenses": [{"description": "Gym", "amount": 0},
            {"description": "Cellphone", "amount": 150}, {"description": "Club", "amount": 0},
            {"description": "Parking", "amount": 80}]})",
                        data);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        auto table = gx::readReportTable(data.file("Crysprin.db"), "SalPackage");
        ASSERT_TRUE(table.has_value());
        ASSERT_EQ(table->rows.size(), 1u);
        // Returns the raw value so that the checks below also cover the stored type: std::get
        // throws if a column holds another one. An unknown column records a failure and gives an
        // empty value.
        auto value = [&](const std::string& column) -> gx::sql::Value {
            for (std::size_t i = 0; i < table->columns.size(); ++i)
                if (table->columns[i] == column)
                    return table->rows[0][i];
            ADD_FAILURE() << "no column " << column;
            return {};
        };
        auto text = [&](const std::string& column) {
            const auto v = value(column);
            // The placeholder matches no expected text, so a column of another type fails as a
            // comparison instead of throwing.
            return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string("<not text>");
        };
        EXPECT_EQ(text("MonAnn"), title);
        EXPECT_EQ(text("TPName"), "T. Payer");
        EXPECT_EQ(text("OEXPTXT"), "Other Expenses :");
        // An expense with amount 0 loses its description but keeps its place: positions 0 and 2
        // are empty, while Cellphone stays at 1 and Parking at 3.
        EXPECT_EQ(text("ODedTxt0"), "");
        EXPECT_EQ(text("ODedTxt1"), "Cellphone");
        EXPECT_EQ(text("ODedR1"), "R");
        EXPECT_EQ(text("ODedTxt2"), "");
        EXPECT_EQ(text("ODedTxt3"), "Parking");
        EXPECT_EQ(std::get<double>(value("ODedNum3")), 80);
        EXPECT_EQ(std::get<double>(value("ODedNum2")), 0);
        EXPECT_EQ(text("PlusCompCar1"), "(plus a 'once-off' cost of R 250000");

        Outcome pdfText = runProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, "", "");
        ASSERT_EQ(pdfText.code, 0) << pdfText.err;
        // pdftotext may join "ff" into one ligature character, so the note is matched before it.
        for (const char* figure : {"20 000.00", "250 000.00", "150.00", "80.00", "Cellphone", "Parking", "T. Payer",
                                   "(plus a 'once-o", "(E.& O.E.)"})
            EXPECT_NE(pdfText.out.find(figure), std::string::npos) << figure << " not in:\n" << pdfText.out;
        // The description of the expense with amount 0 must not reach the page either.
        EXPECT_EQ(pdfText.out.find("Gym"), std::string::npos);
    }
}

// Reads one table of the store as column -> value per row.
std::vector<std::map<std::string, gx::sql::Value>> tableRows(const TempDir& data, const std::string& table) {
    std::string error;
    auto t = gx::readReportTable(data.file("Crysprin.db"), table, &error);
    EXPECT_TRUE(t.has_value()) << error;
    std::vector<std::map<std::string, gx::sql::Value>> rows;
    if (!t)
        return rows;
    for (const auto& r : t->rows) {
        std::map<std::string, gx::sql::Value> m;
        // The column name is the key, so checks do not depend on the order of the columns.
        for (std::size_t i = 0; i < t->columns.size(); ++i)
            m[t->columns[i]] = r[i];
        rows.push_back(m);
    }
    return rows;
}

// A figure that is not a number: "nan", "-nan", "inf" as words, or the engine's "*".
bool showsNotANumber(const std::string& text) {
    for (const char* bad : {" nan", "-nan", "nan ", " inf", "-inf", "*"})
        if (text.find(bad) != std::string::npos)
            return true;
    return false;
}

// Text of all pages with the layout kept. A failing pdftotext is recorded as a test failure, and
// whatever it printed is returned.
std::string pdfText(const std::string& pdf) {
    Outcome text = runProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, "", "");
    EXPECT_EQ(text.code, 0) << text.err;
    return text.out;
}

// Prints three registers in turn to the same store and the same PDF: three cars, one car and none.
// The later prints therefore also show that earlier rows are gone.
TEST(CliPrint, CompanyCarWritesOneRowPerCarAndShowsEachCar) {
    TempDir data, work;
    const std::string pdf = work.file("compcar.pdf");
    // The three cars differ on purpose: the first has a price, a log book and the fuel table, the
    // second has no price, and the third starts during the tax year and has no log book.
    const std::string input = R"({"actual3802": 60000, "cars": [
        {"regNumber": "CA 123", "make": "Toyota", "price": 300000, "maintenancePlan": true, "totalDistance": 30000,
         "businessDistance": 12000, "logBook": true, "sarsFuelTable": true},
        {"regNumber": "CY 99", "make": "Volkswagen", "totalDistance": 10000, "businessDistance": 4000, "logBook": true,
         "actualFuelEmployee": 9000},
        {"regNumber": "ND 7", "make": "Ford", "price": 550000, "startDate": "01/09/2024", "totalDistance": 8000}]})";
    Outcome r = cli({"print", "company-car", "--pdf", pdf}, input, data);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const auto rows = tableRows(data, "compcar");
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Cars are numbered from 1. The number of cars and the actual3802 figure belong to the
        // whole register and are repeated in each row.
        EXPECT_EQ(std::get<std::int64_t>(rows[i].at("CarNum")), static_cast<std::int64_t>(i + 1));
        EXPECT_EQ(std::get<std::int64_t>(rows[i].at("CMVMaxNum")), 3);
        EXPECT_EQ(std::get<double>(rows[i].at("Actual3802")), 60000);
    }
    EXPECT_EQ(std::get<std::string>(rows[2].at("CCStartDate")), "01/09/2024");
    // The column holds days, not months: from 01/09/2024 to 28/02/2025, both included, is 30 + 31
    // + 30 + 31 + 31 + 28 = 181.
    EXPECT_EQ(std::get<double>(rows[2].at("CCMonths")), 181);
    // The car of price 0 prints its SARS claim as the adjustment and no true inclusion.
    EXPECT_EQ(std::get<double>(rows[1].at("TrueInclusion")), 0);
    EXPECT_EQ(std::get<double>(rows[1].at("AdjustTaxableInc")), std::get<double>(rows[1].at("SARSDeductionClaim")));
    const std::string text = pdfText(pdf);
    for (const char* shown : {"Vehicle 1 of 3", "CA 123", "Toyota", "Vehicle 2 of 3", "CY 99", "Volkswagen",
                              "Vehicle 3 of 3", "ND 7", "Ford", "117 000", "7 800.00"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " not in:\n" << text;
    EXPECT_FALSE(showsNotANumber(text)) << text;
    // The register's totals add up the three blocks.
    auto total = [&](const char* column) {
        double sum = 0;
        for (const auto& row : rows)
            sum += std::get<double>(row.at(column));
        std::string digits = std::to_string(std::llround(std::fabs(sum))), grouped;
        // A space goes in front of a digit when the number of digits from there to the end is a
        // multiple of 3: for 1234567 that is before the 2 (six left) and before the 5 (three
        // left), giving "1 234 567".
        for (std::size_t i = 0; i < digits.size(); ++i)
            grouped += (i > 0 && (digits.size() - i) % 3 == 0 ? " " : "") + digits.substr(i, 1);
        // The digits were taken from the absolute value, so the sign is added here, and only from
        // -0.5 downwards: a sum of -0.3 rounds to 0 and must not become "-0".
        return (sum <= -0.5 ? "-" : "") + grouped;
    };
    // Returns the first line of the page that contains the label, with runs of spaces reduced to
    // one, so the checks do not depend on the column padding of pdftotext. If no line has the
    // label the result is empty and the checks on it fail.
    auto lineOf = [&](const std::string& label) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (line.find(label) != std::string::npos)
                return std::regex_replace(line, std::regex(" +"), " ");
        return std::string();
    };
    const std::string adjustment = lineOf("Total Adjustment to taxable income");
    const std::string claim = lineOf("(SARS's claim awarded against taxable income)");
    // Matching the end of the line together with the " R " before the figure makes sure the whole
    // amount is compared, not just its last digits.
    EXPECT_TRUE(adjustment.ends_with(" R " + total("AdjustTaxableInc"))) << adjustment;
    EXPECT_TRUE(claim.ends_with(" R " + total("SARSDeductionClaim"))) << claim;
    // Guards the check above it: with a sum of zero, a page that never added anything up would
    // pass.
    EXPECT_NE(total("SARSDeductionClaim"), "0");

    // A second print with one car replaces the rows.
    Outcome again = cli({"print", "company-car", "--pdf", pdf}, R"({"cars": [{"regNumber": "Z"}]})", data);
    ASSERT_EQ(again.code, 0) << again.err;
    // One row, not four: the rows of the earlier print are replaced, not added to.
    EXPECT_EQ(tableRows(data, "compcar").size(), 1u);

    // An empty register prints no block, says so, and totals nothing.
    Outcome empty = cli({"print", "company-car", "--pdf", pdf}, R"({"actual3802": 5000, "cars": []})", data);
    // An empty register is a valid print with exit 0, unlike the finance printouts that have
    // nothing to print. The total stays 0 although actual3802 is given.
    ASSERT_EQ(empty.code, 0) << empty.err;
    EXPECT_EQ(tableRows(data, "compcar").size(), 0u);
    const std::string none = pdfText(pdf);
    EXPECT_NE(none.find("The register holds no car."), std::string::npos) << none;
    EXPECT_EQ(none.find("Vehicle 1"), std::string::npos) << none;
    EXPECT_TRUE(std::regex_search(none, std::regex("Total Adjustment to taxable income +R +0\\n"))) << none;
}

// Z1 has a log book but no distance at all; Z2 has equal start and end readings together with a
// business distance. Any share of a total distance of 0 would be a division by zero, and its
// result must not reach the page.
TEST(CliPrint, ZeroDistanceCarsPrintNoNaN) {
    TempDir data, work;
    const std::string pdf = work.file("zero.pdf");
    Outcome r = cli({"print", "company-car", "--pdf", pdf},
                    R"({"actual3802": 5000, "cars": [{"regNumber": "Z1", "price": 300000, "logBook": true,
                        "sarsFuelTable": true, "insuranceEmployee": 100},
                       {"regNumber": "Z2", "endMileage": 10, "startMileage": 10, "businessDistance": 5}]})",
                    data);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = pdfText(pdf);
    EXPECT_FALSE(showsNotANumber(text)) << text;
}

// The two methods of this calculator share one row of traveldeduction. The first print fills the
// deemed-cost columns, the second the actual-cost columns, and the second must leave the first
// group alone.
TEST(CliPrint, CarAllowanceKeepsTheOtherMethodsColumns) {
    TempDir data, work;
    const std::string pdf = work.file("car.pdf");
    Outcome deemed = cli({"print", "car-allowance", "--pdf", pdf},
                         R"({"name": "A. Employee", "car": "Golf", "vehicleValue": 250000, "allowance": 120000,
                             "closeKm": 30000, "businessKm": 12000, "includeFuel": false})",
                         data);
    ASSERT_EQ(deemed.code, 0) << deemed.err;
    auto row = tableRows(data, "traveldeduction");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(std::get<std::string>(row[0].at("TPName")), "A. Employee");
    EXPECT_EQ(std::get<std::string>(row[0].at("FCDet")), "Fuel costs not included");
    // Fuel is excluded by the input, so its cost is stored as 0 and the text column says so.
    EXPECT_EQ(std::get<double>(row[0].at("fc")), 0);
    EXPECT_DOUBLE_EQ(std::get<double>(row[0].at("tatc")), 360.6);
    const std::string deemedText = pdfText(pdf);
    for (const char* shown : {"Fuel costs not included", "360.6", "Golf", "A. Employee", "43 267.60"})
        EXPECT_NE(deemedText.find(shown), std::string::npos) << shown << " not in:\n" << deemedText;

    Outcome actual = cli({"print", "car-allowance", "--pdf", pdf},
                         R"({"recordKept": true, "car": "Golf", "allowance": 30000, "closeKm": 40000,
                             "openKm": 10000, "businessKm": 18000, "fuelOil": 25000, "repairs": 8000})",
                         data);
    ASSERT_EQ(actual.code, 0) << actual.err;
    row = tableRows(data, "traveldeduction");
    // Still one row: the second print updates it rather than adding another.
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(std::get<double>(row[0].at("mta08")), 25000);
    // 25000 for fuel plus 8000 for repairs. The deduction below it is the business share: 33000 *
    // 18000 / (40000 - 10000) = 19800.
    EXPECT_EQ(std::get<double>(row[0].at("totcost")), 33000);
    EXPECT_DOUBLE_EQ(std::get<double>(row[0].at("tadeduction")), 19800);
    // The name belongs to both methods, so leaving it out of the second input clears it instead of
    // keeping "A. Employee".
    EXPECT_EQ(std::get<std::string>(row[0].at("TPName")), "");
    // The deemed-cost columns are as the first print left them.
    EXPECT_EQ(std::get<std::string>(row[0].at("FCDet")), "Fuel costs not included");
    EXPECT_DOUBLE_EQ(std::get<double>(row[0].at("tatc")), 360.6);
    EXPECT_EQ(std::get<double>(row[0].at("mta03")), 250000);
    const std::string actualText = pdfText(pdf);
    for (const char* shown : {"Actual cost", "33 000.00", "19 800.00"})
        EXPECT_NE(actualText.find(shown), std::string::npos) << shown << " not in:\n" << actualText;
}
#else
// In a build without printing, a complete and valid print command must be refused as a usage error
// that begins with "print".
TEST(CliPrint, NotAvailableInThisBuild) {
    TempDir data, work;
    Outcome r = cli({"print", "rozuzeze", "--language", "en", "--pdf", work.file("x.pdf")}, "{}", data);
    expectUsage(r, data, "print");
    EXPECT_NE(r.err.find("not available"), std::string::npos) << r.err;
}
#endif

// ---- batch ----

// The end date's range follows the start date: a row outside it is found before any row is
// written, like any other bad cell.
TEST(CliBatch, DailyBalanceSpanIsCheckedBeforeTheFirstRow) {
    // The end date 04/03/2054 is the last one allowed for this start date, so the first row is
    // valid and the second is one day over. Because standard output must be empty, the valid row
    // may not be printed before the second has been checked.
    TempDir data;
    Outcome r = cli({"batch", "daily-balance"},
                    "capital,startDate,endDate,rate\n"
                    "1000,01/03/2024,04/03/2054,10\n"
                    "1000,01/03/2024,05/03/2054,10\n",
                    data);
    EXPECT_EQ(r.code, 2) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(oneLine(r.err)) << r.err;
    EXPECT_EQ(r.err.rfind("line 3: endDate:", 0), 0u) << r.err;
    // The message has to show the limit worked out for this row's start date.
    EXPECT_NE(r.err.find("04/03/2054"), std::string::npos) << r.err;
}

// Runs one CSV through batch and then each of its rows through calc, and expects the same doubles
// from both.
TEST(CliBatch, EachRowMatchesCalcAndEmptyCellsAreLeftOut) {
    TempDir data, work;
    // The last two rows each leave one cell empty: no age, then no income.
    const std::string csv = "taxableIncome,age\n370500,40\n0,64\n500000,75\n2000000,\n,65\n";
    writeFile(work.file("in.csv"), csv);
    Outcome r = cli({"batch", "rozuzeze", "--input", work.file("in.csv")}, "", data);
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = parseCsv(r.out);
    ASSERT_EQ(rows.size(), 6u) << r.out;

    // Column names and their order come from the calculator's own declaration, so the test follows
    // when an output is added.
    const gx::io::Calculator* calc = gx::io::findCalculator("rozuzeze");
    ASSERT_NE(calc, nullptr);
    // Expected header: the input columns as the file gives them, then all outputs, then the two
    // error columns.
    std::vector<std::string> header = {"taxableIncome", "age"};
    header.insert(header.end(), calc->outputs.begin(), calc->outputs.end());
    header.push_back("errorTitle");
    header.push_back("errorMessage");
    EXPECT_EQ(rows[0], header);

    auto inputs = parseCsv(csv);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        ASSERT_EQ(rows[i].size(), header.size());
        EXPECT_EQ(rows[i][0], inputs[i][0]);
        EXPECT_EQ(rows[i][1], inputs[i][1]);
        // An empty cell is turned into an absent key, not into 0, since that is the behaviour
        // being compared.
        json in = json::object();
        if (!inputs[i][0].empty())
            in["taxableIncome"] = std::stod(inputs[i][0]);
        if (!inputs[i][1].empty())
            in["age"] = std::stoi(inputs[i][1]);
        Outcome one = cli({"calc", "rozuzeze"}, in.dump(), data);
        ASSERT_EQ(one.code, 0) << one.err;
        json expected = json::parse(one.out);
        // The offset of 2 skips the two echoed input cells at the start of each row.
        for (std::size_t k = 0; k < calc->outputs.size(); ++k) {
            // Shortest round-trip text on both sides: the same double reads back exactly.
            EXPECT_EQ(std::stod(rows[i][2 + k]), expected[calc->outputs[k]].get<double>())
                << calc->outputs[k];
        }
        // Rows that were calculated leave both error columns empty.
        EXPECT_EQ(rows[i][header.size() - 2], "");
        EXPECT_EQ(rows[i][header.size() - 1], "");
    }
    // Known figures: 370500 at 40 commits 60127; age 65 with no income still has its rebate.
    EXPECT_EQ(rows[1][2 + 5], "60127");
    // The index is the two input columns plus the position in the declared outputs, so an output
    // inserted earlier in that list moves these figures.
    EXPECT_EQ(rows[5][2 + 4], "26679");
}

// A refused calculation ends calc with exit 1, but in a batch it fills the error columns of its
// row and the run still exits 0.
TEST(CliBatch, RefusedRowsCarryTheWindowsMessageAndTheRunGoesOn) {
    TempDir data, work;
    writeFile(work.file("in.csv"),
              "salary,startDate,endDate\n20000,01/03/2024,30/04/2024\n20000,01/04/2024,30/04/2024\n");
    Outcome r = cli({"batch", "monthly", "--input", work.file("in.csv")}, "", data);
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = parseCsv(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    // The error columns are addressed from the end of the row, which keeps the test independent of
    // the number of outputs.
    const std::size_t n = rows[0].size();
    ASSERT_EQ(rows[0][n - 2], "errorTitle");
    ASSERT_EQ(rows[0][n - 1], "errorMessage");

    // The first data row on its own: its dates span two months, March and April, and calc must
    // refuse it with the same title and message.
    Outcome refused = cli({"calc", "monthly"},
                          R"({"salary": 20000, "startDate": "01/03/2024", "endDate": "30/04/2024"})", data);
    ASSERT_EQ(refused.code, 1);
    json error = json::parse(refused.out)["error"];
    EXPECT_EQ(rows[1][n - 2], error["title"].get<std::string>());
    EXPECT_EQ(rows[1][n - 1], error["message"].get<std::string>());
    EXPECT_FALSE(error["title"].get<std::string>().empty());
    // Starts at 3 to skip the three echoed inputs and stops before the two error columns.
    for (std::size_t k = 3; k < n - 2; ++k)
        EXPECT_EQ(rows[1][k], "") << "no results on a refused row: " << rows[0][k];
    EXPECT_EQ(rows[2][n - 2], "");
    EXPECT_EQ(rows[2][3], "30") << "the next row is calculated (days of April)";
}

TEST(CliBatch, ReadsQuotesCrlfAndAByteOrderMark) {
    TempDir data;
    // The input begins with the UTF-8 byte order mark, quotes its header and first cell, ends its
    // lines with CRLF and has a blank line in the middle.
    Outcome r =
        cli({"batch", "tax"}, "\xEF\xBB\xBF\"taxableIncome\"\r\n\"370500\"\r\n\r\n237100.01\r\n", data);
    ASSERT_EQ(r.code, 0) << r.err;
    auto rows = parseCsv(r.out);
    // The header and two results: the blank line gives no row.
    ASSERT_EQ(rows.size(), 3u) << r.out;
    // The name must come back without the mark and the quotes; a mark left in place would make it
    // an unknown column.
    EXPECT_EQ(rows[0][0], "taxableIncome");
    EXPECT_EQ(rows[1][0], "370500");
    EXPECT_EQ(rows[1][6], "77362"); // totalTax
    EXPECT_EQ(rows[2][1], "26");    // bandRate just above the first boundary
}

// Errors in the shape of the file begin with "input" and give the line further on in the text;
// errors in a column name begin with that name; a bad cell begins with its line and column.
TEST(CliBatch, BadCsvIsRefusedBeforeAnyOutput) {
    struct Bad {
        const char* what;
        const char* csv;
        const char* key;
        // A text that has to occur somewhere in the error line, besides the key at its start.
        const char* mentions;
    };
    // In the last entry two valid rows come before the bad cell, so an empty standard output shows
    // that the whole file is checked before the first result.
    const std::vector<Bad> bad = {
        {"unclosed quote", "taxableIncome,age\n1,2\n\"3,4\n", "input", "line 3"},
        {"too many cells", "taxableIncome,age\n1,2\n3,4,5\n", "input", "line 3"},
        {"quote inside a cell", "taxableIncome,age\n1,2\n3\"x,4\n", "input", "line 3"},
        {"unknown column", "taxableIncome,income\n1,2\n", "income", "income"},
        {"column twice", "age,age\n1,2\n", "age", "age"},
        {"empty column name", "age,\n1,2\n", "header", "cell 2"},
        {"no header", "", "input", "header"},
        {"bad value on a later line", "taxableIncome,age\n1,2\n3,4\n5,4.5\n", "line 4: age", "'4.5'"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        TempDir data, work;
        writeFile(work.file("in.csv"), b.csv);
        Outcome r = cli({"batch", "rozuzeze", "--input", work.file("in.csv")}, "", data);
        expectUsage(r, data, b.key);
        EXPECT_NE(r.err.find(b.mentions), std::string::npos) << r.err;
    }
}

// Found by fuzzing: a column name that cannot be a place in the input ("01" as a list position,
// a place under a number already set) or bytes that are not UTF-8 in a key or a text aborted the
// program. It is bad input, named as such.
TEST(CliBatch, AColumnThatCannotBeAPlaceInTheInputIsBadUsage) {
    const std::pair<const char*, const char*> bad[] = {
        {"daily-balance", "capital,en0000000.01\n1000,5\n"},
        {"company-car", "cars.01.price\n5\n"},
        {"loans", "principal,principal.x\n1000,5\n"},
        {"company-car", "cars.\xCE\xD1maintenancePlan\n1\n"}, // a key that is not UTF-8
        {"company-car", "cars.0.regNumber\n\xD1\n"},            // a text that is not UTF-8
        // A place far down a list would have the whole list made first (found by fuzz_batch:
        // gigabytes); one beyond the largest register is refused at once.
        {"company-car", "cars.989999952.price\n5\n"},
        {"company-car", "cars.32767.price\n5\n"},
        {"car-allowance", "x.0000000000000000000001\n5\n"},
    };
    for (const auto& [name, csv] : bad) {
        SCOPED_TRACE(name);
        TempDir data;
        Outcome r = cli({"batch", name}, csv, data);
        // The error lines of these inputs begin in different ways, so only what they share is
        // checked: exit 2, no output and a single line on standard error.
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// A pipe is read once; batch holds it aside so that bad input still leaves nothing behind.
TEST(CliBatch, PipedInputIsCheckedWholeBeforeAnythingIsWritten) {
    TempDir work;
    writeFile(work.file("good.csv"), "taxableIncome,age\n370500,40\n90000,70\n");
    writeFile(work.file("bad.csv"), "taxableIncome,age\n370500,40\n90000,70\n1,x\n");
    auto piped = [&](const std::string& file, const TempDir& data) {
        // The shell returns the exit code of the last command in the pipeline, which is the batch
        // run. The path macro is joined to the neighbouring string literals, and the single quotes
        // keep paths with spaces in one piece.
        return runProgram(
            {"/bin/sh", "-c", "cat '" + work.file(file) + "' | '" GROSSUP_CLI "' batch rozuzeze"}, "",
            data.path().string());
    };
    TempDir badData;
    expectUsage(piped("bad.csv", badData), badData, "line 4: age");

    TempDir goodData, fileData;
    Outcome fromPipe = piped("good.csv", goodData);
    Outcome fromFile = cli({"batch", "rozuzeze", "--input", work.file("good.csv")}, "", fileData);
    ASSERT_EQ(fromPipe.code, 0) << fromPipe.err;
    // Both ways of reading must give identical bytes. Each run has its own data folder, so neither
    // can profit from the other's store.
    EXPECT_EQ(fromPipe.out, fromFile.out);
    EXPECT_EQ(parseCsv(fromPipe.out).size(), 3u);
}

// ---- help ----

TEST(CliHelp, ListsEveryCalculatorAndEachKey) {
    TempDir data;
    Outcome r = cli({"--help"}, "", data);
    ASSERT_EQ(r.code, 0);
    for (const auto& c : gx::io::calculators())
        EXPECT_NE(r.out.find("  " + c.name + " "), std::string::npos) << c.name;
    // Asking for help must not create the stores.
    EXPECT_TRUE(data.empty());

    for (const auto& c : gx::io::calculators()) {
        Outcome one = cli({"calc", "--help", c.name}, "", data);
        ASSERT_EQ(one.code, 0) << c.name;
        // The two spaces before the key and the one after it make the match cover a whole name, so
        // a key that is only the beginning of another does not pass.
        for (const auto& f : c.inputs)
            EXPECT_NE(one.out.find("  " + f.key + " "), std::string::npos) << c.name << " " << f.key;
        for (const auto& o : c.outputs)
            EXPECT_NE(one.out.find("  " + o + "\n"), std::string::npos) << c.name << " " << o;
    }
}

// ---- hostile input: no crash, no runaway, one bounded line ----

std::string repeated(const std::string& piece, std::size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

TEST(CliHostileInput, RefusedWithOneShortLineOfPlainText) {
    // key is only the beginning of the expected line, without a colon, since a very long key will
    // not be shown in full.
    struct Hostile {
        const char* what;
        std::vector<std::string> args;
        std::string input;
        const char* key;
    };
    // Most entries are wrong in one respect only: the 5 MiB of spaces, for instance, end in a
    // valid empty object, so only the size can be refused. /dev/zero never ends, so the reader has
    // to stop by itself. The literal with \xfe is split because the following "a" would otherwise
    // be read as part of the hex escape.
    const std::vector<Hostile> cases = {
        {"arrays nested 100 000 deep", {"calc", "monthly"}, repeated("[", 100000), "input"},
        {"a value nested 100 000 deep", {"calc", "monthly"}, "{\"salary\": " + repeated("[", 100000), "input"},
        {"objects nested 100 000 deep", {"calc", "monthly"}, repeated("{\"a\":", 100000), "input"},
        {"a NUL in a key", {"calc", "monthly"}, "{\"sal\\u0000ary\": 1}", "sal\\0ary"},
        {"a newline in a key", {"calc", "monthly"}, "{\"sal\\nary\": 1}", "sal\\nary"},
        {"a key of 1 MB", {"calc", "monthly"}, "{\"" + std::string(1 << 20, 'k') + "\": 1}", "kkkk"},
        {"a value of 1 MB", {"calc", "monthly"}, "{\"salary\": \"" + std::string(1 << 20, 'v') + "\"}", "salary"},
        {"an input over the cap", {"calc", "monthly"}, std::string(5 << 20, ' ') + "{}", "input"},
        {"50 MB of [", {"calc", "monthly"}, std::string(50 << 20, '['), "input"},
        {"an endless input", {"calc", "monthly", "--input", "/dev/zero"}, "", "input"},
        {"bytes that are not UTF-8 in a CSV header", {"batch", "monthly"}, "sal\xff\xfe" "ary\n1\n", "sal\\xFF\\xFEary"},
        {"a control character in a CSV header", {"batch", "monthly"}, "\"sal\x01ry\"\n1\n", "sal\\x01ry"},
        {"a cell a hair off the cents", {"batch", "monthly"}, "salary\n1.0000000001\n", "line 2: salary"},
        {"a cell a hair off the 0.2 option", {"batch", "monthly"}, "travelInclusionRate\n0.19999999999999998\n",
         "line 2: travelInclusionRate"},
        {"a cell no double holds", {"batch", "monthly"}, "salary\n1e400\n", "line 2: salary"},
#ifndef GROSSUP_NO_PRINT
        {"a NUL in a printed name", {"print", "monthly", "--pdf", "/tmp/never-written.pdf"},
         "{\"name\": \"Ja\\u0000ne\"}", "name"},
        {"a line break in a printed name", {"print", "monthly", "--pdf", "/tmp/never-written.pdf"},
         "{\"name\": \"Ja\\nne\"}", "name"},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir data;
        const auto started = std::chrono::steady_clock::now();
        Outcome r = cli(c.args, c.input, data);
        // The time is taken after the process has ended, so this catches slow runs.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_EQ(r.code, 2) << r.out << r.err.substr(0, 300);
        EXPECT_TRUE(oneLine(r.err)) << r.err.substr(0, 300);
        EXPECT_EQ(r.err.rfind(c.key, 0), 0u) << r.err.substr(0, 300);
        // The limit also holds for the key and the value of 1 MiB, which therefore must be
        // shortened when shown.
        EXPECT_LT(r.err.size(), 700u);
        EXPECT_EQ(r.err.find('\0'), std::string::npos);
        // echoText writes control characters and bytes that are not UTF-8 as escapes. If the line
        // is already plain text, the only change is its final newline turned into a backslash and
        // an n; any other difference means raw bytes got through.
        EXPECT_EQ(gx::echoText(r.err, r.err.size()), r.err.substr(0, r.err.size() - 1) + "\\n")
            << "not plain one-line UTF-8: " << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(data.empty()) << "written: " << data.listing();
    }
    // This path is fixed and lies outside the temporary folders, so it is checked by itself.
    EXPECT_FALSE(fs::exists("/tmp/never-written.pdf"));
}

// ---- help and check read one declaration ----

// For every numeric key of every calculator: the range its help line gives is exactly what the
// check takes, and a value one step beyond it is refused with that same description.
TEST(CliHelp, EveryNumericKeyTakesExactlyTheRangeItsHelpGives) {
    // Reads the range out of the printed help, tries both ends and one step beyond them directly
    // with checkValue, and then sends the value above the range through the program.
    TempDir data;
    // Counts the keys that went all the way through, so the test cannot pass by skipping
    // everything.
    int keys = 0;
    for (const auto& c : gx::io::calculators()) {
        Outcome help = cli({"calc", "--help", c.name}, "", data);
        ASSERT_EQ(help.code, 0) << c.name;
        for (const auto& f : c.inputs) {
            if (f.kind != gx::FieldKind::Integer && f.kind != gx::FieldKind::Decimal)
                continue;
            SCOPED_TRACE(c.name + " " + f.key);
            const auto at = help.out.find("  " + f.key + " ");
            ASSERT_NE(at, std::string::npos);
            const std::string line = help.out.substr(at, help.out.find('\n', at) - at);
            // " from " has six characters and " to " has four, hence the offsets below. In "from 0
            // to 120" the first number is "0" and the second starts at "120"; stod ignores
            // whatever follows the number.
            const auto from = line.find(" from "), to = line.find(" to ");
            ASSERT_NE(from, std::string::npos) << "no range in: " << line;
            const double low = std::stod(line.substr(from + 6, to - from - 6));
            const double high = std::stod(line.substr(to + 4));
            // The smallest change the key can express: 1 for whole numbers, otherwise one unit of
            // the last decimal, so 0.01 for two decimals.
            const double step = f.kind == gx::FieldKind::Integer ? 1 : std::pow(10.0, -f.decimals);
            // checkValue gives back a refusal, so a false result means the value was accepted.
            EXPECT_FALSE(gx::io::checkValue(f, low)) << line;
            EXPECT_FALSE(gx::io::checkValue(f, high)) << line;
            EXPECT_TRUE(gx::io::checkValue(f, std::stod(gx::shortestText(low - step)))) << line;
            EXPECT_TRUE(gx::io::checkValue(f, std::stod(gx::shortestText(high + step)))) << line;

            // Through the binary: the refusal describes the key as the help does.
            // A dotted key names a place in nested input: a number or "N" (any position) is a
            // list position; the members before it are empty objects, as a caller leaves them.
            json input = json::object();
            json* place = &input;
            std::stringstream parts(f.key);
            for (std::string part; std::getline(parts, part, '.');) {
                const bool position = part == "N" || std::all_of(part.begin(), part.end(), [](unsigned char ch) {
                    return std::isdigit(ch) != 0;
                });
                if (position) {
                    const std::size_t i = part == "N" ? 0 : std::stoul(part);
                    if (!place->is_array())
                        *place = json::array();
                    // Fills the list up to the wanted position: position 3 needs three empty
                    // objects before it. The pointer is moved only after the list has grown,
                    // because growing may relocate its elements.
                    while (place->size() <= i)
                        place->push_back(json::object());
                    place = &(*place)[i];
                } else {
                    place = &(*place)[part];
                }
            }
            *place = high + step;
            if (f.key.find('.') != std::string::npos && std::isdigit(static_cast<unsigned char>(f.key.back())))
                continue; // a plain list of numbers needs the list's other members; the check above covers it
            Outcome r = cli({"calc", c.name}, input.dump(), data);
            EXPECT_EQ(r.code, 2) << r.out << r.err;
            // Cuts off the two leading spaces, the key and the padding after it. What remains is
            // the description, which must appear word for word after "allowed: " in the refusal.
            const std::string described = line.substr(line.find_first_not_of(' ', 2 + f.key.size()));
            EXPECT_NE(r.err.find("allowed: " + described), std::string::npos) << r.err << " vs " << line;
            ++keys;
        }
    }
    EXPECT_GT(keys, 0);
}

// ---- the settings store ----

// Holds Settings.db with BEGIN EXCLUSIVE, as another program writing it would, for `hold`.
class StoreHolder {
public:
    // The lock is taken before the constructor returns, so a program started afterwards is certain
    // to find the store locked. A failed open or BEGIN is recorded as a test failure.
    StoreHolder(const std::string& path, std::chrono::milliseconds hold) {
        if (auto e = db_.open(path, gx::sql::Db::Mode::ReadWrite))
            ADD_FAILURE() << e->message;
        if (auto e = db_.exec("BEGIN EXCLUSIVE"))
            ADD_FAILURE() << e->message;
        // The commit that ends the lock runs on its own thread, because the test's thread is
        // meanwhile waiting for the program. The connection is used by one thread at a time: the
        // constructor does not touch it after starting this one.
        thread_ = std::thread([this, hold] {
            std::this_thread::sleep_for(hold);
            db_.exec("COMMIT");
        });
    }
    // Waits for the commit, so the connection is not closed while the thread still uses it and the
    // store is free again at the end of the scope.
    ~StoreHolder() { thread_.join(); }

private:
    gx::sql::Db db_;
    std::thread thread_;
};

// Throws, and so fails the test, when the output is not JSON or has no such figure.
double uifEmployeeOf(const std::string& out) {
    return json::parse(out)["uifEmployee"].get<double>();
}

// Runs calc, batch and print in turn while the store is locked for 2.5 seconds. Each block has its
// own holder, whose destructor frees the store before the next one begins.
TEST(CliSettings, AStoreHeldByAnotherProgramIsWaitedForNotReplaced) {
    TempDir data, work;
    gx::Settings s;
    // A rate other than the delivered 1 shows which settings were used.
    s.employeeUIF = 2;
    ASSERT_TRUE(gx::saveSettings(data.file("Settings.db"), s, gx::taxWindowColumns()).ok);
    const std::string input = R"({"name": "A. Person", "salary": 20000})";
    {
        StoreHolder hold(data.file("Settings.db"), std::chrono::milliseconds(2500));
        Outcome r = cli({"calc", "monthly"}, R"({"salary": 20000})", data);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        // The salary is above the limit of 17712, so the figure is 17712 * 2 / 100 = 354.24. With
        // the delivered rate it would be 177.12, which would mean the stored settings had been
        // passed over.
        EXPECT_DOUBLE_EQ(uifEmployeeOf(r.out), 354.24);
    }
    {
        StoreHolder hold(data.file("Settings.db"), std::chrono::milliseconds(2500));
        Outcome r = cli({"batch", "monthly"}, "salary\n20000\n", data);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        const auto rows = parseCsv(r.out);
        ASSERT_EQ(rows.size(), 2u);
        // The column is found by its name, since its position depends on the calculator's list of
        // outputs.
        const auto col = std::find(rows[0].begin(), rows[0].end(), "uifEmployee") - rows[0].begin();
        EXPECT_EQ(rows[1][static_cast<std::size_t>(col)], "354.24");
    }
#ifndef GROSSUP_NO_PRINT
    {
        StoreHolder hold(data.file("Settings.db"), std::chrono::milliseconds(2500));
        const std::string pdf = work.file("held.pdf");
        Outcome r = cli({"print", "monthly", "--pdf", pdf}, input, data);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        Outcome text = runProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, "", "");
        EXPECT_NE(text.out.find("354.24"), std::string::npos) << text.out;
    }
#endif
}

TEST(CliSettings, SettingsThatCannotBeReadAreARefusalNotTheDeliveredValues) {
    TempDir work;
    // A data folder whose parent folders do not exist either.
    const std::string missing = work.file("no/such/folder");
    const std::vector<std::vector<std::string>> calls = {
        {"calc", "monthly"},
        {"batch", "monthly"},
#ifndef GROSSUP_NO_PRINT
        {"print", "monthly", "--pdf", work.file("out.pdf")},
#endif
    };
    for (const auto& args : calls) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> full = args;
        // Uses runProgram directly, because cli accepts only an existing temporary folder as its
        // data folder.
        full.insert(full.begin(), GROSSUP_CLI);
        Outcome r = runProgram(full, args[0] == "batch" ? "salary\n20000\n" : R"({"salary": 20000})", missing);
        // Exit 1, not 2: the command line and the input are valid, and it is the run that fails.
        EXPECT_EQ(r.code, 1) << r.out << r.err;
        // The commands need not report on the same stream, so both are searched. The check after
        // this one makes sure no figures were calculated from the delivered values instead.
        EXPECT_NE((r.out + r.err).find("Settings.db could not be read"), std::string::npos) << r.out << r.err;
        EXPECT_EQ(r.out.find("uifEmployee"), std::string::npos) << r.out;
    }
    EXPECT_FALSE(fs::exists(work.file("out.pdf")));
}

// A stored value the Setup panel could not have written is named and the delivered value used;
// a stored factor other than 0.8 or 0.2 stays in use.
TEST(CliSettings, StoredValuesOutsideThePanelsLimitsAreNamedAndReplaced) {
    // One value placed in the Setup row, and whether the program must replace it.
    struct Stored {
        const char* column;
        const char* sql; // the stored value, as SQL
        // Empty for values that stay in use, where no notice is expected.
        const char* named; // what the notice shows
        bool replaced;
    };
    // 9e999 is beyond a double, so SQLite stores it as infinity, and x'00' is a blob of one zero
    // byte. The last two entries stay in use: a factor of 0.5, and the text '17712', which is a
    // number throughout, unlike '17712abc'.
    const std::vector<Stored> cases = {
        {"UIFLimit", "-9e999", "UIFLimit -inf", true},
        {"UIFLimit", "-1", "UIFLimit -1", true},
        {"UIFLimit", "'17712abc'", "UIFLimit '17712abc'", true},
        {"UIFLimit", "17712.5", "UIFLimit 17712.5", true},
        {"UIFLimit", "1000000", "UIFLimit 1000000", true},
        {"EmployeeUIF", "1000", "EmployeeUIF 1000", true},
        {"EmployeeUIF", "1.0001", "EmployeeUIF 1.0001", true},
        {"EmployerUIF", "9e999", "EmployerUIF inf", true},
        {"SkillLevy", "1e30", "SkillLevy 1e+30", true},
        {"SkillLevy", "x'00'", "SkillLevy '\\0'", true},
        {"TAIncRate8020", "0", "TAIncRate8020 0", true},
        {"TAIncRate8020", "1.5", "TAIncRate8020 1.5", true},
        {"TAIncRate8020", "0.5", "", false},
        {"UIFLimit", "'17712'", "", false},
    };
    TempDir fresh;
    const std::string input = R"({"salary": 20000, "travelAllowance": 1000, "age": 40})";
    const std::string batchInput = "salary,travelAllowance,age\n20000,1000,40\n";
    // The result with untouched settings, against which every replaced value is compared.
    Outcome delivered = cli({"calc", "monthly"}, input, fresh);
    ASSERT_EQ(delivered.code, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.sql);
        TempDir data;
        // A normal store is written first and then changed with plain SQL, because the point is a
        // value that did not come through saveSettings.
        ASSERT_TRUE(gx::saveSettings(data.file("Settings.db"), gx::Settings{}, gx::taxWindowColumns()).ok);
        {
            gx::sql::Db db;
            // open and exec return an error when they fail, so false means success. The inner
            // scope closes the connection before the program is started.
            ASSERT_FALSE(db.open(data.file("Settings.db"), gx::sql::Db::Mode::ReadWrite));
            ASSERT_FALSE(db.exec(std::string("UPDATE Setup SET ") + c.column + " = " + c.sql));
        }
        Outcome r = cli({"calc", "monthly"}, input, data);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        // The JSON library writes infinity and NaN as null, so that word would betray a figure
        // that is not a number. In the CSV output the words themselves are looked for.
        EXPECT_EQ(r.out.find("null"), std::string::npos) << r.out;
        Outcome b = cli({"batch", "monthly"}, batchInput, data);
        ASSERT_EQ(b.code, 0) << b.err;
        EXPECT_EQ(b.out.find("inf"), std::string::npos) << b.out;
        EXPECT_EQ(b.out.find("nan"), std::string::npos) << b.out;
        if (c.replaced) {
            EXPECT_EQ(json::parse(r.out), json::parse(delivered.out));
            EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
            EXPECT_NE(b.err.find(c.named), std::string::npos) << b.err;
        } else {
            // A value that stays in use must not cause a notice.
            EXPECT_EQ(r.err, "");
        }
    }
}

// ---- print ----

#ifndef GROSSUP_NO_PRINT
// Prints running at once against one store each show their own name and figures.
TEST(CliPrint, PrintsRunningAtOnceEachShowTheirOwnRow) {
    TempDir data, work;
    ASSERT_EQ(cli({"calc", "monthly"}, "{}", data).code, 0); // the stores exist before the race
    // Six threads with four prints each, 24 runs in all on one data folder.
    constexpr int kRuns = 6, kEach = 4;
    // Each thread adds only to its own entry and the vector is never resized, so no lock is
    // needed. The entries are read after all threads have been joined.
    std::vector<std::string> failures(kRuns);
    std::vector<std::thread> runs;
    for (int i = 0; i < kRuns; ++i)
        runs.emplace_back([&, i] {
            for (int k = 0; k < kEach; ++k) {
                const std::string pdf = work.file("p" + std::to_string(i) + "-" + std::to_string(k) + ".pdf");
                // Different for every run: thread 2 in its last round uses 10000 * 3 + 3 = 30003,
                // so a page can be traced to the run it belongs to.
                const int salary = 10000 * (i + 1) + k;
                Outcome r = cli({"print", "monthly", "--pdf", pdf},
                                "{\"name\": \"Person" + std::to_string(i) + "\", \"salary\": " +
                                    std::to_string(salary) + "}",
                                data);
                if (r.code != 0) {
                    failures[i] += "exit " + std::to_string(r.code) + ": " + r.out + r.err + "\n";
                    continue;
                }
                Outcome text = runProgram({"/usr/bin/pdftotext", "-layout", pdf, "-"}, "", "");
                // Formats the salary as the page shows it. For 30003 the remainder is 3; adding
                // 1000 and dropping the first digit gives "003" with its zeros, so the text is "30
                // 003.00".
                const std::string shown = std::to_string(salary / 1000) + " " + std::to_string(salary % 1000 + 1000).substr(1) + ".00";
                if (text.out.find("For : Person" + std::to_string(i) + "\n") == std::string::npos ||
                    text.out.find("R    " + shown) == std::string::npos)
                    failures[i] += pdf + " shows another print's row:\n" + text.out + "\n";
            }
        });
    for (auto& t : runs)
        t.join();
    for (int i = 0; i < kRuns; ++i)
        EXPECT_EQ(failures[i], "") << "run " << i;
}

// /dev/full is a Linux device that can be opened but fails every write as if the disk were full.
TEST(CliPrint, APdfThatCannotBeWrittenCompletelyIsAFailure) {
    TempDir data;
    Outcome r = cli({"print", "monthly", "--pdf", "/dev/full"}, R"({"salary": 20000})", data);
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("/dev/full could not be written"), std::string::npos) << r.out;
}

// A file-size limit below the PDF's size: the write fails part-way; nothing is left under the
// name, no temporary file beside it, and the run says so instead of dying of the signal.
TEST(CliPrint, APdfCutShortByAFileSizeLimitLeavesNoFile) {
    TempDir data, work;
    // A print without a limit, which creates the stores and provides the PDF whose size is checked
    // next.
    ASSERT_EQ(cli({"print", "monthly", "--pdf", work.file("first.pdf")}, "{}", data).code, 0);
    // The limit below is 4 blocks, which depending on the shell are 512 or 1024 bytes each, so at
    // most 4096 bytes. Only a PDF larger than that can be cut short by it.
    const auto pdfSize = fs::file_size(work.file("first.pdf"));
    const auto storeSize = fs::file_size(data.file("Crysprin.db"));
    // The limit must let the store be written and stop the PDF; put the store where no limit applies.
    ASSERT_GT(pdfSize, 4096u);
    (void)storeSize;
    // A folder of its own for the output, so that checking it for emptiness also finds a temporary
    // file under another name.
    TempDir out;
    const std::string pdf = out.file("cut.pdf");
    // The program and the PDF path are passed as $0 and $1, which avoids quoting them inside the
    // script. exec replaces the shell, so the exit code seen by the test is the program's own.
    const std::string script = "ulimit -f 4; exec \"$0\" print monthly --pdf \"$1\"";
    Outcome r = runProgram({"/bin/sh", "-c", script, GROSSUP_CLI, pdf}, R"({"salary": 20000})",
                           data.path().string());
    // The stores are larger than 4 KiB too; either they or the PDF hit the limit, and either
    // way the run reports it and leaves no PDF.
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("\"error\""), std::string::npos) << r.out;
    EXPECT_TRUE(out.empty()) << "left behind: " << out.listing();
}
#endif

// ---- an installed copy: delivered files in <prefix>/share/grossup, stores in the user's folder ----

// An environment variable set for the life of the object (the programs started meanwhile inherit it).
class ScopedEnv {
public:
    // The old value is copied into a string, because the pointer from getenv may no longer be
    // valid after setenv.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // Restores the earlier state exactly: a variable that did not exist before is removed again,
    // not left empty.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* name_;
    // No value means the variable was not set, which is not the same as set to an empty text.
    std::optional<std::string> old_;
};

// Builds the folder layout of an installed package in a temporary folder and runs the copied
// program there, once with the default data folder and once with XDG_DATA_HOME set.
TEST(CliInstalled, StoresLiveInTheUsersDataFolderSeededFromTheDeliveredSettings) {
    TempDir prefix, home, xdg;
    const fs::path bin = prefix.path() / "bin", share = prefix.path() / "share" / "grossup";
    fs::create_directories(bin);
    fs::create_directories(share);
    // copy_file also copies the permissions, so the copy can be executed.
    fs::copy_file(GROSSUP_CLI, bin / "grossup-cli");
#ifndef GROSSUP_NO_PRINT
    // print is handed to the Qt part, which a package puts under lib/grossup.
    fs::create_directories(prefix.path() / "lib" / "grossup");
    fs::copy_file(fs::path(GROSSUP_CLI).parent_path() / "grossup-cli-qt",
                  prefix.path() / "lib" / "grossup" / "grossup-cli-qt");
#endif
    // Only the templates are copied, so a store lying in the runtime folder cannot take the place
    // of the one written below.
    for (const auto& e : fs::directory_iterator(GROSSUP_RUNTIME_DIR))
        if (e.path().extension() == ".rpt")
            fs::copy_file(e.path(), share / e.path().filename());
    // The year files are delivered beside the templates.
    fs::copy(fs::path(GROSSUP_RUNTIME_DIR) / "taxyears", share / "taxyears", fs::copy_options::recursive);
    // A delivered store with a limit of its own, read-only as a package installs it.
    gx::Settings delivered;
    // An unusual limit that makes its origin visible in the result: 12345 * 1 / 100 = 123.45, as
    // the salary of 20000 is above it.
    delivered.uifLimit = 12345;
    ASSERT_TRUE(gx::saveSettings((share / "Settings.db").string(), delivered, {gx::SetupColumn::UIFLimit}).ok);
    fs::permissions(share / "Settings.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string input = R"({"age": 40, "salary": 20000, "employeeUIF": 1})";

    // One way of choosing the user's folder, with the folder the stores are expected in.
    struct Where {
        const char* what;
        std::optional<std::string> xdg;
        fs::path folder;
    };
    // In the second entry the "data" folder does not exist yet, so the program has to create the
    // whole path.
    for (const Where& w : {Where{"default folder", std::nullopt, home.path() / ".local/share/grossup"},
                           Where{"XDG_DATA_HOME", xdg.file("data"), xdg.path() / "data" / "grossup"}}) {
        SCOPED_TRACE(w.what);
        ScopedEnv h("HOME", home.path().string());
        // Without a value the variable is set to an empty text, which the XDG rules treat like an
        // unset one, so the default under HOME applies.
        ScopedEnv x("XDG_DATA_HOME", w.xdg.value_or(""));
        // The empty last argument removes GROSSUP_DATA_DIR; with it set, the choice between the
        // folders would not be tested.
        Outcome r = runProgram({(bin / "grossup-cli").string(), "calc", "monthly"}, input, "");
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("\"uifEmployee\": 123.45"), std::string::npos) << r.out;
        ASSERT_TRUE(fs::exists(w.folder / "Settings.db"));
        // The delivered store is read-only, and the user's copy must not take that over, or
        // settings could not be saved in it.
        EXPECT_NE(fs::status(w.folder / "Settings.db").permissions() & fs::perms::owner_write, fs::perms::none);
        EXPECT_FALSE(fs::exists(bin / "Settings.db"));
#ifndef GROSSUP_NO_PRINT
        const std::string pdf = home.file("maand.pdf");
        r = runProgram({(bin / "grossup-cli").string(), "print", "monthly", "--language", "af", "--pdf", pdf}, input, "");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_TRUE(fs::exists(pdf));
        // The report store too belongs in the user's folder and must not appear beside the
        // delivered templates.
        EXPECT_TRUE(fs::exists(w.folder / "Crysprin.db"));
        EXPECT_FALSE(fs::exists(share / "Crysprin.db"));
#endif
    }
}

} // namespace

// Batch reads a number cell as the window's edit reads typed text: every figure of the shared
// table gives the results its plain form gives, and every text the edit refuses is bad input.
TEST(CliBatch, NumberCellsAreReadAsTheEditsReadTypedFigures) {
    // One edit to test, chosen by its number of decimals, and the column that is read with it.
    struct Field {
        int decimals;
        const char* calculator;
        const char* key;
        // Figures of the shared table below this are left out, because this column does not take
        // them.
        double min;
        // A header part and a cell part separated by a newline. From ",salary\n,10000" come the
        // header "employeeUIF,salary" and rows that end in ",10000".
        const char* others; // further columns, so that the field shows in the results
    };
    const Field fields[] = {{0, "monthly", "salary", -99999999, ""},
                            {2, "daily", "salary", 0, ""},
                            {3, "monthly", "employeeUIF", 0, ",salary\n,10000"}};
    std::ifstream in(GROSSUP_CASES_DIR "/amounts/amount_text.json");
    const json cases = json::parse(in).at("cases");
    TempDir data, work;
    // Quotes the text so that a comma in it stays inside the cell. Quotes in the text are not
    // doubled, so the table's texts must not contain any.
    auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
    for (const Field& f : fields) {
        SCOPED_TRACE(std::string(f.calculator) + "." + f.key);
        const std::string others = f.others;
        const std::string otherHeader = others.substr(0, others.find('\n'));
        // The empty case is handled separately: without a newline find gives npos, and npos + 1
        // wraps round to 0.
        const std::string otherCells = others.empty() ? "" : others.substr(others.find('\n') + 1);
        std::string csv = std::string(f.key) + otherHeader + "\n";
        std::vector<std::string> texts;
        // Counts the refused texts, which do not appear in texts, for the check at the end.
        int tried = 0;
        for (const auto& c : cases) {
            if (c.at("decimals").get<int>() != f.decimals)
                continue;
            const std::string text = c.at("text");
            // A table entry without a value is a text the edit refuses. Each is run in a file of
            // its own, because one bad cell stops the whole batch and would hide the others.
            if (!c.contains("value")) {
                writeFile(work.file("bad.csv"), std::string(f.key) + otherHeader + "\n" + quoted(text) + otherCells + "\n");
                Outcome r = cli({"batch", f.calculator, "--input", work.file("bad.csv")}, "", data);
                EXPECT_EQ(r.code, 2) << "'" << text << "' " << r.out;
                EXPECT_NE(r.err.find(f.key), std::string::npos) << r.err;
                ++tried;
                continue;
            }
            const double value = c.at("value");
            if (value < f.min)
                continue;
            const std::string plain = json(value).dump(); // shortest round-trip form
            // Two rows for each figure, first as typed and then in plain form, so that their
            // results can be compared within one run.
            csv += quoted(text) + otherCells + "\n" + plain + otherCells + "\n";
            texts.push_back(text);
        }
        writeFile(work.file("in.csv"), csv);
        Outcome r = cli({"batch", f.calculator, "--input", work.file("in.csv")}, "", data);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto rows = parseCsv(r.out);
        // The header plus two rows for each text; the indexes below depend on this.
        ASSERT_EQ(rows.size(), 1 + 2 * texts.size()) << r.out;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Pair i stands in rows 1 + 2i and 2 + 2i: the first pair in rows 1 and 2, the second
            // in rows 3 and 4.
            const auto& typed = rows[1 + 2 * i];
            const auto& plain = rows[2 + 2 * i];
            EXPECT_EQ(typed[0], texts[i]) << "the input is echoed as written";
            ASSERT_EQ(typed.size(), plain.size());
            // Starts at 1 because the first column echoes the input, which differs between the two
            // forms by design.
            for (std::size_t k = 1; k < typed.size(); ++k)
                EXPECT_EQ(typed[k], plain[k]) << "'" << texts[i] << "', column " << rows[0][k];
        }
        // Makes sure the shared table really had figures for this number of decimals; otherwise
        // the loops above would have checked nothing.
        EXPECT_GT(texts.size() + tried, 3u);
    }
}
