#pragma once
// An agent for the walk tests whose answers stop moving forward, as some real agents' do: a
// pass_persist script for Net-SNMP's snmpd serving five rows of IF-MIB's ifTable, every column in
// its own type but ifPhysAddress, a text that is no MAC address. By the mode set, a GetNext of a
// column's last row is answered with the column's first row again (Loop), with the last row again
// (Repeat), or with what follows it (Ends). Every GetNext the agent hands to the script is written
// to a log, so that a test counts the requests at the agent.
#include <string>

namespace appwindows::testing {

class StuckAgentScript {
public:
    enum class Mode { Ends, Loop, Repeat };
    static constexpr int kRows = 5;

    // The script, its mode and its log go into `folder`.
    explicit StuckAgentScript(const std::string& folder);

    // The snmpd.conf line that hands ifEntry to the script.
    std::string configLine() const;
    // The mode of the answers from now on; the log is emptied.
    void SetMode(Mode mode) const;
    // How many GetNext requests asked about an object of ifEntry's column (1 ifIndex ... 22
    // ifSpecific), or of the column itself, since the mode was set.
    int Requests(int column) const;

private:
    std::string script_;
    std::string mode_;
    std::string log_;
};

// The modes whose walks stop moving forward, each with its name for a test's trace.
struct StuckMode {
    StuckAgentScript::Mode mode;
    const char* name;
};
inline constexpr StuckMode kStuckModes[] = {{StuckAgentScript::Mode::Loop, "loops back"},
                                            {StuckAgentScript::Mode::Repeat, "repeats"}};

} // namespace appwindows::testing
