/*
 * Checks how TConfig turns rows of qb_config into typed settings and how it writes values back.
 * The fixture opens a database file through TDb before each test, and a failed open stops that
 * test in SetUp. Tests that need other contents change the rows with SQL before Load(), so the
 * fields are compared with a known table. ReadValue() and WriteValue() are checked on single keys
 * without a Load().
 */
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_db.Open(m_file.Path())); }

    int Rows(int key)
    {
        // COUNT gives a row even when nothing matches, so 0 means no such key and -1 means that
        // the query itself failed.
        auto r = m_db.Query("SELECT COUNT(*) AS n FROM qb_config WHERE cfg_key = ?", { key });
        return r ? static_cast<int>(r->Int("n")) : -1;
    }

    TestDb m_file;
    TDb m_db;
};

TEST_F(ConfigTest, DeliveredRows)
{
    TConfig config(m_db);
    config.Load();
    EXPECT_EQ(config.SkinIndex, 0);
    EXPECT_EQ(config.StartupMode, 1);
    EXPECT_TRUE(config.HomePage.endsWith("/123.html"));
    EXPECT_FALSE(config.FilterPopups);
    EXPECT_TRUE(config.BossKeyEnabled);
    // The code is a modifier value plus the key: 16384 for Ctrl and 87 for W give 16471.
    EXPECT_EQ(config.BossKey, 16471); // Ctrl+W
    EXPECT_EQ(config.DownloadFolderMode, 0);
    EXPECT_EQ(config.DownloadFolder, "");
    EXPECT_TRUE(config.PlaySoundOnFinish);
    EXPECT_TRUE(config.ConfirmDownloadDelete);
    EXPECT_FALSE(config.DisableHotKeys);
    EXPECT_FALSE(config.DefaultBrowserCheck);
    // Clearing at exit deletes the history: it happens only once the user ticks it.
    EXPECT_FALSE(config.ClearOnExit);
}

TEST_F(ConfigTest, NoRowsGiveTheFallbacks)
{
    // The delivered rows give StartupMode 1 and BossKey 16471, so the zeros below can only come
    // from the fallbacks.
    ASSERT_TRUE(m_db.Execute("DELETE FROM qb_config"));
    TConfig config(m_db);
    config.Load();
    EXPECT_EQ(config.StartupMode, 0);
    EXPECT_EQ(config.HomePage, "");
    EXPECT_FALSE(config.BossKeyEnabled);
    EXPECT_FALSE(config.PlaySoundOnFinish);
    EXPECT_EQ(config.BossKey, 0);
    EXPECT_EQ(config.DownloadFolderMode, 0);
}

struct ReadCase {
    const char* stored;
    bool asSwitch;
    int asNumber;
};

class ConfigReadRules : public ConfigTest, public ::testing::WithParamInterface<ReadCase> {
};

TEST_P(ConfigReadRules, SwitchAndNumber)
{
    const ReadCase c = GetParam();
    // One statement puts the same text into both rows, so a single Load() shows how it reads as a
    // switch and as a number.
    ASSERT_TRUE(m_db.Execute("UPDATE qb_config SET cfg_value = ? WHERE cfg_key IN (4, 6)", { QString::fromUtf8(c.stored) }));
    TConfig config(m_db);
    config.Load();
    EXPECT_EQ(config.FilterPopups, c.asSwitch) << c.stored;
    EXPECT_EQ(config.BossKey, c.asNumber) << c.stored;
}

// Only 1, with or without blanks around it, turns a switch on; 16471 is a valid number but still
// reads as false. Text that is not a number throughout gives 0, so "12abc" does not become 12.
INSTANTIATE_TEST_SUITE_P(Values, ConfigReadRules,
    ::testing::Values(ReadCase { "1", true, 1 }, ReadCase { " 1 ", true, 1 }, ReadCase { "true", false, 0 },
        ReadCase { "yes", false, 0 }, ReadCase { "0", false, 0 }, ReadCase { "12abc", false, 0 },
        ReadCase { "", false, 0 }, ReadCase { " 16471 ", false, 16471 }));

TEST_F(ConfigTest, WritingTwiceLeavesOneRow)
{
    TConfig config(m_db);
    // With the row gone, the first write has to create it and the second has to replace its value.
    ASSERT_TRUE(m_db.Execute("DELETE FROM qb_config WHERE cfg_key = 3"));
    EXPECT_TRUE(config.WriteValue(TConfig::KeyHomePage, "http://a.example/it's"));
    EXPECT_TRUE(config.WriteValue(TConfig::KeyHomePage, "http://b.example/it's \"中文\""));
    EXPECT_EQ(Rows(3), 1);
    EXPECT_EQ(config.ReadValue(TConfig::KeyHomePage), "http://b.example/it's \"中文\"");
}

TEST_F(ConfigTest, TextIsTrimmedWhenRead)
{
    TConfig config(m_db);
    ASSERT_TRUE(config.WriteValue(TConfig::KeyDownloadFolder, "  /tmp/下载/  "));
    EXPECT_EQ(config.ReadValue(TConfig::KeyDownloadFolder), "/tmp/下载/");
}

TEST_F(ConfigTest, WithoutDatabaseWritesFailAndReadsAreEmpty)
{
    // This TDb is never opened, so Load() has to end with the fallback values instead of failing.
    TDb closed;
    TConfig config(closed);
    config.Load();
    EXPECT_EQ(config.BossKey, 0);
    EXPECT_FALSE(config.WriteValue(TConfig::KeySkinIndex, "3"));
}

} // namespace
