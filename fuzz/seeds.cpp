// Writes the starting corpora of the calculator and batch fuzz targets from the tables of cases:
//   fuzz_seeds CASES_DIR OUT_DIR  ->  OUT_DIR/calc/* and OUT_DIR/batch/*
// A seed begins with the byte that picks its calculator, as the targets read it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "calc/calculator_io.h"
#include "../tests/support/case_table.h"

using namespace gx;
namespace fs = std::filesystem;

namespace {

// Dotted keys of the scalars in a JSON object, as batch names its columns.
void flatten(const io::json& v, const std::string& prefix, std::map<std::string, std::string>& cells) {
    if (v.is_object() || v.is_array()) {
        std::size_t i = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) {
            std::string key = v.is_object() ? it.key() : std::to_string(i);
            flatten(it.value(), prefix.empty() ? key : prefix + "." + key, cells);
        }
        return;
    }
    if (v.is_string())
        cells[prefix] = v.get<std::string>();
    else if (v.is_number())
        cells[prefix] = io::formatNumber(v.get<double>());
    else
        cells[prefix] = v.dump();
}

std::string csvCell(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos)
        return s;
    std::string q = "\"";
    for (char c : s)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

void write(const fs::path& path, char first, const std::string& body) {
    std::ofstream f(path, std::ios::binary);
    f.put(first);
    f << body;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds CASES_DIR OUT_DIR\n");
        return 2;
    }
    const auto& list = io::calculators();
    const fs::path out = argv[2];
    fs::create_directories(out / "calc");
    fs::create_directories(out / "batch");
    const auto cases = cases::loadCases(argv[1]);
    int written = 0;
    for (std::size_t c = 0; c < list.size(); ++c) {
        const io::Calculator& calc = list[c];
        std::vector<std::map<std::string, std::string>> rows;
        std::vector<std::string> header;
        int i = 0;
        for (const auto& k : cases) {
            if (k.calculator != calc.name || !k.problem.empty())
                continue;
            const std::string body = k.input.dump();
            write(out / "calc" / (calc.name + "-" + std::to_string(i)), static_cast<char>(c), body);
            // The same input with its printout's row made too.
            write(out / "calc" / (calc.name + "-print-" + std::to_string(i)), static_cast<char>(c + list.size()), body);
            ++i;
            std::map<std::string, std::string> cells;
            flatten(k.input, "", cells);
            for (const auto& [key, value] : cells)
                if (std::find(header.begin(), header.end(), key) == header.end())
                    header.push_back(key);
            rows.push_back(cells);
        }
        if (rows.empty()) {
            // A calculator without cases still gets an empty object and a header of its keys.
            write(out / "calc" / (calc.name + "-empty"), static_cast<char>(c), "{}");
            for (const auto& f : calc.inputs)
                header.push_back(f.key);
            rows.emplace_back();
        }
        std::string csv;
        for (std::size_t j = 0; j < header.size(); ++j)
            csv += (j ? "," : "") + csvCell(header[j]);
        csv += "\n";
        for (const auto& r : rows) {
            for (std::size_t j = 0; j < header.size(); ++j) {
                auto it = r.find(header[j]);
                csv += (j ? "," : "") + (it == r.end() ? std::string() : csvCell(it->second));
            }
            csv += "\n";
        }
        write(out / "batch" / calc.name, static_cast<char>(c), csv);
        written += i;
    }
    std::printf("%d cases of %zu calculators\n", written, list.size());
    return 0;
}
