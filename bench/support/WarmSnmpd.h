#pragma once
// Net-SNMP's snmpd for the table walks, in the benchmark's private network namespace: its ifTable
// made long by veth pairs, and warmed before any walk is timed.
#include <tests/support/TestSupport.h>

#include <memory>

namespace orvbench {

// Makes `pairs` veth pairs (ifTable then has a row for each of their 2 * `pairs` interfaces and
// loopback), starts snmpd and walks ifIndex once: the agent loads its interface table on the first
// request, which no timed walk is to pay. Null, with a message, when the interfaces could not be
// made.
std::unique_ptr<orvtest::Snmpd> startWarmSnmpd(int pairs);

} // namespace orvbench
