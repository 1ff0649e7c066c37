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

TEST(BatchJobsBlocks, AFaultFarDownIsReportedAsOneThreadReportsIt) {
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
    };
    for (const auto& [what, fault] : faults) {
        SCOPED_TRACE(what);
        const std::string csv = good + fault + good.substr(good.find('\n') + 1, 200000);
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

} // namespace
