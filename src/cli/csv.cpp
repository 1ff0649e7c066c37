#include "cli/csv.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gx::cli {

namespace {
// A fresh page costs far more than the copy into it (about 10 us a page on a virtual machine), so
// the buffer is no larger than keeps read() calls rare; it grows only for a record that fills it.
constexpr std::size_t kChunk = 128u << 10;

// The bytes that end an unquoted cell (or make it malformed).
struct Specials {
    bool v[256] = {};
    constexpr Specials() { v[','] = v['\n'] = v['\r'] = v['"'] = true; }
    constexpr bool operator[](unsigned char c) const { return v[c]; }
};
constexpr Specials kSpecial;
} // namespace

CsvReader::CsvReader(int fd) : fd_(fd) {
    if (fd < 0)
        return;
    buf_.resize(kChunk);
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    startOffset_ = at < 0 ? -1 : static_cast<long>(at);
}

bool CsvReader::rewind() {
    if (startOffset_ < 0 || ::lseek(fd_, startOffset_, SEEK_SET) < 0)
        return false;
    begin_ = end_ = 0;
    eof_ = false;
    first_ = true;
    nextLine_ = 1;
    recordLine_ = 0;
    error_.clear();
    return true;
}

void CsvReader::assign(ByteBuffer& data, std::size_t size, bool whole) {
    buf_.swap(data);
    begin_ = 0;
    end_ = size;
    eof_ = whole;
    first_ = false;
    nextLine_ = 1;
    recordLine_ = 0;
    error_.clear();
}

// Moves the unread part to the front and reads more behind it, growing the buffer only when a
// single record fills it.
bool CsvReader::refill() {
    if (fd_ < 0) {
        // A block given by assign() that ends inside a record: it was cut at the longest record.
        error_ = "a record longer than " + std::to_string(kMaxRecord >> 20) + " MiB";
        return false;
    }
    if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buf_.size()) {
        if (buf_.size() >= kMaxRecord) {
            error_ = "a record longer than " + std::to_string(kMaxRecord >> 20) + " MiB";
            return false;
        }
        buf_.resize(buf_.size() * 2);
    }
    for (;;) {
        ssize_t n = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error_ = std::string("the input could not be read (") + std::strerror(errno) + ")";
            return false;
        }
        if (n == 0)
            eof_ = true;
        end_ += static_cast<std::size_t>(n);
        return true;
    }
}

// Finds the cells of the record at begin_ without changing the buffer, so that a record cut
// off by the end of the buffer can be scanned again after a refill.
CsvReader::Scan CsvReader::scan(std::size_t& consumed, long& lines) {
    spans_.clear();
    // Locals, not members: the compiler must otherwise reload them after every byte read.
    const std::size_t end = end_;
    const bool eof = eof_;
    const char* b = buf_.data();
    std::size_t i = begin_;
    lines = 0;
    for (;;) {
        Cell cell{i, i, false};
        if (i < end && b[i] == '"') {
            cell.quoted = true;
            ++i;
            cell.start = i;
            for (;;) {
                if (i >= end)
                    return eof ? (error_ = "a quoted cell is not closed", Scan::Malformed) : Scan::NeedMore;
                if (b[i] == '"') {
                    if (i + 1 >= end && !eof)
                        return Scan::NeedMore;
                    if (i + 1 < end && b[i + 1] == '"') {
                        i += 2;
                        continue;
                    }
                    break;
                }
                if (b[i] == '\n')
                    ++lines;
                ++i;
            }
            cell.end = i;
            ++i; // the closing quote
        } else {
            // One table look-up a byte: the cells of a batch are short and many.
            while (i < end && !kSpecial[static_cast<unsigned char>(b[i])])
                ++i;
            if (i < end && b[i] == '"') {
                error_ = "a quote inside a cell that does not begin with one";
                return Scan::Malformed;
            }
            cell.end = i;
        }
        spans_.push_back(cell);
        if (i >= end) {
            if (!eof)
                return Scan::NeedMore;
            consumed = i;
            return Scan::Record;
        }
        char c = b[i];
        if (c == ',') {
            ++i;
            continue;
        }
        if (c == '\n') {
            ++lines;
            consumed = i + 1;
            return Scan::Record;
        }
        if (c == '\r') {
            if (i + 1 >= end && !eof)
                return Scan::NeedMore;
            if (i + 1 < end && b[i + 1] == '\n') {
                ++lines;
                consumed = i + 2;
                return Scan::Record;
            }
            error_ = "a carriage return that does not end a line";
            return Scan::Malformed;
        }
        error_ = "text after the closing quote of a cell";
        return Scan::Malformed;
    }
}

