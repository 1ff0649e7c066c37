// batch --jobs cuts the input into blocks of bytes that worker threads read on their own. The
// cuts must fall between records whatever the records hold (quoted line breaks and commas, CRLF,
// blank lines), and a fault far down must be reported as one thread reports it: the same line,
// the same words, the same exit code.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

struct Dir {
    fs::path path;
    Dir() {
        std::string t = (fs::temp_directory_path() / "grossup-jobs-XXXXXX").string();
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

struct Result {
    int code = -1;
    std::string out, err;
};

// grossup-cli batch NAME [--jobs N] with `input` as its standard input (a file, or a pipe).
Result batch(const std::string& name, const std::string& jobs, const std::string& input, bool pipe = false) {
    Dir data, io;
    const std::string in = io.file("in"), out = io.file("out"), err = io.file("err");
    std::ofstream(in, std::ios::binary) << input;
    std::string cmd = "'" GROSSUP_CLI "' batch " + name + " --jobs " + jobs;
    cmd = pipe ? "cat '" + in + "' | " + cmd : cmd + " < '" + in + "'";
    cmd += " > '" + out + "' 2> '" + err + "'";
    const std::string env = "GROSSUP_DATA_DIR='" + data.path.string() + "' ";
    const int status = std::system((env + cmd).c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

// Car-allowance rows whose car names hold what can fool a cut: commas and doubled quotes inside
// quotes; CRLF ends and blank lines between them. (A line break is no name: see the faults.) Some 3.5 MB: many blocks.
std::string awkwardRows(int rows) {
    std::string csv = "car,vehicleValue,allowance,closeKm,openKm,businessKm,startDate,endDate\r\n";
    for (int i = 0; i < rows; ++i) {
        switch (i % 5) {
        case 0:
            csv += "\"Polo, CA " + std::to_string(i) + "\"";
            break;
        case 1:
            csv += "\"Golf, \"\"GTI\"\"\"";
            break;
        case 2:
            csv += "Hilux";
            break;
        case 3:
            csv += "\"\"";
            break;
        default:
            csv += "\"\"\"\"";
            break;
        }
        csv += "," + std::to_string(100000 + i % 900000) + "," + std::to_string(3000 + i % 5000) + "," +
               std::to_string(20000 + i % 30000) + ",1000," + std::to_string(i % 15000) +
               ",01/03/2024,28/02/2025" + (i % 2 ? "\r\n" : "\n");
        if (i % 1000 == 7)
            csv += "\n\r\n";
    }
    return csv;
}

TEST(BatchJobsBlocks, RecordsAcrossBlockCutsComeOutAsOneThreadWritesThem) {
    const std::string csv = awkwardRows(60000);
    ASSERT_GT(csv.size(), 3u << 20);
    const Result one = batch("car-allowance", "1", csv);
    ASSERT_EQ(one.code, 0) << one.err;
    ASSERT_GT(one.out.size(), csv.size());
    for (const char* jobs : {"2", "3"}) {
        const Result many = batch("car-allowance", jobs, csv);
        EXPECT_EQ(many.code, 0) << many.err;
        EXPECT_TRUE(many.out == one.out) << "--jobs " << jobs;
        const Result piped = batch("car-allowance", jobs, csv, true);
        EXPECT_EQ(piped.code, 0) << piped.err;
        EXPECT_TRUE(piped.out == one.out) << "--jobs " << jobs << " from a pipe";
    }
}

TEST(BatchJobsBlocks, AFaultFirstOrFarDownIsReportedAsOneThreadReportsIt) {
    const std::string good = awkwardRows(30000);
    const std::vector<std::pair<const char*, std::string>> faults = {
        {"a bad figure", "Polo,abc,1,1,1,1,01/03/2024,28/02/2025\n"},
        {"a cell too many", "Polo,1,1,1,1,1,01/03/2024,28/02/2025,9\n"},
        {"a quote inside a cell", "Po\"lo,1,1,1,1,1,01/03/2024,28/02/2025\n"},
        {"text after a closing quote", "\"Polo\"x,1,1,1,1,1,01/03/2024,28/02/2025\n"},
        {"a carriage return alone", "Polo,1,1\r,1,1,1,01/03/2024,28/02/2025\n"},
        {"a line break in a quoted name", "\"Po\nlo\",1,1,1,1,1,01/03/2024,28/02/2025\n"},
        {"a quoted cell never closed", "\"Polo,1,1,1,1,1,01/03/2024,28/02/2025\n" + good.substr(0, 300000)},
        {"an end before the start", "Polo,1,1,1,1,1,01/03/2025,28/02/2024\n"},
        // Longer than the reading buffer and than a block: both must grow to take it.
        {"a record of 300 000 bytes",
         "\"" + std::string(300000, 'x') + "\",1,1,1,1,1,01/03/2024,28/02/2025\n"},
    };
    const std::size_t body = good.find('\n') + 1;
    for (const auto& [what, fault] : faults) {
        for (const bool first : {false, true}) {
            // First: in what the header's reader has read ahead, which the blocks take over.
            SCOPED_TRACE(std::string(what) + (first ? ", first" : ", far down"));
            const std::string csv = first ? good.substr(0, body) + fault + good.substr(body, 200000)
                                          : good + fault + good.substr(body, 200000);
            const Result one = batch("car-allowance", "1", csv);
            if (std::string(what) != "an end before the start") { // a refusal in its row; the run goes on
                EXPECT_EQ(one.code, 2) << one.err;
            }
            for (const char* jobs : {"2", "3"}) {
                const Result many = batch("car-allowance", jobs, csv);
                EXPECT_EQ(many.code, one.code) << "--jobs " << jobs;
                EXPECT_EQ(many.err, one.err) << "--jobs " << jobs;
                EXPECT_TRUE(many.out == one.out) << "--jobs " << jobs;
            }
        }
    }
}

// grossup-cli calc NAME --lines --jobs N with `input` as its standard input.
Result lines(const std::string& name, const std::string& jobs, const std::string& input) {
    Dir data, io;
    const std::string in = io.file("in"), out = io.file("out"), err = io.file("err");
    std::ofstream(in, std::ios::binary) << input;
    const std::string cmd = "GROSSUP_DATA_DIR='" + data.path.string() + "' '" GROSSUP_CLI "' calc " + name +
                            " --lines --jobs " + jobs + " < '" + in + "' > '" + out + "' 2> '" + err + "'";
    const int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

// --lines reads blocks of whole lines too: every line of the input (blank ones, CRLF ones, a line
// too long to hold) has its output line, and the error objects name their lines across the
// block cuts.
TEST(LinesJobsBlocks, LineNumbersAndOrderAcrossBlocks) {
    std::string input;
    std::vector<long> bad;                // lines that must come back as errors
    std::vector<std::string> expectKey;   // and the key each names
    long line = 0;
    std::size_t answered = 0;
    for (int i = 0; i < 120000; ++i) {
        ++line;
        if (i % 997 == 5) {
            input += "not json\r\n";
            bad.push_back(line);
            expectKey.push_back("input");
        } else if (i % 1301 == 7) {
            input += " \t\r\n"; // blank: answered with an error object like any bad line
            bad.push_back(line);
            expectKey.push_back("input");
        } else if (i == 60000) {
            input += "{\"taxableIncome\": \"" + std::string((5u << 20), '1') + "\"}\n";
            bad.push_back(line);
            expectKey.push_back("input");
        } else {
            input += "{\"taxableIncome\": " + std::to_string(100000 + i) + (i % 2 ? "}\r\n" : "}\n");
        }
        ++answered;
    }
    input += "{\"taxableIncome\": 1, \"colour\": 2}"; // the last line, without its end
    ++line;
    bad.push_back(line);
    expectKey.push_back("colour");
    ++answered;
    const Result one = lines("tax", "1", input);
    ASSERT_EQ(one.code, 0) << one.err;
    std::vector<long> gotBad;
    std::vector<std::string> gotKey;
    std::size_t count = 0;
    std::istringstream out(one.out);
    for (std::string l; std::getline(out, l); ++count) {
        const auto at = l.find("\"line\":");
        if (l.rfind("{\"error\":{\"key\":", 0) == 0 && at != std::string::npos) {
            gotBad.push_back(std::atol(l.c_str() + at + 7));
            const auto k = l.find('"', 17);
            gotKey.push_back(l.substr(17, k - 17));
        }
    }
    EXPECT_EQ(count, answered);
    EXPECT_EQ(gotBad, bad);
    EXPECT_EQ(gotKey, expectKey);
    for (const char* jobs : {"2", "3"}) {
        const Result many = lines("tax", jobs, input);
        EXPECT_EQ(many.code, 0) << many.err;
        EXPECT_TRUE(many.out == one.out) << "--jobs " << jobs;
    }
}

// The last record without a line end, and a record longer than a block (a name of 300 000
// characters, refused for its length) far down: the cut may not lose or split either.
TEST(BatchJobsBlocks, TheLastRecordWithoutItsEndAndARecordLongerThanABlock) {
    const std::string good = awkwardRows(20000);
    const std::string tail = "Polo,100000,3000,20000,1000,500,01/03/2024,28/02/2025";
    const std::string longName = "\"" + std::string(300000, 'x') + "\",1,1,1,1,1,01/03/2024,28/02/2025\r\n";
    for (const std::string& csv : {good + tail, good + longName + good.substr(good.find('\n') + 1)}) {
        const Result one = batch("car-allowance", "1", csv);
        for (const char* jobs : {"2", "3"}) {
            const Result many = batch("car-allowance", jobs, csv);
            EXPECT_EQ(many.code, one.code) << "--jobs " << jobs << many.err;
            EXPECT_EQ(many.err, one.err) << "--jobs " << jobs;
            EXPECT_TRUE(many.out == one.out) << "--jobs " << jobs;
        }
        if (csv.size() < good.size() + longName.size()) {
            EXPECT_EQ(one.code, 0) << one.err;
            const auto last = one.out.rfind('\n', one.out.size() - 2);
            EXPECT_EQ(one.out.compare(last + 1, tail.size(), tail), 0) << "the last record is calculated";
        }
    }
}

// batch monthly keeps one model per thread from row to row. Each row must come out as it does
// alone, in a fresh run: after a refused row, after a row with Setup keys of its own (which must
// not reach the next row), with cells left out, on both paths of the per-thread model.
TEST(BatchJobsBlocks, EveryMonthlyRowAsItComesOutAlone) {
    const std::string header = "age,salary,employerMedical,employeeMedical,employerFund,employeeFund,bonus,"
                               "travelAllowance,beneficiaries,startDate,endDate,uifLimit,travelInclusionRate\n";
    const std::vector<std::string> rows = {
        "40,30000,2000,1000,1500,1500,0,5000,3,01/06/2024,30/06/2024,,",
        "70,90000,0,3000,0,0,50000,0,2,01/06/2024,15/07/2024,,",    // two months: refused
        "66,45000,4000,0,0,2000,0,8000,4,10/03/2024,20/03/2024,5000,0.2", // Setup keys of its own
        "30,12000,0,0,0,0,0,8000,0,,,,",                                  // dates left out
        "50,150000,5000,3000,10000,10000,100000,8000,6,20/02/2025,10/02/2025,,", // start after end
        ",,,,,,,,,,,,",                                                   // every cell left out
        "25,20000,0,0,0,0,0,3000,1,01/01/2025,31/01/2025,20000,",
        "80,60000,3000,3000,4000,4000,0,6000,2,01/12/2024,31/12/2024,,",
    };
    std::string all = header;
    for (int round = 0; round < 3; ++round)
        for (const auto& r : rows)
            all += r + "\n";
    for (const char* jobs : {"1", "2"}) {
        const Result many = batch("monthly", jobs, all);
        ASSERT_EQ(many.code, 0) << many.err;
        std::istringstream lines(many.out);
        std::string line;
        std::getline(lines, line);
        for (int round = 0; round < 3; ++round)
            for (const auto& r : rows) {
                SCOPED_TRACE(r);
                ASSERT_TRUE(std::getline(lines, line));
                const Result alone = batch("monthly", "1", header + r + "\n");
                ASSERT_EQ(alone.code, 0) << alone.err;
                EXPECT_EQ(line + "\n", alone.out.substr(alone.out.find('\n') + 1)) << "--jobs " << jobs;
            }
    }
}

} // namespace
