/*
 * Checks text for well-formed UTF-8 and renders arbitrary bytes as one printable line. Both walks
 * step through the text by what sequenceLength returns; its 0 ends the check, but makes the echo
 * escape a single byte.
 */
#include "core/echo_text.h"

#include <cstdio>

namespace gx {

namespace {

// Length of the well-formed UTF-8 sequence starting at t[i], 0 when it is not one.
std::size_t sequenceLength(std::string_view t, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
    const unsigned char c = b(i);
    if (c < 0x80)
        return 1;
    std::size_t n = 0;
    // Bounds for the second byte only; later ones take the full 80..BF. E0 and F0 raise lo against
    // overlong forms, ED lowers hi against surrogates (ED A0 80 would be U+D800), F4 stops at
    // U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;
        if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    // Must precede the reads below: a sequence cut off by the end of the text has no such bytes.
    if (i + n > t.size())
        return 0;
    if (b(i + 1) < lo || b(i + 1) > hi)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF)
            return 0;
    return n;
}

} // namespace

bool validUtf8(std::string_view t) {
    for (std::size_t i = 0; i < t.size();) {
        const std::size_t n = sequenceLength(t, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string echoText(std::string_view t, std::size_t maxChars) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < t.size();) {
        // Tested between pieces, so no escape is split, but one may overrun the limit: at 79 of
        // 80, "\x1B" makes 83.
        if (chars >= maxChars) {
            out += "\xE2\x80\xA6"; // …
            return out;
        }
        const unsigned char c = static_cast<unsigned char>(t[i]);
        const std::size_t n = sequenceLength(t, i);
        if (n > 1) {
            out.append(t.substr(i, n));
            chars += 1;
            i += n;
            continue;
        }
        std::string piece;
        if (n == 1 && c >= 0x20 && c != 0x7f)
            piece = static_cast<char>(c);
        else if (c == '\n')
            piece = "\\n";
        else if (c == '\r')
            piece = "\\r";
        else if (c == '\t')
            piece = "\\t";
        else if (c == 0)
            piece = "\\0";
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            piece = buf;
        }
        out += piece;
        chars += piece.size();
        // One byte even after a bad lead, so C3 41 gives "\xC3A" and keeps the A.
        i += 1;
    }
    return out;
}

} // namespace gx
