#pragma once
// An agent for the SNMP windows' tests that answers some values in types their objects do not
// have: two rows of ENTITY-MIB's entPhysicalTable, served by the test's own agent (simswitch, on
// Net-SNMP's agent library) to which snmpd hands the table (its proxy), so that the rest of the
// MIB is snmpd's. Row 1 answers an INTEGER for entPhysicalDescr and entPhysicalAlias and an OCTET
// STRING for entPhysicalContainedIn; row 2 answers every column in its own type. Every Set of the
// table is answered as taken, whatever its type, stored nowhere and logged. Both agents answer at
// once from their start on.
#include <tests/support/TestSupport.h>

#include <string>
#include <vector>

namespace appwindows::testing {

class EntityAgent {
public:
    // With `everyColumn` false the table has no entPhysicalSerialNum, entPhysicalAssetID and
    // entPhysicalUris (so no row has those values), nor the revisions, makers' names and dates;
    // otherwise those hold "SN-<row>", "AS-<row>", "urn:row:<row>" and empty strings.
    explicit EntityAgent(bool everyColumn);

    // The snmpd.conf line that hands entPhysicalTable to this agent.
    std::string configLine() const;
    // The Sets received since the last clearSets, in order, one line per variable: "OID TYPE
    // VALUE" (OIDs numeric with a leading dot; a string as `string "text"`, an INTEGER as
    // `integer N`).
    std::vector<std::string> sets() const;
    void clearSets();

    // The OID of a column of entPhysicalEntry at a row ("1.3.6.1.2.1.47.1.1.1.1.<column>.<row>").
    static std::string Oid(int column, int row);

private:
    orvtest::SimSwitch agent_;
    std::size_t from_ = 0;
};

} // namespace appwindows::testing
