#pragma once
// An agent for the walk tests whose answers stop moving forward, as some real agents' do: the
// test's own agent (simswitch, on Net-SNMP's agent library, at 127.0.0.1) serving five rows of
// IF-MIB's ifTable, every column in its own type but ifPhysAddress, a text that is no MAC address.
// By the mode set, a GetNext of a column's last row is answered with the column's first row again
// (Loop), with the last row again (Repeat), or with what follows it (Ends). The agent answers at
// once from its start on, and logs every request it takes, so that a test counts the requests at
// the agent.
#include <tests/support/TestSupport.h>

#include <string>

namespace appwindows::testing {

class StuckAgent {
public:
    enum class Mode { Ends, Loop, Repeat };
    static constexpr int kRows = 5;

    StuckAgent();

    // The mode of the answers from now on; the requests are counted from here.
    void SetMode(Mode mode);
    // How many GetNext and get-bulk requests asked about an object of ifEntry's column (1 ifIndex
    // ... 22 ifSpecific), or of the column itself, since the mode was set. Counted by request id:
    // a request the program sent again after its time-out counts once.
    int Requests(int column) const;

private:
    orvtest::SimSwitch agent_;
    std::size_t from_ = 0;
};

// The modes whose walks stop moving forward, each with its name for a test's trace.
struct StuckMode {
    StuckAgent::Mode mode;
    const char* name;
};
inline constexpr StuckMode kStuckModes[] = {{StuckAgent::Mode::Loop, "loops back"},
                                            {StuckAgent::Mode::Repeat, "repeats"}};

} // namespace appwindows::testing
