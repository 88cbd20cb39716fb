/*
 * Prepares snmpd in a fixed order: the interfaces are made first, so that the one untimed walk
 * after the agent's start already meets the full table.
 */
#include "WarmSnmpd.h"

#include "ProcessWalk.h"

#include <chrono>
#include <cstdio>

namespace orvbench {

std::unique_ptr<orvtest::Snmpd> startWarmSnmpd(int pairs)
{
    if (!makeInterfaces(pairs)) {
        std::fprintf(stderr, "could not make the interfaces of the table\n");
        return nullptr;
    }
    auto agent = std::make_unique<orvtest::Snmpd>();
    orvtest::snmpTool("snmpwalk", {"-v1", "-c", "public", "-t", "10", "127.0.0.1", "1.3.6.1.2.1.2.2.1.1"},
                      std::chrono::seconds(60));
    return agent;
}

} // namespace orvbench
