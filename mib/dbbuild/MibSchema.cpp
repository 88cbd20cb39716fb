/*
 * Holds the field lists of the MIB database's fixed tables and binds each list to its table name.
 * A TableLayout keeps only a span over its constexpr array, so the arrays must live as long as the
 * layouts; at namespace scope both last for the whole program. fixedTables() hands out the layouts
 * in creation order, and findField() searches one layout by field name. An entry's place in its
 * array is its column position, so moving an entry changes the stored format.
 */
#include "MibSchema.h"

#include <strings.h>

namespace mibdb {
namespace {

constexpr FieldType T = FieldType::Text;
constexpr FieldType I = FieldType::Integer;
constexpr FieldType M = FieldType::Memo;

constexpr FieldDef creatorMetaBase[] = {
    {"Module_Name", T, 80},   {"Snmp_Version", I, 0}, {"Root_Node_Type", I, 0},
    {"Imported_From", T, 50}, {"Root_Label", T, 50},
};

constexpr FieldDef metaBase[] = {
    {"Module_Name", T, 80},  {"Root_ID", T, 60},     {"Imported_Module", T, 120},
    {"Source_Path", T, 140}, {"Snmp_Version", I, 0}, {"Import_Detail", M, 0},
};

constexpr FieldDef complianceComponent[] = {
    {"Module_Name", T, 50},      {"Component_Name", T, 50}, {"Type", I, 0},        {"MinAccess", T, 30},
    {"Component_Syntax", T, 50}, {"Write_Syntax", T, 50},   {"Description", M, 0}, {"Idx", I, 0},
};

constexpr FieldDef complianceModule[] = {
    {"Module_Comp_Name", T, 50},
    {"Mandatory_Group", T, 255},
    {"Module_Name", T, 60},
    {"Idx", I, 0},
};

constexpr FieldDef compliance[] = {
    {"Module_Comp_Name", T, 50},
    {"Status", T, 25},
    {"Description", M, 0},
};

constexpr FieldDef moduleIdentity[] = {
    {"Module_Identity_Name", T, 50}, {"Last_Updated", T, 50}, {"Organization", T, 250},
    {"ContactInfo", T, 250},         {"Description", M, 0},
};

// Description must stay the fifth entry: kDescriptionPos is 4, counted from 0.
constexpr FieldDef trapSample[] = {
    {"Name", T, 50},
    {"Type", I, 0},
    {"MIB_Module_Name", T, 50},
    {"Number", I, 0},
    {"Description", M, 0},
    {"Enterprise", T, 50},
    {"Variables", T, 50},
    {"Numerical_Syntax", I, 0},
    {"Base_Syntax", I, 0},
    {"Composed_Syntax", I, 0},
    {"Status", T, 50},
    {"Size_List", M, 0},
    {"Display_Hint", T, 150},
    {"Reference", T, 250},
    {"Version", I, 0},
};

// Sequence_Clause and Index_Clause must stay at positions 15 and 16, counted from 0, to agree with
// kSequenceClausePos and kIndexClausePos; a field added before them would shift both.
constexpr FieldDef workingDatabase[] = {
    {"Label", T, 80},
    {"OID", M, 0},
    {"Parent_OID", M, 0},
    {"Mib_Syntax", I, 0},
    {"MIB_Size", I, 0},
    {"Max_Value", I, 0},
    {"Min_Value", I, 0},
    {"Access", I, 0},
    {"Status", I, 0},
    {"MIB_Value", T, 50},
    {"MIB_Index", T, 50},
    {"Description", M, 0},
    {"ref", M, 0},
    {"DefVal", T, 100},
    {"MIB_Module_Name", T, 50},
    {"Sequence_Clause", M, 0},
    {"Index_Clause", T, 100},
    {"Composed_Syntax", T, 50},
    {"Define_Type", I, 0},
    {"Unit", T, 50},
};

} // namespace

const TableLayout kCreatorMetaBase{"Creator_MetaBase", creatorMetaBase};
const TableLayout kMetaBase{"MetaBase", metaBase};
const TableLayout kModuleComplianceComponentSample{"Module_Compliance_Component_Sample", complianceComponent};
const TableLayout kModuleComplianceModuleSample{"Module_Compliance_Module_Sample", complianceModule};
const TableLayout kModuleComplianceSample{"Module_Compliance_Sample", compliance};
const TableLayout kModuleIdentitySample{"Module_Identity_Sample", moduleIdentity};
const TableLayout kTrapSample{"Trap_Sample", trapSample};
const TableLayout kWorkingDatabase{"Working_Database", workingDatabase};

std::span<const TableLayout* const> fixedTables()
{
    // The array is static because the returned span only points at it. The name check in
    // ModuleCatalogue.cpp walks this list too, so a table added here also becomes a name that
    // modules cannot take.
    static const TableLayout* const tables[] = {
        &kCreatorMetaBase,
        &kMetaBase,
        &kModuleComplianceComponentSample,
        &kModuleComplianceModuleSample,
        &kModuleComplianceSample,
        &kModuleIdentitySample,
        &kTrapSample,
        &kWorkingDatabase,
    };
    return tables;
}

const FieldDef* findField(const TableLayout& t, std::string_view name)
{
    for (const FieldDef& f : t.fields) {
        std::string_view n(f.name);
        // Lengths are compared first, so "Root" does not match "Root_ID", and strncasecmp then
        // reads no further than the view, which need not end in a null.
        if (n.size() == name.size() && strncasecmp(n.data(), name.data(), n.size()) == 0)
            return &f;
    }
    return nullptr;
}

} // namespace mibdb
