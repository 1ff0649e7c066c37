#pragma once
// Reading and checking one tax-year file (JSON; the format is in docs/taxyears.md). A file that
// fails the check is named with its field and the reason, never guessed around.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "taxengine/year_figures.h"

namespace gx {

struct YearFileFault {
    std::string file;
    std::string field;  // dotted: "rateTable.2.base"; "file" for the file as a whole
    std::string reason;
    std::string text() const; // "FILE: FIELD: REASON"
};

struct YearFileResult {
    std::optional<YearFigures> figures;
    std::optional<YearFileFault> fault;
};

// A year file is a few KB; anything past this is not one.
inline constexpr std::size_t kMaxYearFileBytes = 256 * 1024;
// The marker of a section the year has no published figures for.
inline constexpr const char* kNotPublished = "not published";

// Checks a year file's text; `file` names it in the fault and becomes the figures' source.
YearFileResult parseYearFile(std::string_view text, const std::string& file);

// Reads and checks the file at `path`: it must be a regular file of at most kMaxYearFileBytes.
YearFileResult readYearFile(const std::string& path);

// Only the reading part of readYearFile: the text, or the fault readYearFile would report.
std::optional<YearFileFault> readYearFileText(const std::string& path, std::string& text);

} // namespace gx
