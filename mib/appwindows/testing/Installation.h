#pragma once
// A private installation for one test: per-user store, runtime folder and root in a temporary
// folder, and a fresh MIB database (with its SMIDB folder) that the compiler's settings point at.
// While it lives, the time-outs the programs fix themselves (cvsnmp::FixedTimeoutSeconds: the
// browser's query window as it opens, its add dialog, the contact test, Get Walk, a query window
// while nothing is stored) are a minute: a busy machine does not time out an agent that answers.
#include <mib/compiler/tests/StoreFixture.h>

#include <memory>
#include <optional>
#include <string>

namespace appwindows::testing {

class Installation {
public:
    Installation();
    ~Installation();

    // A MIB module the project carries for its tests (SNMPv2-MIB, IF-MIB, IANAifType-MIB ...).
    static std::string mib(const std::string& name);
    // The database file, its folder and the SMIDB source folder.
    std::string databasePath() const { return fresh->path; }
    std::string sourceFolder() const { return fresh->sourceFolder + "/"; }
    // Rows of a statement, by the sqlite3 tool.
    std::string q(const std::string& sql) const { return mibctest::Sqlite(fresh->path, sql); }
    // The per-user store's text.
    std::string userStore() const;

    orvtest::TempDir tmp;
    std::unique_ptr<mibctest::FreshDatabase> fresh;
};

// While it lives, the time-outs the programs fix themselves are `seconds` (empty: the programs'
// own), for a test of such a time-out; then what they were.
class FixedTimeouts {
public:
    explicit FixedTimeouts(const std::string& seconds);
    ~FixedTimeouts();
    FixedTimeouts(const FixedTimeouts&) = delete;
    FixedTimeouts& operator=(const FixedTimeouts&) = delete;

private:
    std::optional<std::string> before_;
};

// A per-user store that cannot be used, for a program's start: the values the test wrote to the
// per-user store become the installation's own (the machine store), then the store is spoiled.
// Returns the problem a program must name.
enum class SpoiledStore { FolderOpenToOthers, Damaged };
std::string SpoilUserStore(Installation& inst, SpoiledStore how);

// Starts a program in the installation's bin/ folder, waits until its window titled `title` is
// up (or the program has ended), ends it with SIGTERM and returns its exit status (-1: it did
// not end) and its standard error.
struct ProgramEnd {
    int status = -1;
    bool windowShown = false;
    std::string err;
};
ProgramEnd RunUntilWindowThenTerminate(Installation& inst, const std::string& program, const std::string& title);
// How often `part` occurs in `text`.
std::size_t Count(const std::string& text, const std::string& part);

// Stores the SNMP settings the main window loads at start-up: agent 127.0.0.1 with the read
// community, the version ("0" v1, "1" v2c, other v3) and, with a user, that user's protocols as
// the configuration dialog stores them, as list indexes (authProtocol "1" HMAC-MD5, "2" HMAC-SHA;
// "1" CBC-DES privacy; "2" authPriv), and passwords.
struct SnmpSettings {
    const char* version;
    const char* community;
    const char* user;
    const char* authProtocol;
    const char* authPassword;
    const char* privPassword;
};
void StoreSnmpSettings(const SnmpSettings& s);

} // namespace appwindows::testing
