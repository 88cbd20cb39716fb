#include "StuckAgent.h"

#include <fstream>

namespace appwindows::testing {

namespace {

// The values by column (ifEntry's 22, in their types) and the loop of the pass_persist protocol.
// The mode file is read at every request, so that one agent serves each mode in turn.
constexpr const char* kStuckScript = R"(import sys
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
        text = str(row)
    elif column == 2:
        text = "port %d" % row
    elif column == 6:
        text = "no MAC %d" % row
    elif column == 22:
        text = ".0.0"
    elif kind == "integer":
        text = "1"
    else:
        text = str(100 * row)
    return kind, text

def key(text):
    return [int(x) for x in text.strip().strip(".").split(".") if x]

def show(oid):
    kind, text = value(oid[-2], oid[-1])
    out.write("." + ".".join(map(str, oid)) + "\n" + kind + "\n" + text + "\n")

out = sys.stdout
for line in sys.stdin:
    command = line.strip()
    if command == "PING":
        out.write("PONG\n")
    elif command in ("get", "getnext"):
        asked = key(sys.stdin.readline())
        found = None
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
        if found:
            show(found)
        else:
            out.write("NONE\n")
    elif command == "set":
        sys.stdin.readline()
        sys.stdin.readline()
        out.write("not-writable\n")
    out.flush()
)";

constexpr const char* kIfEntry = "1.3.6.1.2.1.2.2.1";

} // namespace

StuckAgentScript::StuckAgentScript(const std::string& folder)
    : script_(folder + "/stuck_agent.py"), mode_(folder + "/stuck_agent.mode"), log_(folder + "/stuck_agent.log")
{
    std::ofstream(script_, std::ios::trunc) << kStuckScript;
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
