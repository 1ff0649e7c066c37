#pragma once
// Random sequences of a window model's events, checked after every step. A window's test lists
// its events (each with the state in which the window lets the user fire it) and its rules; the
// runner plays seeded sequences and, on a broken rule, a thrown exception or a step that takes
// too long, reports the seed and the steps that led there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/field_spec.h"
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
