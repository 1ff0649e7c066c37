// calc NAME --lines: JSON Lines. One input object a line, one result a line, in the same order;
// a refusal is its {"error": {"title", "message"}} object and a line that cannot be calculated
// (not JSON, an unknown key, a value outside its limits) an {"error": {"line", "key", "message"}}
// object, and the run goes on. Every line is answered, a blank one with an error object, so that
// line N of the output answers line N of the input. Lines are read a block at a time
// through a fixed buffer, so memory stays flat on any length of input; with --jobs the lines of
// a block are shared out over threads and written back in order.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "calc/compact_output.h"
#include "calc/line_function.h"
#include "cli/block_pipeline.h"
#include "cli/byte_buffer.h"
#include "cli/cli.h"

namespace gx::cli {

void inSlices(int jobs, std::size_t count, const std::function<void(int, std::size_t, std::size_t)>& work) {
    if (jobs <= 1 || count < 2) {
        work(0, 0, count);
        return;
    }
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(jobs), count);
    std::vector<std::thread> threads;
    threads.reserve(n - 1);
    for (std::size_t k = 1; k < n; ++k)
        threads.emplace_back([&, k] { work(static_cast<int>(k), count * k / n, count * (k + 1) / n); });
    work(0, 0, count / n);
    for (auto& t : threads)
        t.join();
}

namespace {

// Blocks of whole lines (BlockPipeline): this thread reads the input into a block, cuts it after
// its last line end and hands it to a worker (this thread among them), which splits, calculates
// and writes the block's results; this thread then writes the blocks in the input's order.
constexpr std::size_t kReadBytes = 256u << 10;

bool blank(std::string_view s) {
    return s.find_first_not_of(" \t\r") == std::string_view::npos;
}

std::string dumped(const io::json& j) {
    return j.dump(-1, ' ', false, io::json::error_handler_t::replace);
}

// A line longer than calc's input may be, its end ("\n", "\r\n") not counted.
io::UsageError lineTooLong() {
    return {"input", "", "a line of at most " + std::to_string(kMaxInput >> 20) + " MiB"};
}

struct Block {
    ByteBuffer data;
    std::size_t size = 0;
    // The block is one line longer than kMaxInput, of which nothing was kept.
    bool tooLong = false;
    long lines = 0; // lines in the block, blank ones included
    std::string out;
    // The error objects in `out` name their line counted from the block's first (1); the
    // number is written where it belongs, counted from the input's first, when the block is
    // written out. `at`: the place in `out` where the number goes.
    struct LineNumber {
        std::size_t at;
        long line;
    };
    std::vector<LineNumber> numbers;
    bool done = false;
};

// {"error": {"key", "line", "message"}} as the JSON library writes it (keys in order), with the
// line number left for Block::numbers.
void appendLineError(Block& b, long line, const io::UsageError& e) {
    b.out += "{\"error\":{\"key\":";
    b.out += dumped(e.key);
    b.out += ",\"line\":";
    b.numbers.push_back({b.out.size(), line});
    b.out += ",\"message\":";
    b.out += dumped(e.line());
    b.out += "}}";
}

// Everything one thread needs to calculate: its own shared state, reset before each line.
struct Worker {
    SharedState shared;
    SharedState fresh;
    io::CalcContext ctx;
    io::json input;
    std::string text; // the result line when the adapter writes it itself (io::compactOutput)
    Worker(const SharedState& start, const Settings& settings) : shared(start), fresh(start), ctx{shared, settings} {}
};

void calculateLine(const io::Calculator& calc, Worker& w, std::string_view text, long line, Block& b) {
    // Before any reader sees it: the JSON reader would end the line at a NUL.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        appendLineError(b, line, io::nulByte(nul));
        return;
    }
    if (io::LineFunction fast = io::lineFunction(calc.name)) {
        w.shared = w.fresh;
        w.text.clear();
        if (fast(text, w.ctx, w.text)) {
            b.out += w.text;
            return;
        }
    }
    io::UsageError err;
    if (!io::parseJsonText(text, w.input, err)) {
        appendLineError(b, line, err);
        return;
    }
    if (auto e = calc.validate(w.input)) {
        appendLineError(b, line, *e);
        return;
    }
    w.shared = w.fresh;
    w.text.clear();
    io::CalcOutcome outcome = [&] {
        io::CompactOutputScope scope(w.text);
        return calc.calculate(w.input, w.ctx);
    }();
    if (auto* e = std::get_if<io::UsageError>(&outcome)) {
        appendLineError(b, line, *e);
        return;
    }
    auto& result = std::get<io::CalcResult>(outcome);
    if (result.refusal)
        b.out += dumped({{"error", {{"title", result.refusal->title}, {"message", result.refusal->text}}}});
    else if (!w.text.empty())
        b.out += w.text;
    else
        b.out += dumped(result.output);
}

