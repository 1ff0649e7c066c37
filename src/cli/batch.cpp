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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "core/echo_text.h"
#include "cli/batch_cells.h"
#include "cli/block_pipeline.h"
#include "cli/byte_buffer.h"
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
        cli::appendNumber(out, v.get<double>());
    else if (v.is_boolean())
        out += v.get<bool>() ? "true" : "false";
    else if (v.is_string())
        appendCell(out, v.get_ref<const std::string&>());
    else
        appendCell(out, v.dump(-1, ' ', false, io::json::error_handler_t::replace));
}

// The calculation of rows on one thread: the column readers, the buffers every row reuses and
// a shared state of its own, set back to the fresh one before every row (each row is a window
// freshly opened, whatever the rows before it did).
class RowWorker {
public:
    RowWorker(const io::Calculator& calc, const std::vector<std::string>& header, const std::vector<int>& specOf)
        : calc_(calc), header_(header), specOf_(specOf), row_(calc.inputs.size()), out_(calc.outputs.size()) {
        readers_.reserve(specOf_.size());
        for (int s : specOf_)
            readers_.emplace_back(calc_.inputs[static_cast<std::size_t>(s)]);
    }
    RowWorker(const RowWorker&) = delete;
    RowWorker& operator=(const RowWorker&) = delete;

    // Before the first row calculated (the check reads cells only).
    void start(const SharedState& fresh, const Settings& settings) {
        fresh_ = fresh;
        shared_ = fresh;
        ctx_.emplace(io::CalcContext{shared_, settings});
        // A calculator that keeps its model from row to row says so; it then needs no fresh
        // shared state per row either.
        if (calc_.calculateRow && calc_.rowRunner)
            runner_ = calc_.rowRunner(*ctx_);
    }

