#pragma once
// Records of the compiled module model: the object identifier tree shared by every module of a
// compile, the modules and their clause records, types, symbols and interned names. Every record
// is owned by the compiler (Compiler::make) and lives until the next compile starts.
#include <mib/dbbuild/MibCodes.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mibc {

struct SmiSymbol;
struct SmiModule;
struct SmiType;
struct SmiNode;
struct SmiIndex;

// One interned spelling. Names are compared by identity.
struct SmiName {
    std::string text;
    SmiSymbol* symbols = nullptr; // newest definition first
    int16_t code = 0;             // negated token code for a keyword; a scratch counter otherwise
    uint32_t serial = 0;          // the order it was interned in, within one name table
};

// Whether a name starts with a lower-case letter (a value's descriptor) or an upper-case one (a type
// or module name).
inline bool StartsLower(const SmiName* n)
{
    return !n->text.empty() && n->text[0] >= 'a' && n->text[0] <= 'z';
}
inline bool StartsUpper(const SmiName* n)
{
    return !n->text.empty() && n->text[0] >= 'A' && n->text[0] <= 'Z';
}

// Token codes.
enum TokenCode : int {
    tkLBrace = 0,
    tkRBrace = 1,
    tkLParen = 2,
    tkRParen = 3,
    tkDEFAULT = 4,
    tkDEFINITIONS = 5,
    tkAssign = 6,
    tkBEGIN = 7,
    tkIMPORTS = 8,
    tkOBJECT = 9,
    tkOBJECT_TYPE = 10,
    tkSYNTAX = 11,
    tkACCESS = 12,
    tkSTATUS = 13,
    tkSEQUENCE = 14,
    tkOF = 15,
    tkComma = 16,
    tkEND = 17,
    tkIdentifier = 18,
    tkNumber = 19,
    tkDESCRIPTION = 20,
    tkREFERENCE = 21,
    tkDEFVAL = 22,
    tkFORCE_INCLUDE = 23,
    tkINDEX = 24,
    tkEndOfFile = 25,
    tkIDENTIFIER = 27,
    tkGetFunction = 28,
    tkSetFunction = 29,
    tkTestFunction = 30,
    tkNextFunction = 31,
    tkCookie = 32,
    tkViewMask = 33,
    tkWriteMask = 34,
    tkLocator = 35,
    tkOCTET = 36,
    tkSTRING = 37,
    tkReadOnly = 38,
    tkReadWrite = 39,
    tkMandatory = 40,
    tkOptional = 41,
    tkINTEGER = 42,
    tkFROM = 43,
    tkDot = 44,
    tkSIZE = 45,
    tkSemicolon = 46,
    tkOctetString = 47,
    tkObjectIdentifier = 48,
    tkEXPORTS = 49,
    tkOutfile = 50,
    tkTRAP_TYPE = 51,
    tkENTERPRISE = 52,
    tkEXCLUDE = 53,
    tkVARIABLES = 54,
    tkLeafName = 55,
    tkBinString = 56,
    tkQuotedString = 57,
    tkHexString = 58,
    tkMinus = 59,
    tkNotAccessible = 60,
    tkWriteOnly = 61,
    tkDeprecated = 62,
    tkObsolete = 63,
    tkBar = 64,
    tkDotDot = 65,
    tkBIT = 66,
    tkBITS = 67,
    tkBitString = 68,
    tkUNITS = 69,
    tkMAX_ACCESS = 70,
    tkReadCreate = 71,
    tkCurrent = 72,
    tkAUGMENTS = 73,
    tkIMPLIED = 74,
    tkTEXTUAL_CONVENTION = 75,
    tkDISPLAY_HINT = 76,
    tkMODULE_IDENTITY = 77,
    tkLAST_UPDATED = 78,
    tkORGANIZATION = 79,
    tkCONTACT_INFO = 80,
    tkREVISION = 81,
    tkOBJECT_IDENTITY = 82,
    tkNOTIFICATION_TYPE = 83,
    tkOBJECTS = 84,
    tkOBJECT_GROUP = 85,
    tkMODULE_COMPLIANCE = 86,
    tkMANDATORY_GROUPS = 87,
    tkMODULE = 88,
    tkGROUP = 89,
    tkWRITE_SYNTAX = 90,
    tkMIN_ACCESS = 91,
    tkNOTIFICATION_GROUP = 92,
    tkNOTIFICATIONS = 93,
    tkAccessibleForNotify = 94,
    tkGetFunctionAsync = 95,
    tkSetFunctionAsync = 96,
    tkNextFunctionAsync = 97,
    tkTestFunctionAsync = 98,
    tkNodeType = 99,
    tkReplaceable = 100,
    tkRemovable = 101,
    tkReserved = 102
};