// A block's lines, each with its end ("\n", before it "\r") taken off; the last may have no end.
void runBlock(const io::Calculator& calc, Worker& w, Block& b) {
    b.out.clear();
    b.numbers.clear();
    b.lines = 0;
    if (b.tooLong) {
        b.lines = 1;
        appendLineError(b, 1, lineTooLong());
        b.out += '\n';
        return;
    }
    const char* p = b.data.data();
    const char* end = p + b.size;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = nl ? nl : end;
        std::string_view line(p, static_cast<std::size_t>(stop - p));
        p = nl ? nl + 1 : end;
        ++b.lines;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (blank(line))
            appendLineError(b, b.lines, {"input", std::string(line), "a JSON object on every line"});
        else if (line.size() > kMaxInput)
            appendLineError(b, b.lines, lineTooLong());
        else
            calculateLine(calc, w, line, b.lines, b);
        b.out += '\n';
    }
}

class Lines {
public:
    Lines(const io::Calculator& calc, int fd, std::vector<Worker>& workers)
        : calc_(calc), fd_(fd), workers_(workers) {}

    // Returns the read error, if any. Stops early when standard output fails.
    std::string run() {
        const std::size_t threads = workers_.size() > 1 ? workers_.size() : 0;
        queue_.makeBlocks(threads ? 2 * threads + 2 : 1, [](Block& b) {
            b.data.resize(kReadBytes);
            b.out.reserve(4 * kReadBytes);
        });
        // No threads to be had: this one does it all.
        queue_.start(threads, [this](std::size_t k) {
            return [this, &w = workers_[k]](Block& b) { runBlock(calc_, w, b); };
        });
        auto written = [this](Block& b) { return write(b); };
        ByteBuffer carry;
        bool end = false;
        while (!end || !carry.empty()) {
            Block* b = queue_.nextFree(written);
            if (!b)
                return readError_;
            fill(*b, carry, end);
            if (b->size == 0 && !b->tooLong) {
                queue_.giveBack(b);
                continue;
            }
            if (!queue_.threaded()) {
                runBlock(calc_, workers_.front(), *b);
                const bool ok = write(*b);
                queue_.giveBack(b);
                if (!ok)
                    return readError_;
            } else {
                queue_.submit(b);
            }
        }
        queue_.drain(written);
        return readError_;
    }

private:
    // Fills `b` with the carried bytes and what the input gives next, up to a line end.
    void fill(Block& b, ByteBuffer& carry, bool& end) {
        b.tooLong = false;
        b.size = 0;
        if (b.data.size() < carry.size() + kReadBytes)
            b.data.resize(carry.size() + kReadBytes);
        if (!carry.empty()) // an empty vector's data() may be null, which memcpy may not take
            std::memcpy(b.data.data(), carry.data(), carry.size());
        std::size_t size = carry.size(), scanned = 0, cutAt = 0;
        carry.clear();
        for (;;) {
            const std::size_t want = std::min(b.data.size(), size + kReadBytes);
            while (!end && size < want) {
                const std::size_t before = size;
                readSome(b.data.data(), size, want, end);
                if (size == before)
                    break;
            }
            if (const void* nl = memrchr(b.data.data() + scanned, '\n', size - scanned))
                cutAt = static_cast<std::size_t>(static_cast<const char*>(nl) - b.data.data()) + 1;
            scanned = size;
            // No line ends in the block yet: one longer than kMaxInput (and its "\r") is passed
            // over unkept. One that ends within the block is measured when it is split off.
            if (cutAt == 0 && size > kMaxInput + 1) {
                skipLine(end, carry);
                b.tooLong = true;
                return;
            }
            if (cutAt > 0 || end)
                break;
            if (size == b.data.size())
                b.data.resize(std::min(b.data.size() * 2, kMaxInput + 1 + kReadBytes));
        }
        if (end && cutAt == 0)
            cutAt = size;
        carry.assign(b.data.begin() + static_cast<std::ptrdiff_t>(cutAt),
                     b.data.begin() + static_cast<std::ptrdiff_t>(size));
        b.size = cutAt;
    }

