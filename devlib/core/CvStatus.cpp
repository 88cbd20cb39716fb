/*
 * Turns the status of a request into the message a user reads. FormatStatusText walks a chain of
 * tables, each ended by an entry without text that may lead to the next table, and completes a
 * field text with the name StatusRowName finds for the row. RecordStatusText words messages about
 * several fields, NameEveryField and WithoutFieldName edit the field part of a finished text, and
 * AnsweredTypeNote makes a suffix naming the types the agent answered. The tables are constant and
 * no state is kept between calls.
 */
#include "CvStatus.h"

#include <plat/Text.h>

#include <algorithm>
#include <string_view>

namespace devlib {

const char* const kUnexpectedStatusText = "Unexcept SNMP Error!";

const char* const kSocketErrorText =
    "Socket Error!\r\nPlease check if the network is ready and then restart the program.";

const char* const kNoNewRowText = "No new row in the answer: the walk ends here!";

const char* const kNoRowSelectedText = "No row is selected: nothing was written!";

const char* const kIncompleteIndexText = "The row's index is empty or incomplete: nothing was written!";

const char* const kReadFailedText = "The last read failed: nothing was written until a read succeeds!";

const char* const kNoValueKnownText = "No value was read whole or entered: nothing was written!";

const char* const kFieldsWithheldText = "Not written, no value was read whole or entered!";

const char* const kEntryRefusedText = "An entry is empty or out of its range: nothing was written!";

// 6005 to 6008 as the library and the network manager give them.
const StatusTextEntry kReceiveStatusTexts[] = {
    {6005, "SNMP Parse error!", false},      {6006, "Bad receiving procedure!", false},
    {6007, "Unexcept SNMP Error!", false},   {6008, "Waiting SNMP response!", false},
    {0, nullptr, false, kCommonStatusTexts},
};

// Tail of the library's and the manager's chains: its end entry names no further table, so a
// search stops here. An end is known by its null text, not by code 0, which is also the code of
// "Ok!".
const StatusTextEntry kCommonStatusTexts[] = {
    {6001, "More Variable Bindings!", false},
    {6002, "Bad value type in field(", true},
    {6003, "Timeout!", false},
    {6004, "Empty packet received!", false},
    {CVSNMP_NO_NEW_ROW, kNoNewRowText, false},
    {CVSNMP_NO_ROW_SELECTED, kNoRowSelectedText, false},
    {CVSNMP_INCOMPLETE_INDEX, kIncompleteIndexText, false},
    {CVSNMP_READ_FAILED, kReadFailedText, false},
    {CVSNMP_NO_VALUE_KNOWN, kNoValueKnownText, false},
    {CVSNMP_FIELDS_WITHHELD, kFieldsWithheldText, false},
    {CVSNMP_ENTRY_REFUSED, kEntryRefusedText, false},
    {-1, "No memory!", false},
    {-2, "No OID in request!", false},
    {-3, kSocketErrorText, false},
    {-4, "Too many items!", false},
    {0, nullptr, false},
};

// Texts flagged true stop at the opening bracket because FormatStatusText appends the row's name
// and ")!": status 2 on a row named Speed gives "No such OID in field(Speed)!". WithoutFieldName
// relies on the words before the bracket, in either spelling used here.
const StatusTextEntry kLibraryStatusTexts[] = {
    {0, "Ok!", false},
    {1, "Packet is too big!", false},
    {2, "No such OID in field(", true},
    {3, "Bad value in field(", true},
    {4, "Can't write read-only object in filed(", true},
    {5, "General error!", false},
    {6, "Can't access object in filed(", true},
    {7, "Wrong value type in filed(", true},
    {8, "Wrong value length in filed(", true},
    {9, "Wrong encoding in filed(", true},
    {10, "Wrong value in filed(", true},
    {11, "Creation is not allowed in filed(", true},
    {12, "Inconsistent value in filed(", true},
    {13, "Resource is unavailable in filed(", true},
    {14, "Fail to commit in filed(", true},
    {15, "Fail to undo in filed(", true},
    {16, "Wrong community string!", false},
    {17, "Not writable in filed(", true},
    {18, "Inconsistent oid in filed(", true},
    {0, nullptr, false, kReceiveStatusTexts},
};

// Codes 6 to 18 have no entry here, and 5 has its own wording; the receive and common codes come
// through the chain.
const StatusTextEntry kManagerStatusTexts[] = {
    {0, "Ok!", false},
    {1, "Packet is too big!", false},
    {2, "No such OID in field(", true},
    {3, "Bad value in field(", true},
    {4, "Can't write read-only object in filed(", true},
    {5, "Gen error!", false},
    {0, nullptr, false, kReceiveStatusTexts},
};

std::string_view RowDisplayName(const OidDescriptor& row)
{
    // The label the user sees beside the row's editor names it first; the display name (which may
    // be the object's name) names a row without one.
    for (const char* text : {row.label, row.name}) {
        // The end row has no OID and so yields no name, whatever else it holds.
        if (!row.oid || !text || !*text)
            continue;
        // A label made only of spaces trims to nothing, and the loop goes on to the name.
        const std::string_view name = plat::trimmed(text, " ");
        if (!name.empty())
            return name;
    }
    return {};
}

std::string StatusRowName(const OidDescriptor* descriptors, int32_t row)
{
    // The row lies between the first row and the end row; it is named by the label of its editor,
    // or its name; anything else is named by its number.
    if (descriptors && row >= 0 && row <= CountDescriptors(descriptors)) {
        const std::string_view name = RowDisplayName(descriptors[row]);
        if (!name.empty())
            return std::string(name);
    }
    return std::to_string(row);
}

// Empty unless the status is a bad value type and the row lies before the end row. The leading
// space lets the note follow a finished message directly.
std::string AnsweredTypeNote(int32_t status, int32_t row, const OidDescriptor* descriptors)
{
    if (status != CVSNMP_BAD_VALUE_TYPE || !descriptors || row < 0 || row >= CountDescriptors(descriptors))
        return {};
    const OidDescriptor& r = descriptors[row];
    // A zero type, or the very type the row's display type calls for, would tell the user nothing.
    if (r.answeredType == 0 || r.answeredType == ValueTagOfDisplayType(r.type))
        return {};
    return " The agent answered " + ValueTagName(r.answeredType);
}

// Joins the notes of several rows, naming each type once in order of first appearance: rows
// answering A, B and A give " The agent answered A, B".
std::string AnsweredTypeNote(int32_t status, const std::vector<int>& rows, const OidDescriptor* descriptors)
{
    std::vector<std::string> types;
    for (int row : rows) {
        const std::string note = AnsweredTypeNote(status, row, descriptors);
        if (note.empty())
            continue;
        // The single-row note is cut back to the bare type name, so the prefix length must match
        // the wording used there.
        const std::string type = note.substr(std::string(" The agent answered ").size());
        if (std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    }
    std::string note;
    for (const std::string& type : types)
        note += (note.empty() ? " The agent answered " : ", ") + type;
    return note;
}

std::string RecordStatusText(int32_t status, const std::string& names)
{
    // Without names the general text is used; row 0 and the null table don't show, as the record
    // statuses' entries take no field.
    if (names.empty())
        return FormatStatusText(kLibraryStatusTexts, status, 0, nullptr);
    switch (status) {
    case CVSNMP_INCOMPLETE_INDEX:
        return "The row's index is empty or incomplete in field(" + names + "): nothing was written!";
    case CVSNMP_NO_VALUE_KNOWN:
        return "No value was read whole or entered in field(" + names + "): nothing was written!";
    case CVSNMP_FIELDS_WITHHELD: return "Not written, no value was read whole or entered in field(" + names + ")!";
    // `names` is the rules broken, each with its field.
    case CVSNMP_ENTRY_REFUSED: return names + ": nothing was written!";
    default: return FormatStatusText(kLibraryStatusTexts, status, 0, nullptr);
    }
}

// Swaps the one name in a finished message for a list: with name "A" and names "A, B", "(A)!"
// becomes "(A, B)!". The last match is taken and text after it, such as a type note, is kept. A
// text without the match comes back unchanged.
std::string NameEveryField(const std::string& text, const std::string& name, const std::string& names)
{
    const std::string end = "(" + name + ")!";
    const size_t at = text.rfind(end);
    if (at == std::string::npos)
        return text;
    return text.substr(0, at) + "(" + names + ")!" + text.substr(at + end.size());
}

// Drops the field part but keeps what follows: "No such OID in field(A)!" becomes "No such OID!".
std::string WithoutFieldName(const std::string& text, const std::string& name)
{
    const std::string end = "(" + name + ")!";
    const size_t at = text.rfind(end);
    if (at == std::string::npos)
        return text;
    for (const char* field : {" in field", " in filed"}) {
        const size_t len = std::string_view(field).size();
        // The length test comes first, since at - len is unsigned and would wrap when the bracket
        // stands too near the start.
        if (at >= len && text.compare(at - len, len, field) == 0)
            return text.substr(0, at - len) + "!" + text.substr(at + end.size());
    }
    return text;
}

// The first entry with the status wins, so a table can override one further down its chain. A null
// table goes straight to the fallbacks.
std::string FormatStatusText(const StatusTextEntry* table, int32_t status, int32_t row,
                             const OidDescriptor* descriptors)
{
    const StatusTextEntry* other = nullptr;
    for (const StatusTextEntry* e = table; e; e = e->text ? e + 1 : e->more) {
        if (!e->text)
            continue;
        // A catch-all is only remembered, because an exact entry may still follow, even in a later
        // table; if several exist, the last one is used.
        if (e->code == CV_STATUS_OTHER && status != CV_STATUS_OTHER)
            other = e;
        if (e->code != status)
            continue;
        if (!e->field)
            return e->text;
        return std::string(e->text) + StatusRowName(descriptors, row) + ")!";
    }
    // The record's statuses are the library's own: a table that does not list them gives the
    // library's texts.
    if (IsRecordStatus(status) && table != kLibraryStatusTexts)
        return FormatStatusText(kLibraryStatusTexts, status, row, descriptors);
    if (other)
        return other->field ? std::string(other->text) + StatusRowName(descriptors, row) + ")!" : other->text;
    return kUnexpectedStatusText;
}

} // namespace devlib
