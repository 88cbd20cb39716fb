#include "EndlessTable.h"

#include <string>

namespace appwindows::testing {

namespace {

constexpr const char* kEndlessEntry = "1.3.6.1.2.1.2.2.1";

orvtest::AgentData EndlessIfTableData()
{
    orvtest::AgentData data;
    for (int row = 1; row <= EndlessTableAgent::kDescribedRows; ++row)
        data.snmprec +=
            std::string(kEndlessEntry) + ".2." + std::to_string(row) + "|4|port " + std::to_string(row) + "\n";
    // ipForwarding: the walk of a column that ends answers past the table.
    data.snmprec += "1.3.6.1.2.1.4.1.0|2|1\n";
    // ifIndex and ifMtu: a walk that asks the index column, and one that takes the index from the
    // other columns' rows, go on alike.
    data.rules = std::string("endless ") + kEndlessEntry + ".1\nendless " + kEndlessEntry + ".4\n";
    return data;
}

} // namespace

EndlessTableAgent::EndlessTableAgent() : agent_(EndlessIfTableData(), orvtest::SimSwitchOptions{}) {}

} // namespace appwindows::testing
