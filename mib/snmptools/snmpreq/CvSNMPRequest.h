#pragma once
// The request layer's requests: static variable tables, the variable lists built from them, the
// request with its value conversions and formulas, the asynchronous Get, GetNext walk and Set on
// the global session, option lists that show enumerated values by their labels, and the checks of
// value texts typed for a Set. No widgets: the bound controls live in the cvsnmpedits library.
//
// Every error is raised as CvSNMPException (CvSNMPSession.h) with the layer's code.
#include "CvSNMPSession.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

// The request layer lives in namespace cvsnmp (its option lists share their names with the device
// library's classes). The codes below, and the names a variable table written out as source uses,
// are at the global scope, so that such tables compile as written.

// ---- codes of variable tables ----

// Syntax type codes.
constexpr int CV_SNMP_BOOLEAN = 1;
constexpr int CV_SNMP_INTEGER = 2;
constexpr int CV_SNMP_BIT_STR = 3;
constexpr int CV_SNMP_OCTET_STR = 4;
constexpr int CV_SNMP_NULL = 5;
constexpr int CV_SNMP_OBJECT_ID = 6;
constexpr int CV_SNMP_IPADDRESS = 64;
constexpr int CV_SNMP_COUNTER = 65;
constexpr int CV_SNMP_GAUGE = 66;
constexpr int CV_SNMP_TIMETICKS = 67;
constexpr int CV_SNMP_OPAQUE = 68;
constexpr int CV_SNMP_NSAPADDR = 69;
constexpr int CV_SNMP_COUNTER64 = 70;
constexpr int CV_SNMP_UINTEGER = 71;
constexpr int CV_SNMP_DOUBLE = 72;
constexpr int CV_SNMP_MACADDRESS = 73;
constexpr int CV_SNMP_DATETIME = 74;
constexpr int CV_SNMP_DISPLAY_STR = 75;
// Parts of a larger value (bound controls only).
constexpr int CV_SNMP_P_BOOL8 = 193;
constexpr int CV_SNMP_P_INT8 = 194;
constexpr int CV_SNMP_P_UINT8 = 195;
constexpr int CV_SNMP_P_BOOL16 = 196;
constexpr int CV_SNMP_P_INT16 = 197;
constexpr int CV_SNMP_P_UINT16 = 198;

// Access flags.
constexpr std::uint32_t CV_SNMP_NOTACCESS = 1;
constexpr std::uint32_t CV_SNMP_READONLY = 2;
constexpr std::uint32_t CV_SNMP_WRITEONLY = 4;
constexpr std::uint32_t CV_SNMP_READWRITE = 6;
constexpr std::uint32_t CV_SNMP_DERIVED = 8;
constexpr std::uint32_t CV_SNMP_HIDDEN = 16;
constexpr std::uint32_t CV_SNMP_INVALID = 32;
constexpr std::uint32_t CV_SNMP_LASTKEY = 64; // the last index column is IMPLIED

// Item types of a variable list.
constexpr std::uint8_t SVT_SV = 0;  // scalars: OID + ".0"
constexpr std::uint8_t MVT_SV = 1;  // OIDs used as they are
constexpr std::uint8_t MVT_FMV = 2; // table columns
constexpr std::uint8_t MVT_UMV = 3; // table columns

namespace cvsnmp {

// ---- option lists ----

constexpr int CV_NUM_VALUE_OPTION = 1;
constexpr int CV_STR_VALUE_OPTION = 2;

// The value of a static option row: a number, or a text for text lists.
struct CvOptionValue {
    constexpr CvOptionValue() = default;
    constexpr CvOptionValue(std::int32_t n) : number(n) {}
    constexpr CvOptionValue(const char* t) : text(t) {}
    std::int32_t number = 0;
    const char* text = nullptr;
};

// One row of a static option table; a table ends with a row whose label is null.
struct CvOption {
    CvOptionValue value;
    const char* label = nullptr;
};

int CountOptionRows(const CvOption* rows);

class CvOptionList {
public:
    struct Entry {
        std::int32_t number = 0;
        std::string text; // the value of a text list
        std::string label;
    };

    CvOptionList() = default;
    CvOptionList(const CvOption* rows, int valueKind, bool caseSensitive = false);
    void Append(const CvOption* rows);