// One lexical token.
struct SmiToken {
    int kind = tkEndOfFile;
    int line = 0;
    SmiName* name = nullptr; // identifiers and keywords
    std::string text;        // numbers, strings, punctuation, "end-of-file"
};

// Type codes: those the MIB database stores as a node's Mib_Syntax.
using enum mibdb::SyntaxCode;

// Node flags.
constexpr uint32_t nfLeaf = 0x1;
constexpr uint32_t nfAccessMask = 0x1E;
constexpr uint32_t nfRoot = 0x20;
constexpr uint32_t nfRowOrColumn = 0x40;
constexpr uint32_t nfNameShared = 0x100;
constexpr uint32_t nfSyncMethods = 0x200;
constexpr uint32_t nfAsyncMethods = 0x400;
constexpr uint32_t nfRegistered = 0x800;
constexpr uint32_t nfRemovable = 0x1000;
constexpr uint32_t nfReplaceable = 0x2000;

// Access codes (the nfAccessMask field).
constexpr uint32_t acNotAccessible = 0, acReadOnly = 2, acWriteOnly = 4, acReadWrite = 6, acReadCreate = 14,
                   acAccessibleForNotify = 16;

// Module flags.
constexpr uint32_t mfExportsNothing = 0x1;
constexpr uint32_t mfBuiltin = 0x2;
constexpr uint32_t mfObjectTypeV2 = 0x4;
constexpr uint32_t mfSmiV2 = 0x8;
constexpr uint32_t mfUsedObjectType = 0x10;
constexpr uint32_t mfUsedTrapType = 0x20;
constexpr uint32_t mfUsedTextualConvention = 0x40;
constexpr uint32_t mfUsedModuleIdentity = 0x80;
constexpr uint32_t mfUsedObjectIdentity = 0x100;
constexpr uint32_t mfUsedNotificationType = 0x200;
constexpr uint32_t mfUsedObjectGroup = 0x400;
constexpr uint32_t mfUsedModuleCompliance = 0x800;
constexpr uint32_t mfUsedNotificationGroup = 0x1000;
constexpr uint32_t mfHasAssignment = 0x2000;
constexpr uint32_t mfDuplicateName = 0x4000;

// The method-routine texts of a node, in field order.
enum MethodField : int {
    mfTestFunction = 0,
    mfGetFunction,
    mfSetFunction,
    mfNextFunction,
    mfCookie,
    mfLocator,
    mfViewMask,
    mfWriteMask,
    mfOutput,
    mfLeafName,
    mfNodeType,
    kMethodFieldCount
};
extern const char* const kMethodFieldNames[kMethodFieldCount];

// One arc of the object identifier tree.
struct SmiNode {
    SmiName* name = nullptr;
    SmiName* outputName = nullptr;
    uint32_t flags = 0;
    uint32_t arc = 0;
    SmiNode* next = nullptr; // next sibling, ascending arcs
    SmiNode* parent = nullptr;
    SmiNode* child = nullptr;                           // lowest arc
    std::array<std::string, kMethodFieldCount> methods; // empty when absent
    SmiType* syntax = nullptr;
    SmiName* access = nullptr;
    SmiName* status = nullptr;
    std::string description;
    std::string reference;
    SmiModule* module = nullptr;
    SmiIndex* index = nullptr;
    // A forward value reference's placeholder: the line of its first use while it is unresolved.
    bool placeholder = false;
    int referenceLine = 0;
    bool freed = false; // merged away or released; no longer part of the tree
};

