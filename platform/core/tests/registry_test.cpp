/*
 * Checks the text registry from its file format up to the programs that use it: parsing and
 * writing, a per-user store laid over the machine store, the orvreg tool, the install script, the
 * settings helpers and the sealing of secrets. The fixture points two environment variables into a
 * temporary folder; child processes inherit them, so the tool and the test work on the same files.
 * Reads merge both stores, while writes go to the per-user one. After each fixture test the
 * machine store must equal its starting text, so a test that damages it has to put it back.
 * Problems with a store reach a replaceable reporter callback, which tests swap in and out.
 */
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/SecretBox.h>
#include <plat/Settings.h>
#include <tests/support/TestSupport.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace plat;

namespace {

// ORVREG_PATH is not defined here and has to come from the build.
const std::string orvreg = ORVREG_PATH;

std::string slurp(const std::string& path)
{
    std::string s;
    readFile(path, s);
    return s;
}

// The names in a folder, sorted (the folder ".root-only" of bad files' link targets left out).
std::vector<std::string> fileNames(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name != ".root-only")
            names.push_back(name);
    }
    // A directory iterator gives no fixed order, so without sorting the comparison with an
    // expected list could fail at random.
    std::sort(names.begin(), names.end());
    return names;
}

// A machine store and a per-user store in a temporary installation root.
class RegistryTest : public ::testing::Test {
protected:
    // The variables come first, because the store paths asked for below depend on them. The
    // per-user folder is made with mode 0700, since one open to other users is refused.
    void SetUp() override
    {
        ::setenv("ORV_ROOT", (tmp.path() + "/root").c_str(), 1);
        ::setenv("ORV_USER_DIR", (tmp.path() + "/user").c_str(), 1);
        makeDirs(tmp.path() + "/root/etc");
        ::mkdir((tmp.path() + "/user").c_str(), 0700);
        // Holds a text value, a default value (the @ line), a name full of dots and a number, 0x2a
        // = 42, for the tests that read a value as the wrong type.
        tmp.write("root/etc/registry.reg", "; written by the installation\r\n"
                                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Orvanto5.1\\DatabasePath]\r\n"
                                           "\"Path\"=\"/opt/orv/db/\"\r\n"
                                           "@=\"default text\"\r\n"
                                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Modules\\ExePath]\r\n"
                                           "\"1.3.6.1.4.1.9999.1.2\"=\"/opt/orv/bin/vsm7421g\"\r\n"
                                           "\"Bad Type\"=dword:0000002a\r\n"
                                           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Fieldnet]\r\n"
                                           "\"First Time Running\"=dword:00000001\r\n");
        machineBefore = slurp(machineStorePath());
    }
    void TearDown() override
    {
        // Runs after every test of this fixture, so each of them also proves that its writes
        // stayed out of the machine store.
        EXPECT_EQ(slurp(machineStorePath()), machineBefore) << "programs must never change the machine store";
        ::unsetenv("ORV_ROOT");
        ::unsetenv("ORV_USER_DIR");
    }
    // As a member it outlives TearDown, which still reads the machine store in it.
    orvtest::TempDir tmp;
    std::string machineBefore;
};

TEST(RegistryDataTest, RoundTripKeepsNamesTypesAndDefaultValue)
{
    RegistryData d;
    auto& k = d.ensureKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\History");
    RegistryData::setValue(k, "", RegValue::string("the default"));
    // Mixes backslashes, quotes, a line break, a tab, a control byte and a byte that is not valid
    // UTF-8 by itself. Each must come through escaping and parsing unchanged.
    const RegValue odd = RegValue::string("C:\\mibs\\\"quoted\"\n\ttab\x01 \xe9");
    RegistryData::setValue(k, "File.Name 1", odd);
    RegistryData::setValue(k, "Count", RegValue::integer(-2));
    // The length is given because the data starts with a zero byte; without it the string would be
    // empty.
    RegistryData::setValue(k, "Blob", RegValue::binary(std::string("\0\xff\x10", 3)));
    // A value without content is a removal mark. It stays in the key's list and says that the
    // value is gone.
    RegistryData::setValue(k, "Removed", std::nullopt);
    // The name contains a closing bracket, so the parser must not end the key at the first one it
    // meets.
    d.ensureKey("HKEY_CURRENT_USER\\Software\\X]Y").deleted = true;

    std::string text = d.serialize();
    RegistryData back = RegistryData::parse(text);
    // Writing what was just parsed must give the same text, so repeated rewriting does not alter a
    // store.
    EXPECT_EQ(back.serialize(), text);
    const auto* bk = back.findKey("hkey_local_machine\\software\\corvane\\corvane mib compiler\\HISTORY");
    ASSERT_NE(bk, nullptr);
    // The removal mark counts too: the default, "File.Name 1", "Count", "Blob" and "Removed" make
    // five.
    ASSERT_EQ(bk->values.size(), 5u);
    EXPECT_EQ(*RegistryData::findValue(*bk, ""), RegValue::string("the default"));
    EXPECT_EQ(**RegistryData::findValue(*bk, "file.name 1"), odd);
    // -2 is kept as an unsigned 32-bit number, 2^32 - 2 = 0xFFFFFFFE.
    EXPECT_EQ((*RegistryData::findValue(*bk, "Count"))->number, 0xFFFFFFFEu);
    EXPECT_EQ((*RegistryData::findValue(*bk, "Blob"))->text, std::string("\0\xff\x10", 3));
    // findValue gives a pointer to an optional. The pointer is set here because the entry exists,
    // and the optional is empty because it is a removal.
    EXPECT_FALSE(RegistryData::findValue(*bk, "Removed")->has_value());
    ASSERT_NE(back.findKey("HKEY_CURRENT_USER\\Software\\X]Y"), nullptr);
    EXPECT_TRUE(back.findKey("HKEY_CURRENT_USER\\Software\\X]Y")->deleted);
}