    int valueKind() const { return valueKind_; }
    bool caseSensitive() const { return caseSensitive_; }
    int count() const { return int(entries_.size()); }
    const Entry& at(int i) const { return entries_.at(std::size_t(i)); }

private:
    int valueKind_ = CV_NUM_VALUE_OPTION;
    bool caseSensitive_ = false;
    std::vector<Entry> entries_;
};

const CvOptionList::Entry& OptionAt(const CvOptionList& list, int position);
// Position of the first entry whose label matches under the list's case rule, or -1.
int FindOptionByLabel(const CvOptionList& list, const std::string& text);
// Position of the first entry whose value matches, or -1. On a numeric list "(NULL)" and any text
// that is not an integer find nothing.
int FindOptionByValue(const CvOptionList& list, const std::string& text);
// The label of the value's entry, else the text unchanged.
std::string OptionValueToLabel(const CvOptionList& list, const std::string& text);
// The value (decimal or text) of the label's entry, else the text unchanged.
std::string OptionLabelToValue(const CvOptionList& list, const std::string& text);
// The same on an optional list: no list passes the text through.
std::string OptionValueToLabel(const CvOptionList* list, const std::string& text);
std::string OptionLabelToValue(const CvOptionList* list, const std::string& text);

// Input rules of a window's edits; the rules are owned texts. Nothing adds one yet.
class CvEditConstraint {
public:
    CvEditConstraint(QObject* owner, bool flag) : owner_(owner), flag_(flag) {}
    QObject* owner() const { return owner_; }
    bool flag() const { return flag_; }
    const std::vector<std::string>& rules() const { return rules_; }

private:
    QObject* owner_;
    bool flag_;
    std::vector<std::string> rules_;
};

// One row of a static variable table; a table ends with a row whose OID is null.
struct CvSNMPVar {
    const char* oid = nullptr;
    const char* label = nullptr;
    int syntax = 0;
    std::uint32_t access = 0;
    CvOptionList* options = nullptr;
    const char* getFormula = nullptr;
    const char* setFormula = nullptr;
    std::string* value = nullptr;       // initial value text
    std::string* receivedOid = nullptr; // initial received OID
};

int CountVarRows(const CvSNMPVar* rows);

// The name lists of item types, syntaxes and access flags.
const CvOptionList& CvSNMPItemTypeNames();
const CvOptionList& CvSNMPSyntaxNames();
const CvOptionList& CvSNMPAccessNames();

struct CvSNMPVarItem {
    std::string oid;
    std::string label;
    int syntax = 0;
    std::uint32_t access = 0;
    CvOptionList* options = nullptr; // shared, not owned
    std::string getFormula;          // empty: none
    std::string setFormula;
    std::string value;
    std::string receivedOid;
    // Empty while the value text holds what the last reply gave the item whole, in a type its
    // syntax shows. Otherwise what the agent answered in its place ("INTEGER answered",
    // "noSuchInstance answered", "5 octets answered"), or "no value in this row" for a column
    // that ended before the others; the value text is then no value of the object.
    std::string unknown;
};

class CvSNMPVarList {
public:
    CvSNMPVarList() = default;
    CvSNMPVarList(const CvSNMPVar* rows, std::uint8_t itemType, int keyCount);
    // Copies the items (with their values), item type, key count and name; not the instance suffix.
    CvSNMPVarList(const CvSNMPVarList& other);
    CvSNMPVarList& operator=(const CvSNMPVarList& other);

    void Append(const CvSNMPVar* rows);

    int Count() const { return int(items_.size()); }
    CvSNMPVarItem& Item(int i) { return items_.at(std::size_t(i)); }
    const CvSNMPVarItem& Item(int i) const { return items_.at(std::size_t(i)); }

    bool IsReadable(int i) const;
    bool IsWritable(int i) const;
    bool IsShown(int i) const;
    bool IsHidden(int i) const;
    int ShownCount() const;
    int HiddenCount() const;

    // The item's OID with "." and the instance suffix when there is one.
    std::string BaseOid(int i) const;

    std::string instanceSuffix;
    int keyCount = 0;
    std::uint8_t itemType = SVT_SV;
    std::string name;

private:
    std::vector<CvSNMPVarItem> items_;
};

// ---- the request ----

struct CvSNMPError {
    CvSNMPErrorCode code = 0;
    std::int32_t errorIndex = 0;
    std::string message;
    std::string agentAddress;
    std::uint16_t agentPort = 0;
    bool finished = true;
};

using CvSNMPCallback = void (*)(QObject* owner, CvSNMPError* error, CvSNMPVarList* list);

class CvSNMPRequest {
public:
    // Empty settings, or the settings handed by the window that sends it.
    CvSNMPRequest() = default;
    explicit CvSNMPRequest(const CvSNMPDefaults& defaults) { LoadDefaults(defaults); }
    virtual ~CvSNMPRequest();
    CvSNMPRequest(const CvSNMPRequest&) = delete;
    CvSNMPRequest& operator=(const CvSNMPRequest&) = delete;

    // Takes the device, scope and security of the settings.
    void LoadDefaults(const CvSNMPDefaults& defaults);

    // Replaces "$n" by item n's value in one pass over the text: numbers as they are, booleans as
    // 1 or 0, time ticks in hundredths, date-times as day counts; other syntaxes in double quotes
    // with `quote`, else -513. A "(NULL)" value raises -512, an item beyond the list -513.
    virtual std::string SubstituteValues(const std::string& expression, bool quote, const std::string& marker);
    // Sets item k's value from the front of a dotted instance; returns the rest.
    virtual std::string IndexToText(int k, const std::string& instance);
    // Item k's value as dotted instance sub-identifiers.
    virtual std::string TextToIndex(int k);
    // Item k's value text from a received binding, by the item's syntax. A binding the syntax does
    // not show whole (another type, none, too few octets) leaves the item unknown
    // (CvSNMPVarItem::unknown): another type gives an empty text, none "(NULL)" ("" for display
    // strings). An empty octet string is a value: its text is empty.
    virtual void VbToValue(int k, const snmppp::Vb& vb);
    virtual void ValueToVb(int k, snmppp::Vb& vb);
    // Applies item k's get formula (afterReply) or set formula to its value.
    virtual void ApplyFormula(int k, bool afterReply);
    virtual bool EvaluateCondition(const std::string& condition);

