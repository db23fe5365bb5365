/*
 * Checks that preference reads and writes go through whichever store is installed, and what a read
 * gives when the value is absent, of another kind or out of range. The fixture installs its own
 * in-memory store before a test body runs. Some tests write straight to that store and read
 * through PrefsUtils, others go the opposite way, so the two directions are tested apart. The
 * range test also turns on the logger's capture to count the lines a read produces.
 */
#include "foundation/PrefsUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "foundation/Consts.h"
#include "foundation/Logger.h"

namespace {

class PrefsUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { PrefsUtils::SetStore(&m_store); }
    // Runs before m_store is destroyed, so PrefsUtils is not left holding a pointer to a dead
    // store.
    void TearDown() override { PrefsUtils::SetStore(nullptr); }

    engine::MemoryStore m_store;
};

}  // namespace

TEST_F(PrefsUtilsTest, GetBoolIsTrueOnlyForOne) {
    struct Case {
        const char* name;
        // Empty means the key is not written at all, which differs from a stored 0.
        std::optional<int32_t> stored;
        bool defaultValue;
        bool expected;
    };
    const Case cases[] = {
        {"stored one", 1, false, true},           {"stored zero", 0, true, false},
        {"stored two", 2, true, false},           {"stored minus one", -1, true, false},
        {"absent, default true", {}, true, true}, {"absent, default false", {}, false, false},
    };
    for (const Case& c : cases) {
        // Without this, the absent cases would read the value left by the case before them.
        m_store.DeleteAll();
        if (c.stored) m_store.SetInt("flag", *c.stored);
        EXPECT_EQ(PrefsUtils::GetBool("flag", c.defaultValue), c.expected) << c.name;
    }
}

TEST_F(PrefsUtilsTest, SetBoolStoresOneOrZero) {
    PrefsUtils::SetBool(Consts::PREFS_SOUND_SWITCH, true);
    // The key is spelled out so that a change to the constant's text, which would orphan values
    // already saved, fails here.
    EXPECT_EQ(m_store.GetInt("prefs_sound_switch"), 1);
    PrefsUtils::SetBool(Consts::PREFS_SOUND_SWITCH, false);
    EXPECT_EQ(m_store.GetInt("prefs_sound_switch"), 0);
    // The default is true, so false can only come from the stored 0.
    EXPECT_FALSE(PrefsUtils::GetBool(Consts::PREFS_SOUND_SWITCH, true));
}

TEST_F(PrefsUtilsTest, WrongKindReadsAsDefault) {
    PrefsUtils::SetString("s", "5");
    PrefsUtils::SetFloat("f", 1.0f);
    PrefsUtils::SetInt("i", 1);
    // The text "5" is not parsed as a number; the caller's default comes back.
    EXPECT_EQ(PrefsUtils::GetInt("s", -3), -3);
    EXPECT_TRUE(PrefsUtils::GetBool("f", true));
    EXPECT_FALSE(PrefsUtils::GetBool("s"));
    EXPECT_EQ(PrefsUtils::GetFloat("i", 0.5f), 0.5f);
    EXPECT_EQ(PrefsUtils::GetString("i", "none"), "none");
    EXPECT_EQ(PrefsUtils::GetString("s", "none"), "5");
    EXPECT_EQ(PrefsUtils::GetString("missing"), "");
    EXPECT_EQ(PrefsUtils::GetInt("missing"), 0);
    EXPECT_EQ(PrefsUtils::GetFloat("missing"), 0.0f);
}

TEST_F(PrefsUtilsTest, OperationsReachTheInstalledStore) {
    const std::string key = Consts::PREFS_HIGH_SCORE;
    PrefsUtils::SetInt(key, 1200);
    EXPECT_EQ(m_store.GetInt(key), 1200);
    EXPECT_TRUE(PrefsUtils::HasKey(key));
    PrefsUtils::Save();
    PrefsUtils::DeleteKey(key);
    EXPECT_FALSE(m_store.HasKey(key));
    PrefsUtils::SetString(Consts::PREFS_BOARD_SAVED_DATA, "0,0,1");
    PrefsUtils::DeleteAll();
    EXPECT_TRUE(m_store.Entries().empty());
    EXPECT_EQ(&PrefsUtils::GetStore(), &m_store);
}

TEST_F(PrefsUtilsTest, WithoutAStoreValuesLiveInMemory) {
    PrefsUtils::SetStore(nullptr);
    PrefsUtils::SetInt("fallback", 4);
    EXPECT_EQ(PrefsUtils::GetInt("fallback"), 4);
    EXPECT_NE(&PrefsUtils::GetStore(), &m_store);
    EXPECT_FALSE(m_store.HasKey("fallback"));
    PrefsUtils::DeleteAll();
}

TEST_F(PrefsUtilsTest, GetIntInRangeReadsTheNearestEndAndLogsTheKeyOfABadValue) {
    struct Case {
        const char* name;
        std::function<void()> store;
        int32_t expected;
        bool logged;
    };
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // With a default of 4 and a range of 0 to 6, a stored 40 reads as 6 and -3 as 0, but a value
    // of the wrong kind reads as 4. An absent key is normal and logs nothing.
    const Case cases[] = {
        {"absent", [] {}, 4, false},
        {"inside", [this] { m_store.SetInt("count", 6); }, 6, false},
        {"at the low end", [this] { m_store.SetInt("count", 0); }, 0, false},
        {"below", [this] { m_store.SetInt("count", -3); }, 0, true},
        {"above", [this] { m_store.SetInt("count", 40); }, 6, true},
        {"far above", [this] { m_store.SetInt("count", kMax); }, 6, true},
        {"text", [this] { m_store.SetString("count", "5"); }, 4, true},
        {"real", [this] { m_store.SetFloat("count", 2.0f); }, 4, true},
    };
    Logger::SetCapture(true);
    for (const Case& c : cases) {
        m_store.DeleteAll();
        c.store();
        // Drops lines captured earlier, so the count below covers this one read.
        Logger::TakeCapturedLines();
        EXPECT_EQ(PrefsUtils::GetIntInRange("count", 4, 0, 6), c.expected) << c.name;
        const auto lines = Logger::TakeCapturedLines();
        // Stops the test on a wrong count, since lines[0] below needs a line to exist.
        ASSERT_EQ(lines.size(), c.logged ? 1u : 0u) << c.name;
        if (c.logged) {
            EXPECT_NE(lines[0].find("\"count\""), std::string::npos) << lines[0];
        }
    }
    Logger::SetCapture(false);
}