// The usual record, a whole line in the buffer with no quote and no carriage return, read with
// a few library searches instead of byte by byte; scan() reads it to the same cells.
bool CsvReader::plainLine(std::vector<std::string_view>& cells) {
    const char* p = buf_.data() + begin_;
    const std::size_t avail = end_ - begin_;
    const auto* nl = static_cast<const char*>(std::memchr(p, '\n', avail));
    if (!nl || nl == p)
        return false; // no whole line yet, or a blank one (skipped by the full reading)
    const auto len = static_cast<std::size_t>(nl - p);
    if (std::memchr(p, '"', len) || std::memchr(p, '\r', len))
        return false;
    std::size_t from = 0;
    for (std::size_t i = 0; i < len; ++i)
        if (p[i] == ',') {
            cells.emplace_back(p + from, i - from);
            from = i + 1;
        }
    cells.emplace_back(p + from, len - from);
    recordLine_ = nextLine_++;
    begin_ += len + 1;
    plain_ = true;
    raw_ = std::string_view(p, len);
    return true;
}

bool CsvReader::next(std::vector<std::string_view>& cells) {
    cells.clear();
    if (!error_.empty())
        return false;
    if (first_) {
        first_ = false;
        while (end_ - begin_ < 3 && !eof_)
            if (!refill())
                return false;
        if (end_ - begin_ >= 3 && std::memcmp(buf_.data() + begin_, "\xEF\xBB\xBF", 3) == 0)
            begin_ += 3;
    }
    for (;;) {
        if (begin_ >= end_ && !eof_ && !refill())
            return false;
        if (begin_ >= end_ && eof_)
            return false;
        if (plainLine(cells))
            return true;
        std::size_t consumed = 0;
        long lines = 0;
        Scan s = scan(consumed, lines);
        if (s == Scan::Malformed) {
            recordLine_ = nextLine_;
            return false;
        }
        if (s == Scan::NeedMore) {
            if (!refill())
                return false;
            continue;
        }
        recordLine_ = nextLine_;
        nextLine_ += lines;
        begin_ = consumed;
        // A blank line is one empty unquoted cell: skipped.
        if (spans_.size() == 1 && !spans_[0].quoted && spans_[0].start == spans_[0].end)
            continue;
        char* b = buf_.data();
        plain_ = true;
        for (const Cell& c : spans_)
            plain_ = plain_ && !c.quoted;
        if (plain_)
            raw_ = std::string_view(b + spans_.front().start, spans_.back().end - spans_.front().start);
        for (const Cell& c : spans_) {
            if (!c.quoted) {
                cells.emplace_back(b + c.start, c.end - c.start);
                continue;
            }
            // Undo the doubled quotes in place; the cell only gets shorter.
            std::size_t w = c.start;
            for (std::size_t r = c.start; r < c.end; ++r) {
                b[w++] = b[r];
                if (b[r] == '"')
                    ++r;
            }
            cells.emplace_back(b + c.start, w - c.start);
        }
        return true;
    }
}

void appendCell(std::string& out, std::string_view cell) {
    bool plain = true;
    for (char c : cell)
        plain = plain && c != ',' && c != '"' && c != '\r' && c != '\n';
    if (plain) {
        out.append(cell);
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace gx::cli