    std::int32_t timeout = 100; // hundredths of a second
    std::int32_t retries = 1;
    CvSNMPDevice device;
    CvSNMPScope scope;
    CvSNMPSecurity security;
    CvSNMPVarList varList;
    bool enabled = true;
    // Where a walk of table columns stands (plat::TableWalkStep): the row listed last, empty
    // before the first, and the items whose columns have ended (asked no more).
    std::string walkRow;
    std::vector<bool> walkEnded;

    // Outstanding sends of this request (their completions are dropped if it goes first).
    int outstanding() const { return int(pending_.size()); }

private:
    friend struct CvSNMPSend;
    std::vector<struct CvSNMPSend*> pending_;
};

// Sends a Get (scalar lists) or GetNext (table columns) of the readable items; `firstStep` false
// continues a walk from the row last received, with the columns that have not ended (-510 for a
// scalar list). The callback follows once
// per reply, from the event pump. Raises before anything is sent, also when the settings lack the
// community or user name the request needs (CvSNMPMissingSetting).
void CvSNMPGet(CvSNMPRequest& request, CvSNMPCallback callback, QObject* owner, bool firstStep);
// Sends a Set of the writable items after their set formulas (the list keeps the typed values);
// with `readBack` the reply's values are taken into the items sent.
void CvSNMPSet(CvSNMPRequest& request, CvSNMPCallback callback, QObject* owner, bool readBack);

// Whether an item of the syntax shows a value of the tag whole: the 32-bit numbers show one
// another, the octet strings their octets, the others only their own type. NULL and the
// exceptions (noSuchObject, noSuchInstance, endOfMibView) are no value of any syntax but NULL.
bool SyntaxShowsTag(int syntax, int tag);
// The name of a value's type as agents' documents write it ("INTEGER", "OCTET STRING",
// "Counter32", "noSuchInstance"; "type 9" for others).
std::string SyntaxTagName(int tag);

// ---- expressions ----

// Arithmetic with + - * / and brackets (usual precedence, left to right); "NOW" is the current
// date-time as a day count; an operand that is not a number reads as 0. Division by zero -513.
double EvaluateNumericExpression(const std::string& text);
// "|", "&", "!" and brackets over comparisons; quoted text is not split.
bool EvaluateLogicalExpression(const std::string& text);
// One comparison (<> >= <= > < =), or "true"/"false"; anything else raises
// "(CvCommon) Bad logic operand!" with help context -1.
bool CompareTerms(const std::string& text);
// Operator index 0..5 of "<>", ">=", "<=", ">", "<", "=" and the two sides, or -1.
int SplitAtComparison(const std::string& text, std::string& left, std::string& right);
std::string StripQuotes(const std::string& text);

// ---- value texts ----

// A value text of a syntax as bytes (numbers little-endian); "(NULL)" gives none. -511 for an
// unknown syntax.
std::string EncodePartialData(const std::string& value, int syntax);
// Bytes back to a value text; too few bytes -517, unknown syntax -511.
std::string DecodePartialData(const std::string& bytes, int syntax);
// The part of `bytes` at `offset` as wide as the syntax needs (to the end for variable-length
// syntaxes); no bytes give none, a part beyond the bytes -518.
std::string ExtractPartialData(const std::string& bytes, int offset, int syntax);

// ---- value text checks ----

bool IsIpAddressText(const std::string& text);
bool IsMacAddressText(const std::string& text);
bool IsOidText(const std::string& text);
// "0A" gives "10"; false unless the text is two hexadecimal digits.
bool HexByteToDecimal(const std::string& text, std::string& decimal);
// Checks a value typed for a Set by its syntax and stores the text to send in `holder`. On a
// failed check returns false, leaves the holder and gives the message to show.
bool ConvertSetValue(std::string& holder, const std::string& value, int syntax, std::string& message);
std::string ReplaceAll(const std::string& source, const std::string& search, const std::string& replacement);
void ClearVarTable(CvSNMPVar* rows, int n);

} // namespace cvsnmp

// Variable tables written out as source ("CvOption X_Option[]={ { 1,\"up\"},{ 0,NULL},};",
// "CvSNMPVar X_Table[]={...};") compile as written: their names are brought to the global scope.
using cvsnmp::CountOptionRows;
using cvsnmp::CV_NUM_VALUE_OPTION;
using cvsnmp::CV_STR_VALUE_OPTION;
using cvsnmp::CvEditConstraint;
using cvsnmp::CvOption;
using cvsnmp::CvOptionList;
using cvsnmp::CvSNMPVar;
using cvsnmp::FindOptionByLabel;
using cvsnmp::FindOptionByValue;
using cvsnmp::OptionAt;
using cvsnmp::OptionLabelToValue;
using cvsnmp::OptionValueToLabel;