struct SmiNamedNumber {
    SmiName* name = nullptr;
    int32_t value = 0;
};

// One range of a value or size constraint. Kind 0 holds signed values, kind 1 unsigned ones.
struct SmiRange {
    int64_t low = 0;
    int64_t high = 0;
    int kind = 0;
};

struct SmiSequenceItem {
    SmiName* name = nullptr;
    SmiNode* column = nullptr; // filled by the module checks
    SmiType* type = nullptr;
    int line = 0;
};

struct SmiType {
    SmiName* name = nullptr; // null for an anonymous refinement
    SmiType* parent = nullptr;
    int code = synINTEGER;
    std::vector<SmiNamedNumber> namedNumbers; // labels or named bits
    std::vector<SmiRange> valueRanges;
    std::vector<SmiRange> sizeRanges;
    // SEQUENCE OF: the SEQUENCE type of its rows.
    SmiType* elementType = nullptr;
    // SEQUENCE: the row and table objects that use it, and its elements.
    SmiNode* rowNode = nullptr;
    SmiNode* tableNode = nullptr;
    std::vector<SmiSequenceItem> items;
    bool forwardReference = false; // a SEQUENCE placeholder made by a use ahead of any definition
    int line = 0;
    int sequenceLine = 0;
    bool used = false; // referenced by a SYNTAX clause (codes below 14)
    SmiModule* module = nullptr;
    bool isTextualConvention = false;
    std::string description;
    std::string displayHint;
    std::string reference;
    int status = mibdb::tcCurrent; // a mibdb::ConventionStatus code
};

struct SmiImport {
    SmiModule* module = nullptr;
    SmiName* name = nullptr;
    uint16_t flags = 0; // 0x1 from two modules, 0x2 used, 0x4 repeated from one module
    int line = 0;
};
constexpr uint16_t ifTwoModules = 0x1, ifUsed = 0x2, ifRepeated = 0x4;

struct SmiExport {
    SmiName* name = nullptr;
    uint16_t flags = 0; // 0x1 exported more than once, 0x2 a later duplicate entry
    int line = 0;
};

struct SmiAlias {
    SmiName* name = nullptr;
    SmiNode* node = nullptr;
    SmiModule* module = nullptr;
    int line = 0;
};

struct SmiIndexItem {
    SmiName* name = nullptr;
    SmiNode* node = nullptr;
    SmiType* type = nullptr;
    uint8_t flags = 0; // 0x1 IMPLIED
};

struct SmiIndex {
    std::vector<SmiIndexItem> items;
    SmiNode* row = nullptr;
    SmiName* augmentedName = nullptr;
    SmiNode* augmentedNode = nullptr;
    int line = 0;
    uint8_t flags = 0; // 0x1 AUGMENTS
};

struct SmiTrapVar {
    SmiNode* node = nullptr;
    SmiName* name = nullptr;
};

// A TRAP-TYPE or NOTIFICATION-TYPE.
struct SmiTrap {
    SmiName* name = nullptr;
    SmiName* enterpriseModule = nullptr; // module of an external ENTERPRISE value
    SmiName* enterpriseName = nullptr;
    SmiNode* node = nullptr; // ENTERPRISE node of a trap; own node of a notification
    std::vector<SmiTrapVar> variables;
    SmiName* status = nullptr;
    std::string description;
    std::string reference;
    uint32_t number = 0;
    SmiModule* module = nullptr;
    uint8_t flags = 0; // 0x2 NOTIFICATION-TYPE
    int line = 0;
};

struct SmiGroupMember {
    SmiName* name = nullptr;
    SmiNode* node = nullptr;
};

