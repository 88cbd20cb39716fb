/*
 * Keeps one simulated agent whose table is built once as data text, and steers its GetNext answers
 * afterwards with control commands. SetMode drops the earlier overrides, sets new ones on the last
 * row of each column and marks how long the request log is; Requests looks only at what came after
 * that mark. A test therefore sets the mode before the walk it wants to count.
 */
#include "StuckAgent.h"

#include <stdexcept>

namespace appwindows::testing {

namespace {

constexpr const char* kIfEntry = "1.3.6.1.2.1.2.2.1";
constexpr int kColumns = 22;

std::string Object(int column, int row)
{
    return std::string(kIfEntry) + "." + std::to_string(column) + "." + std::to_string(row);
}

// ifEntry's 22 columns in their types (the data's tags), five rows each.
orvtest::AgentData IfTable()
{
    orvtest::AgentData data;
    for (int column = 1; column <= kColumns; ++column) {
        for (int row = 1; row <= StuckAgent::kRows; ++row) {
            std::string value;
            switch (column) {
            case 1: value = "2|" + std::to_string(row); break;
            case 2: value = "4|port " + std::to_string(row); break;
            case 6: value = "4|no MAC " + std::to_string(row); break;
            case 3:
            case 4:
            case 7:
            case 8: value = "2|1"; break;
            case 5:
            case 21: value = "66|" + std::to_string(100 * row); break;
            case 9: value = "67|" + std::to_string(100 * row); break;
            case 22: value = "6|0.0"; break;
            default: value = "65|" + std::to_string(100 * row);
            }
            data.snmprec += Object(column, row) + "|" + value + "\n";
        }
    }
    return data;
}

} // namespace

StuckAgent::StuckAgent() : agent_(IfTable(), orvtest::SimSwitchOptions{}) {}

void StuckAgent::SetMode(Mode mode)
{
    auto control = [this](const std::string& command) {
        const std::string answer = agent_.control(command);
        if (answer != "ok")
            throw std::runtime_error("the stuck agent took no \"" + command + "\": " + answer);
    };
    control("next off");
    // Ends skips the loop, so no override is set. For column 3, Loop names ifEntry.3.1 as the
    // successor of ifEntry.3.5, while Repeat names ifEntry.3.5 as its own successor.
    for (int column = 1; column <= kColumns && mode != Mode::Ends; ++column)
        control("next " + Object(column, kRows) + " " + Object(column, mode == Mode::Loop ? 1 : kRows));
    from_ = agent_.pdus().size();
}

int StuckAgent::Requests(int column) const
{
    std::vector<orvtest::AgentPdu> pdus = agent_.pdus();
    // Trims a local copy, so later calls count from the same mark: with from_ 7 and 9 logged, the
    // last 2 remain. The minimum keeps the erase inside a shorter log.
    pdus.erase(pdus.begin(), pdus.begin() + long(std::min(from_, pdus.size())));
    return orvtest::SimSwitch::requestCount(pdus, {"getnext", "getbulk"},
                                            std::string(kIfEntry) + "." + std::to_string(column));
}

} // namespace appwindows::testing
