// batch: one calculation per CSV record, streamed. The header names input keys (dotted names
// for nested ones); the output repeats the input cells and adds the output keys and the two
// refusal columns.
//
// The input is read twice: the first pass checks every record and every cell without
// calculating, so that bad input ends the run before any output or store is written. A pipe
// can be read only once, so it is first copied to an unnamed temporary file (gone when the run
// ends); only when that cannot be made does a pipe stream in one pass, and then a bad record
// ends the run where it is reached.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "core/echo_text.h"
#include "cli/cli.h"
#include "cli/csv.h"

namespace gx::cli {

namespace {

using io::UsageError;

// One line on standard error, overwritten, once a second, when a person is watching.
class Progress {
public:
    explicit Progress(const std::string& name) : name_(name), on_(::isatty(STDERR_FILENO) == 1) {}
    // checking: the first pass, which reads without calculating.
    void tick(long rows, bool checking) {
        if (!on_ || (rows & 1023) != 0)
            return;
        auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::seconds(1))
            return;
        last_ = now;
        shown_ = true;
        std::fprintf(stderr, "\r%s: %s%ld rows   ", name_.c_str(), checking ? "checked " : "", rows);
        std::fflush(stderr);
    }
    void done(long rows) {
        if (shown_)
            std::fprintf(stderr, "\r%s: %ld rows, done   \n", name_.c_str(), rows);
    }

private:
    std::string name_;
    bool on_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

UsageError malformed(long line, const std::string& why) {
    return {"input", "line " + std::to_string(line), "CSV records like the header (" + why + ")"};
}

int rowUsage(long line, const UsageError& e) {
    std::fprintf(stderr, "line %ld: %s\n", line, e.line().c_str());
    return kExitUsage;
}

// The largest list an input holds is the company-car register (a 16-bit count of cars). A column
// named for a place far beyond it would have the whole list up to there made first: gigabytes for
// "cars.989999952.price".
constexpr unsigned long kMaxListPosition = 32766;

bool beyondAnyList(const std::string& dotted) {
    std::size_t start = 0;
    while (start <= dotted.size()) {
        std::size_t end = dotted.find('.', start);
        if (end == std::string::npos)
            end = dotted.size();
        const std::string_view part(dotted.data() + start, end - start);
        if (!part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos &&
            (part.size() > 5 || std::stoul(std::string(part)) > kMaxListPosition))
            return true;
        start = end + 1;
    }
    return false;
}

std::string pointerOf(const std::string& dotted) {
    std::string p = "/";
    for (char c : dotted) {
        if (c == '.')
            p += '/';
        else if (c == '~')
            p += "~0";
        else if (c == '/')
            p += "~1";
        else
            p += c;
    }
    return p;
}

void appendJsonCell(std::string& out, const io::json& v) {
    if (v.is_null())
        return;
    if (v.is_number())
        io::appendNumber(out, v.get<double>());
    else if (v.is_boolean())
        out += v.get<bool>() ? "true" : "false";
    else if (v.is_string())
        appendCell(out, v.get_ref<const std::string&>());
    else
        appendCell(out, v.dump(-1, ' ', false, io::json::error_handler_t::replace));
}

class Batch {
public:
    Batch(const io::Calculator& calc, int fd, int jobs = 1)
        : calc_(calc), reader_(fd), progress_(calc.name), fd_(fd), jobs_(jobs) {}

    int run() {
        const bool seekable = isRegularFile();
        if (auto code = readHeader())
            return *code;
        startWorkers();
        if (seekable) {
            if (auto code = pass(false))
                return *code;
            std::vector<std::string_view> skip;
            if (!reader_.rewind() || !reader_.next(skip))
                return usage({"input", "", "an input that can be read twice"});
        }
        Message failure;
        auto settings = loadStoreSettings(failure);
        if (!settings) {
            // Nothing has been written yet; standard output carries CSV, so the refusal goes
            // to standard error.
            std::fprintf(stderr, "%s: %s\n", failure.title.c_str(), failure.text.c_str());
            return kExitRefused;
        }
        shared_ = freshSharedState();
        fresh_ = shared_;
        ctx_.emplace(io::CalcContext{shared_, *settings});
        for (auto& w : workers_) {
            w->shared_ = shared_;
            w->fresh_ = fresh_;
            w->ctx_.emplace(io::CalcContext{w->shared_, *settings});
        }
        writeHeader();
        auto code = pass(true);
        if (code)
            return *code;
        out_.flush();
        progress_.done(rows_);
        return kExitOk;
    }

private:
    bool isRegularFile() const {
        struct stat st {};
        return ::fstat(fd(), &st) == 0 && S_ISREG(st.st_mode);
    }
    int fd() const { return fd_; }

