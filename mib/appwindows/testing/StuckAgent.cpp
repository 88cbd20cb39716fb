#include "StuckAgent.h"

#include "EntityAgent.h"

#include <fstream>

namespace appwindows::testing {

namespace {

// The values by column (ifEntry's 22, in their types) and what a get or getnext answers; the
// protocol's loop is tests/support/pass_persist.py's. The mode file is read at every request, so
// that one agent serves each mode in turn.
constexpr const char* kStuckScript = R"(import sys
import pass_persist
MODE = sys.argv[1]
LOG = sys.argv[2]
ROWS = 5
ENTRY = [1, 3, 6, 1, 2, 1, 2, 2, 1]
TYPES = {1: "integer", 2: "string", 3: "integer", 4: "integer", 5: "gauge", 6: "string", 7: "integer",
         8: "integer", 9: "timeticks", 21: "gauge", 22: "objectid"}
SERVED = [ENTRY + [c, r] for c in range(1, 23) for r in range(1, ROWS + 1)]

def value(column, row):
    kind = TYPES.get(column, "counter")
    if column == 1:
        return kind, str(row)
    if column == 2:
        return kind, "port %d" % row
    if column == 6:
        return kind, "no MAC %d" % row
    if column == 22:
        return kind, ".0.0"
    return kind, "1" if kind == "integer" else str(100 * row)

def answer(command, asked):
    if command == "get":
        found = asked if asked in SERVED else None
    else:
        with open(LOG, "a") as log:
            log.write(".".join(map(str, asked)) + "\n")
        with open(MODE) as m:
            mode = m.read().strip()
        if asked in SERVED and asked[-1] == ROWS and mode != "ends":
            found = asked[:-1] + [1] if mode == "loop" else asked
        else:
            found = next((oid for oid in SERVED if oid > asked), None)
    return (found,) + value(found[-2], found[-1]) if found else None

pass_persist.serve(answer)
)";

constexpr const char* kIfEntry = "1.3.6.1.2.1.2.2.1";

} // namespace

StuckAgentScript::StuckAgentScript(const std::string& folder)
    : script_(folder + "/stuck_agent.py"), mode_(folder + "/stuck_agent.mode"), log_(folder + "/stuck_agent.log")
{
    std::ofstream(script_, std::ios::trunc) << PassPersistPrologue() << kStuckScript;
    SetMode(Mode::Ends);
}

std::string StuckAgentScript::configLine() const
{
    return "pass_persist .1.3.6.1.2.1.2.2.1 /usr/bin/python3 " + script_ + " " + mode_ + " " + log_;
}

void StuckAgentScript::SetMode(Mode mode) const
{
    std::ofstream(mode_, std::ios::trunc) << (mode == Mode::Loop ? "loop" : mode == Mode::Repeat ? "repeat" : "ends");
    std::ofstream(log_, std::ios::trunc);
}

int StuckAgentScript::Requests(int column) const
{
    const std::string prefix = std::string(kIfEntry) + "." + std::to_string(column);
    int n = 0;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);)
        if (line == prefix || line.rfind(prefix + ".", 0) == 0)
            ++n;
    return n;
}

} // namespace appwindows::testing