    // One record: its cells read by their columns' rules and, when `compute`, calculated and
    // appended to `b`. `raw`: the record as the input holds it when no cell was quoted (its
    // cells joined by commas), else null.
    std::optional<UsageError> row(const std::vector<std::string_view>& cells, const std::string_view* raw,
                                  bool compute, std::string& b) {
        return calc_.calculateRow ? rowFast(cells, raw, compute, b) : rowJson(cells, raw, compute, b);
    }

private:
    std::optional<UsageError> rowFast(const std::vector<std::string_view>& cells, const std::string_view* raw,
                                      bool compute, std::string& b) {
        row_.clear();
        for (std::size_t j = 0; j < cells.size(); ++j)
            if (auto e = readers_[j].read(cells[j], row_.slot(static_cast<std::size_t>(specOf_[j]))))
                return e;
        if (!compute)
            return std::nullopt;
        out_.clear();
        io::RowOutcome r;
        if (runner_) {
            r = runner_(row_, out_);
        } else {
            shared_ = fresh_;
            r = calc_.calculateRow(row_, *ctx_, out_);
        }
        if (r.usage)
            return r.usage;
        writeInputs(b, cells, raw);
        for (std::size_t k = 0; k < out_.size(); ++k) {
            const auto& v = out_.at(k);
            if (!r.refusal) {
                if (v.kind == io::RowOut::Kind::Number)
                    cli::appendNumber(b, v.number);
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

    std::optional<UsageError> rowJson(const std::vector<std::string_view>& cells, const std::string_view* raw,
                                      bool compute, std::string& b) {
        io::json input = io::json::object();
        for (std::size_t j = 0; j < cells.size(); ++j) {
            if (cells[j].empty())
                continue;
            io::json value;
            if (specOf_[j] >= 0) {
                // A list's key is declared once (cars.N.price); the cell's error names its column.
                const FieldSpec& spec = calc_.inputs[static_cast<std::size_t>(specOf_[j])];
                io::Slot slot;
                if (auto e = readers_[j].read(cells[j], slot)) {
                    e->key = header_[j];
                    return e;
                }
                const bool numeric = spec.kind == FieldKind::Integer || spec.kind == FieldKind::Decimal ||
                                     (spec.kind == FieldKind::Choice && isNumber(cells[j]));
                if (spec.kind == FieldKind::Boolean)
                    value = slot.number != 0;
                else if (numeric)
                    value = slot.number;
                else
                    value = std::string(cells[j]);
            }
            // A column name is a place in the input; one that cannot be (a list position
            // written "01", a place under a value already set) is bad input, not a crash.
            if (beyondAnyList(header_[j]))
                return UsageError{header_[j], std::string(cells[j]),
                                  "a list position from 0 to " + std::to_string(kMaxListPosition)};
            try {
                input[io::json::json_pointer(pointerOf(header_[j]))] = std::move(value);
            } catch (const io::json::exception&) {
                return UsageError{header_[j], std::string(cells[j]),
                                  "a column named after an input key, dotted for a nested one"};
            }
        }
        if (auto e = calc_.validate(input))
            return e;
        if (!compute)
            return std::nullopt;
        shared_ = fresh_;
        io::CalcOutcome outcome = calc_.calculate(input, *ctx_);
        if (auto* e = std::get_if<UsageError>(&outcome))
            return *e;
        const auto& result = std::get<io::CalcResult>(outcome);
        writeInputs(b, cells, raw);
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

    // The input cells as they came: a record without quoted cells is copied whole.
    static void writeInputs(std::string& b, const std::vector<std::string_view>& cells, const std::string_view* raw) {
        if (raw) {
            b.append(*raw);
            b += ',';
            return;
        }
        for (auto cell : cells) {
            appendCell(b, cell);
            b += ',';
        }
    }

    static void writeRefusal(std::string& b, const std::optional<Message>& refusal) {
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
    const std::vector<std::string>& header_;
    const std::vector<int>& specOf_;
    std::vector<CellReader> readers_;
    io::Row row_;
    io::RowOut out_;
    SharedState shared_;
    SharedState fresh_;
    std::optional<io::CalcContext> ctx_;
    io::RowRunner runner_; // after ctx_, which it is bound to
};

// Blocks of the input for the workers of --jobs (BlockPipeline, in which this thread is the last
// worker). This thread reads: it fills a block with the input's bytes and cuts it after the last line end outside a quoted
// cell, so that every block begins with a record. A worker reads the block's records with a CSV
// reader of its own, calculates them and writes the block's output; this thread then writes the
// blocks in the input's order and turns a block's line numbers into the input's.
class Pipeline {
public:
    struct Block {
        bool compute = false;
        ByteBuffer data;      // the input's bytes, records from the first
        std::size_t size = 0; // of which the block's
        bool whole = true;    // false: cut inside a record at the longest record allowed
        std::string out;
        long records = 0; // read and (when computing) written
        long lines = 0;   // line ends in the block
        // The first bad record, its line counted from the block's first (1).
        struct Bad {
            long line;
            bool malformed; // the CSV itself (why); else a row's cells or calculation (error)
            std::string why;
            UsageError error;
        };
        std::optional<Bad> bad;
        bool done = false;
    };
    static constexpr std::size_t kBytes = 128u << 10; // read into a block
    static constexpr std::size_t kSlack = 16u << 10;  // room for a record carried from the last

    Pipeline(std::size_t columns) : columns_(columns) {}

    // workers: one per worker, the last this thread's; false when no thread could be started.
    bool start(std::vector<std::unique_ptr<RowWorker>>& workers) {
        // Sized once for the usual block (a row's output is a few times its input), so that no
        // thread grows another's buffer.
        queue_.makeBlocks(2 * workers.size() + 2, [](Block& b) {
            b.data.resize(kBytes + kSlack);
            b.out.reserve(4 * kBytes);
        });
        return queue_.start(workers.size(), [this, &workers](std::size_t k) {
            return [this, worker = workers[k].get(), reader = CsvReader(-1),
                    cells = std::vector<std::string_view>()](Block& b) mutable { run(*worker, reader, b, cells); };
        });
    }

    // A block to fill, once one is free (the oldest in flight is handed to `consume` first).
    // nullptr when `consume` said to stop.
    template <class Consume> Block* nextFree(Consume&& consume) {
        Block* b = queue_.nextFree(consume);
        if (b) {
            b->size = 0;
            b->whole = true;
            b->out.clear();
            b->records = b->lines = 0;
            b->bad.reset();
        }
        return b;
    }
    void giveBack(Block* b) { queue_.giveBack(b); }
    void submit(Block* b) { queue_.submit(b); }
    // Hands every block in flight to `consume` in order; false when it said to stop.
    template <class Consume> bool drain(Consume&& consume) { return queue_.drain(consume); }

    // Where `data` (a block's first `size` bytes, beginning with a record) can be cut so that it
    // ends with a whole record: after the last line end outside a quoted cell; 0 when there is
    // none. Inside a quoted cell an odd number of quotes has been seen since the record began (a
    // doubled quote counts two). Input whose quotes break the rule is malformed, and the reader
    // of the block says so at the first bad quote, before any cut made after it.
    static std::size_t cut(const char* data, std::size_t size) {
        if (!std::memchr(data, '"', size)) {
            for (std::size_t i = size; i > 0; --i)
                if (data[i - 1] == '\n')
                    return i;
            return 0;
        }
        std::size_t last = 0;
        bool quoted = false;
        for (std::size_t i = 0; i < size; ++i) {
            if (data[i] == '"')
                quoted = !quoted;
            else if (data[i] == '\n' && !quoted)
                last = i + 1;
        }
        return last;
    }

private:
    void run(RowWorker& worker, CsvReader& reader, Block& b, std::vector<std::string_view>& cells) const {
        reader.assign(b.data, b.size, b.whole);
        while (reader.next(cells)) {
            if (cells.size() != columns_) {
                b.bad = Block::Bad{reader.line(), true,
                                   std::to_string(cells.size()) + " cells where the header has " +
                                       std::to_string(columns_),
                                   {}};
                break;
            }
            const std::string_view raw = reader.raw();
            if (auto e = worker.row(cells, reader.plain() ? &raw : nullptr, b.compute, b.out)) {
                b.bad = Block::Bad{reader.line(), false, {}, std::move(*e)};
                break;
            }
            ++b.records;
        }
        if (!b.bad && !reader.error().empty())
            b.bad = Block::Bad{reader.line(), true, reader.error(), {}};
        b.lines = reader.nextLine() - 1;
        reader.release(b.data);
    }

    std::size_t columns_;
    BlockPipeline<Block> queue_; // last: its threads are stopped before the rest goes
};

class Batch {
public:
    Batch(const io::Calculator& calc, int fd, int jobs = 1)
        : calc_(calc), reader_(fd), progress_(calc.name), fd_(fd), jobs_(jobs) {}

    int run() {
        const bool seekable = isRegularFile();
        if (auto code = readHeader())
            return *code;
        for (int k = 0; k < std::max(jobs_, 1); ++k)
            workers_.push_back(std::make_unique<RowWorker>(calc_, header_, specOf_));
        if (jobs_ > 1) {
            pipeline_ = std::make_unique<Pipeline>(header_.size());
            if (!pipeline_->start(workers_))
                pipeline_.reset(); // no threads to be had: this one does it all
        }
        if (seekable) {
            if (auto code = pass(false))
                return *code;
            std::vector<std::string_view> skip;
            if (!reader_.rewind() || !reader_.next(skip))
                return usage({"input", "", "an input that can be read twice"});
        }
        Message failure;
        auto settings = loadStoreSettings(failure);
        // Nothing has been written yet: the refusal is the whole output, as calc writes it.
        if (!settings)
            return refused(failure);
        const SharedState fresh = freshSharedState();
        for (auto& w : workers_)
            w->start(fresh, *settings);
        writeHeader();
        auto code = pass(true);
        if (code)
            return *code;
        if (!out_.flush())
            return kExitRefused; // said by finishStandardOutput
        progress_.done(rows_);
        return kExitOk;
    }

private:
    bool isRegularFile() const {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
    }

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

    UsageError wrongCellCount(long line) const {
        return malformed(line, std::to_string(cells_.size()) + " cells where the header has " +
                                   std::to_string(header_.size()));
    }

    // One pass over the records. `compute` false: check only. Returns an exit code to stop with.
    std::optional<int> pass(bool compute) {
        if (pipeline_)
            return passParallel(compute);
        RowWorker& worker = *workers_.front();
        std::string& b = out_.buf();
        long rows = 0;
        while (reader_.next(cells_)) {
            const long line = reader_.line();
            if (cells_.size() != header_.size())
                return usage(wrongCellCount(line));
            const std::string_view raw = reader_.raw();
            if (auto e = worker.row(cells_, reader_.plain() ? &raw : nullptr, compute, b))
                return rowUsage(line, *e);
            ++rows;
            progress_.tick(rows, !compute);
            if (compute) {
                rows_ = rows;
                // Standard output failed: nothing more can get through, so the run ends here
                // (finishStandardOutput says why).
                if (!out_.maybeFlush())
                    return kExitRefused;
            }
        }
        if (!reader_.error().empty())
            return usage(malformed(reader_.line(), reader_.error()));
        return std::nullopt;
    }

    // pass() with the records read and calculated by the pipeline's threads; the same output
    // and the same first error, in the input's order.
    std::optional<int> passParallel(bool compute) {
        long rows = 0;
        long line = reader_.nextLine(); // where the block being handed on begins
        std::optional<int> code;
        auto consume = [&](Pipeline::Block& b) {
            if (compute) {
                rows_ = rows + b.records;
                // A block's output is written as it stands, not copied once more; its buffer
                // stays with the block, so no more buffers are touched than there are blocks.
                if (!out_.writeThrough(b.out)) {
                    code = kExitRefused;
                    return false;
                }
            }
            if (b.bad) {
                const long at = line + std::max(b.bad->line, 1L) - 1;
                code = b.bad->malformed ? usage(malformed(at, b.bad->why)) : rowUsage(at, b.bad->error);
                return false;
            }
            line += b.lines;
            rows += b.records;
            progress_.tick(rows & ~1023L, !compute);
            return true;
        };
        // Bytes read beyond the last cut, the first block's start.
        ByteBuffer carry(reader_.pending().begin(), reader_.pending().end());
        bool end = false;
        std::string readError;
        while (!end || !carry.empty()) {
            Pipeline::Block* b = pipeline_->nextFree(consume);
            if (!b)
                return code;
            b->compute = compute;
            // The block is filled up to kBytes, or beyond what was carried when that is more
            // (what the header's reader read ahead, or a long record).
            const std::size_t fill = std::max(carry.size() + Pipeline::kSlack, Pipeline::kBytes);
            if (b->data.size() < fill)
                b->data.resize(fill);
            if (!carry.empty()) // an empty vector's data() may be null, which memcpy may not take
                std::memcpy(b->data.data(), carry.data(), carry.size());
            std::size_t size = carry.size(), cutAt = 0;
            for (;;) {
                const std::size_t want = size < fill ? fill : b->data.size();
                while (!end && size < want) {
                    ssize_t n = ::read(fd_, b->data.data() + size, want - size);
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n < 0)
                        readError = std::string("the input could not be read (") + std::strerror(errno) + ")";
                    if (n <= 0)
                        end = true;
                    else
                        size += static_cast<std::size_t>(n);
                }
                cutAt = end ? size : Pipeline::cut(b->data.data(), size);
                if (cutAt > 0 || end)
                    break;
                // No record ends in the block: it grows to the longest record allowed.
                if (b->data.size() >= CsvReader::kMaxRecord) {
                    b->whole = false;
                    cutAt = size;
                    end = true;
                    break;
                }
                b->data.resize(b->data.size() * 2);
            }
            carry.assign(b->data.begin() + static_cast<std::ptrdiff_t>(cutAt),
                         b->data.begin() + static_cast<std::ptrdiff_t>(size));
            if (!b->whole)
                carry.clear();
            b->size = cutAt;
            if (cutAt == 0) {
                pipeline_->giveBack(b);
                continue;
            }
            pipeline_->submit(b);
        }
        if (!pipeline_->drain(consume))
            return code;
        if (!readError.empty())
            return usage(malformed(line - 1, readError));
        return std::nullopt;
    }

    const io::Calculator& calc_;
    CsvReader reader_;
    Progress progress_;
    int fd_;
    Output out_;
    std::vector<std::string> header_;
    std::vector<int> specOf_;
    std::vector<std::string_view> cells_;
    long rows_ = 0;
    int jobs_ = 1;
    std::vector<std::unique_ptr<RowWorker>> workers_;
    std::unique_ptr<Pipeline> pipeline_; // with --jobs
};

// An unnamed file in the temporary folder holding everything `from` delivers, positioned at its
// start; -1 when no such file can be made (nothing has been read then). `error` is set when
// reading or copying failed part way, after which the input is lost.
int spool(int from, std::string& error) {
    const char* dir = std::getenv("TMPDIR");
    int fd = ::open(dir && *dir ? dir : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    ByteBuffer buf(1u << 20);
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