    std::optional<int> readHeader() {
        if (!reader_.next(cells_)) {
            if (!reader_.error().empty())
                return usage(malformed(reader_.line(), reader_.error()));
            return usage({"input", "", "CSV with a header line naming input keys"});
        }
        header_.assign(cells_.begin(), cells_.end());
        specOf_.assign(header_.size(), -1);
        for (std::size_t j = 0; j < header_.size(); ++j) {
            if (header_[j].empty())
                return usage(
                    {"header", "",
                     "an input key in every header cell (cell " + std::to_string(j + 1) + " is empty)"});
            // A key is text: bytes that are not UTF-8, or control characters, name no input and
            // could not be echoed or carried in the JSON a calculator reads.
            if (!io::plainText(header_[j]))
                return usage({header_[j], header_[j], "an input key: UTF-8 text without control characters"});
            for (std::size_t k = 0; k < j; ++k)
                if (header_[k] == header_[j])
                    return usage({header_[j], header_[j], "each input key once in the header"});
            specOf_[j] = specOfColumn(header_[j]);
            // Every cell is read by its key's rule, on the fast path and the JSON path alike: a
            // column that names no input key (or no place in a list) is bad input.
            if (specOf_[j] < 0) {
                std::string allowed = "an input key of " + calc_.name + ":";
                bool lists = false;
                for (const auto& f : calc_.inputs) {
                    allowed += " " + f.key;
                    lists = lists || f.key.find(".N.") != std::string::npos;
                }
                if (lists)
                    allowed += " (N: a list position from 0 to " + std::to_string(kMaxListPosition) + ")";
                return usage({header_[j], header_[j], allowed});
            }
        }
        return std::nullopt;
    }

    // The input a column names: a declared key, or for a list (the company-car register,
    // declared as "cars.N.price") the same key with a list position in the place of N.
    int specOfColumn(const std::string& column) const {
        for (std::size_t s = 0; s < calc_.inputs.size(); ++s)
            if (calc_.inputs[s].key == column)
                return static_cast<int>(s);
        for (std::size_t s = 0; s < calc_.inputs.size(); ++s)
            if (matchesListKey(calc_.inputs[s].key, column))
                return static_cast<int>(s);
        return -1;
    }

    static bool matchesListKey(std::string_view key, std::string_view column) {
        if (key.find(".N.") == std::string_view::npos)
            return false;
        while (!key.empty() || !column.empty()) {
            const auto k = key.find('.'), c = column.find('.');
            const std::string_view ks = key.substr(0, k), cs = column.substr(0, c);
            if (ks == "N") {
                // A list position as JSON writes it: digits without a leading zero.
                if (cs.empty() || cs.size() > 5 || cs.find_first_not_of("0123456789") != std::string_view::npos ||
                    (cs.size() > 1 && cs[0] == '0') || std::stoul(std::string(cs)) > kMaxListPosition)
                    return false;
            } else if (ks != cs) {
                return false;
            }
            if ((k == std::string_view::npos) != (c == std::string_view::npos))
                return false;
            if (k == std::string_view::npos)
                break;
            key.remove_prefix(k + 1);
            column.remove_prefix(c + 1);
        }
        return true;
    }

    void writeHeader() {
        std::string& b = out_.buf();
        for (std::size_t j = 0; j < header_.size(); ++j) {
            appendCell(b, header_[j]);
            b += ',';
        }
        for (const auto& o : io::batchOutputColumns(calc_)) {
            appendCell(b, o);
            b += ',';
        }
        b += "errorTitle,errorMessage\n";
    }

    // With --jobs, one more Batch a thread beyond this one, used only for its rows: they hold
    // the header's reading, their own shared state and output buffer, and keep a usage error
    // for this thread to report in input order.
    void startWorkers() {
        for (int k = 0; k < jobs_; ++k) {
            auto w = std::make_unique<Batch>(calc_, -1);
            w->header_ = header_;
            w->specOf_ = specOf_;
            w->deferred_ = true;
            w->row_.resize(calc_.inputs.size());
            w->rowOut_.resize(calc_.outputs.size());
            workers_.push_back(std::move(w));
        }
    }

    // A usage error found in a row: said at once, or kept by a worker thread.
    int rowUsage(long line, const UsageError& e) {
        if (deferred_) {
            deferredError_.emplace(line, e);
            return kExitUsage;
        }
        return cli::rowUsage(line, e);
    }

