// The command line's fast paths: grossup-cli without Qt (print handed to grossup-cli-qt),
// calc --lines against the one-call answers of every table of cases, and --jobs against one thread.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/case_table.h"

namespace fs = std::filesystem;
using gx::cases::Case;
using json = nlohmann::json;

namespace {

struct Dir {
    fs::path path;
    Dir() {
        std::string t = (fs::temp_directory_path() / "grossup-fast-XXXXXX").string();
        if (::mkdtemp(t.data()))
            path = t;
    }
    ~Dir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

std::string readFile(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

struct Result {
    int code = -1;
    std::string out, err;
};

Result cli(std::vector<std::string> args, const std::string& input, const Dir& data) {
    args.insert(args.begin(), GROSSUP_CLI);
    Dir io;
    const std::string in = io.file("in"), out = io.file("out"), err = io.file("err");
    writeFile(in, input);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(in.c_str(), O_RDONLY), 0);
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        ::setenv("GROSSUP_DATA_DIR", data.path.c_str(), 1);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

std::string command(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

TEST(QtFreeCommandLine, LoadsNoQtLibrary) {
    // A static grossup-cli loads no library at all; a dynamic one lists libc and no Qt. An ldd
    // that printed neither did not look at the program.
    const std::string libs = command(std::string("ldd ") + GROSSUP_CLI + " 2>&1");
    const bool isStatic = libs.find("statically linked") != std::string::npos ||
                          libs.find("not a dynamic executable") != std::string::npos;
    ASSERT_TRUE(isStatic || libs.find("libc.so") != std::string::npos) << libs;
    EXPECT_EQ(libs.find("Qt"), std::string::npos) << libs;
#ifndef GROSSUP_NO_PRINT
    // The printing is all in the second program beside it.
    const std::string qtPart = (fs::path(GROSSUP_CLI).parent_path() / "grossup-cli-qt").string();
    EXPECT_NE(command("ldd " + qtPart).find("libQt6Gui"), std::string::npos);
#endif
}

#ifndef GROSSUP_NO_PRINT
// The hand-off keeps the call as typed: its usage errors, standard input and exit code.
TEST(QtFreeCommandLine, PrintIsHandedOnWithItsInputAndExitCode) {
    Dir data, work;
    const std::string pdf = work.file("out.pdf");
    Result ok = cli({"print", "rozuzeze", "--language", "af", "--pdf", pdf}, R"({"taxableIncome": 370500, "age": 40})", data);
    EXPECT_EQ(ok.code, 0) << ok.out << ok.err;
    EXPECT_GT(fs::file_size(pdf), 1000u);
    Result refused = cli({"print", "rozuzeze", "--pdf", work.file("x.pdf")}, R"({"taxableIncome": "x"})", data);
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.err.rfind("taxableIncome:", 0), 0u) << refused.err;
    EXPECT_FALSE(fs::exists(work.file("x.pdf")));
}
#endif

// Every table of cases once through --lines (two threads), line for line the same as one call each.
TEST(Lines, EveryCaseTableGivesTheOneCallAnswers) {
    const auto cases = gx::cases::loadCases(GROSSUP_CASES_DIR);
    std::map<std::string, std::vector<const Case*>> byCalculator;
    for (const auto& c : cases)
        if (c.problem.empty())
            byCalculator[c.calculator].push_back(&c);
    ASSERT_GE(byCalculator.size(), 18u);
    for (const auto& [name, list] : byCalculator) {
        SCOPED_TRACE(name);
        Dir data;
        std::string input;
        for (const Case* c : list)
            input += c->input.dump() + "\n";
        Result lines = cli({"calc", name, "--lines", "--jobs", "2"}, input, data);
        ASSERT_EQ(lines.code, 0) << lines.err;
        const auto got = linesOf(lines.out);
        ASSERT_EQ(got.size(), list.size()) << lines.out;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Case& c = *list[i];
            SCOPED_TRACE(c.name);
            const json line = json::parse(got[i], nullptr, false);
            ASSERT_TRUE(line.is_object()) << got[i];
            Result one = cli({"calc", name}, c.input.dump(), data);
            if (one.code == 2) {
                // A bad line names its line and the key the one call names.
                ASSERT_TRUE(line.contains("error")) << got[i];
                EXPECT_EQ(line["error"]["line"], i + 1);
                EXPECT_EQ(line["error"]["key"].get<std::string>() + ":", one.err.substr(0, one.err.find(':') + 1));
                EXPECT_EQ(line["error"]["message"].get<std::string>() + "\n", one.err);
                continue;
            }
            const json whole = json::parse(one.out, nullptr, false);
            EXPECT_EQ(line, whole) << got[i] << "\n" << one.out;
            EXPECT_EQ(one.code, line.contains("error") ? 1 : 0);
        }
    }
}

TEST(Lines, BadLinesAreAnsweredInPlaceAndTheRunGoesOn) {
    Dir data;
    const std::string input = "{\"taxableIncome\": 237100}\n"
                              "\n"
                              "not json\r\n"
                              "{\"taxableIncome\": 1, \"colour\": 2}\n"
                              "{\"taxableIncome\": 100000}"; // no line end at the end
    for (const char* jobs : {"1", "3"}) {
        Result r = cli({"calc", "tax", "--lines", "--jobs", jobs}, input, data);
        EXPECT_EQ(r.code, 0) << r.err;
        // One output line for every input line: the blank one is answered too.
        const auto got = linesOf(r.out);
        ASSERT_EQ(got.size(), 5u) << r.out;
        EXPECT_EQ(json::parse(got[0]), json::parse(cli({"calc", "tax"}, "{\"taxableIncome\": 237100}", data).out));
        EXPECT_EQ(json::parse(got[1])["error"]["line"], 2);
        EXPECT_EQ(json::parse(got[1])["error"]["key"], "input");
        EXPECT_EQ(json::parse(got[2])["error"]["line"], 3);
        EXPECT_EQ(json::parse(got[2])["error"]["key"], "input");
        EXPECT_EQ(json::parse(got[3])["error"]["line"], 4);
        EXPECT_EQ(json::parse(got[3])["error"]["key"], "colour");
        EXPECT_EQ(json::parse(got[4]), json::parse(cli({"calc", "tax"}, "{\"taxableIncome\": 100000}", data).out));
    }
    // Bad usage of the call itself is still exit 2 with nothing written.
    for (const auto& args : std::vector<std::vector<std::string>>{{"calc", "tax", "--jobs", "2"},
                                                                   {"calc", "tax", "--lines", "--jobs", "0"},
                                                                   {"batch", "tax", "--jobs", "x"},
                                                                   {"calc", "tax", "--lines", "--jobs"}}) {
        Result r = cli(args, "{}\n", data);
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_EQ(r.err.rfind("--jobs:", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Rows shared out over threads come back byte for byte as one thread writes them, refusals,
// quoted cells and a bad record far down included.
TEST(BatchJobs, SameBytesAsOneThread) {
    Dir data;
    std::string csv = "age,salary,bonus,startDate,endDate\n";
    for (int i = 0; i < 20000; ++i) {
        csv += std::to_string(18 + i % 70) + ",\"" + std::to_string(i * 7 % 150000) + "\"," +
               std::to_string(i % 3 == 0 ? i : 0) + ",";
        // Now and then an end before the start: the window refuses it.
        csv += i % 997 == 0 ? "15/03/2024,01/03/2024\n" : "01/03/2024,31/03/2024\n";
    }
    const Result one = cli({"batch", "monthly"}, csv, data);
    ASSERT_EQ(one.code, 0) << one.err;
    ASSERT_EQ(linesOf(one.out).size(), 20001u);
    ASSERT_NE(one.out.find("errorTitle"), std::string::npos);
    for (const char* jobs : {"2", "3"}) {
        const Result many = cli({"batch", "monthly", "--jobs", jobs}, csv, data);
        EXPECT_EQ(many.code, 0) << many.err;
        EXPECT_TRUE(many.out == one.out) << "jobs " << jobs;
    }
    // A bad cell far down ends both runs with the same line, and nothing written.
    const std::string bad = csv + "40,abc,0,01/03/2024,31/03/2024\n";
    const Result badOne = cli({"batch", "monthly"}, bad, data);
    const Result badMany = cli({"batch", "monthly", "--jobs", "2"}, bad, data);
    EXPECT_EQ(badOne.code, 2);
    EXPECT_EQ(badMany.code, 2);
    EXPECT_EQ(badMany.err, badOne.err);
    EXPECT_EQ(badMany.out, "");
}

} // namespace