// A key or value named again, in any case, is the one first named: its spelling and place stay,
// the last value read wins.
TEST(RegistryDataTest, RepeatedKeysAndValuesMergeInFileOrder)
{
    // The third header repeats the first key in lower case, "C"=- marks a removed value, and a
    // minus sign after the bracket marks a deleted key.
    RegistryData d = RegistryData::parse("[HKEY_LOCAL_MACHINE\\K]\n\"A\"=\"1\"\n\"b\"=dword:00000002\n"
                                         "[HKEY_LOCAL_MACHINE\\L]\n@=\"l\"\n"
                                         "[hkey_local_machine\\k]\n\"a\"=\"3\"\n\"C\"=-\n"
                                         "[-HKEY_LOCAL_MACHINE\\M]\n[HKEY_LOCAL_MACHINE\\K\\Sub]\n");
    // K, L, M and K\Sub. The deleted M still counts as an entry, and the repeated k does not add
    // one.
    ASSERT_EQ(d.keys().size(), 4u);
    EXPECT_EQ(d.keys()[0].path, "HKEY_LOCAL_MACHINE\\K");
    EXPECT_EQ(d.keys()[1].path, "HKEY_LOCAL_MACHINE\\L");
    const auto* k = d.findKey("HKEY_LOCAL_MACHINE\\K");
    ASSERT_NE(k, nullptr);
    ASSERT_EQ(k->values.size(), 3u);
    EXPECT_EQ(k->values[0].first, "A");
    EXPECT_EQ(k->values[0].second, RegValue::string("3"));
    EXPECT_EQ(k->values[2].first, "C");
    EXPECT_FALSE(k->values[2].second.has_value());
    EXPECT_TRUE(d.findKey("hkey_local_machine\\m")->deleted);

    // Takes K and everything below it, in any case, and leaves its neighbour L alone.
    d.removeTree("HKEY_LOCAL_MACHINE\\k");
    EXPECT_EQ(d.findKey("HKEY_LOCAL_MACHINE\\K"), nullptr);
    EXPECT_EQ(d.findKey("HKEY_LOCAL_MACHINE\\K\\Sub"), nullptr);
    ASSERT_NE(d.findKey("HKEY_LOCAL_MACHINE\\L"), nullptr);
    EXPECT_EQ(*RegistryData::findValue(*d.findKey("HKEY_LOCAL_MACHINE\\L"), ""), RegValue::string("l"));
    // Ensuring a key that is marked deleted brings it back: the same entry loses its mark, so L
    // and M are the two that remain.
    d.ensureKey("HKEY_LOCAL_MACHINE\\m");
    EXPECT_FALSE(d.findKey("HKEY_LOCAL_MACHINE\\M")->deleted);
    EXPECT_EQ(d.keys().size(), 2u);

    // The same for a key of many values.
    std::string text = "[HKEY_LOCAL_MACHINE\\Many]\n";
    // 40 lines share 30 names. "Value 9" is set to 9 and then 39, "Value 29" is set only once, and
    // "Value 5" goes through 5 and 35 before the text "last" replaces it.
    for (int i = 0; i < 40; ++i)
        text += "\"Value " + std::to_string(i % 30) + "\"=dword:" + fmt::format("{:08x}", i) + "\n";
    text += "\"VALUE 5\"=\"last\"\n";
    RegistryData many = RegistryData::parse(text);
    const auto& values = many.findKey("HKEY_LOCAL_MACHINE\\MANY")->values;
    ASSERT_EQ(values.size(), 30u);
    EXPECT_EQ(values[5].first, "Value 5");
    EXPECT_EQ(values[5].second, RegValue::string("last"));
    EXPECT_EQ(values[9].second->number, 39u);
    EXPECT_EQ(values[29].second->number, 29u);
}

TEST(RegistryDataTest, MalformedStoreNamesTheLine)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"a\"=\"b\"\n", "line 1"}, // value before any key
        {"[K]\n\"a\"=\"unterminated\n", "line 2"},
        {"[K]\n\"a\"=dword:123456789\n", "line 2"}, // more than 32 bits
        {"[K]\n\"a\"=dword:xyz\n", "line 2"},
        {"[K]\n\"a\"=hex:0,1\n", "line 2"},
        {"[K]\n\"a\"=hex:01,\n", "line 2"},
        {"[K]\n\"a\"=qword:1\n", "line 2"},
        {"[K]\n\"a\"\"b\"\n", "line 2"},
        {"[K\n", "line 1"},
        {"[K]\n\"a\\q\"=\"x\"\n", "line 2"}, // unknown escape
        {"[K]\n\"a\"=\"x\\x4\"\n", "line 2"},
    };
    for (const auto& [text, where] : cases) {
        try {
            RegistryData::parse(text);
            // Reached only if parse() did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const RegistryError& e) {
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
    }
}

