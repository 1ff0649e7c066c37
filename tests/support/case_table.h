#pragma once
// The shared tables of cases (tests/cases/<calculator>.json): loading and comparing. The model
// tests and the command-line tests both read them through here, so a case means the same to both.
//
// A file is an array of cases. A case is {"name", "input"} and one of
//   "output": {key: value, ...}     only the keys listed are compared; numbers within 1e-6
//                                   absolute, or within the case's "tolerance"; objects by their
//                                   listed keys; arrays element by element, of the same length
//   "error": {"title", "message"}   the calculation is refused (exit 1) with this message
//   "usage": true                   the input is refused as bad usage (exit 2)
#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gx::cases {

using json = nlohmann::json;

struct Case {
    std::string file;       // "monthly.json"
    std::string calculator; // the file name without .json
    std::string name;
    json input = json::object();
    std::optional<json> output;
    std::optional<json> error;
    bool usage = false;
    double tolerance = 1e-6;
    std::string problem; // set when the case itself is not well formed
};

inline std::string describe(const Case& c) {
    return c.file + ": " + c.name;
}

inline std::vector<Case> loadCases(const std::string& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.path().extension() == ".json")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Case> all;
    if (files.empty()) {
        Case c;
        c.file = dir;
        c.name = "no case files";
        c.problem = "no *.json case files in " + dir;
        all.push_back(c);
    }
    for (const auto& path : files) {
        Case proto;
        proto.file = path.filename().string();
        proto.calculator = path.stem().string();
        std::ifstream in(path);
        json doc = json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.is_array()) {
            proto.name = "file";
            proto.problem = "not a JSON array of cases";
            all.push_back(proto);
            continue;
        }
        for (std::size_t i = 0; i < doc.size(); ++i) {
            Case c = proto;
            const json& j = doc[i];
            c.name = j.is_object() && j.contains("name") && j["name"].is_string()
                         ? j["name"].get<std::string>()
                         : "case " + std::to_string(i);
            if (!j.is_object() || !j.contains("input") || !j["input"].is_object()) {
                c.problem = "a case needs an \"input\" object";
            } else {
                c.input = j["input"];
                int kinds = 0;
                if (j.contains("output")) {
                    c.output = j["output"];
                    ++kinds;
                }
                if (j.contains("error")) {
                    c.error = j["error"];
                    ++kinds;
                    if (!c.error->is_object() || !c.error->contains("title") || !c.error->contains("message"))
                        c.problem = "\"error\" needs \"title\" and \"message\"";
                }
                if (j.contains("usage")) {
                    c.usage = j["usage"] == true;
                    ++kinds;
                }
                if (kinds != 1)
                    c.problem = "a case needs exactly one of \"output\", \"error\", \"usage\"";
                if (j.contains("tolerance") && j["tolerance"].is_number())
                    c.tolerance = j["tolerance"].get<double>();
            }
            all.push_back(c);
        }
    }
    return all;
}

// Empty when `actual` has every listed key of `expected` with a matching value; otherwise one
// line per difference.
inline std::string compare(const json& expected, const json& actual, double tolerance,
                           const std::string& path = "") {
    std::ostringstream out;
    const std::string at = path.empty() ? "(top)" : path;
    if (expected.is_object()) {
        if (!actual.is_object())
            return at + ": expected an object, got " + actual.dump() + "\n";
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const std::string sub = path.empty() ? it.key() : path + "." + it.key();
            if (!actual.contains(it.key()))
                out << sub << ": missing (expected " << it.value().dump() << ")\n";
            else
                out << compare(it.value(), actual[it.key()], tolerance, sub);
        }
        return out.str();
    }
    if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size())
            return at + ": expected " + expected.dump() + ", got " + actual.dump() + "\n";
        for (std::size_t i = 0; i < expected.size(); ++i)
            out << compare(expected[i], actual[i], tolerance, path + "." + std::to_string(i));
        return out.str();
    }
    if (expected.is_number()) {
        if (!actual.is_number())
            return at + ": expected " + expected.dump() + ", got " + actual.dump() + "\n";
        const double e = expected.get<double>(), a = actual.get<double>();
        if (!(std::fabs(e - a) <= tolerance)) {
            std::ostringstream s;
            s.precision(17);
            s << at << ": expected " << e << ", got " << a << " (difference " << a - e << ")\n";
            return s.str();
        }
        return "";
    }
    if (expected != actual)
        return at + ": expected " + expected.dump() + ", got " + actual.dump() + "\n";
    return "";
}

// A test name GoogleTest accepts: letters, digits and underscores.
inline std::string testName(const Case& c, std::size_t index) {
    std::string n = c.calculator + "_" + std::to_string(index) + "_" + c.name;
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

} // namespace gx::cases
