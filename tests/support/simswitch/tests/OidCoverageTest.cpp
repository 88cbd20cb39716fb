// Every object a module program asks for is in its model's data: each OID of each descriptor
// table goes to the simulated switch (a Get of ".0" for scalars, a Get of the object named
// itself, a GetNext inside the column for tables), and an OID the data lacks fails the test.
#include <modules/brantel/BrantelTables.h>
#include <modules/common/ModuleTables.h>
#include <modules/vsm7421g/Tables.h>
#include <modules/vsm7422/Vsm7422Tables.h>
#include <modules/vsm9000/ChassisTables.h>
#include <modules/vsm9000/ChassisVlanTables.h>
#include <plat/Text.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

struct ModuleData {
    const char* model;
    std::vector<modules::ModuleTable> tables;
};

// An OID as Net-SNMP's tools print it (".1.3.6..."), without its leading dot and trailing blanks.
std::string oidText(std::string_view text)
{
    std::string s(plat::trimmedRight(text, "\n "));
    if (!s.empty() && s[0] == '.')
        s.erase(0, 1);
    return s;
}

// The value types Net-SNMP's tools name for a display type.
std::vector<std::string> typesOf(uint8_t displayType)
{
    switch (displayType) {
    case devlib::CV_TYPE_BOOL:
    case devlib::CV_TYPE_INTEGER: return {"INTEGER"};
    case devlib::CV_TYPE_OID: return {"OID"};
    case devlib::CV_TYPE_IPADDRESS: return {"IpAddress"};
    case devlib::CV_TYPE_COUNTER: return {"Counter32"};
    case devlib::CV_TYPE_GAUGE: return {"Gauge32"};
    case devlib::CV_TYPE_TIMETICKS: return {"Timeticks"};
    default: return {"STRING", "Hex-STRING"};
    }
}

// The OID the agent answered with (numeric) and its value's type, or the tool's complaint.
std::pair<std::string, std::string> answered(const std::string& tool, const std::string& oid)
{
    // Answered: a long time-out, for a busy machine may keep the agent from a processor.
    auto r = orvtest::snmpTool(tool, {"-v1", "-c", "public", "-t", "60", "-r", "0", "-On", "127.0.0.1", oid},
                               std::chrono::minutes(2));
    if (r.exitCode != 0)
        return {"error: " + r.out + r.err, ""};
    // ".1.3.6... = TYPE: value"
    const size_t eq = r.out.find(" = ");
    const size_t colon = r.out.find(':', eq);
    if (eq == std::string::npos || colon == std::string::npos)
        return {"unreadable: " + r.out, ""};
    return {oidText(r.out.substr(0, eq)), r.out.substr(eq + 3, colon - eq - 3)};
}

void expectObject(const std::string& tool, const std::string& request, const std::string& expected, bool prefix,
                  const devlib::OidDescriptor& row, const std::string& where)
{
    const auto [oid, type] = answered(tool, request);
    if (prefix)
        EXPECT_EQ(0u, oid.rfind(expected, 0)) << where << " " << request << ": " << oid;
    else
        EXPECT_EQ(expected, oid) << where;
    const auto types = typesOf(row.type);
    EXPECT_NE(types.end(), std::find(types.begin(), types.end(), type)) << where << " " << request << ": " << type;
}

TEST(ModuleOidCoverageTest, EveryTableObjectIsInTheModelsData)
{
    const ModuleData modules[] = {{"vsm7421g", vsm7421g::ModuleTables()},
                                  {"vsm9000", vsm9000::ModuleTables()},
                                  {"vsm9000", vsm9000::VlanModuleTables()},
                                  {"vsm7422", vsm7422::ModuleTables()},
                                  {"vsm7422", brantel::ModuleTables()}};
    for (const ModuleData& m : modules) {
        orvtest::SimSwitch agent(m.model);
        for (const modules::ModuleTable& t : m.tables) {
            for (const devlib::OidDescriptor* row = t.table; row->oid; ++row) {
                const std::string oid = row->oid;
                if (oid.empty())
                    continue; // an index row: its value comes from the instance
                const std::string where = std::string(m.model) + " " + t.name + " " + row->name;
                switch (t.reach) {
                case modules::TableReach::Scalar:
                    expectObject("snmpget", oid + ".0", oid + ".0", false, *row, where);
                    break;
                case modules::TableReach::Exact: expectObject("snmpget", oid, oid, false, *row, where); break;
                case modules::TableReach::Column: expectObject("snmpgetnext", oid, oid + ".", true, *row, where); break;
                }
            }
        }
    }
}

} // namespace