    // pass() on jobs_ threads: a block of records is copied out of the reader, its slices are
    // checked (and calculated) by the workers, and their outputs are joined in the input's order.
    std::optional<int> passParallel(bool compute) {
        constexpr std::size_t kBlock = 8192;
        std::vector<std::string> text(kBlock);
        std::vector<std::vector<std::size_t>> ends(kBlock);
        std::vector<long> lines(kBlock);
        long rows = 0;
        for (bool more = true; more;) {
            std::size_t count = 0;
            std::optional<UsageError> bad;
            long badLine = 0;
            while (count < kBlock) {
                if (!reader_.next(cells_)) {
                    more = false;
                    break;
                }
                if (cells_.size() != header_.size()) {
                    badLine = reader_.line();
                    bad = malformed(badLine, std::to_string(cells_.size()) + " cells where the header has " +
                                                 std::to_string(header_.size()));
                    more = false;
                    break;
                }
                lines[count] = reader_.line();
                text[count].clear();
                ends[count].clear();
                for (auto cell : cells_) {
                    text[count].append(cell);
                    ends[count].push_back(text[count].size());
                }
                ++count;
            }
            inSlices(jobs_, count, [&](int slice, std::size_t first, std::size_t last) {
                Batch& w = *workers_[static_cast<std::size_t>(slice)];
                w.out_.buf().clear();
                w.deferredError_.reset();
                for (std::size_t i = first; i < last; ++i) {
                    w.cells_.clear();
                    std::size_t from = 0;
                    for (std::size_t end : ends[i]) {
                        w.cells_.emplace_back(text[i].data() + from, end - from);
                        from = end;
                    }
                    std::optional<int> code = calc_.calculateRow ? w.rowFast(w.row_, w.rowOut_, lines[i], compute)
                                                                  : w.rowJson(lines[i], compute);
                    if (code)
                        return;
                }
            });
            const std::size_t used = std::min<std::size_t>(static_cast<std::size_t>(jobs_), std::max<std::size_t>(count, 1));
            for (std::size_t k = 0; k < used && count > 0; ++k) {
                Batch& w = *workers_[k];
                if (compute)
                    out_.buf() += w.out_.buf();
                if (w.deferredError_)
                    return cli::rowUsage(w.deferredError_->first, w.deferredError_->second);
            }
            rows += static_cast<long>(count);
            if (compute) {
                rows_ = rows;
                out_.maybeFlush();
            }
            progress_.tick(rows & ~1023L, !compute);
            if (bad)
                return usage(*bad);
        }
        if (!reader_.error().empty())
            return usage(malformed(reader_.line(), reader_.error()));
        return std::nullopt;
    }

    // One pass over the records. `compute` false: check only. Returns an exit code to stop with.
    std::optional<int> pass(bool compute) {
        if (jobs_ > 1)
            return passParallel(compute);
        io::Row row(calc_.inputs.size());
        io::RowOut out(calc_.outputs.size());
        long rows = 0;
        while (reader_.next(cells_)) {
            const long line = reader_.line();
            if (cells_.size() != header_.size())
                return usage(malformed(line, std::to_string(cells_.size()) + " cells where the header has " +
                                                 std::to_string(header_.size())));
            std::optional<int> code =
                calc_.calculateRow ? rowFast(row, out, line, compute) : rowJson(line, compute);
            if (code)
                return code;
            ++rows;
            progress_.tick(rows, !compute);
            if (compute) {
                rows_ = rows;
                out_.maybeFlush();
            }
        }
        if (!reader_.error().empty())
            return usage(malformed(reader_.line(), reader_.error()));
        return std::nullopt;
    }

    std::optional<int> rowFast(io::Row& row, io::RowOut& out, long line, bool compute) {
        row.clear();
        for (std::size_t j = 0; j < cells_.size(); ++j) {
            const auto s = static_cast<std::size_t>(specOf_[j]);
            if (auto e = io::parseCell(calc_.inputs[s], cells_[j], row.slot(s)))
                return rowUsage(line, *e);
        }
        if (!compute)
            return std::nullopt;
        out.clear();
        shared_ = fresh_;
        io::RowOutcome r = calc_.calculateRow(row, *ctx_, out);
        if (r.usage)
            return rowUsage(line, *r.usage);
        std::string& b = out_.buf();
        writeInputs(b);
        for (std::size_t k = 0; k < out.size(); ++k) {
            const auto& v = out.at(k);
            if (!r.refusal) {
                if (v.kind == io::RowOut::Kind::Number)
                    io::appendNumber(b, v.number);
                else if (v.kind == io::RowOut::Kind::Boolean)
                    b += v.number != 0 ? "true" : "false";
                else if (v.kind == io::RowOut::Kind::Text)
                    appendCell(b, v.text);
            }
            b += ',';
        }
        writeRefusal(b, r.refusal);
        return std::nullopt;
    }

