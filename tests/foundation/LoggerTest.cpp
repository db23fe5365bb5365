/*
 * Checks the text that Logger produces for item lists, floating-point numbers, integer lists and
 * time points, and the stream it goes to. The fixture turns capture on, a test logs something, and
 * taking the captured lines both returns and empties the buffer. Capture is static state shared by
 * the tests, so the fixture switches it off and drains it again after each one.
 */
#include "foundation/Logger.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ctime>
#include <limits>

namespace {

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::SetCapture(true);
        // Taking the lines also discards them, so a test starts empty whatever ran before it.
        Logger::TakeCapturedLines();
    }
    void TearDown() override {
        Logger::SetCapture(false);
        Logger::TakeCapturedLines();
    }
    // A wrong count fails the test without stopping it, so the empty case needs its own answer
    // instead of reading lines[0].
    static std::string OnlyLine() {
        auto lines = Logger::TakeCapturedLines();
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? std::string() : lines[0];
    }
};

}  // namespace

TEST_F(LoggerTest, ItemListEndsEachItemWithASpace) {
    Logger::d({"Target: ", 5});
    // The space inside "Target: " and the one added after the item make two before the 5.
    EXPECT_EQ(OnlyLine(), "Target:  5 ");

    const std::string name = "row";
    const std::string_view view = "col";
    Logger::w({name, view, true, false, 0.5f, 1.0, 'x'});
    EXPECT_EQ(OnlyLine(), "row col True False 0.5 1 x ");

    // One-byte integers must come out as numbers, not characters, and the 64-bit limits must not
    // pass through a narrower type.
    Logger::e({int8_t{-5}, uint8_t{200}, std::numeric_limits<int64_t>::min(),
               std::numeric_limits<uint64_t>::max(), short{7}, 3u});
    EXPECT_EQ(OnlyLine(), "-5 200 -9223372036854775808 18446744073709551615 7 3 ");

    // A null pointer prints as empty text, so two empty items leave just their two spaces.
    const char* none = nullptr;
    Logger::d({none, ""});
    EXPECT_EQ(OnlyLine(), "  ");
}

TEST_F(LoggerTest, FloatsPrintLikeCSharp) {
    struct Case {
        float value;
        const char* text;
    };
    // The texts use the fewest digits that read back as the same float. 0.0001 is still written
    // plainly, while 1.5e-5 already takes an exponent of two digits.
    const Case cases[] = {
        {0.5f, "0.5"},
        {1.0f, "1"},
        {0.1f, "0.1"},
        {-60.0f, "-60"},
        {123.456f, "123.456"},
        {0.0001f, "0.0001"},
        {1.5e-5f, "1.5E-05"},
        {1e9f, "1E+09"},
        {FLT_MAX, "3.4028235E+38"},
        {0.0f, "0"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::nanf(""), "NaN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Logger::FormatFloat(c.value), c.text) << c.text;
    EXPECT_EQ(Logger::FormatDouble(0.1), "0.1");
    EXPECT_EQ(Logger::FormatDouble(1.0 / 3.0), "0.3333333333333333");
    EXPECT_EQ(Logger::FormatDouble(1e300), "1E+300");
}

TEST_F(LoggerTest, MessagesAreWrittenAsIsToStderr) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Logger::d("plain");
    Logger::e(std::string("error text"));
    Logger::w("warning");
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(err, "plain\nerror text\nwarning\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(Logger::TakeCapturedLines(),
              (std::vector<std::string>{"plain", "error text", "warning"}));
    EXPECT_TRUE(Logger::TakeCapturedLines().empty());

    Logger::SetCapture(false);
    ::testing::internal::CaptureStderr();
    Logger::d("not kept");
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Logger::TakeCapturedLines().empty());
}

TEST_F(LoggerTest, IntegerListsJoinWithDashes) {
    const std::vector<int> list = {3, -1, 10};
    const int array[] = {7, 8};
    Logger::d("Scores", list);
    Logger::d("Cells", array);
    Logger::d("Empty", std::vector<int>{});
    Logger::d("One", std::span<const int>(array, 1));
    EXPECT_EQ(
        Logger::TakeCapturedLines(),
        (std::vector<std::string>{"Scores: 3 - -1 - 10", "Cells: 7 - 8", "Empty: ", "One: 7"}));
}

TEST_F(LoggerTest, TimeUsesLocalDate) {
    std::tm local{};
    // tm counts years from 1900 and months from 0, so month 2 is March and prints as 03.
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 7;
    local.tm_min = 8;
    local.tm_sec = 9;
    // A negative value lets mktime work out daylight saving, so the hour stays 7 in whatever zone
    // the test runs.
    local.tm_isdst = -1;
    Logger::d(std::chrono::system_clock::from_time_t(std::mktime(&local)));
    EXPECT_EQ(OnlyLine(), "03/05/2024 07:08:09");
}
