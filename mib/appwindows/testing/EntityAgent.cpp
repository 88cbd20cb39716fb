#include "EntityAgent.h"

#include <fstream>
#include <sstream>

namespace appwindows::testing {

namespace {

// The values of the table by (column, row) and the loop of the pass_persist protocol: PING, get,
// getnext and set, each answered on its own lines.
constexpr const char* kScript = R"(import sys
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

def key(text):
    return [int(x) for x in text.strip().strip(".").split(".") if x]

def show(oid):
    kind, value = VALUES[(oid[-2], oid[-1])]
    out.write("." + ".".join(map(str, oid)) + "\n" + kind + "\n" + value + "\n")

out = sys.stdout
for line in sys.stdin:
    command = line.strip()
    if command == "PING":
        out.write("PONG\n")
    elif command in ("get", "getnext"):
        asked = key(sys.stdin.readline())
        found = None
        for oid in SERVED:
            if (command == "get" and oid == asked) or (command == "getnext" and oid > asked):
                found = oid
                break
        if found:
            show(found)
        else:
            out.write("NONE\n")
    elif command == "set":
        oid = sys.stdin.readline().strip()
        value = sys.stdin.readline().strip()
        with open(LOG, "a") as log:
            log.write(oid + " " + value + "\n")
        out.write("DONE\n")
    out.flush()
)";

} // namespace

EntityAgentScript::EntityAgentScript(const std::string& folder, bool everyColumn)
    : script_(folder + "/entity_agent.py"), log_(folder + "/entity_sets.log")
{
    std::ofstream(script_, std::ios::trunc) << kScript;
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

std::string EntityAgentScript::Oid(int column, int row)
{
    return "1.3.6.1.2.1.47.1.1.1.1." + std::to_string(column) + "." + std::to_string(row);
}

} // namespace appwindows::testing
