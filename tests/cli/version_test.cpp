// grossup-cli --version and the About box read the same text, versionText(), which comes from
// the project() version through the configured header; the package takes its version there too.
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "core/program_version.h"

namespace {

struct CliRun {
    int code = -1;
    std::string out;
};

CliRun runCli(const std::string& args) {
    CliRun r;
    const std::string command = std::string("'") + GROSSUP_CLI + "' " + args + " 2>/dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return r;
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        r.out.append(buf, n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(CliVersion, PrintsTheAboutBoxVersionAndExitsZero) {
    const CliRun r = runCli("--version");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "grossup-cli (Grossup 2025) " + gx::versionText() + "\n");
}

TEST(CliVersion, ShownFormFollowsThePackageVersion) {
    // "1.2.0" in the package is "1.02.000" on the screen: the same three numbers.
    char expected[48];
    std::snprintf(expected, sizeof expected, "%d.%d.%d", gx::kVersionMajor, gx::kVersionMinor,
                  gx::kVersionRevision);
    EXPECT_STREQ(GROSSUP_VERSION_STRING, expected);
    int major = -1, minor = -1, revision = -1;
    ASSERT_EQ(std::sscanf(gx::versionText().c_str(), "%d.%d.%d", &major, &minor, &revision), 3);
    EXPECT_EQ(major, gx::kVersionMajor);
    EXPECT_EQ(minor, gx::kVersionMinor);
    EXPECT_EQ(revision, gx::kVersionRevision);
}

TEST(CliVersion, OnlyFirstWordAndNoCommandStillUsageErrors) {
    // --version is a call of its own: after a call it is an unknown argument (exit 2).
    EXPECT_EQ(runCli("calc monthly --version").code, 2);
    EXPECT_EQ(runCli("").code, 2);
}

} // namespace