struct SmiGroup {
    std::vector<SmiGroupMember> members;
    SmiName* name = nullptr;
    SmiNode* node = nullptr;
    SmiName* status = nullptr;
    std::string description;
    std::string reference;
    int line = 0;
};

struct SmiRevision {
    std::string date;
    std::string description;
};

struct SmiIdentity {
    SmiName* name = nullptr;
    std::string lastUpdated;
    std::string organization;
    std::string contactInfo;
    std::string description;
    std::vector<SmiRevision> revisions;
    SmiNode* node = nullptr;
};

// A MANDATORY-GROUPS entry or a GROUP / OBJECT refinement of a compliance statement.
struct SmiComplianceRef {
    SmiName* name = nullptr;
    SmiNode* node = nullptr;
    std::string description;
    uint8_t isObject = 0;
    SmiType* syntax = nullptr;
    SmiType* writeSyntax = nullptr;
    SmiName* minAccess = nullptr;
};

struct SmiComplianceModule {
    SmiModule* module = nullptr;   // null for the current module
    SmiName* moduleName = nullptr; // as written; null when omitted
    SmiNode* moduleNode = nullptr;
    std::vector<SmiComplianceRef> mandatoryGroups;
    std::vector<SmiComplianceRef> refinements;
};

struct SmiCompliance {
    SmiNode* node = nullptr;
    SmiName* name = nullptr;
    SmiName* status = nullptr;
    std::string description;
    std::string reference;
    std::vector<SmiComplianceModule> modules;
};

struct SmiModule {
    std::vector<SmiImport> imports;
    std::vector<SmiExport> exports;
    SmiNode* assignedIdentifier = nullptr;
    uint32_t flags = 0;
    SmiName* name = nullptr;
    SmiName* outputName = nullptr;
    SmiIdentity* identity = nullptr;
    std::vector<SmiType*> types; // in creation order
    std::vector<SmiTrap*> traps; // traps and notifications, in source order
    std::vector<SmiGroup*> objectGroups;
    std::vector<SmiGroup*> notificationGroups;
    std::vector<SmiNode*> forwardRefs; // unresolved forward value references
    std::vector<SmiSymbol*> symbols;   // in definition order
    std::vector<SmiCompliance*> compliances;
    std::vector<SmiAlias> aliases; // newest first
};

// Symbol kinds.
enum SymbolKind : int {
    stValueRef = 0,
    stFwValueRef = 1,
    stTrap = 2,
    stTypeRef = 3,
    stFwTypeRef = 4,
    stModule = 5,
    stMacro = 6
};

struct SmiSymbol {
    SmiSymbol* nextDefinition = nullptr; // next older definition of the same name
    SmiModule* module = nullptr;
    SmiName* name = nullptr;
    int kind = stValueRef;
    SmiNode* node = nullptr; // kinds 0 and 1
    SmiTrap* trap = nullptr; // kind 2
    SmiType* type = nullptr; // kinds 3 and 4
};

// A fixed-capacity list of texts.
struct StringArray {
    std::vector<std::string> items;
    size_t capacity = 0;
};

StringArray NewStringArray(size_t capacity);
int StringArrayAdd(StringArray& array, const std::string& text); // 0, or -1 when full
int StringArrayContains(const StringArray& array, const std::string& text);

// Value checks.
bool IsValidUtcTime(const std::string& text);
bool IsVariableLength(const SmiType* type);
// Equality of range lists (plain and ranged bounds only) and of named-number lists, in order.
bool RangeEqual(const SmiRange& a, const SmiRange& b);
bool RangeListsEqual(const std::vector<SmiRange>& a, const std::vector<SmiRange>& b);
bool NamedNumbersEqual(const std::vector<SmiNamedNumber>& a, const std::vector<SmiNamedNumber>& b);
int BitsOctetCount(const SmiType* type);

// Node-type flags of the DEFAULT node-type directive.
uint32_t NodeTypeFlagForCode(char letter);
std::string NodeTypeText(uint32_t flags);

} // namespace mibc
