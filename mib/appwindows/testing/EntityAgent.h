#pragma once
// An agent for the SNMP windows' tests that answers some values in types their objects do not
// have: a pass_persist script for Net-SNMP's snmpd serving two rows of ENTITY-MIB's
// entPhysicalTable. Row 1 answers an INTEGER for entPhysicalDescr and entPhysicalAlias and an OCTET
// STRING for entPhysicalContainedIn; row 2 answers every column in its own type. Every Set the agent
// hands to the script is written to a log, one line per variable.
#include <string>
#include <vector>

namespace appwindows::testing {

// The lines a pass_persist script of the tests starts with: they let it import the protocol's
// loop (tests/support/pass_persist.py).
std::string PassPersistPrologue();

class EntityAgentScript {
public:
    // The script and its log go into `folder`. With `everyColumn` false the table has no
    // entPhysicalSerialNum, entPhysicalAssetID and entPhysicalUris (so no row has those values),
    // nor the revisions, makers' names and dates; otherwise those hold "SN-<row>", "AS-<row>",
    // "urn:row:<row>" and empty strings.
    EntityAgentScript(const std::string& folder, bool everyColumn);

    // The snmpd.conf line that hands entPhysicalTable to the script.
    std::string configLine() const;
    // The Sets received, in order: "OID TYPE VALUE" each (OIDs numeric, with a leading dot).
    std::vector<std::string> sets() const;
    void clearSets() const;

    // The OID of a column of entPhysicalEntry at a row ("1.3.6.1.2.1.47.1.1.1.1.<column>.<row>").
    static std::string Oid(int column, int row);

private:
    std::string script_;
    std::string log_;
};

} // namespace appwindows::testing