    void readSome(char* into, std::size_t& size, std::size_t want, bool& end) {
        for (;;) {
            ssize_t n = ::read(fd_, into + size, want - size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                readError_ = std::string("the input could not be read (") + std::strerror(errno) + ")";
            if (n <= 0)
                end = true;
            else
                size += static_cast<std::size_t>(n);
            return;
        }
    }

    // Reads on to the end of the line (or of the input), keeping nothing.
    void skipLine(bool& end, ByteBuffer& after) {
        ByteBuffer buf(kReadBytes);
        while (!end) {
            std::size_t size = 0;
            readSome(buf.data(), size, buf.size(), end);
            if (const void* nl = std::memchr(buf.data(), '\n', size)) {
                const auto next = static_cast<const char*>(nl) - buf.data() + 1;
                after.assign(buf.begin() + next, buf.begin() + static_cast<std::ptrdiff_t>(size));
                return;
            }
        }
    }

    // False when standard output has failed.
    bool write(Block& b) {
        std::size_t from = 0;
        for (const auto& n : b.numbers) {
            writeStandardOutput(std::string_view(b.out).substr(from, n.at - from));
            writeStandardOutput(std::to_string(lineBase_ + n.line));
            from = n.at;
        }
        lineBase_ += b.lines;
        return writeStandardOutput(std::string_view(b.out).substr(from));
    }

    const io::Calculator& calc_;
    int fd_;
    std::vector<Worker>& workers_;
    long lineBase_ = 0; // lines before the next block written
    std::string readError_;
    BlockPipeline<Block> queue_; // last: its threads are stopped before the rest goes
};

} // namespace

int runLines(const io::Calculator& calc, const std::string& inputPath, int jobs) {
    io::UsageError err;
    int fd = openInput(inputPath, err);
    if (fd < 0)
        return usage(err);
    Message failure;
    auto settings = loadStoreSettings(failure);
    if (!settings) {
        if (fd != STDIN_FILENO)
            ::close(fd);
        // Nothing has been answered yet: the refusal is the one line of output, as calc writes it.
        return refused(failure, true);
    }
    const SharedState start = freshSharedState();
    std::vector<Worker> workers;
    workers.reserve(static_cast<std::size_t>(jobs));
    for (int k = 0; k < jobs; ++k)
        workers.emplace_back(start, *settings);
    std::string readError;
    {
        Lines lines(calc, fd, workers);
        readError = lines.run();
    }
    if (fd != STDIN_FILENO)
        ::close(fd);
    if (standardOutputFailed())
        return kExitRefused; // said by finishStandardOutput
    if (!readError.empty())
        return usage({"input", "", "a readable input (" + readError + ")"});
    return kExitOk;
}

} // namespace gx::cli
