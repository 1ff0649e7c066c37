// Standard output, every write checked. A full disk, a file-size limit or a closed descriptor
// must not pass for a finished run: the first failure is kept, nothing more is written after it,
// and the run ends with exit 1 and the reason on standard error (finishStandardOutput).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "core/message.h"

namespace gx::cli {

namespace {
// errno of the first write that failed; 0 while every write has gone through. Written only by
// the thread that writes standard output (this program's first).
int gFailure = 0;
} // namespace

bool writeStandardOutput(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0 && gFailure == 0) {
        const ssize_t n = ::write(STDOUT_FILENO, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            gFailure = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return gFailure == 0;
}

bool standardOutputFailed() { return gFailure != 0; }

int finishStandardOutput(int code) {
    // Whatever went through stdio (a library's own output) is flushed, and the descriptor closed:
    // a file system may report a failed write only then. A standard output that was closed
    // before the start and never written is no failure.
    if (std::fflush(stdout) != 0 && gFailure == 0)
        gFailure = errno;
    if (::close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR && gFailure == 0)
        gFailure = errno;
    if (gFailure == 0)
        return code;
    std::fprintf(stderr, "%s: standard output could not be written (%s); the output is incomplete.\n",
                 kProgramTitle, std::strerror(gFailure));
    return code == kExitOk ? kExitRefused : code;
}

Output::Output() { buf_.reserve(kFlushAt + 4096); }

bool Output::flush() {
    const bool ok = writeStandardOutput(buf_);
    buf_.clear();
    return ok;
}

bool Output::writeThrough(std::string_view bytes) { return flush() && writeStandardOutput(bytes); }

} // namespace gx::cli