TEST(RegistryDataTest, KeyPathsAreNormalised)
{
    // Outer separators are dropped. In the next cases slashes and doubled separators become single
    // backslashes, and a leading hive name goes.
    EXPECT_EQ(normalizeKeyPath("\\SOFTWARE\\Corvane\\"), "SOFTWARE\\Corvane");
    EXPECT_EQ(normalizeKeyPath("HKEY_LOCAL_MACHINE\\SOFTWARE//Corvane\\\\Orvanto5.1"), "SOFTWARE\\Corvane\\Orvanto5.1");
    EXPECT_EQ(normalizeKeyPath("HKCU"), "");
    // A hive name counts only as a whole path part, so one with an extra letter is an ordinary
    // key.
    EXPECT_EQ(normalizeKeyPath("HKEY_LOCAL_MACHINEX\\a"), "HKEY_LOCAL_MACHINEX\\a");
}

TEST_F(RegistryTest, ReadsTheMachineStoreWithoutRegardToCase)
{
    Registry reg;
    // With false as the second argument a missing key is not created and the call reports failure.
    EXPECT_FALSE(reg.openKey("\\SOFTWARE\\Corvane\\Missing", false));
    ASSERT_TRUE(reg.openKey("\\software\\CORVANE\\orvanto5.1\\databasepath", false));
    EXPECT_EQ(reg.readString("PATH"), "/opt/orv/db/");
    EXPECT_EQ(reg.readString(""), "default text");
    EXPECT_EQ(reg.readString("absent"), "");
    // An absent text reads as empty, but an absent number throws, since no number could stand for
    // "nothing there".
    EXPECT_THROW(reg.readInteger("absent"), RegistryError);

    ASSERT_TRUE(reg.openKey("\\SOFTWARE\\Corvane\\Modules\\ExePath", false));
    EXPECT_EQ(reg.readString("1.3.6.1.4.1.9999.1.2"), "/opt/orv/bin/vsm7421g");
    EXPECT_THROW(reg.readString("Bad Type"), RegistryError) << "a non-text value read as text is an error";
    EXPECT_EQ(reg.readInteger("Bad Type"), 42);
    EXPECT_EQ(reg.valueNames(), (std::vector<std::string>{"1.3.6.1.4.1.9999.1.2", "Bad Type"}));

    ASSERT_TRUE(reg.openKey("\\SOFTWARE\\Corvane", false));
    // Only the direct children, each once and in store order. Orvanto5.1 has no header of its own
    // in the file; it exists through the key below it.
    EXPECT_EQ(reg.keyNames(), (std::vector<std::string>{"Orvanto5.1", "Modules", "Fieldnet"}));
    ASSERT_TRUE(reg.openKey("Fieldnet", false)) << "relative to the open key";
    EXPECT_TRUE(reg.readBool("First Time Running"));
    EXPECT_TRUE(reg.keyExists("\\SOFTWARE"));
    // Unlike readString, which throws for a value of the wrong type, this call gives the default.
    EXPECT_EQ(regReadString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Fieldnet", "First Time Running", "dflt"), "dflt");
}

TEST_F(RegistryTest, WritesGoToTheUserStoreAndOverlayTheMachine)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("\\SOFTWARE\\Corvane\\Fieldnet", false));
    // The key was found in the machine store, but the write lands in the user store and from then
    // on covers the machine's value.
    reg.writeInteger("First Time Running", 0);
    reg.writeString("Last. File Name", "a b.mib");
    EXPECT_FALSE(reg.readBool("First Time Running"));

    struct stat st;
    ASSERT_EQ(::stat(userStorePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the per-user store is private";

    // A key opened "creating it when missing" under the machine hive lands in the user store.
    ASSERT_TRUE(reg.openKey("\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\Recent", true));
    EXPECT_TRUE(reg.valueNames().empty());
    reg.writeString("File1", "x.mib");

    Registry other; // a fresh accessor sees what was written
    ASSERT_TRUE(other.openKey("\\SOFTWARE\\Corvane\\Fieldnet", false));
    EXPECT_EQ(other.readInteger("First Time Running"), 0);
    // "First Time Running" now lies in both stores and must still be listed once.
    EXPECT_EQ(other.valueNames(), (std::vector<std::string>{"First Time Running", "Last. File Name"}));
    EXPECT_TRUE(other.keyExists("\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\Recent"));

    // Removing a machine value hides it; removing the key hides the machine key.
    ASSERT_TRUE(reg.openKey("\\SOFTWARE\\Corvane\\Orvanto5.1\\DatabasePath", false));
    EXPECT_TRUE(reg.deleteValue("Path"));
    EXPECT_FALSE(reg.valueExists("Path"));
    // A hidden value counts as absent, so a second removal has nothing to do and says so.
    EXPECT_FALSE(reg.deleteValue("Path"));
    // What remains is the default value, whose name is empty.
    EXPECT_EQ(reg.valueNames(), std::vector<std::string>{""});
    EXPECT_TRUE(reg.deleteKey("\\SOFTWARE\\Corvane\\Modules"));
    // The key below the deleted one is hidden as well, although the machine store still holds it.
    EXPECT_FALSE(reg.keyExists("\\SOFTWARE\\Corvane\\Modules\\ExePath"));
    reg.openKey("\\SOFTWARE\\Corvane", false);
    // The order is that in which the keys entered the user store. Orvanto5.1 is among them because
    // removing "Path" left a mark there, and Modules is gone because it was deleted.
    EXPECT_EQ(reg.keyNames(), (std::vector<std::string>{"Fieldnet", "Corvane Mib Compiler", "Orvanto5.1"}));

    // The current-user hive is kept apart from the machine hive.
    Registry user(Hive::CurrentUser);
    EXPECT_FALSE(user.keyExists("\\SOFTWARE\\Corvane\\Fieldnet"));

    Registry ro;
    ASSERT_TRUE(ro.openKeyReadOnly("\\SOFTWARE\\Corvane\\Fieldnet"));
    EXPECT_THROW(ro.writeString("x", "y"), RegistryError);
}

// Collects what the registry reports while it lives.
struct ReportedProblems {
    // Puts a collecting reporter in place and keeps the one before it for the destructor to
    // restore. The callback holds this object's address, so the object must not be copied or moved
    // while it is installed.
    ReportedProblems()
    {
        previous = setRegistryReporter([this](const std::string& problem) { problems.push_back(problem); });
    }
    ~ReportedProblems() { setRegistryReporter(previous); }
    std::vector<std::string> problems;
    RegistryReporter previous;
};

TEST_F(RegistryTest, DamagedStoreIsReportedOnceWithFileAndLineAndNeverOverwritten)
{
    for (const std::string store : {"user/registry.reg", "root/etc/registry.reg"}) {
        SCOPED_TRACE(store);
        const std::string before = slurp(tmp.file(store));
        // The unknown type stands on the third line, after a comment and a key, so the comment
        // line must be counted too.
        const std::string damaged = "; a comment\n[K]\n\"a\"=nonsense\n";
        tmp.write(store, damaged);
        ReportedProblems reported;
        const bool userStore = store == "user/registry.reg";
        // A new accessor each time, so reporting only once cannot rest on the state of a single
        // Registry object.
        for (int i = 0; i < 3; ++i) {
            Registry reg;
            if (!userStore) {
                // Without a readable machine store there is nothing to fall back on, so opening a
                // key throws.
                EXPECT_THROW(reg.openKey("\\SOFTWARE\\Corvane\\Fieldnet", false), RegistryError);
                continue;
            }
            // A damaged per-user store hides nothing: the installation's values still apply.
            ASSERT_TRUE(reg.openKey("\\SOFTWARE\\Corvane\\Fieldnet", false));
            EXPECT_EQ(reg.readInteger("First Time Running"), 1);
        }
        EXPECT_EQ(regReadString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Orvanto5.1\\DatabasePath", "Path", "dflt"),
                  userStore ? "/opt/orv/db/" : "dflt");
        // Writing is refused whichever of the two stores is damaged.
        EXPECT_THROW(regWriteString(Hive::LocalMachine, "\\SOFTWARE\\X", "a", "b"), RegistryError);
        EXPECT_EQ(slurp(tmp.file(store)), damaged);
        EXPECT_EQ(reported.problems, std::vector<std::string>{tmp.file(store) + ": line 3: unknown value type"})
            << "reported once, however often it is read";

        // orvreg names the same file and line, once.
        auto r = orvtest::run({orvreg, "get", "\\SOFTWARE\\Corvane\\Fieldnet", "x"});
        EXPECT_EQ(r.exitCode, 1);
        // The tool is a process of its own and reports afresh. With a damaged user store it still
        // looks in the machine store and adds that x is missing; with a damaged machine store it
        // stops after the first message.
        EXPECT_EQ(r.err, "orvreg: " + tmp.file(store) + ": line 3: unknown value type\n" +
                             (userStore ? "orvreg: no value \"x\" under \\SOFTWARE\\Corvane\\Fieldnet\n" : ""));
        // The user store did not exist before this test, so deleting it restores the start and
        // leaves only the machine store damaged in the second round.
        if (store == "root/etc/registry.reg")
            tmp.write(store, before); // the fixture checks the machine store is as it was
        else
            ::unlink(tmp.file(store).c_str());
    }
}

// A store that is not a regular file of a bounded size (a link to a root-only file, a pipe, the
// zero device, a line of 100 MB) is never read: it is named once with its reason, the program (here
// also orvreg) goes on at once, nothing is written over it, and a per-user store so refused hides
// none of the installation's values.
TEST_F(RegistryTest, StoresThatAreNotRegularFilesAreRefusedByNameAndLeftAsTheyAre)
{
    const std::string machineText = slurp(tmp.file("root/etc/registry.reg"));
    for (const std::string store : {"user/registry.reg", "root/etc/registry.reg"}) {
        for (const std::string& kind : orvtest::badFileKinds()) {
            SCOPED_TRACE(store + ": " + kind);
            const bool userStore = store == "user/registry.reg";
            // Puts the unusable file in the store's own place.
            const orvtest::BadFile bad(kind, tmp.file(store));
            {
                // The inner block hands the earlier reporter back before the tool runs.
                ReportedProblems reported;
                EXPECT_EQ(
                    regReadString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Orvanto5.1\\DatabasePath", "Path", "dflt"),
                    userStore ? "/opt/orv/db/" : "dflt");
                EXPECT_THROW(regWriteString(Hive::LocalMachine, "\\SOFTWARE\\X", "a", "b"), RegistryError);
                ASSERT_EQ(reported.problems.size(), 1u);
                EXPECT_NE(reported.problems[0].find(bad.path()), std::string::npos) << reported.problems[0];
            }
            const auto r = orvtest::run({orvreg, "set", "\\SOFTWARE\\X", "a", "b"});
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_NE(r.err.find("orvreg: Cannot read " + bad.path() + ": "), std::string::npos) << r.err;
            // The tool must not go on to a follow-up message that would hide the real cause.
            EXPECT_EQ(r.err.find("no key"), std::string::npos) << "the refusal is the reason: " << r.err;
            EXPECT_TRUE(bad.untouched());
            // The write attempt leaves its lock file beside the user store. No temporary file may
            // be left in either folder.
            const std::vector<std::string> left = userStore
                                                      ? std::vector<std::string>{"registry.reg", "registry.reg.lock"}
                                                      : std::vector<std::string>{"registry.reg"};
            EXPECT_EQ(fileNames(tmp.file(userStore ? "user" : "root/etc")), left) << "nothing half written is left";
            // Clears the place for the next kind of file.
            std::filesystem::remove(bad.path());
        }
    }
    // The loop has removed the machine store, and TearDown compares it with its starting text.
    tmp.write("root/etc/registry.reg", machineText);
}

TEST_F(RegistryTest, StoreWithAByteOrderMarkIsRead)
{
    // The three leading bytes are the UTF-8 byte order mark, which some editors put at the start
    // of a file.
    tmp.write("user/registry.reg",
              "\xEF\xBB\xBF[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Fieldnet]\r\n\"Edited\"=\"yes\"\r\n");
    EXPECT_EQ(regReadString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Fieldnet", "Edited"), "yes");
    EXPECT_THROW(RegistryData::parse("[K]\n\xEF\xBB\xBF\"a\"=\"b\"\n"), RegistryError) << "only at the start";
}

TEST_F(RegistryTest, ChangedStoreIsReadAgain)
{
    // Content of the same size written within one time stamp tick is still seen.
    regWriteString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Fieldnet", "Word", "aaaa");
    std::string text = slurp(userStorePath());
    // Four letters replace four, so the file's size gives no hint that it changed.
    text.replace(text.find("aaaa"), 4, "bbbb");
    tmp.write("user/registry.reg", text);
    EXPECT_EQ(regReadString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Fieldnet", "Word"), "bbbb");
}

// A per-user folder that someone else could have filled is never read or written: with HOME and
// XDG_CONFIG_HOME pointing at a shared place, a planted store with a browser command is refused.
TEST_F(RegistryTest, PerUserFolderOpenToOthersOrOwnedByAnotherUserIsRefused)
{
    ::unsetenv("ORV_USER_DIR");
    // With ORV_USER_DIR unset, the per-user folder is "orvanto" below XDG_CONFIG_HOME, which each
    // case points at a folder of its own. If the store were read, its value would win over the
    // default given below.
    const std::string planted = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvane\\Orvanto5.1\\Commands]\n"
                                "\"Browser\"=\"/tmp/evil %1\"\n";
    // plant brings the folder into a state that must be refused, and problem is the text the
    // refusal must contain.
    struct Case {
        const char* name;
        std::function<void(const std::string& dir)> plant;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"open to all", [](const std::string& d) { ::chmod(d.c_str(), 0777); }, "is open to other users"},
        {"group readable", [](const std::string& d) { ::chmod(d.c_str(), 0750); }, "is open to other users"},
        {"another user's", [](const std::string& d) { ::chown(d.c_str(), 65534, 65534); }, "belongs to another user"},
        {"a link",
         [](const std::string& d) {
             // The real folder keeps its owner and mode under another name, so the link alone is
             // the reason for the refusal.
             std::filesystem::rename(d, d + ".real");
             ::symlink((d + ".real").c_str(), d.c_str());
         },
         "is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (::getuid() != 0 && std::string(c.name) == "another user's")
            continue; // only root can give a folder away
        orvtest::TempDir shared;
        const std::string dir = shared.path() + "/orvanto";
        makeDirs(dir);
        shared.write("orvanto/registry.reg", planted);
        // Done after the store is written, so the folder is complete before its mode, owner or
        // place changes.
        c.plant(dir);
        ::setenv("XDG_CONFIG_HOME", shared.path().c_str(), 1);
        ReportedProblems reported;
        EXPECT_EQ(regReadString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Orvanto5.1\\Commands", "Browser", "safe"),
                  "safe");
        EXPECT_EQ(regReadString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Orvanto5.1\\DatabasePath", "Path"),
                  "/opt/orv/db/")
            << "the installation's values still apply";
        EXPECT_THROW(regWriteString(Hive::LocalMachine, "\\SOFTWARE\\X", "a", "b"), RegistryError);
        EXPECT_EQ(slurp(shared.file("orvanto/registry.reg")), planted);
        // Two reads and a write met the same bad folder, yet it is reported once.
        ASSERT_EQ(reported.problems.size(), 1u);
        EXPECT_NE(reported.problems[0].find(dir + " " + c.problem), std::string::npos) << reported.problems[0];
        try {
            // Asked for directly, the folder has no fallback, so the refusal comes as an exception
            // with the same reason.
            userDir();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
        }
    }
    ::unsetenv("XDG_CONFIG_HOME");
}

// Without HOME the per-user folder is the user's home folder from the password database, never a
// shared place.
TEST(UserDirTest, WithoutHomeTheUsersHomeFolderIsUsed)
{
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    const std::string config = std::string(pw->pw_dir) + "/.config";
    const std::string expected = config + "/orvanto";
    // Noted beforehand, so that only folders this test caused to exist are removed at the end.
    const bool hadConfig = dirExists(config), hadDir = dirExists(expected);
    // The child can clear its variables without touching this process. It leaves through _exit, so
    // the test program's own exit work does not run a second time. Status 0 means the expected
    // folder, 1 another one and 2 an exception.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("ORV_USER_DIR");
        try {
            _exit(userDir() == expected ? 0 : 1);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The inner folder goes first, because rmdir removes only empty folders.
    if (!hadDir)
        ::rmdir(expected.c_str());
    if (!hadConfig)
        ::rmdir(config.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(RegistryTest, ValueWrittenByOneProcessIsReadByAnother)
{
    Registry reg;
    ASSERT_TRUE(reg.openKey("\\SOFTWARE\\Corvane\\Corvane Mib Compiler", true));
    // Opened before the other process writes. The same accessor must see the new value below
    // without being opened again.
    EXPECT_EQ(reg.readString("Input File"), "");

    auto r = orvtest::run({orvreg, "set", "\\SOFTWARE\\Corvane\\Corvane Mib Compiler", "Input File", "/m/A B.mib"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(reg.readString("input file"), "/m/A B.mib");
    r = orvtest::run({orvreg, "set-int", "\\SOFTWARE\\Corvane\\Corvane Mib Compiler", "Input Option", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(reg.readInteger("Input Option"), 2);

    reg.writeString("Back", "from the test");
    r = orvtest::run({orvreg, "get", "\\SOFTWARE\\Corvane\\Corvane Mib Compiler", "Back"});
    EXPECT_EQ(r.out, "from the test\n");
    // A missing value gives exit code 1, which lets a script tell it from an empty text.
    r = orvtest::run({orvreg, "get", "\\SOFTWARE\\Corvane\\Corvane Mib Compiler", "Nothing"});
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    std::vector<pid_t> pids;
    // The writers run side by side on one store, each with its own value name. If two of them read
    // the same old content, the later write would drop the earlier one's value, and fewer than 32
    // would remain.
    for (int i = 0; i < 32; ++i) {
        std::string name = "writer " + std::to_string(i);
        pid_t pid = ::fork();
        if (pid == 0) {
            execl(orvreg.c_str(), orvreg.c_str(), "set", "\\SOFTWARE\\Corvane\\Load", name.c_str(), "v", nullptr);
            // Reached only if the tool could not be started; the status check below then fails.
            _exit(127);
        }
        pids.push_back(pid);
    }
    // Every writer must have finished before the values are counted.
    for (pid_t p : pids) {
        int status = 0;
        ::waitpid(p, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Registry reg;
    ASSERT_TRUE(reg.openKey("\\SOFTWARE\\Corvane\\Load", false));
    EXPECT_EQ(reg.valueNames().size(), 32u);
}

TEST_F(RegistryTest, WriterKilledMidWriteLeavesTheOldContent)
{
    regWriteString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Crash", "Kept", "old value");
    const std::string store = userStorePath();
    const std::string before = slurp(store);

    ::setenv("ORV_REGISTRY_WRITE_STALL", "1", 1);
    // The writer inherits the stall setting. It is unset right after the start, so that later
    // children write normally.
    orvtest::Process writer({orvreg, "set", "\\SOFTWARE\\Corvane\\Crash", "Kept", std::string(4000, 'n')},
                            tmp.path() + "/writer.log");
    ::unsetenv("ORV_REGISTRY_WRITE_STALL");
    // The log line shows that the writer is in the middle of its write. A kill before that would
    // test nothing.
    ASSERT_TRUE(orvtest::waitFor([&] { return slurp(tmp.path() + "/writer.log").find("stalled") != std::string::npos; },
                                 std::chrono::seconds(60)))
        << "the writer stalled mid-write";
    // Kept because the temporary file's name ends in this number, which is needed after the
    // process is gone.
    const int writerPid = writer.pid();
    // New content goes to a temporary file beside the store first, which is why a kill at this
    // point cannot leave the store half written.
    ASSERT_TRUE(std::filesystem::exists(store + ".tmp" + std::to_string(writerPid)));
    ::kill(writerPid, SIGKILL);
    writer.stop();

    EXPECT_EQ(slurp(store), before);
    // The next start removes what the dead writer left, though it only reads; a temporary file of
    // a writer that still runs is left to it.
    const std::string living = store + ".tmp1";
    // The number at the end names the writer. Process 1 is always running, so this file has to
    // count as one still in use.
    tmp.write("user/registry.reg.tmp1", "a writer at work");
    auto read = orvtest::run({orvreg, "get", "\\SOFTWARE\\Corvane\\Crash", "Kept"});
    EXPECT_EQ(read.out, "old value\n") << read.err;
    EXPECT_FALSE(std::filesystem::exists(store + ".tmp" + std::to_string(writerPid))) << "leftover cleared";
    EXPECT_TRUE(std::filesystem::exists(living));
    EXPECT_EQ(regReadString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Crash", "Kept"), "old value");
    // The lock died with the writer: the next write goes through.
    auto r = orvtest::run({orvreg, "set", "\\SOFTWARE\\Corvane\\Crash", "Kept", "new value"});
    // Would fail or hang if the killed writer's lock were still held.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(regReadString(Hive::LocalMachine, "\\SOFTWARE\\Corvane\\Crash", "Kept"), "new value");
    EXPECT_FALSE(std::filesystem::exists(store + ".tmp" + std::to_string(writerPid))) << "leftover cleared";
}

TEST_F(RegistryTest, ToolWritesTheMachineStoreOnlyWhenAsked)
{
    orvtest::TempDir other;
    std::string file = other.path() + "/m.reg";
    // --file names the store to work on. The file does not exist yet, so the first set has to
    // create it.
    auto r = orvtest::run(
        {orvreg, "--file", file, "set", "\\SOFTWARE\\Corvane\\Modules\\IconPath", "1.3.6.1.4.1.1", "/i/a.ico"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = orvtest::run(
        {orvreg, "--file", file, "set", "\\SOFTWARE\\Corvane\\Modules\\IconPath", "1.3.6.1.4.1.1", "/i/b.ico"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = orvtest::run({orvreg, "--file", file, "list", "\\SOFTWARE\\Corvane\\Modules\\IconPath"});
    EXPECT_EQ(r.out, "\"1.3.6.1.4.1.1\"=/i/b.ico\n") << "a re-run replaces, never duplicates";
    r = orvtest::run({orvreg, "--file", file, "keys", "\\SOFTWARE\\Corvane"});
    EXPECT_EQ(r.out, "Modules\n");
    // "12x" is not a whole number. Wrong use of the tool gives exit code 2, set apart from the 1
    // of a failed lookup.
    EXPECT_EQ(orvtest::run({orvreg, "--file", file, "set-int", "\\K", "n", "12x"}).exitCode, 2);
    EXPECT_EQ(orvtest::run({orvreg, "bogus"}).exitCode, 2);
}

} // namespace

namespace {

TEST(InstallRegistryTest, WritesTheValuesProgramsReadAndRerunsCleanly)
{
    orvtest::TempDir tmp;
    // The space in the name shows up any path the script fails to quote.
    const std::string root = tmp.path() + "/inst root";
    makeDirs(root + "/bin");
    // The script is given only the root folder, so the tool is put in that root's bin first.
    std::filesystem::copy_file(orvreg, root + "/bin/orvreg");
    ::chmod((root + "/bin/orvreg").c_str(), 0755);
    const std::string script = orvtest::sourceDir() + "/install/registry.sh";
    auto r = orvtest::run({script, root}, std::chrono::minutes(3));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string first = slurp(root + "/etc/registry.reg");
    r = orvtest::run({script, root}, std::chrono::minutes(3));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(slurp(root + "/etc/registry.reg"), first) << "a second run changes nothing";

    ::setenv("ORV_ROOT", root.c_str(), 1);
    ::setenv("ORV_USER_DIR", (tmp.path() + "/user").c_str(), 1);
    // Reads through the same call the programs use, which finds the new store because ORV_ROOT now
    // names this root.
    auto read = [](const char* key, const char* name) { return regReadString(Hive::LocalMachine, key, name); };
    EXPECT_EQ(read("\\SOFTWARE\\Corvane\\Orvanto5.1\\DatabasePath", "Path"), root + "/db/");
    EXPECT_EQ(read("\\SOFTWARE\\Corvane\\Corvane Mib Compiler\\ExePath", "ExecutePath"), root + "/bin/Kelvrin");
    EXPECT_EQ(read("\\SOFTWARE\\Corvane\\Corvane Mib Browser\\ExePath", "ExecutePath"), root + "/bin/Maskell");
    EXPECT_EQ(read("\\SOFTWARE\\Corvane\\Modules\\ExePath", "1.3.6.1.4.1.32473.10.36.1.11"), root + "/bin/vsm7422");
    Registry reg;
    ASSERT_TRUE(reg.openKey("\\SOFTWARE\\Corvane\\Fieldnet", false));
    EXPECT_EQ(reg.readInteger("First Time Running"), 1);
    // The network manager's App Paths entry leads to bin/MIBs the way the modules build the path.
    std::string app = read("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\orvanto51.exe", "Path");
    // canonical() resolves links and throws for a path that does not exist, so this proves that
    // the registered path, written with backslashes, leads to the real folder.
    EXPECT_EQ(std::filesystem::canonical(resolvePath(app + "\\Orvanto\\5.1\\Bin\\MIBs")).string(),
              std::filesystem::canonical(root + "/bin/MIBs").string());
    // Icons lie two levels below the programs' folder.
    std::string icon = read("\\SOFTWARE\\Corvane\\Modules\\IconPath", "1.3.6.1.4.1.32473.10.36.1.11");
    // Compared as text, since this test never creates the program file.
    EXPECT_EQ(resolvePath(icon + "\\..\\..\\Brantel.EXE"), root + "/bin/Brantel.EXE");
    ::unsetenv("ORV_ROOT");
    ::unsetenv("ORV_USER_DIR");
}

} // namespace

TEST_F(RegistryTest, SettingsReadWithDefaultsAndReportAnUnreadableStoreOnce)
{
    const std::string key = "\\SOFTWARE\\Corvane\\Orvanto5.1\\DatabasePath";
    EXPECT_EQ(readSetting(key, "Path"), "/opt/orv/db/");
    EXPECT_EQ(readSetting(key, "Missing", "fallback"), "fallback");
    // Settings never throw for a wrong type: the number stored here does not read as text, so the
    // fallback is returned. Reading "Path" as an integer below gives 7 in the same way.
    EXPECT_EQ(readSetting("\\SOFTWARE\\Corvane\\Modules\\ExePath", "Bad Type", "text only"), "text only");
    EXPECT_EQ(readSettingInteger("\\SOFTWARE\\Corvane\\Fieldnet", "First Time Running", 7), 1);
    EXPECT_EQ(readSettingInteger(key, "Path", 7), 7);
    EXPECT_TRUE(settingKeyExists(key));
    EXPECT_FALSE(settingKeyExists("\\SOFTWARE\\Corvane\\Nowhere"));

    // A per-user store that cannot be read (a folder in its place): one report, and the
    // installation's values.
    std::vector<std::string> reports;
    // The callback refers to the local list, so the earlier reporter has to be back before this
    // test ends.
    SettingsReporter before = setSettingsReporter([&](const std::string& m) { reports.push_back(m); });
    makeDirs(userStorePath());
    EXPECT_EQ(readSetting(key, "Path", "fallback"), "/opt/orv/db/");
    EXPECT_EQ(readSetting(key, "Missing", "fallback"), "fallback");
    EXPECT_EQ(readSettingInteger("\\SOFTWARE\\Corvane\\Fieldnet", "First Time Running", 7), 1);
    EXPECT_TRUE(settingKeyExists(key));
    setSettingsReporter(before);
    // Four calls met the unreadable store, and only the first may report it.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(userStorePath()), std::string::npos) << reports[0];
    ::rmdir(userStorePath().c_str());
}

namespace {

TEST(SecretBox, SealsUnderAPrivateKeyAndOpensOnlyWithIt)
{
    orvtest::TempDir tmp;
    // The test writes no key file. The box makes one itself, and the mode check below expects it
    // to be readable by its owner only.
    plat::SecretBox box(tmp.file("secret.key"));
    const std::string sealed = box.seal("md5password");
    // Finding the mark at position 0 means that the sealed text starts with it.
    EXPECT_EQ(sealed.rfind("gcm1:", 0), 0u);
    EXPECT_EQ(sealed.find("md5password"), std::string::npos);
    EXPECT_NE(box.seal("md5password"), sealed) << "every seal takes a fresh nonce";
    EXPECT_EQ(box.open(sealed), std::optional<std::string>("md5password"));
    struct stat st {};
    ASSERT_EQ(::stat(tmp.file("secret.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Texts that do not open: written in the clear, changed, sealed under another key, cut short.
    std::string changed = sealed;
    // Swaps in B if the letter is A and A otherwise, so the text is certain to differ from the
    // original by one character.
    changed[changed.size() - 3] = changed[changed.size() - 3] == 'A' ? 'B' : 'A';
    plat::SecretBox other(tmp.file("other.key"));
    // The cut text keeps 12 characters, the five of the mark and seven more. The last entry is the
    // mark with nothing after it.
    for (const std::string& bad :
         {std::string("md5password"), changed, other.seal("md5password"), sealed.substr(0, 12), std::string("gcm1:")})
        EXPECT_EQ(box.open(bad), std::nullopt) << bad;

    // A key file others may read is refused rather than trusted.
    ::chmod(tmp.file("secret.key").c_str(), 0644);
    EXPECT_THROW(box.seal("x"), std::runtime_error);
    // With the key file refused, sealing throws while opening only gives no result, even for a
    // text that opened before.
    EXPECT_EQ(box.open(sealed), std::nullopt);
}

} // namespace
