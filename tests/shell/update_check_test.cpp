/*
 * Checks the steps behind the update notice on plain strings and numbers, with nothing downloaded.
 * parseWebNumber turns the published text into a number, with 0 for text it cannot use, and
 * updateIssued compares that with ProgramNumber(). The remaining tests cover the addresses built
 * from a configured server and the written forms of the version. The current release is written
 * into the expected values, so a new release changes them.
 */
#include "shell/update_check.h"

#include <gtest/gtest.h>

#include <string>

#include "core/program_version.h"

namespace gx {
namespace {

// The text is a std::string so that a nul inside it does not cut it short.
struct WebNumberCase {
    const char* name;
    std::string text;
    double expected;
};

TEST(UpdateCheck, ReadsThePublishedVersion) {
    // The byte-order mark is a separate literal because a hex escape would otherwise swallow the
    // digit after it. The embedded nul case has five characters; a parser stopping at the nul
    // would wrongly give 1.3.
    const WebNumberCase cases[] = {
        {"plain", "1.3", 1.3},
        {"whole number", "2", 2},
        {"line end", "1.3\r\n", 1.3},
        {"blanks around", "  \t1.25 \n", 1.25},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "1.4",
         1.4},
        {"point first", ".5", 0.5},
        {"same as this release", "1.2", 1.2},
        {"empty", "", 0},
        {"only blanks", " \r\n", 0},
        {"zero", "0", 0},
        {"zero point zero", "0.0", 0},
        {"negative", "-1.3", 0},
        {"plus sign", "+1.3", 0},
        {"comma decimal", "1,3", 0},
        {"two points", "1.2.3", 0},
        {"two numbers", "1.3 1.4", 0},
        {"trailing letters", "1.3abc", 0},
        {"exponent", "1e3", 0},
        {"infinity", "inf", 0},
        {"not a number", "nan", 0},
        {"html error page", "<html><body>404 Not Found</body></html>", 0},
        {"lone point", ".", 0},
        {"too large for a double", std::string(400, '9'), 0},
        {"embedded nul",
         std::string("1.3\0"
                     "9",
                     5),
         0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(parseWebNumber(c.text), c.expected) << c.name;
}

TEST(UpdateCheck, NoticeOnlyForANewerVersion) {
    // Versions compare as decimal numbers, not part by part: 1.21 is newer than 1.2, but 1.19 is
    // older.
    const double program = ProgramNumber();
    EXPECT_DOUBLE_EQ(program, 1.2);
    EXPECT_TRUE(updateIssued(parseWebNumber("1.3"), program));
    EXPECT_TRUE(updateIssued(parseWebNumber("2"), program));
    EXPECT_TRUE(updateIssued(parseWebNumber("1.21"), program));
    EXPECT_FALSE(updateIssued(parseWebNumber("1.2"), program));
    EXPECT_FALSE(updateIssued(parseWebNumber("1.19"), program));
    EXPECT_FALSE(updateIssued(parseWebNumber("1.1"), program));
    EXPECT_FALSE(updateIssued(parseWebNumber("garbage"), program));
    // A read failure leaves webNumber at 0, which never asks for an update.
    EXPECT_FALSE(updateIssued(0, 0));
}

// A blank server gives no address, a missing scheme becomes http, and a closing slash is not
// doubled.
TEST(UpdateCheck, AddressesOnTheConfiguredServer) {
    EXPECT_EQ(updateFileUrl(""), "");
    EXPECT_EQ(updateFileUrl("   "), "");
    EXPECT_EQ(updateFileUrl("http://127.0.0.1:8080"), "http://127.0.0.1:8080/dev/textfiles/gx2025.txt");
    EXPECT_EQ(updateFileUrl("https://example.co.za/"), "https://example.co.za/dev/textfiles/gx2025.txt");
    EXPECT_EQ(updateFileUrl("example.co.za"), "http://example.co.za/dev/textfiles/gx2025.txt");
    EXPECT_EQ(videoLecturesUrl(""), "");
    EXPECT_EQ(videoLecturesUrl("https://example.co.za"), "https://example.co.za/gx2022-video-lectures/");
}

TEST(ProgramVersion, FormsOfTheVersion) {
    EXPECT_EQ(VersionNumber(), 120);
    EXPECT_EQ(versionText(), "1.02.000");
    EXPECT_EQ(mainWindowTitle(), "Grossup 2025 Ver: 1.02.000");
    EXPECT_EQ(programNumberText(), "1.2");
}

} // namespace
} // namespace gx
