#pragma once
// Status codes of the device library and their message texts. A status table is data: a program
// whose texts differ gives its own table to its session.
#include "OidDescriptor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devlib {

// Transport codes.
constexpr int CVSNMP_E_PARSE = 139;
constexpr int CVSNMP_E_TRAPFILTER = 212;
constexpr int CVSNMP_E_TIMEOUT = 4203;
constexpr int CVSNMP_E_NOREPLY = 4205;
constexpr int CVSNMP_E_NOWINDOW = 4208;
constexpr int CVSNMP_E_TRAPSDROPPED = 4210; // 1625 to a trap window: lParam = its traps dropped so far
constexpr int CVSNMP_E_WINSOCK = 8123;

// Results of the request calls.
constexpr int32_t CVSNMP_NO_MEMORY = -1;
constexpr int32_t CVSNMP_NO_OID = -2;
constexpr int32_t CVSNMP_SOCKET_ERROR = -3;
constexpr int32_t CVSNMP_TOO_MANY_ITEMS = -4;
// A walk step whose answer is no row past the one asked from (the OID is not greater, or the
// table's index rows cannot hold its index): the walk ends there.
constexpr int32_t CVSNMP_NO_NEW_ROW = 6009;
// A Set refused before sending: a list whose row comes from its selection has none selected, or
// the row's index is empty or incomplete (an index row without a value).
constexpr int32_t CVSNMP_NO_ROW_SELECTED = 6010;
constexpr int32_t CVSNMP_INCOMPLETE_INDEX = 6011;
// A Set refused before sending: the last read of the control failed (what the form shows is not
// the device's), or no row the Set would carry holds a value read whole or given since.
constexpr int32_t CVSNMP_READ_FAILED = 6012;
constexpr int32_t CVSNMP_NO_VALUE_KNOWN = 6013;
// Said after the Ok of a Set that left out rows whose values are unknown (the Set wrote the
// others): it names those fields.
constexpr int32_t CVSNMP_FIELDS_WITHHELD = 6014;
// A Set refused before sending: an entry is empty or breaks its field's rule.
constexpr int32_t CVSNMP_ENTRY_REFUSED = 6015;

// The statuses the library adds for what a form's record refuses or withholds (6009 to 6015):
// every status table gives them the library's texts.
constexpr bool IsRecordStatus(int32_t status)
{
    return status >= CVSNMP_NO_NEW_ROW && status <= CVSNMP_ENTRY_REFUSED;
}

// The statuses of a read whose answer gave some row no value it can show (6002, 6004): that row
// holds no value (OidDescriptor::unknown), the others hold theirs.
constexpr bool IsRowValueStatus(int32_t status)
{
    return status == CVSNMP_BAD_VALUE_TYPE || status == CVSNMP_EMPTY_PACKET;
}

// One entry of a status table; `field` texts are completed with the row's display name (or its
// position when the name is empty) and ")!". A table ends with an entry whose text is null; that
// entry's `more` names the rows the table continues with (none when null). An entry with the
// code CV_STATUS_OTHER gives the text of every code the table doesn't list.
constexpr int32_t CV_STATUS_OTHER = INT32_MIN;

struct StatusTextEntry {
    int32_t code;
    const char* text;
    bool field;
    const StatusTextEntry* more = nullptr;
};

// The library's table and the shorter one of the network manager (also used by the VSM-7422 and
// Brantel modules).
extern const StatusTextEntry kLibraryStatusTexts[];
extern const StatusTextEntry kManagerStatusTexts[];
// The rows every table of the library ends with: the answers 6001 to 6004, the record's statuses
// and the results of the request calls.
extern const StatusTextEntry kCommonStatusTexts[];
extern const char* const kUnexpectedStatusText; // every code a table doesn't list
extern const char* const kSocketErrorText;      // -3, a request that could not be sent
extern const char* const kNoNewRowText;         // CVSNMP_NO_NEW_ROW
extern const char* const kNoRowSelectedText;    // CVSNMP_NO_ROW_SELECTED
extern const char* const kIncompleteIndexText;  // CVSNMP_INCOMPLETE_INDEX
extern const char* const kReadFailedText;       // CVSNMP_READ_FAILED
extern const char* const kNoValueKnownText;     // CVSNMP_NO_VALUE_KNOWN
extern const char* const kFieldsWithheldText;   // CVSNMP_FIELDS_WITHHELD
extern const char* const kEntryRefusedText;     // CVSNMP_ENTRY_REFUSED

// The message for a status of a request over `descriptors` whose failing row is `row`.
std::string FormatStatusText(const StatusTextEntry* table, int32_t status, int32_t row,
                             const OidDescriptor* descriptors);
// The text of one of the library's record statuses that names fields: the refusals of an
// incomplete index and of no known value, and the withheld fields beside an Ok, each naming
// `names` (a list of display names); without names, or for another status, the plain text.
std::string RecordStatusText(int32_t status, const std::string& names);
// A field text (one that ends "field(" + name + ")!") naming every field of `names` in place of
// the one it names; any other text is returned as it is.
std::string NameEveryField(const std::string& text, const std::string& name, const std::string& names);
// A field text without its field: "Bad value in field(State)!" says "Bad value!" (either spelling
// of "field"); any other text is returned as it is.
std::string WithoutFieldName(const std::string& text, const std::string& name);
// The row part of a field text: the label of the row's editor or else its display name, without
// the blanks around it, or its position in decimal.
std::string StatusRowName(const OidDescriptor* descriptors, int32_t row);
// The name a status line gives the row (its editor's label, or its own name), empty when it has
// none and would be named by its position.
std::string_view RowDisplayName(const OidDescriptor& row);
// What a read whose row `row` could not show its value adds to the message: the type the agent
// answered when it is not the display type's own (" The agent answered INTEGER", which the status
// line's own stop ends), else nothing.
std::string AnsweredTypeNote(int32_t status, int32_t row, const OidDescriptor* descriptors);
// The same for several rows: each answered type once, in the order of the rows.
std::string AnsweredTypeNote(int32_t status, const std::vector<int>& rows, const OidDescriptor* descriptors);

} // namespace devlib
