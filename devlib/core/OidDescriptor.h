#pragma once
// OID descriptor tables: the static rows through which a form reads and writes SNMP objects, the
// selection of rows, the chunking of a row list, and the conversions between row texts and values.
#include "CvConvert.h"
#include "SnmpPdu.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devlib {

// Display types.
constexpr uint8_t CV_TYPE_BOOL = 1;
constexpr uint8_t CV_TYPE_INTEGER = 2;
constexpr uint8_t CV_TYPE_OCTETS = 4;
constexpr uint8_t CV_TYPE_OID = 6;
constexpr uint8_t CV_TYPE_UNSIGNED = 7;
constexpr uint8_t CV_TYPE_IPADDRESS = 64;
constexpr uint8_t CV_TYPE_COUNTER = 65;
constexpr uint8_t CV_TYPE_GAUGE = 66;
constexpr uint8_t CV_TYPE_TIMETICKS = 67;
constexpr uint8_t CV_TYPE_MAC = 69;
constexpr uint8_t CV_TYPE_BINARY = 70;
constexpr uint8_t CV_TYPE_INT64 = 71;
constexpr uint8_t CV_TYPE_UINT64 = 72;
constexpr uint8_t CV_TYPE_UINT64B = 73;

// Access codes.
constexpr uint32_t CV_ACCESS_INDEX = 0;
constexpr uint32_t CV_ACCESS_READ = 1;
constexpr uint32_t CV_ACCESS_WRITE = 2;
constexpr uint32_t CV_ACCESS_READWRITE = 3;
constexpr uint32_t CV_ACCESS_COMPUTED = 4;

// Library statuses (result of conversions and requests).
constexpr int32_t CVSNMP_MORE_VARBINDS = 6001;
constexpr int32_t CVSNMP_BAD_VALUE_TYPE = 6002;
constexpr int32_t CVSNMP_TIMEOUT = 6003;
constexpr int32_t CVSNMP_EMPTY_PACKET = 6004;
constexpr int32_t CVSNMP_PARSE_ERROR = 6005;
constexpr int32_t CVSNMP_BAD_RECEIVE = 6006;
constexpr int32_t CVSNMP_UNEXPECTED = 6007;
constexpr int32_t CVSNMP_WAITING = 6008;

// One row of a descriptor table. A table ends with a row whose `oid` is null (an empty OID text is
// an index row, not the end). The three texts are created when the table is registered with a
// session and belong to that session.
struct OidDescriptor {
    const char* oid = nullptr;
    const char* name = nullptr;
    uint8_t type = 0;
    uint32_t access = 0;
    const OidLabel* labels = nullptr;
    std::string* value = nullptr;
    std::string* matched = nullptr;
    std::string* instance = nullptr;
    uint8_t selected = 0;
    // The value tag (SNMP_TAG_*) of the varbind an answer last gave the row, set with `matched`
    // and `instance`; 0 before any. The value text shows it by the display type, which takes some
    // other tags too (an OCTET STRING row shows an INTEGER's four octets).
    uint8_t answeredType = 0;
    // True when the last answer gave the row nothing it can show (a value of a type its display
    // type does not show, or none at all); its value text was emptied then. While that empty text
    // stands the row holds no value of the object (RowValueKnown) and a Set leaves it out; a text
    // given since, by the user or the form, is the row's value.
    bool unknown = false;
    // The label of the row's editor on its form, which names the row in status lines in place of
    // its display name (an object's name, or none for a column its list hides); null without one.
    const char* label = nullptr;
    // The value the last answer gave the row, as a Set of the row sends it back unchanged: the
    // number behind a label that several values share, the key behind a label, the text before a
    // read expression scaled it. Empty when the answer gave none. Created with `value`.
    std::string* exact = nullptr;
    // The value text is such an answered value itself, not a label: a Set sends it as it stands.
    bool textIsExact = false;
};

// The row as no answer gave it: unknown, no answered type, its value text and exact value empty.
inline void ForgetAnswer(OidDescriptor& row)
{
    row.unknown = true;
    row.answeredType = 0;
    if (row.value)
        row.value->clear();
    if (row.exact)
        row.exact->clear();
}

// False while the row holds no value of its object: it is unknown and its text is still empty.
inline bool RowValueKnown(const OidDescriptor& row)
{
    return !row.unknown || (row.value && !row.value->empty());
}

// Which display types a session knows; older sessions lack the 64-bit numbers.
struct DisplayTypeSupport {
    bool int64 = true;
};

// Display types 71 to 73.
constexpr bool IsInt64DisplayType(uint8_t type)
{
    return type == CV_TYPE_INT64 || type == CV_TYPE_UINT64 || type == CV_TYPE_UINT64B;
}

// The value tag an agent answers an object of the display type with: INTEGER for the boolean
// and enumerated rows, OCTET STRING for the MAC, binary and 64-bit rows, Gauge for the unsigned
// row (Unsigned32 shares its tag); 0 for a display type of none.
uint8_t ValueTagOfDisplayType(uint8_t type);
// True when the row's last answer was a value of its display type's tag.
bool AnsweredInType(const OidDescriptor& row);
// Whether a row of the display type can show a value of the tag: the 32-bit numbers show one
// another, an address takes four octets of a string too, the binary type any octets, the 64-bit
// types a Counter64; NULL (no value) is decided by the conversion.
bool DisplayTypeShowsTag(uint8_t type, uint8_t tag);
// The name of a value tag as agents' documents write it ("INTEGER", "Counter64", "type 9").
std::string ValueTagName(uint8_t tag);

int CountDescriptors(const OidDescriptor* table);
// A selected row a request of the type carries: readable for a read, writable and known for a Set.
bool IsCarriedRow(const OidDescriptor& row, uint16_t pduType);
int CountRequestRows(const OidDescriptor* table, uint16_t pduType);
int RowOfVarBindIndex(const OidDescriptor* table, uint16_t pduType, int n);
void SelectDescriptorRows(OidDescriptor* table, const std::string& selection);
std::string DescribeRowSelection(OidDescriptor* table, const std::string& selection);
std::string NextRequestChunk(const OidDescriptor* table, const std::string& rowList, int start, int* next,
                             uint16_t pduType = 0);

// Stores the varbind's value into the row's value text by the row's display type: 0, 6004 for a
// varbind without value, 6002 for a display type that can't be shown, a value of a tag it does
// not show (DisplayTypeShowsTag) or a value too short for it (an address other than four octets).
// On failure the value text is emptied and the row marked unknown; on success it is known.
int VarBindToText(OidDescriptor& row, const SnmpVarBind& vb, DisplayTypeSupport support = {});
// Takes the index value of an index row from the front of an instance suffix and leaves the rest.
// An instance with fewer numbers than the display type needs leaves row and instance unchanged.
void DecodeIndexValue(OidDescriptor& row, std::string& instance, DisplayTypeSupport support = {});
// Adds the varbind of a Set for the row (name = the given sub-identifiers) to the builder; false
// when the row's text can't be turned into a value of its display type.
bool AddSetVarBind(SnmpPduBuilder& builder, const OidDescriptor& row, const std::vector<uint32_t>& name,
                   DisplayTypeSupport support = {});

std::string OctetsToIndexText(const std::string& text);
std::string MacToIndexText(const std::string& text);
std::string BinaryToIndexText(const std::string& hex);

} // namespace devlib
