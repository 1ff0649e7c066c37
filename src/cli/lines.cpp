// calc NAME --lines: JSON Lines. One input object a line, one result a line, in the same order;
// a refusal is its {"error": {"title", "message"}} object and a line that cannot be calculated
// (not JSON, an unknown key, a value outside its limits) an {"error": {"line", "key", "message"}}
// object, and the run goes on. Blank lines are passed over. Lines are read a block at a time
// through a fixed buffer, so memory stays flat on any length of input; with --jobs the lines of
// a block are shared out over threads and written back in order.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "calc/compact_output.h"
#include "calc/line_function.h"
#include "cli/cli.h"

namespace gx::cli {

Output::Output() { buf_.reserve(kFlushAt + 4096); }

void Output::flush() {
    const char* p = buf_.data();
    std::size_t left = buf_.size();
    while (left > 0) {
        ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // standard output is gone; nothing more can be said there
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    buf_.clear();
}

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

constexpr std::size_t kBlock = 4096; // lines calculated between two writes

// Lines from a descriptor through a fixed buffer; a line longer than kMaxInput is reported as
// such and skipped, never held.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd), buf_(1u << 20) {}
    // The next line (without its end) into `line`; false at the end or on a read error.
    bool next(std::string& line, bool& tooLong) {
        line.clear();
        tooLong = false;
        for (;;) {
            if (begin_ == end_ && !fill()) {
                // The last line may have no end; after it there is nothing.
                const bool last = pendingLine_;
                pendingLine_ = false;
                return last;
            }
            pendingLine_ = true;
            const char* start = buf_.data() + begin_;
            const void* nl = std::memchr(start, '\n', end_ - begin_);
            const std::size_t take = nl ? static_cast<const char*>(nl) - start : end_ - begin_;
            if (!tooLong) {
                if (line.size() + take > kMaxInput) {
                    tooLong = true;
                    line.clear();
                } else {
                    line.append(start, take);
                }
            }
            begin_ += take;
            if (nl) {
                ++begin_;
                pendingLine_ = false;
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return true;
            }
        }
    }
    const std::string& error() const { return error_; }

private:
    bool fill() {
        begin_ = end_ = 0;
        for (;;) {
            ssize_t n = ::read(fd_, buf_.data(), buf_.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error_ = std::string("the input could not be read (") + std::strerror(errno) + ")";
                return false;
            }
            end_ = static_cast<std::size_t>(n);
            return n > 0;
        }
    }
    int fd_;
    std::vector<char> buf_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool pendingLine_ = false;
    std::string error_;
};

bool blank(const std::string& s) {
    return s.find_first_not_of(" \t\r") == std::string::npos;
}

std::string dumped(const io::json& j) { return j.dump(-1, ' ', false, io::json::error_handler_t::replace); }

std::string lineError(long line, const io::UsageError& e) {
    return dumped({{"error", {{"line", line}, {"key", e.key}, {"message", e.line()}}}});
}

// Everything one thread needs to calculate: its own shared state, reset before each line.
struct Worker {
    SharedState shared;
    SharedState fresh;
    io::CalcContext ctx;
    std::string text; // the result line when the adapter writes it itself (io::compactOutput)
    Worker(const SharedState& start, const Settings& settings) : shared(start), fresh(start), ctx{shared, settings} {}
};

void calculateLine(const io::Calculator& calc, Worker& w, const std::string& text, long line, std::string& out) {
    if (io::LineFunction fast = io::lineFunction(calc.name)) {
        w.shared = w.fresh;
        out.clear();
        if (fast(text, w.ctx, out))
            return;
    }
    io::json input;
    io::UsageError err;
    if (!io::parseJsonText(text, input, err)) {
        out = lineError(line, err);
        return;
    }
    if (auto e = calc.validate(input)) {
        out = lineError(line, *e);
        return;
    }
    w.shared = w.fresh;
    w.text.clear();
    io::CalcOutcome outcome = [&] {
        io::CompactOutputScope scope(w.text);
        return calc.calculate(input, w.ctx);
    }();
    if (auto* e = std::get_if<io::UsageError>(&outcome)) {
        out = lineError(line, *e);
        return;
    }
    auto& result = std::get<io::CalcResult>(outcome);
    if (result.refusal)
        out = dumped({{"error", {{"title", result.refusal->title}, {"message", result.refusal->text}}}});
    else if (!w.text.empty())
        out.swap(w.text);
    else
        out = dumped(result.output);
}

} // namespace

int runLines(const io::Calculator& calc, const std::string& inputPath, int jobs) {
    io::UsageError err;
    int fd = openInput(inputPath, err);
    if (fd < 0)
        return usage(err);
    Message failure;
    auto settings = loadStoreSettings(failure);
    if (!settings) {
        // Standard output carries results, so the refusal goes to standard error.
        std::fprintf(stderr, "%s: %s\n", failure.title.c_str(), failure.text.c_str());
        if (fd != STDIN_FILENO)
            ::close(fd);
        return kExitRefused;
    }
    const SharedState start = freshSharedState();
    std::vector<Worker> workers;
    workers.reserve(static_cast<std::size_t>(jobs));
    for (int k = 0; k < jobs; ++k)
        workers.emplace_back(start, *settings);

    LineReader reader(fd);
    Output out;
    std::vector<std::string> texts(kBlock), results(kBlock);
    std::vector<long> numbers(kBlock);
    std::vector<char> tooLong(kBlock);
    long lineNo = 0;
    bool more = true;
    while (more) {
        std::size_t count = 0;
        while (count < kBlock) {
            bool longLine = false;
            if (!reader.next(texts[count], longLine)) {
                more = false;
                break;
            }
            ++lineNo;
            if (!longLine && blank(texts[count]))
                continue;
            numbers[count] = lineNo;
            tooLong[count] = longLine;
            ++count;
        }
        inSlices(jobs, count, [&](int slice, std::size_t first, std::size_t last) {
            for (std::size_t i = first; i < last; ++i) {
                if (tooLong[i])
                    results[i] = lineError(numbers[i], {"input", "", "a line of at most " +
                                                                         std::to_string(kMaxInput >> 20) + " MiB"});
                else
                    calculateLine(calc, workers[static_cast<std::size_t>(slice)], texts[i], numbers[i], results[i]);
            }
        });
        for (std::size_t i = 0; i < count; ++i) {
            out.buf() += results[i];
            out.buf() += '\n';
            out.maybeFlush();
        }
    }
    out.flush();
    if (fd != STDIN_FILENO)
        ::close(fd);
    if (!reader.error().empty())
        return usage({"input", "", "a readable input (" + reader.error() + ")"});
    return kExitOk;
}

} // namespace gx::cli
