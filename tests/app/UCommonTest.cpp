#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

#include "app/UCommon.h"
#include "support/TempFolder.h"

namespace {

TEST(NewGuidKeyTest, IsUpperCaseCanonicalTextAndFresh) {
    const std::string key = NewGuidKey();
    ASSERT_EQ(key.size(), 36u) << key;
    for (size_t i = 0; i < key.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(key[i], '-') << key;
        else
            EXPECT_TRUE((key[i] >= '0' && key[i] <= '9') || (key[i] >= 'A' && key[i] <= 'F'))
                << key;
    }
    EXPECT_NE(NewGuidKey(), NewGuidKey());
}

struct UnixCase {
    std::int64_t seconds;
    DateTimeParts expected;
};

void PrintTo(const UnixCase& c, std::ostream* os) { *os << c.seconds; }

class UnixSecondsTest : public ::testing::TestWithParam<UnixCase> {};

TEST_P(UnixSecondsTest, GivesTheExactDateTime) {
    const UnixCase& c = GetParam();
    EXPECT_EQ(UnixSecondsToDateTime(c.seconds).days, EncodeDateTime(c.expected).days);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnixSecondsTest,
    ::testing::Values(UnixCase{0, {1970, 1, 1}}, UnixCase{86399, {1970, 1, 1, 23, 59, 59}},
                      UnixCase{86400, {1970, 1, 2}}, UnixCase{4294967295, {2106, 2, 7, 6, 28, 15}},
                      UnixCase{28800, {1970, 1, 1, 8, 0, 0}},
                      UnixCase{1000000000, {2001, 9, 9, 1, 46, 40}},
                      // A mark 0 shown five hours west of UTC, and the last second before 1970.
                      UnixCase{-18000, {1969, 12, 31, 19, 0, 0}},
                      UnixCase{-1, {1969, 12, 31, 23, 59, 59}}, UnixCase{-86400, {1969, 12, 31}}));

TEST(UnixSecondsTest, ZeroIsDay25569) { EXPECT_EQ(UnixSecondsToDateTime(0).days, 25569.0); }

struct ZoneCase {
    const char* tz;
    std::int32_t bias;
};

void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.tz; }

class TimeZoneBiasTest : public ::testing::TestWithParam<ZoneCase> {
protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) m_savedTz = tz;
    }
    void TearDown() override {
        if (m_savedTz)
            setenv("TZ", m_savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_savedTz;
};

TEST_P(TimeZoneBiasTest, IsTheOffsetEastOfUtcInForceNow) {
    setenv("TZ", GetParam().tz, 1);
    tzset();
    EXPECT_EQ(TimeZoneBiasSeconds(), GetParam().bias);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeZoneBiasTest,
    ::testing::Values(ZoneCase{"Asia/Shanghai", 28800}, ZoneCase{"UTC", 0},
                      ZoneCase{"Asia/Kolkata", 19800},
                      // Five hours west with one hour of daylight saving in force all year.
                      ZoneCase{"EST5EDT,J1/0,J365/25", -14400}));

// The probes are tiny executables stamped by solvane_stamp_version (or not); see CMakeLists.
struct VersionCase {
    const char* name;
    std::string path;
    std::string expected;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.path; }

class ReadFileVersionTextTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ReadFileVersionTextTest, ReadsTheRecordOrAnswersZero) {
    EXPECT_EQ(ReadFileVersionText(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFileVersionTextTest,
    ::testing::Values(VersionCase{"Stamped_0_9_12_0", VERSION_PROBE_0_9_12_0, "0.9.12.0"},
                      VersionCase{"Stamped_1_0_0_15", VERSION_PROBE_1_0_0_15, "1.0.0.15"},
                      VersionCase{"Unstamped", VERSION_PROBE_UNSTAMPED, "0"},
                      VersionCase{"TheProgram", SOLVANE_EXECUTABLE, SOLVANE_PROJECT_VERSION},
                      VersionCase{"MissingFile", "/nonexistent/solvane", "0"},
                      VersionCase{"Folder", "/", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadFileVersionTextTest, FilesThatAreNoElfExecutableAnswerZero) {
    TempFolder dir;
    const std::string stamped = ReadFile(VERSION_PROBE_1_0_0_15);
    WriteFile(dir.File("text"), "#!/bin/sh\necho 1.0.0.15\n");
    WriteFile(dir.File("empty"), "");
    WriteFile(dir.File("header-only"), stamped.substr(0, 64));
    WriteFile(dir.File("truncated"), stamped.substr(0, stamped.size() / 2));
    std::string bigEndian = stamped;
    bigEndian[5] = 2;  // ELFDATA2MSB
    WriteFile(dir.File("big-endian"), bigEndian);
    for (const char* name : {"text", "empty", "header-only", "truncated", "big-endian"})
        EXPECT_EQ(ReadFileVersionText(dir.File(name)), "0") << name;
}

TEST(GetFileVersionTextTest, ReadsTheRunningExecutable) {
    // This test program is stamped with its own version in CMakeLists.txt.
    EXPECT_EQ(GetFileVersionText(), "2.3.4.5");
}

}  // namespace
