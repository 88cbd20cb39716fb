#pragma once
// The one definition of the MIB database format: every fixed table and template with its fields in
// creation order, the two index statements of the catalogue, and the per-module table suffixes.
// Field order is part of the format: some fields are read by position (see kSequenceClausePos).
#include <span>
#include <string>
#include <string_view>

namespace mibdb {

enum class FieldType { Text, Integer, Memo };

struct FieldDef {
    const char* name;
    FieldType type;
    int size; // characters of a text field; 0 for integer and memo fields
};

struct TableLayout {
    const char* name;
    std::span<const FieldDef> fields;
};

// The fixed tables and templates, in the order the builder creates them.
extern const TableLayout kCreatorMetaBase;
extern const TableLayout kMetaBase;
extern const TableLayout kModuleComplianceComponentSample;
extern const TableLayout kModuleComplianceModuleSample;
extern const TableLayout kModuleComplianceSample;
extern const TableLayout kModuleIdentitySample;
extern const TableLayout kTrapSample;      // layout of every definition table [M_Trap]
extern const TableLayout kWorkingDatabase; // layout of every object table [M]

std::span<const TableLayout* const> fixedTables();

// The catalogue's indexes, made after the table, in this order.
inline constexpr const char* kMetaBaseIndex1 = "CREATE UNIQUE INDEX index1 ON MetaBase (Module_Name DESC) WITH PRIMARY";
inline constexpr const char* kMetaBaseIndex2 = "CREATE INDEX index2 ON MetaBase (Root_ID DESC)";

// Positions (from 0) of the fields that are reached by position.
inline constexpr int kSequenceClausePos = 15; // object table
inline constexpr int kIndexClausePos = 16;    // object table
inline constexpr int kDescriptionPos = 4;     // definition table

// Suffixes of a module's per-module tables.
inline constexpr const char* kTrapSuffix = "_Trap";
inline constexpr const char* kModuleCompSuffix = "_Module_Comp";
inline constexpr const char* kModuleCompModuleSuffix = "_Module_Comp_Module";
inline constexpr const char* kModuleCompComponentSuffix = "_Module_Comp_Component";

// The field of a layout by name (matched without regard to case), or nullptr.
const FieldDef* findField(const TableLayout& t, std::string_view name);

} // namespace mibdb
