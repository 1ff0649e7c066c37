// Nothing lost on the way out: a write that fails is exit 1 with its reason, a special file named
// as the output is written to and never replaced, a NUL byte is not the end of an input, a
// refusal of the settings store reaches standard output, and --lines answers every line.
// Device nodes are made in a temporary folder (never the system's own /dev entries).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Owns one temporary directory and empties it at the end, device nodes and FIFOs included:
// remove_all unlinks them without opening them, so a FIFO with no partner cannot block the
// clean-up.
struct Folder {
    fs::path path;
    Folder() {
        std::string t = (fs::temp_directory_path() / "grossup-out-XXXXXX").string();
        if (::mkdtemp(t.data()))
            path = t;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes the string by its length, so NUL bytes inside it reach the file. The temporary stream is
// closed when the statement ends, before a child process can read the file.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// What one run of the program is given. The tests fill it by position, so a new or moved field
// shifts the meaning of their brace lists; add fields at the end.
struct Invocation {
    std::vector<std::string> args; // after the program's name
    std::string input;             // standard input
    std::string data;              // GROSSUP_DATA_DIR
    std::string stdoutPath;        // standard output goes here when given (a device node, a file)
    // Empty means no limit. When set, it becomes both the soft and the hard limit of the child
    // process.
    std::optional<rlim_t> fileSizeLimit;
    std::string fifo; // a FIFO this process reads while the program runs
};

// `code` stays -1 when a signal ended the program, the alarm's included; 127 means that it could
// not be started.
struct Outcome {
    int code = -1;
    std::string out; // standard output, when not sent to stdoutPath
    std::string err;
    std::string fromFifo;
};

// Starts the program with fork and execv instead of a shell: arguments need no quoting, and the
// limit, the signal setting and the environment change in the child alone. The input file is
// written first, by the parent, so a file-size limit does not touch it.
Outcome run(const Invocation& r) {
    Folder io;
    const std::string in = io.file("in"), out = r.stdoutPath.empty() ? io.file("out") : r.stdoutPath,
                      err = io.file("err");
    put(in, r.input);
    // Under a file-size limit standard error is a pipe: the limit holds for every file the
    // program writes, and the line that says why must come through whole. It is a line or two,
    // well within what a pipe holds.
    int errPipe[2] = {-1, -1};
    // Both ends stay -1 when no limit is asked for; the tests on errPipe further down choose
    // between the pipe and the err file by that.
    if (r.fileSizeLimit && ::pipe(errPipe) != 0)
        ADD_FAILURE() << "no pipe: " << std::strerror(errno);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(::open(in.c_str(), O_RDONLY), 0);
        ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        // Once the pipe is copied to descriptor 2 the child closes both original ends, so that its
        // write end goes away when standard error does.
        if (errPipe[1] >= 0) {
            ::dup2(errPipe[1], 2);
            ::close(errPipe[0]);
            ::close(errPipe[1]);
        } else {
            ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        }
        ::setenv("GROSSUP_DATA_DIR", r.data.c_str(), 1);
        if (r.fileSizeLimit) {
            // The limit must end in a failed write, not in the signal's silent end.
            ::signal(SIGXFSZ, SIG_IGN);
            // Set after the redirections and before execv. Limits and ignored signals both survive
            // execv, so the program itself gets EFBIG from write.
            const rlimit lim{*r.fileSizeLimit, *r.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &lim);
        }
        ::alarm(120); // nothing here may hang the tests
        // execv takes pointers to non-const char but does not change the strings. The list starts
        // with the program's name and must end with a null pointer.
        std::vector<char*> argv{const_cast<char*>(GROSSUP_CLI)};
        for (const auto& a : r.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    Outcome o;
    int status = 0;
    // The parent has to give up its own write end, or the read loop at the end would wait for an
    // end of file that cannot come.
    if (errPipe[1] >= 0)
        ::close(errPipe[1]);
    if (!r.fifo.empty()) {
        // Read without blocking: the program may never open the FIFO (then it is done when it
        // has ended and nothing is left).
        const int fd = ::open(r.fifo.c_str(), O_RDONLY | O_NONBLOCK);
        bool ended = false;
        for (;;) {
            char buf[65536];
            // 0 means that no writer has the FIFO open, -1 that one has but nothing is waiting.
            // Neither shows that the program is done; only waitpid does.
            const ssize_t n = fd >= 0 ? ::read(fd, buf, sizeof buf) : 0;
            if (n > 0) {
                o.fromFifo.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            // Leaves one pass after the program has ended, not at once. If it writes its last
            // bytes and exits between the read and waitpid, `ended` turns true with those bytes
            // still in the FIFO, and the next pass collects them before a read that finds nothing
            // stops the loop.
            if (ended)
                break;
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            if (!ended)
                ::usleep(5000);
        }
        if (fd >= 0)
            ::close(fd);
    } else {
        ::waitpid(pid, &status, 0);
    }
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // A stdoutPath is not read back: it may be a device node, and reading the full device yields
    // zero bytes without end.
    if (r.stdoutPath.empty())
        o.out = slurp(out);
    if (errPipe[0] >= 0) {
        char buf[4096];
        // The program has ended and the parent's write end is closed, so read returns 0 after the
        // last byte and the loop stops.
        for (ssize_t n; (n = ::read(errPipe[0], buf, sizeof buf)) > 0;)
            o.err.append(buf, static_cast<std::size_t>(n));
        ::close(errPipe[0]);
    } else {
        o.err = slurp(err);
    }
    return o;
}

// Splits at '\n'. Blank lines stay as empty strings and a closing line end adds no extra entry, so
// the size is the number of output lines; a '\r' would stay on its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// True when the first '\n' is also the last character. "a\n" passes; "a\nb\n" fails, with its
// first line end at 1 and its last character at 3.
bool oneLine(const std::string& s) { return !s.empty() && s.back() == '\n' && s.find('\n') == s.size() - 1; }

// A character device like the system's full (1, 7) or null (1, 3) device, in `folder`.
bool makeDevice(const std::string& path, unsigned minor) {
    // Making a device node needs a privilege that the test's user may lack. On failure errno is
    // left for the caller's skip message.
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

bool isCharDevice(const std::string& path) {
    // lstat does not follow links, so a symbolic link put in the node's place would not pass for
    // the node.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

bool isFifo(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// A complete loan, so that in the tests below the outcome depends on the output file and not on
// the figures.
const char* const kLoan = R"({"principal": 850000, "period": 240, "rate": 11.75})";

// ---- 1. a write that fails is a failure ----

struct Call {
    // Becomes part of a test name, where letters, digits and underscores are allowed; hence
    // "calcRefused" and no space or dash.
    const char* name;
    std::vector<std::string> args;
    std::string input;
};

// The list is built anew on each call, and tests refer to its entries by index: the range, the
// test body and the name generator must all see the same order. A new entry must print more than
// 10 bytes, or the file-size case would not cut it short.
std::vector<Call> writingCalls() {
    std::vector<Call> calls = {
        {"batch", {"batch", "monthly"}, "salary\n30000\n"},
        {"batchJobs", {"batch", "monthly", "--jobs", "2"}, "salary\n30000\n30000\n"},
        {"calc", {"calc", "monthly"}, R"({"salary": 30000})"},
        {"calcRefused", {"calc", "monthly"}, R"({"salary": 0})"},
        {"lines", {"calc", "monthly", "--lines"}, "{\"salary\": 30000}\n"},
        {"linesJobs", {"calc", "monthly", "--lines", "--jobs", "2"}, "{\"salary\": 30000}\n{\"salary\": 1}\n"},
        {"years", {"years"}, ""},
        {"help", {"--help"}, ""},
        {"calculatorHelp", {"calc", "--help", "monthly"}, ""},
        {"version", {"--version"}, ""},
    };
#ifndef GROSSUP_NO_PRINT
    calls.push_back({"chartHelp", {"chart", "--help"}, ""});
#endif
    return calls;
}

// FullDevice fails with ENOSPC and takes nothing; FileSizeLimit takes the first bytes and then
// fails with EFBIG, so a program that checks only its first write would be caught by the second.
enum class Fault { FullDevice, FileSizeLimit };

// The parameter pairs an index into writingCalls() with the way its output fails.
class WriteErrors : public testing::TestWithParam<std::tuple<std::size_t, Fault>> {};

TEST_P(WriteErrors, AreExitOneWithOneLineNamingTheOutputAndTheReason) {
    const Call call = writingCalls()[std::get<0>(GetParam())];
    const Fault fault = std::get<1>(GetParam());
    Folder data, scratch;
    Invocation r{call.args, call.input, data.path.string(), scratch.file("out"), std::nullopt, {}};
    std::string reason;
    if (fault == Fault::FullDevice) {
        // The node is made beforehand under the very name that `run` opens as standard output, so
        // the open reaches the device instead of creating a file.
        if (!makeDevice(r.stdoutPath, 7))
            GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
        reason = std::strerror(ENOSPC);
    } else {
        r.fileSizeLimit = 10; // every output here is longer
        reason = std::strerror(EFBIG);
    }
    const Outcome o = run(r);
    // A refusal is exit 1 too, so the code alone does not prove that the failed write was noticed;
    // the line on standard error, with the output and the system's reason, does.
    EXPECT_EQ(o.code, 1) << o.err;
    EXPECT_TRUE(oneLine(o.err)) << "[" << o.err << "]";
    EXPECT_NE(o.err.find("standard output"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(reason), std::string::npos) << o.err;
    if (fault == Fault::FileSizeLimit) {
        // The system writes as much as fits and refuses the rest: of a 30-byte write the first 10
        // bytes land, and the next write fails.
        EXPECT_EQ(fs::file_size(r.stdoutPath), 10u);
    }
}

// Runs each call against both faults: 10 calls make 20 tests, and the chart help, where it is
// built in, brings them to 22.
INSTANTIATE_TEST_SUITE_P(Cli, WriteErrors,
                         testing::Combine(testing::Range<std::size_t>(0, writingCalls().size()),
                                          testing::Values(Fault::FullDevice, Fault::FileSizeLimit)),
                         [](const auto& info) {
                             // Gives names such as "batch_FullDevice". They must differ from one
                             // another, so no two entries of writingCalls() may share a name.
                             return std::string(writingCalls()[std::get<0>(info.param)].name) +
                                    (std::get<1>(info.param) == Fault::FullDevice ? "_FullDevice" : "_FileSizeLimit");
                         });

// A long batch into a file-size limit stops at the limit and says so.
TEST(WriteErrorsLong, ABatchCutShortByAFileSizeLimitIsExitOne) {
    // The input is 7 bytes of header and 50 000 rows of 6 bytes, 300 007 in all, against an output
    // limit of 100 000. The failure thus comes in the middle of the run, with rows still to be
    // calculated, for one thread and for two.
    Folder data, scratch;
    std::string csv = "salary\n";
    for (int i = 0; i < 50000; ++i)
        csv += std::to_string(10000 + i) + "\n";
    for (const char* jobs : {"1", "2"}) {
        Invocation r{{"batch", "monthly", "--jobs", jobs}, csv, data.path.string(), scratch.file("out"), 100000, {}};
        const Outcome o = run(r);
        EXPECT_EQ(o.code, 1) << "--jobs " << jobs << ": " << o.err;
        EXPECT_TRUE(oneLine(o.err)) << o.err;
        EXPECT_NE(o.err.find(std::strerror(EFBIG)), std::string::npos) << o.err;
    }
}

#ifndef GROSSUP_NO_PRINT
// ---- 2. a special file named as the output is written to, never replaced ----

struct Writer {
    const char* name;
    // Must end with the option that takes a file name, since the test appends the path as the last
    // argument.
    std::vector<std::string> args; // the output's name follows
    std::string input;
    // Compared with the start of what came through the FIFO, to show that the document itself was
    // sent there.
    std::string magic; // how the written bytes begin
};

std::vector<Writer> writers() {
    return {
        {"svg", {"chart", "loans", "--svg"}, kLoan, "<?xml"},
        {"png", {"chart", "loans", "--png"}, kLoan, "\x89PNG"},
        {"pdf", {"print", "loans", "--pdf"}, kLoan, "%PDF"},
    };
}

// The null device takes everything, the full device refuses everything, and the FIFO hands the
// bytes on so that they can be looked at.
enum class Target { NullDevice, FullDevice, Fifo };

class SpecialOutputFiles : public testing::TestWithParam<std::tuple<std::size_t, Target>> {};

// A program that writes a temporary file and renames it over the target would put a regular file
// where the node was. The test therefore checks the kind of file afterwards, and that nothing else
// is in its folder.
TEST_P(SpecialOutputFiles, AreWrittenDirectlyAndKept) {
    const Writer w = writers()[std::get<0>(GetParam())];
    const Target target = std::get<1>(GetParam());
    Folder data, scratch;
    const std::string path = scratch.file("target");
    if (target == Target::Fifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    } else if (!makeDevice(path, target == Target::NullDevice ? 3 : 7)) {
        GTEST_SKIP() << "no device node can be made here: " << std::strerror(errno);
    }
    // stdoutPath stays empty, so standard output is captured apart from the named file. The FIFO's
    // path is passed on for `run` to read from; without a reader the program would block when
    // opening it.
    Invocation r{w.args, w.input, data.path.string(), {}, std::nullopt, target == Target::Fifo ? path : std::string()};
    r.args.push_back(path);
    const Outcome o = run(r);
    if (target == Target::FullDevice) {
        EXPECT_EQ(o.code, 1) << o.out << o.err;
        // The failed output is the named file, so standard output still works and carries the
        // reason, together with the path.
        EXPECT_NE(o.out.find(std::strerror(ENOSPC)), std::string::npos) << o.out << o.err;
        EXPECT_NE(o.out.find(path), std::string::npos) << "the output is named: " << o.out;
    } else {
        EXPECT_EQ(o.code, 0) << o.out << o.err;
    }
    if (target == Target::Fifo) {
        EXPECT_TRUE(isFifo(path)) << "the FIFO was replaced";
        // rfind with position 0 looks at the start of the string only, so this asks whether the
        // bytes begin with the magic.
        EXPECT_EQ(o.fromFifo.rfind(w.magic, 0), 0u) << "read through the FIFO: " << o.fromFifo.substr(0, 40);
    } else {
        EXPECT_TRUE(isCharDevice(path)) << "the device node was replaced";
    }
    // Nothing left beside it: no temporary file under another name.
    std::size_t entries = 0;
    // `scratch` holds the target alone; the data folder and the files of `run` are elsewhere and
    // do not disturb the count.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(scratch.path))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cli, SpecialOutputFiles,
                         testing::Combine(testing::Range<std::size_t>(0, writers().size()),
                                          testing::Values(Target::NullDevice, Target::FullDevice, Target::Fifo)),
                         [](const auto& info) {
                             const Target t = std::get<1>(info.param);
                             return std::string(writers()[std::get<0>(info.param)].name) +
                                    (t == Target::NullDevice   ? "_NullDevice"
                                     : t == Target::FullDevice ? "_FullDevice"
                                                               : "_Fifo");
                         });
#endif

// ---- 3. a NUL byte is not the end of the input ----

// The NUL is the 17th byte: {"salary":30000} is 16.
const std::string kWithNul = std::string("{\"salary\":30000}\0{\"bonus\":\"x", 28);

// The 16 bytes before the NUL are a complete object, which a reader that stops at the NUL would
// accept with exit 0. The text behind it is cut off in the middle of a string, so the input as a
// whole is no JSON either. The constant is built with its length, 28, because a plain literal
// would end at the NUL.
TEST(NulBytes, AreBadInputNamingTheirPosition) {
    Folder data, scratch;
    const std::string file = scratch.file("in.json");
    // The same bytes are also given as a named file, so that standard input and --input must both
    // keep the NUL and count the position alike.
    put(file, kWithNul);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;
    };
    std::vector<Case> cases = {
        {"calc", {"calc", "monthly"}, kWithNul},
        {"calc --input", {"calc", "monthly", "--input", file}, ""},
#ifndef GROSSUP_NO_PRINT
        {"print", {"print", "monthly", "--pdf", scratch.file("out.pdf")}, kWithNul},
        {"chart", {"chart", "grossup-monthly", "--svg", scratch.file("out.svg")}, kWithNul},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = run({c.args, c.input, data.path.string(), {}, std::nullopt, {}});
        EXPECT_EQ(o.code, 2) << o.out << o.err;
        EXPECT_TRUE(oneLine(o.err)) << o.err;
        EXPECT_EQ(o.err.rfind("input:", 0), 0u) << o.err;
        EXPECT_NE(o.err.find("NUL"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("byte 17"), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
    EXPECT_FALSE(fs::exists(scratch.file("out.pdf")));
    EXPECT_FALSE(fs::exists(scratch.file("out.svg")));
    // A --lines line is answered with its error object, and the run goes on.
    for (const char* jobs : {"1", "2"}) {
        // The bad line is the second of three. Its position counts from the start of its own line:
        // the first line takes 17 bytes with its end, so a count over the whole input would say
        // 34.
        const Outcome o = run({{"calc", "monthly", "--lines", "--jobs", jobs},
                               "{\"salary\":30000}\n" + kWithNul + "\n{\"salary\":30000}\n",
                               data.path.string(),
                               {},
                               std::nullopt,
                               {}});
        EXPECT_EQ(o.code, 0) << o.err;
        const auto got = linesOf(o.out);
        ASSERT_EQ(got.size(), 3u) << o.out;
        const json bad = json::parse(got[1]);
        EXPECT_EQ(bad["error"]["line"], 2) << got[1];
        EXPECT_EQ(bad["error"]["key"], "input") << got[1];
        EXPECT_NE(bad["error"]["message"].get<std::string>().find("byte 17"), std::string::npos) << got[1];
        // The lines before and after the bad one are the same, so equal answers show that it left
        // nothing behind.
        EXPECT_EQ(got[0], got[2]);
    }
}

// ---- 4. exit 1 carries its reason on standard output ----

TEST(StoreRefusal, BatchAndLinesGiveTheErrorObjectOnStandardOutput) {
    // The folder given as the data directory does not exist, so the settings cannot be read
    // although the input itself is good.
    Folder scratch;
    const std::string missing = scratch.file("no/such/folder");
    struct Case {
        std::vector<std::string> args;
        std::string input;
        // Without it the object may be spread over several lines; the test then asks only that
        // standard output as a whole parses.
        bool oneLineObject; // JSON Lines: the object on one line
    };
    const std::vector<Case> cases = {
        {{"batch", "monthly"}, "salary\n20000\n", false},
        {{"batch", "monthly", "--jobs", "2"}, "salary\n20000\n", false},
        {{"calc", "monthly", "--lines"}, "{\"salary\": 20000}\n", true},
        {{"calc", "monthly", "--lines", "--jobs", "2"}, "{\"salary\": 20000}\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        SCOPED_TRACE(c.args[0]);
        const Outcome o = run({c.args, c.input, missing, {}, std::nullopt, {}});
        EXPECT_EQ(o.code, 1) << o.out << o.err;
        // With the last argument false, parse returns a discarded value instead of throwing, so
        // the failure can show what was printed.
        const json out = json::parse(o.out, nullptr, false);
        ASSERT_FALSE(out.is_discarded()) << "standard output: [" << o.out << "]";
        ASSERT_TRUE(out.contains("error")) << o.out;
        EXPECT_TRUE(out["error"]["title"].is_string()) << o.out;
        EXPECT_NE(out["error"]["message"].get<std::string>().find("Settings.db could not be read"), std::string::npos)
            << o.out;
        if (c.oneLineObject) {
            EXPECT_TRUE(oneLine(o.out)) << o.out;
        }
    }
}

// ---- 6. --lines one to one ----

TEST(LinesOneToOne, EveryInputLineHasItsOutputLine) {
    // Seven lines: 1, 5 and 7 hold an object, 2 and 6 are empty, 3 has spaces only and 4 is no
    // JSON. Blank lines must be answered too, or the output could no longer be matched to the
    // input by position.
    Folder data;
    const std::string input = "{\"taxableIncome\": 237100}\n"
                              "\n"
                              " \t\r\n"
                              "not json\n"
                              "{\"taxableIncome\": 100000}\r\n"
                              "\n"
                              "{\"taxableIncome\": 1}"; // no line end at the end
    for (const char* jobs : {"1", "3"}) {
        const Outcome o = run({{"calc", "tax", "--lines", "--jobs", jobs}, input, data.path.string(), {}, std::nullopt, {}});
        EXPECT_EQ(o.code, 0) << o.err;
        const auto got = linesOf(o.out);
        ASSERT_EQ(got.size(), 7u) << o.out;
        // Line numbers start at 1 and the vector at 0, hence line - 1.
        for (int line : {2, 3, 4, 6}) {
            const json e = json::parse(got[static_cast<std::size_t>(line - 1)]);
            EXPECT_EQ(e["error"]["line"], line) << got[static_cast<std::size_t>(line - 1)];
            EXPECT_EQ(e["error"]["key"], "input");
        }
        for (int line : {1, 5, 7})
            EXPECT_TRUE(json::parse(got[static_cast<std::size_t>(line - 1)]).contains("totalTax"))
                << got[static_cast<std::size_t>(line - 1)];
    }
}

// A line is held to the 4 MiB that calc holds its input to, to the byte.
TEST(LinesOneToOne, ALineHasTheFourMiBLimitOfCalc) {
    Folder data;
    // 4 194 304 bytes. The object takes 25 and spaces fill the rest; JSON allows them after a
    // value, so the length alone decides between acceptance and refusal.
    const std::size_t limit = 4u << 20;
    const std::string object = "{\"taxableIncome\": 100000}";
    for (const std::size_t size : {limit, limit + 1}) {
        SCOPED_TRACE(size);
        const std::string text = object + std::string(size - object.size(), ' ');
        const Outcome calc = run({{"calc", "tax"}, text, data.path.string(), {}, std::nullopt, {}});
        // calc takes the text as its whole input, so one byte too many ends the run with 2. With
        // --lines the same text is one line among others: it gets an error object and the run
        // still ends with 0.
        EXPECT_EQ(calc.code, size <= limit ? 0 : 2) << calc.err;
        // The line end does not count towards the limit: a line of exactly 4 MiB must pass with
        // "\r\n" as well as with "\n".
        for (const char* end : {"\n", "\r\n"}) {
            const Outcome o = run({{"calc", "tax", "--lines"},
                                   text + end + object + "\n",
                                   data.path.string(),
                                   {},
                                   std::nullopt,
                                   {}});
            EXPECT_EQ(o.code, 0) << o.err;
            const auto got = linesOf(o.out);
            ASSERT_EQ(got.size(), 2u);
            const json first = json::parse(got[0]);
            if (size <= limit) {
                EXPECT_TRUE(first.contains("totalTax")) << got[0].substr(0, 200);
            } else {
                ASSERT_TRUE(first.contains("error")) << got[0].substr(0, 200);
                EXPECT_NE(first["error"]["message"].get<std::string>().find("4 MiB"), std::string::npos) << got[0];
            }
            // The line after the long one must be read from its true start, so the rest of a line
            // that is too long has to be skipped up to its end.
            EXPECT_TRUE(json::parse(got[1]).contains("totalTax"));
        }
    }
}

// A second value must be refused rather than win or lose in silence, even when it equals the
// first, as in the batch case with 2026 twice.
TEST(RepeatedOptions, AreUsageErrors) {
    Folder data, scratch;
    const std::string a = scratch.file("a.json"), b = scratch.file("b.json");
    // Both files hold good input, so the refusal can come only from the repeated option.
    put(a, R"({"salary": 30000})");
    put(b, R"({"salary": 40000})");
    struct Case {
        std::vector<std::string> args;
        // The option that standard error must begin with, followed by a colon.
        const char* key;
    };
    const std::vector<Case> cases = {
        {{"calc", "monthly", "--year", "2025", "--year", "2026", "--input", a}, "--year"},
        {{"batch", "monthly", "--year", "2026", "--year", "2026"}, "--year"},
        {{"calc", "monthly", "--lines", "--jobs", "2", "--jobs", "3", "--input", a}, "--jobs"},
        {{"batch", "monthly", "--jobs", "1", "--jobs", "2"}, "--jobs"},
        {{"calc", "monthly", "--input", a, "--input", b}, "--input"},
#ifndef GROSSUP_NO_PRINT
        {{"print", "monthly", "--pdf", scratch.file("x.pdf"), "--pdf", scratch.file("y.pdf"), "--input", a}, "--pdf"},
        {{"print", "monthly", "--language", "en", "--language", "af", "--pdf", scratch.file("x.pdf"), "--input", a},
         "--language"},
        {{"chart", "loans", "--input", a, "--input", b, "--svg", scratch.file("x.svg")}, "--input"},
#endif
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& s : c.args)
            shown += s + " ";
        SCOPED_TRACE(shown);
        const Outcome o = run({c.args, "salary\n30000\n", data.path.string(), {}, std::nullopt, {}});
        EXPECT_EQ(o.code, 2) << o.out << o.err;
        EXPECT_EQ(o.err.rfind(std::string(c.key) + ":", 0), 0u) << o.err;
        EXPECT_TRUE(oneLine(o.err)) << o.err;
        EXPECT_EQ(o.out, "");
    }
    // The cases share this data folder, so one look at the end covers them all: the options were
    // refused before anything was created in it.
    EXPECT_TRUE(fs::is_empty(data.path));
    EXPECT_FALSE(fs::exists(scratch.file("x.pdf")));
    EXPECT_FALSE(fs::exists(scratch.file("y.pdf")));
    EXPECT_FALSE(fs::exists(scratch.file("x.svg")));
}

} // namespace
