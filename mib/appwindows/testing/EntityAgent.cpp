#include "EntityAgent.h"

#include <tests/support/TestSupport.h>

#include <fstream>
#include <sstream>

namespace appwindows::testing {

namespace {

// The values of the table by (column, row), what a get or getnext answers and the set's log; the
// protocol's loop is tests/support/pass_persist.py's.
constexpr const char* kScript = R"(import sys
import pass_persist
LOG = sys.argv[1]
EVERY = sys.argv[2] == "1"
BASE = [1, 3, 6, 1, 2, 1, 47, 1, 1, 1, 1]
VALUES = {}
for row in (1, 2):
    VALUES[(3, row)] = ("objectid", ".1.3.6.1.4.1.99.1.%d" % row)
    VALUES[(5, row)] = ("integer", str(2 + row))
    VALUES[(6, row)] = ("integer", str(row - 2))
    VALUES[(7, row)] = ("string", "part %d" % row)
    VALUES[(16, row)] = ("integer", "1")
    if EVERY:
        for column in (8, 9, 10, 12, 13, 17):
            VALUES[(column, row)] = ("string", "")
        VALUES[(11, row)] = ("string", "SN-%d" % row)
        VALUES[(15, row)] = ("string", "AS-%d" % row)
        VALUES[(18, row)] = ("string", "urn:row:%d" % row)
# Row 1: values of other types than their objects'.
VALUES[(2, 1)] = ("integer", "5")
VALUES[(4, 1)] = ("string", "abc")
VALUES[(14, 1)] = ("integer", "99")
VALUES[(2, 2)] = ("string", "backplane")
VALUES[(4, 2)] = ("integer", "1")
VALUES[(14, 2)] = ("string", "spare")
SERVED = sorted(BASE + [c, r] for (c, r) in VALUES)

def answer(command, asked):
    for oid in SERVED:
        if (command == "get" and oid == asked) or (command == "getnext" and oid > asked):
            kind, value = VALUES[(oid[-2], oid[-1])]
            return oid, kind, value
    return None

def store(oid, value):
    with open(LOG, "a") as log:
        log.write(oid + " " + value + "\n")
    return "DONE"

pass_persist.serve(answer, store)
)";

} // namespace

EntityAgentScript::EntityAgentScript(const std::string& folder, bool everyColumn)
    : script_(folder + "/entity_agent.py"), log_(folder + "/entity_sets.log")
{
    std::ofstream(script_, std::ios::trunc) << PassPersistPrologue() << kScript;
    std::ofstream(log_, std::ios::trunc);
    // The line names the log and the table's shape after the script.
    script_ += " " + log_ + (everyColumn ? " 1" : " 0");
}

std::string EntityAgentScript::configLine() const
{
    return "pass_persist .1.3.6.1.2.1.47.1.1.1 /usr/bin/python3 " + script_;
}

std::vector<std::string> EntityAgentScript::sets() const
{
    std::vector<std::string> out;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

void EntityAgentScript::clearSets() const
{
    std::ofstream(log_, std::ios::trunc);
}

std::string PassPersistPrologue()
{
    return "import sys\nsys.path.insert(0, \"" + orvtest::sourceDir() + "/tests/support\")\n";
}

std::string EntityAgentScript::Oid(int column, int row)
{
    return "1.3.6.1.2.1.47.1.1.1.1." + std::to_string(column) + "." + std::to_string(row);
}

} // namespace appwindows::testing
