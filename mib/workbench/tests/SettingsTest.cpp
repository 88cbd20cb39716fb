// The compiler's settings on the per-user store: histories, the SNMPv3 user list, sealed passwords,
// the hand-over values, the agent address rules and the codes of the SNMP dialog's list rows.
#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/appwindows/core/SnmpDefaults.h>
#include <mib/appwindows/testing/Installation.h>
#include <mib/workbench/core/AgentAddress.h>
#include <plat/Registry.h>

#include <gtest/gtest.h>

#include <tuple>

using namespace appwindows;
using namespace kelvrin;

namespace {

std::string Value(const std::string& subKey, const std::string& name)
{
    return ReadKeyValue(subKey, name);
}

TEST(CompilerSettings, HistoryKeepsNineteenEntriesAndOverwritesTheFirstWhenFull)
{
    appwindows::testing::Installation inst;
    for (int i = 1; i <= 18; ++i)
        SaveHistory(kAgentIpKey, "10.0.0." + std::to_string(i));
    // The 19th new text becomes entry "19"; the next one overwrites entry "1" and "19" stays.
    HistoryChange c = SaveHistory(kAgentIpKey, "10.0.1.19");
    EXPECT_TRUE(c.added);
    EXPECT_FALSE(c.replacedFirst);
    EXPECT_EQ(Value(kAgentIpKey, "19"), "10.0.1.19");
    c = SaveHistory(kAgentIpKey, "10.0.1.20");
    EXPECT_TRUE(c.replacedFirst);
    EXPECT_EQ(Value(kAgentIpKey, "1"), "10.0.1.20");
    EXPECT_EQ(Value(kAgentIpKey, "19"), "10.0.1.19");
    EXPECT_EQ(Value(kAgentIpKey, "0"), "10.0.1.20");
    EXPECT_EQ(ReadHistory(kAgentIpKey).size(), 19u);

    // A known text changes only the current value; a trailing blank makes a new one.
    c = SaveHistory(kAgentIpKey, "10.0.0.7");
    EXPECT_FALSE(c.added);
    EXPECT_EQ(Value(kAgentIpKey, "0"), "10.0.0.7");
    EXPECT_EQ(Value(kAgentIpKey, "7"), "10.0.0.7");
    EXPECT_TRUE(SaveHistory(kAgentIpKey, "10.0.0.7 ").replacedFirst);
}

TEST(CompilerSettings, HistoryWithAGapCountsOnlyTheEntriesPresent)
{
    appwindows::testing::Installation inst;
    WriteKeyValue(kReadCommunityKey, "1", "one");
    WriteKeyValue(kReadCommunityKey, "3", "three");
    EXPECT_EQ(ReadHistory(kReadCommunityKey), (std::vector<std::string>{"one", "three"}));
    // Two entries present: the new text is written as "3", over the old "3".
    SaveHistory(kReadCommunityKey, "new");
    EXPECT_EQ(Value(kReadCommunityKey, "3"), "new");
    EXPECT_EQ(ReadHistory(kReadCommunityKey), (std::vector<std::string>{"one", "new"}));
    // An empty text is never known: it is stored as the next entry (here over "3"), and a load
    // skips it.
    EXPECT_TRUE(SaveHistory(kReadCommunityKey, "").added);
    EXPECT_EQ(ReadHistory(kReadCommunityKey), (std::vector<std::string>{"one"}));
}

TEST(CompilerSettings, NineteenUsersLoseTheFirstWithItsPasswords)
{
    appwindows::testing::Installation inst;
    for (int i = 1; i <= 19; ++i)
        SaveUserName(kUserDataKey, "user" + std::to_string(i));
    WriteUserPassword("user1", kAuthPasswordValue, "first-secret-1");
    WriteUserPassword("user2", kAuthPasswordValue, "second-secret-2");
    WriteUserPassword("user2", kPrivPasswordValue, "second-priv-2");
    EXPECT_EQ(ReadUserNames(kUserDataKey).size(), 19u);

    const HistoryChange c = SaveUserName(kUserDataKey, "user20");
    EXPECT_TRUE(c.replacedFirst);
    std::vector<std::string> names = ReadUserNames(kUserDataKey);
    EXPECT_EQ(names.size(), 19u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "user1"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "user20"), 1);
    EXPECT_EQ(Value(kUserDataKey, "User"), "user20");
    // A known user changes only the current user.
    EXPECT_FALSE(SaveUserName(kUserDataKey, "user5").added);