    std::optional<int> rowJson(long line, bool compute) {
        io::json input = io::json::object();
        for (std::size_t j = 0; j < cells_.size(); ++j) {
            if (cells_[j].empty())
                continue;
            io::json value;
            if (specOf_[j] >= 0) {
                // A list's key is declared once (cars.N.price); the cell's error names its column.
                const FieldSpec& spec = calc_.inputs[static_cast<std::size_t>(specOf_[j])];
                io::Slot slot;
                if (auto e = io::parseCell(spec, cells_[j], slot)) {
                    e->key = header_[j];
                    return rowUsage(line, *e);
                }
                const bool numeric = spec.kind == FieldKind::Integer || spec.kind == FieldKind::Decimal ||
                                     (spec.kind == FieldKind::Choice && isNumber(cells_[j]));
                if (spec.kind == FieldKind::Boolean)
                    value = slot.number != 0;
                else if (numeric)
                    value = slot.number;
                else
                    value = std::string(cells_[j]);
            }
            // A column name is a place in the input; one that cannot be (a list position
            // written "01", a place under a value already set) is bad input, not a crash.
            if (beyondAnyList(header_[j]))
                return rowUsage(line, UsageError{header_[j], std::string(cells_[j]),
                                                 "a list position from 0 to " + std::to_string(kMaxListPosition)});
            try {
                input[io::json::json_pointer(pointerOf(header_[j]))] = std::move(value);
            } catch (const io::json::exception&) {
                return rowUsage(line, UsageError{header_[j], std::string(cells_[j]),
                                                 "a column named after an input key, dotted for a nested one"});
            }
        }
        if (auto e = calc_.validate(input))
            return rowUsage(line, *e);
        if (!compute)
            return std::nullopt;
        shared_ = fresh_;
        io::CalcOutcome outcome = calc_.calculate(input, *ctx_);
        if (auto* e = std::get_if<UsageError>(&outcome))
            return rowUsage(line, *e);
        const auto& result = std::get<io::CalcResult>(outcome);
        std::string& b = out_.buf();
        writeInputs(b);
        for (const auto& o : calc_.outputs) {
            if (!result.refusal)
                if (const io::json* v = io::find(result.output, o))
                    appendJsonCell(b, *v);
            b += ',';
        }
        writeRefusal(b, result.refusal);
        return std::nullopt;
    }

    static bool isNumber(std::string_view t) {
        return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '.');
    }

    void writeInputs(std::string& b) {
        for (auto cell : cells_) {
            appendCell(b, cell);
            b += ',';
        }
    }

    void writeRefusal(std::string& b, const std::optional<Message>& refusal) {
        if (refusal) {
            const Message m = io::explained(*refusal);
            appendCell(b, m.title);
            b += ',';
            appendCell(b, m.text);
        } else {
            b += ',';
        }
        b += '\n';
    }

    const io::Calculator& calc_;
    CsvReader reader_;
    Progress progress_;
    int fd_;
    Output out_;
    std::vector<std::string> header_;
    std::vector<int> specOf_;
    std::vector<std::string_view> cells_;
    SharedState shared_;
    SharedState fresh_;
    std::optional<io::CalcContext> ctx_;
    long rows_ = 0;
    int jobs_ = 1;
    std::vector<std::unique_ptr<Batch>> workers_;
    bool deferred_ = false;
    std::optional<std::pair<long, UsageError>> deferredError_;
    io::Row row_;
    io::RowOut rowOut_;
};

// An unnamed file in the temporary folder holding everything `from` delivers, positioned at its
// start; -1 when no such file can be made (nothing has been read then). `error` is set when
// reading or copying failed part way, after which the input is lost.
int spool(int from, std::string& error) {
    const char* dir = std::getenv("TMPDIR");
    int fd = ::open(dir && *dir ? dir : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    std::vector<char> buf(1u << 20);
    for (;;) {
        ssize_t n = ::read(from, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::string("the input could not be read (") + std::strerror(errno) + ")";
            break;
        }
        if (n == 0) {
            if (::lseek(fd, 0, SEEK_SET) == 0)
                return fd;
            error = std::string("the input could not be held for checking (") + std::strerror(errno) + ")";
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(fd, buf.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                error =
                    std::string("the input could not be held for checking (") + std::strerror(errno) + ")";
                break;
            }
            done += w;
        }
        if (!error.empty())
            break;
    }
    ::close(fd);
    return -1;
}

} // namespace

int runBatch(const io::Calculator& calc, const std::string& inputPath, int jobs) {
    UsageError err;
    int fd = openInput(inputPath, err);
    if (fd < 0)
        return usage(err);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        std::string error;
        int copy = spool(fd, error);
        if (!error.empty())
            return usage({"input", "", "an input that can be read (" + error + ")"});
        if (copy >= 0) {
            if (fd != STDIN_FILENO)
                ::close(fd);
            fd = copy;
        }
    }
    Batch batch(calc, fd, jobs);
    int code = batch.run();
    if (fd != STDIN_FILENO)
        ::close(fd);
    return code;
}

} // namespace gx::cli
