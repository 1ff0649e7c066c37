#pragma once
// The ways a Settings.db can hold no settings to read, made at a path for the store and command
// line tests alike: each is kept aside and replaced by the delivered settings, and said.
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gx::test {

struct StoreDamage {
    const char* name;
    void (*make)(const std::string& path);
    const char* reason; // what the notice names as the cause
};

namespace damage_detail {

inline void exec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

inline std::string bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

inline void write(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A store as a Setup panel leaves it: the table, all eleven columns, the row.
inline void wholeStore(const std::string& path) {
    exec(path, "CREATE TABLE Setup (EmployeeUIF REAL, EmployerUIF REAL, UIFLimit REAL, SkillLevy REAL, "
               "TAIncRate8020 REAL, PensionCont REAL, EmployerPenCont REAL, ProvCont REAL, "
               "EmployerProvCont REAL, CompCarFBRate8020 REAL, CompCarMPYesNo INTEGER);"
               "INSERT INTO Setup VALUES (2, 2, 20000, 2, 0.8, 7.5, 10, 0, 0, 0.8, 0);");
}

} // namespace damage_detail

inline const std::vector<StoreDamage>& storeDamages() {
    using namespace damage_detail;
    static const std::vector<StoreDamage> kinds = {
        {"not a store", [](const std::string& p) { write(p, std::string(4096, 'x')); }, "file is not a database"},
        {"empty file", [](const std::string& p) { write(p, ""); }, "the file is empty"},
        {"no Setup table",
         [](const std::string& p) { exec(p, "CREATE TABLE Other (x INTEGER); INSERT INTO Other VALUES (1);"); },
         "it holds no Setup table"},
        {"Setup without its row",
         [](const std::string& p) {
             wholeStore(p);
             exec(p, "DELETE FROM Setup");
         },
         "its Setup table holds no row"},
        {"damaged second page",
         [](const std::string& p) {
             // Page 1 (the header and the schema) stays sound; page 2, the table's, is overwritten.
             wholeStore(p);
             std::string b = bytes(p);
             const std::size_t page =
                 (static_cast<unsigned char>(b.at(16)) << 8) | static_cast<unsigned char>(b.at(17));
             if (b.size() >= 2 * page)
                 b.replace(page, page, std::string(page, 'x'));
             write(p, b);
         },
         "the file is damaged"},
    };
    return kinds;
}

} // namespace gx::test
