#pragma once
// Random sequences of a window model's events, checked after every step. A window's test lists
// its events (each with the state in which the window lets the user fire it) and its rules; the
// runner plays seeded sequences and, on a broken rule, a thrown exception or a step that takes
// too long, reports the seed and the steps that led there.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/field_spec.h"
#include "store/report_store.h"
#include "taxengine/day_number.h"

namespace gx::events {

using Rng = std::mt19937_64;

struct Event {
    std::string name;
    // Whether the window lets the user fire it now (a disabled button, a hidden panel); empty: always.
    std::function<bool()> enabled;
    // Fires it; returns what it did (for the report) or, after "!", a broken rule.
    std::function<std::string(Rng&)> fire;
};

// Returns the first broken rule, or an empty text.
using Rules = std::function<std::string()>;

struct Plan {
    int sequences = 200;
    int steps = 60;
    std::uint64_t seed = 20250301;
    std::chrono::milliseconds slowest{2000}; // a step slower than this counts as a hang
};

// A whole number or amount an edit accepts: its limits (digits when no range is declared), with
// the edges and zero drawn more often than their share.
inline double valueWithin(const FieldSpec& f, Rng& rng) {
    double lo = f.min, hi = f.max;
    if (lo == 0 && hi == 0 && f.digits > 0)
        hi = std::pow(10.0, f.digits) - 1;
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
    case 0:
        return lo;
    case 1:
        return hi;
    case 2:
        return std::clamp(0.0, lo, hi);
    case 3: // a small everyday figure
        return std::clamp(std::floor(std::uniform_real_distribution<double>(0, 50000)(rng)), lo, hi);
    default:
        break;
    }
    double v = std::uniform_real_distribution<double>(lo, hi)(rng);
    const double scale = std::pow(10.0, f.kind == FieldKind::Decimal ? f.decimals : 0);
    v = std::round(v * scale) / scale;
    return std::clamp(v, lo, hi);
}

// A typed date: mostly real dates around the tax year, sometimes outside it or not a date.
inline std::string dateText(Rng& rng) {
    static const char* odd[] = {"", "31/02/2024", "29/02/2025", "1/3/24", "00/03/2024", "15-03-2024", "abc",
                                "01/03/2024 ", "28/02/2025", "01/03/2024", "99/99/9999"};
    if (std::uniform_int_distribution<int>(0, 5)(rng) == 0)
        return odd[std::uniform_int_distribution<std::size_t>(0, std::size(odd) - 1)(rng)];
    const double first = dayNumber(2024, 2, 20), last = dayNumber(2025, 3, 10);
    return formatDate(std::floor(std::uniform_real_distribution<double>(first, last + 1)(rng)));
}

inline bool finite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// A text as typed into a box of `maxLength` characters (0: no cap), sometimes empty, sometimes
// with letters outside ASCII (two bytes each in UTF-8).
inline std::string textWithin(int maxLength, Rng& rng) {
    static const char* pieces[] = {"A", "b", "7", " ", "-", "&", "'", "\xc3\xa9", "\xc3\x9f"};
    const int cap = maxLength > 0 ? maxLength : 60;
    const int n = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? 0 : std::uniform_int_distribution<int>(1, cap)(rng);
    std::string t;
    for (int i = 0; i < n; ++i)
        t += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(rng)];
    return t;
}

// A folder of its own for the stores a window reads and writes; removed afterwards. It lies in
// memory where the system offers a place there, so that a sequence's many small writes (each
// synced to disk by the store) do not make the test wait on a busy disk.
class TempFolder {
public:
    TempFolder() {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                          : std::filesystem::temp_directory_path();
        std::string t = (base / "grossup-events-XXXXXX").string();
        path_ = ::mkdtemp(t.data()) ? t : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// What is wrong with a printout's rows, after "!", or an empty text: a table of the report
// store, a template, every column one of the table's and every figure a finite number.
inline std::string printoutProblem(const gx::PrintJob& job) {
    if (job.templateName.empty())
        return "!a printout without a template";
    const gx::ReportTable* table = gx::findReportTable(job.table);
    if (!table)
        return "!a printout into a table the report store does not have: " + job.table;
    for (const auto& row : job.rows)
        for (const auto& [column, value] : row) {
            const bool known = std::any_of(table->columns.begin(), table->columns.end(), [&](const auto& c) {
                return std::equal(column.begin(), column.end(), c.name, c.name + std::char_traits<char>::length(c.name),
                                  [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                              std::tolower(static_cast<unsigned char>(b)); });
            });
            if (!known)
                return "!printout column " + column + " is not a column of " + job.table;
            if (auto* d = std::get_if<double>(&value); d && !std::isfinite(*d))
                return "!printout column " + column + " is not a finite number";
        }
    return "";
}

// Plays plan.sequences sequences; `open` starts each from a freshly opened window.
inline void play(const Plan& plan, const std::function<void()>& open, const std::vector<Event>& events,
                 const Rules& rules) {
    Rng rng(plan.seed);
    std::vector<const Event*> ready;
    for (int s = 0; s < plan.sequences; ++s) {
        std::deque<std::string> trail;
        auto report = [&](const std::string& what) {
            std::string steps;
            for (const auto& t : trail)
                steps += "\n  " + t;
            ADD_FAILURE() << what << "\nseed " << plan.seed << ", sequence " << s << ", last steps:" << steps;
        };
        try {
            open();
            if (auto broken = rules(); !broken.empty())
                return report("after opening: " + broken);
            for (int i = 0; i < plan.steps; ++i) {
                ready.clear();
                for (const auto& e : events)
                    if (!e.enabled || e.enabled())
                        ready.push_back(&e);
                if (ready.empty())
                    return report("no event can be fired: the window is stuck");
                const Event& e = *ready[std::uniform_int_distribution<std::size_t>(0, ready.size() - 1)(rng)];
                const auto t0 = std::chrono::steady_clock::now();
                std::string did = e.fire(rng);
                const auto took = std::chrono::steady_clock::now() - t0;
                trail.push_back(e.name + (did.empty() || did[0] == '!' ? "" : " " + did));
                if (trail.size() > 25)
                    trail.pop_front();
                if (!did.empty() && did[0] == '!')
                    return report(e.name + ": " + did.substr(1));
                if (took > plan.slowest)
                    return report(e.name + " took " +
                                  std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
                                  " ms");
                if (auto broken = rules(); !broken.empty())
                    return report(broken);
            }
        } catch (const std::exception& ex) {
            return report(std::string("threw: ") + ex.what());
        }
    }
}

} // namespace gx::events
