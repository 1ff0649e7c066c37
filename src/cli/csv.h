#pragma once
// CSV as batch reads and writes it: comma-separated cells, a cell may be wrapped in double
// quotes (then it may hold commas, line breaks and doubled quotes ""), lines end in LF or CRLF.
// A UTF-8 byte-order mark before the header is skipped. Blank lines are skipped.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/byte_buffer.h"

namespace gx::cli {

// Reads records from a file descriptor through a buffer of fixed size, so a file of any length
// is read in constant memory (one record may not exceed kMaxRecord bytes).
class CsvReader {
public:
    static constexpr std::size_t kMaxRecord = 16u << 20;

    // fd -1: a reader of blocks given by assign(), which needs no buffer of its own.
    explicit CsvReader(int fd);

    // The next record. Its cells point into the reader's buffer and stay valid until the next
    // call. Returns false at the end of the input or on an error (see error()).
    bool next(std::vector<std::string_view>& cells);
    // True when no cell of the record last returned was quoted: its cells joined by commas
    // are then raw(), the record as it stands in the input without its line end.
    bool plain() const { return plain_; }
    std::string_view raw() const { return raw_; }
    // The line on which the record last returned begins (1-based).
    long line() const { return recordLine_; }
    // Empty unless the input is malformed or could not be read.
    const std::string& error() const { return error_; }

    // Starts again from where the reader began (a seekable input only).
    bool rewind();

    // What has been read from the descriptor beyond the record last returned, and the line it
    // begins on: where a reader of the same input in blocks (batch --jobs) takes over.
    std::string_view pending() const { return {buf_.data() + begin_, end_ - begin_}; }
    long nextLine() const { return nextLine_; }
    // Reads records from `data` (its first `size` bytes, which begin a record) instead of the
    // descriptor, counting lines from 1. `whole`: the block ends where a record ends (or where
    // the input does); otherwise a record running past its end is too long. The buffer is
    // swapped in, and handed back by release().
    void assign(ByteBuffer& data, std::size_t size, bool whole);
    void release(ByteBuffer& data) { buf_.swap(data); }

private:
    enum class Scan { Record, NeedMore, Malformed };
    Scan scan(std::size_t& consumed, long& lines);
    bool refill();
    bool plainLine(std::vector<std::string_view>& cells);

    int fd_;
    long startOffset_ = -1;
    ByteBuffer buf_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool eof_ = false;
    bool first_ = true;
    long nextLine_ = 1;
    long recordLine_ = 0;
    std::string error_;
    struct Cell {
        std::size_t start;
        std::size_t end;
        bool quoted;
    };
    std::vector<Cell> spans_;
    bool plain_ = false;
    std::string_view raw_;
};

// Appends a cell, quoted when it holds a comma, a quote or a line break.
void appendCell(std::string& out, std::string_view cell);

} // namespace gx::cli
