#pragma once
// Net-SNMP's snmpd for the table walks, in the benchmark's private network namespace: its ifTable
// made long by veth pairs, and warmed before any walk is timed.
#include "ProcessWalk.h"

#include <tests/support/TestSupport.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace orvbench {

// Makes `pairs` veth pairs (ifTable then has a row for each of their 2 * `pairs` interfaces and
// loopback), starts snmpd and walks ifIndex once: the agent loads its interface table on the first
// request, which no timed walk is to pay. Null, with a message, when the interfaces could not be
// made.
inline std::unique_ptr<orvtest::Snmpd> startWarmSnmpd(int pairs)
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
