#pragma once
// The seven base modules every new MIB database starts with: their catalogue rows, the rows of
// their object tables and the textual conventions of their definition tables, as static data.
#include <span>
#include <string>

namespace mibdb {

struct MetaBaseRow {
    const char* moduleName;
    const char* rootId;
    const char* importedModule;
    const char* sourcePath;
    int snmpVersion;
    const char* importDetail;
};

// A row of a base object table. Mib_Syntax is always 16; status < 0 and description == nullptr
// leave those fields empty.
struct BaseObjectRow {
    const char* label;
    const char* oid;
    const char* parentOid;
    int status = -1;
    const char* description = nullptr;
};

enum class DescriptionForm {
    OneLine, // stored as the text alone, without a line end
    Lines,   // published lines (see storedDescription), then `emptyLines` empty lines
};

// A textual convention row of a base definition table.
struct BaseConventionRow {
    const char* name;
    int numericalSyntax;
    int baseSyntax;
    int composedSyntax;
    int status; // kBaseConventionCurrent or kBaseConventionObsolete
    const char* sizeList;
    const char* displayHint;
    DescriptionForm form;
    const char* description; // OneLine: the text; Lines: the lines joined by '\n' (may be empty)
    int emptyLines = 0;      // Lines: empty lines that end the text (the closing quote's line)
};

struct BaseObjectTable {
    const char* table;
    const char* module;
    std::span<const BaseObjectRow> rows;
};

struct BaseDefinitionTable {
    const char* table;
    const char* module;
    std::span<const BaseConventionRow> rows;
};

// The catalogue rows, in the order they are appended.
std::span<const MetaBaseRow> baseMetaBaseRows();

extern const BaseObjectTable kRfc1155SmiObjects;
extern const BaseObjectTable kSnmpv2SmiObjects;
extern const BaseObjectTable kSnmpv2TmObjects;
extern const BaseDefinitionTable kSnmpv2TcDefinitions;
extern const BaseDefinitionTable kSnmpv2TmDefinitions;

// The text stored in a multi-line Description: each line ended by CR LF; the first line as
// published; every further line begins with a blank and a tab in place of the text's indentation
// (a blank line becomes just the blank and the tab).
std::string storedDescription(std::span<const std::string> lines);
// The Description value of a convention row, in its form.
std::string storedDescription(const BaseConventionRow& row);

} // namespace mibdb
