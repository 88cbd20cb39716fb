#pragma once
// An agent for the tests of a walk while it runs: the test's own agent (simswitch, on Net-SNMP's
// agent library, at 127.0.0.1) serving IF-MIB's ifTable with ifIndex and ifMtu columns of rows 1,
// 2, 3 ... without end (each cell its row's number), ifDescr in its first rows and an object after
// the table, so that a walk of the table goes on until it is stopped. It answers at once from its
// start on.
#include <tests/support/TestSupport.h>

namespace appwindows::testing {

class EndlessTableAgent {
public:
    // The rows of ifDescr; the other columns but ifIndex and ifMtu hold none.
    static constexpr int kDescribedRows = 3;

    EndlessTableAgent();

private:
    orvtest::SimSwitch agent_;
};

} // namespace appwindows::testing