    // Passwords are stored sealed: never in the clear, and readable only under the user's key.
    const std::string store = inst.userStore();
    EXPECT_EQ(store.find("first-secret-1"), std::string::npos);
    EXPECT_EQ(store.find("second-secret-2"), std::string::npos);
    EXPECT_EQ(store.find("second-priv-2"), std::string::npos);
    ASSERT_TRUE(ReadUser("user2"));
    EXPECT_EQ(ReadUser("user2")->authPassword, "second-secret-2");
    EXPECT_EQ(ReadUser("user2")->privPassword, "second-priv-2");
    // A password written in the clear by hand reads as empty.
    plat::regWriteString(plat::Hive::LocalMachine, std::string(kCompilerKey) + "User Data\\user3", kAuthPasswordValue,
                         "plaintext");
    EXPECT_EQ(ReadUser("user3")->authPassword, "");
    // A user name cannot reach another key.
    EXPECT_FALSE(ReadUser("..\\Agent_IP"));
}

TEST(CompilerSettings, HandOverValuesAndFonts)
{
    appwindows::testing::Installation inst;
    std::string file = "x", option = "y";
    ReadHandOverValues(file, option);
    EXPECT_EQ(file, "");
    EXPECT_EQ(option, "");
    WriteHandOver("/tmp/a b/IF-MIB", "-c");
    ReadHandOverValues(file, option);
    EXPECT_EQ(file, "/tmp/a b/IF-MIB");
    EXPECT_EQ(option, "-c");

    // Before the first close no font is stored: the load changes nothing.
    EXPECT_FALSE(ReadFontSetting("Module"));
    StoredFont f;
    f.name = "DejaVu Sans Mono";
    f.size = 11;
    f.height = -15;
    f.pitch = 2;
    f.bold = true;
    WriteFontSetting("Module", f);
    const std::optional<StoredFont> back = ReadFontSetting("Module");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "DejaVu Sans Mono");
    EXPECT_EQ(back->size, 11);
    EXPECT_TRUE(back->bold);
    EXPECT_FALSE(back->italic);
    // Every value comes back to its own field.
    f.charset = 3;
    f.color = 0x00112233;
    f.bold = false;
    f.italic = f.underline = f.strikeOut = true;
    WriteFontSetting("Tree", f);
    const std::optional<StoredFont> all = ReadFontSetting("Tree");
    ASSERT_TRUE(all);
    EXPECT_EQ(std::make_tuple(all->charset, all->color, all->height, all->name, all->pitch, all->size),
              std::make_tuple(3, 0x00112233, -15, std::string("DejaVu Sans Mono"), 2, 11));
    EXPECT_EQ(std::make_tuple(all->bold, all->italic, all->underline, all->strikeOut),
              std::make_tuple(false, true, true, true));
    EXPECT_FALSE(ReadColorSetting("Tree"));
    WriteColorSetting("Tree", 0x00C0C0C0);
    EXPECT_EQ(ReadColorSetting("Tree"), std::optional<std::int32_t>(0x00C0C0C0));
}

TEST(AgentAddress, ValidAndInvalidTexts)
{
    for (const char* ok : {"10.0.0.1", "223.255.255.255", "010.001.000.001", "1.0.0.0"})
        EXPECT_TRUE(IsValidAgentAddress(ok)) << ok;
    for (const char* bad : {"0.1.2.3", "224.0.0.1", "1.2.3", "1.2.3.4.5", "1..2.3", "1.2.3.256", "", "a.b.c.d",
                            "300.1.1.1", "1.2.3.4.", "99999999999.1.1.1"})
        EXPECT_FALSE(IsValidAgentAddress(bad)) << bad;
    EXPECT_EQ(FirstRefusedAddressChar("192.168"), -1);
    EXPECT_EQ(FirstRefusedAddressChar("192.x168"), 4);
    EXPECT_EQ(FirstRefusedAddressChar("10.0.0.1 "), 8);
}

TEST(SnmpDefaults, ListRowsStandForTheRequestLayersCodes)
{
    // The rows of each list in order, then a row below and one past the list: both the last code.
    const struct {
        const char* list;
        int (*code)(int row);
        int expected[5]; // rows 0, 1, 2, -1, 3
    } lists[] = {
        {"version", [](int r) { return CodeOfRow(kVersionCodes, r); }, {0, 1, 3, 3, 3}},
        {"security level", [](int r) { return CodeOfRow(kSecurityLevelCodes, r); }, {1, 2, 3, 3, 3}},
        {"authentication", [](int r) { return CodeOfRow(kAuthProtocolCodes, r); }, {1, 2, 3, 3, 3}},
        {"privacy", [](int r) { return CodeOfRow(kPrivProtocolCodes, r); }, {1, 2, 9, 9, 9}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.list);
        const int rows[] = {0, 1, 2, -1, 3};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(l.code(rows[i]), l.expected[i]) << "row " << rows[i];
    }
}

} // namespace
