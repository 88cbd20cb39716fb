/*
 * Turns rows of a descriptor table into SNMP requests and the answers back into row texts. A row
 * list or selection text settles which rows take part, NextRequestChunk cuts the list into pieces
 * for one request, and AddSetVarBind encodes a row's text for a Set. On the way back VarBindToText
 * decodes a varbind and DecodeIndexValue peels index values off an instance suffix. The row is the
 * shared state: the flags and exact text that VarBindToText leaves decide whether a later Set
 * carries the row and whether labels apply to its text. Tables are walked up to the row with a
 * null OID, so a table without that row would be read past its end.
 */
#include "OidDescriptor.h"

#include <plat/Text.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace devlib {

// This is the one tag proper to the type, while DisplayTypeShowsTag accepts a wider set. The
// result 0 stands for a type without a tag.
uint8_t ValueTagOfDisplayType(uint8_t type)
{
    switch (type) {
    case CV_TYPE_BOOL:
    case CV_TYPE_INTEGER: return SNMP_TAG_INTEGER;
    case CV_TYPE_OCTETS:
    case CV_TYPE_MAC:
    case CV_TYPE_BINARY:
    case CV_TYPE_INT64:
    case CV_TYPE_UINT64:
    case CV_TYPE_UINT64B: return SNMP_TAG_OCTETS;
    case CV_TYPE_OID: return SNMP_TAG_OID;
    case CV_TYPE_UNSIGNED:
    case CV_TYPE_GAUGE: return SNMP_TAG_GAUGE;
    case CV_TYPE_IPADDRESS: return SNMP_TAG_IPADDRESS;
    case CV_TYPE_COUNTER: return SNMP_TAG_COUNTER;
    case CV_TYPE_TIMETICKS: return SNMP_TAG_TIMETICKS;
    default: return 0;
    }
}

// The test against 0 is needed because 0 means both "no answer yet" and "display type without a
// tag"; without it, an unanswered row of an unlisted type would count as answered in type.
bool AnsweredInType(const OidDescriptor& row)
{
    return row.answeredType != 0 && row.answeredType == ValueTagOfDisplayType(row.type);
}

// NULL is refused for each type here. valueToText asks only about values that hold octets, so an
// empty value skips this test and is judged by its display type's own case.
bool DisplayTypeShowsTag(uint8_t type, uint8_t tag)
{
    const bool number =
        tag == SNMP_TAG_INTEGER || tag == SNMP_TAG_COUNTER || tag == SNMP_TAG_GAUGE || tag == SNMP_TAG_TIMETICKS;
    switch (type) {
    case CV_TYPE_BOOL:
    case CV_TYPE_INTEGER:
    case CV_TYPE_UNSIGNED:
    case CV_TYPE_COUNTER:
    case CV_TYPE_GAUGE:
    case CV_TYPE_TIMETICKS: return number;
    case CV_TYPE_OCTETS:
    case CV_TYPE_MAC: return tag == SNMP_TAG_OCTETS;
    case CV_TYPE_OID: return tag == SNMP_TAG_OID;
    case CV_TYPE_IPADDRESS: return tag == SNMP_TAG_IPADDRESS || tag == SNMP_TAG_OCTETS;
    case CV_TYPE_BINARY: return tag == SNMP_TAG_OCTETS || tag == SNMP_TAG_IPADDRESS || tag == SNMP_TAG_OPAQUE;
    case CV_TYPE_INT64:
    case CV_TYPE_UINT64:
    case CV_TYPE_UINT64B: return tag == SNMP_TAG_OCTETS || tag == SNMP_TAG_COUNTER64;
    default: return false;
    }
}

std::string ValueTagName(uint8_t tag)
{
    switch (tag) {
    case SNMP_TAG_INTEGER: return "INTEGER";
    case SNMP_TAG_OCTETS: return "OCTET STRING";
    case SNMP_TAG_NULL: return "NULL";
    case SNMP_TAG_OID: return "OBJECT IDENTIFIER";
    case SNMP_TAG_IPADDRESS: return "IpAddress";
    case SNMP_TAG_COUNTER: return "Counter32";
    case SNMP_TAG_GAUGE: return "Gauge32";
    case SNMP_TAG_TIMETICKS: return "TimeTicks";
    case SNMP_TAG_OPAQUE: return "Opaque";
    case SNMP_TAG_COUNTER64: return "Counter64";
    default: return "type " + std::to_string(tag);
    }
}

// A null table counts 0. Only a null OID pointer ends the count; a row with an empty OID text is
// counted.
int CountDescriptors(const OidDescriptor* table)
{
    int n = 0;
    for (const OidDescriptor* r = table; r && r->oid; ++r)
        ++n;
    return n;
}

// Access is tested by bit: index rows (0) and computed rows (4) have neither the read bit (1) nor
// the write bit (2), so they are not carried. A PDU type outside the four listed carries no row.
bool IsCarriedRow(const OidDescriptor& row, uint16_t pduType)
{
    if (!row.selected)
        return false;
    switch (pduType) {
    case SNMP_PDU_GET:
    case SNMP_PDU_GETNEXT: return (row.access & CV_ACCESS_READ) != 0;
    case SNMP_PDU_SET:
    case SNMP_PDU_SET_STORE:
        // A row without a known value is not written.
        return (row.access & CV_ACCESS_WRITE) != 0 && RowValueKnown(row);
    default: return false;
    }
}

int CountRequestRows(const OidDescriptor* table, uint16_t pduType)
{
    int n = 0;
    for (const OidDescriptor* r = table; r && r->oid; ++r)
        n += IsCarriedRow(*r, pduType);
    return n;
}

// Maps a varbind position, counted from 1, back to its table row by repeating the test that chose
// the carried rows. With rows 1, 3 and 4 carried, n = 2 gives row 3. Selection, access and known
// state must still be as they were when the request was built, or the count lands on another row.
// The result 0 is ambiguous: it is row 0, and also the answer for n below 1 or past the last
// carried row.
int RowOfVarBindIndex(const OidDescriptor* table, uint16_t pduType, int n)
{
    if (n <= 0)
        return 0;
    int seen = 0;
    for (int i = 0; table && table[i].oid; ++i) {
        if (IsCarriedRow(table[i], pduType) && ++seen == n)
            return i;
    }
    return 0;
}

namespace {

// The rows a selection text names: every row for "ALLOID", else the listed positions that exist.
std::vector<bool> rowsOfSelection(const OidDescriptor* table, const std::string& selection)
{
    const int count = CountDescriptors(table);
    std::vector<bool> rows(size_t(count), false);
    if (selection == "ALLOID") {
        rows.assign(size_t(count), true);
        return rows;
    }
    // Flags rather than a list hold the result, so duplicates collapse and the order of the text
    // is lost. Positions outside the table are dropped, and a text that does not parse names no
    // row.
    CvNumList<int32_t> list(',');
    if (list.Parse(selection)) {
        for (int32_t v : list.Items()) {
            if (v >= 0 && v < count)
                rows[size_t(v)] = true;
        }
    }
    return rows;
}

std::string joinRows(const std::vector<bool>& rows)
{
    std::string s;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i])
            continue;
        if (!s.empty())
            s += ',';
        s += std::to_string(i);
    }
    return s;
}

// A row's text pointers may be null, as in a table not yet registered with a session; the
// conversion then still yields its status and only the text is dropped.
void setText(std::string* target, std::string text)
{
    if (target)
        *target = std::move(text);
}

// Starts at the last octet so that the first ends up least significant: octets 1, 2 and six zeros
// give 2 * 256 + 1 = 513. Only the signed type reads the top bit as a sign.
std::string sixtyFourBitText(uint8_t type, const uint8_t* lsbFirst)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | lsbFirst[i];
    if (type == CV_TYPE_INT64)
        return std::to_string(static_cast<int64_t>(v));
    return std::to_string(v);
}

} // namespace

// An empty selection keeps the flags as they are. Any other text replaces the whole selection, so
// rows it does not name are deselected, and "2,9" on a table of five rows leaves only row 2
// selected.
void SelectDescriptorRows(OidDescriptor* table, const std::string& selection)
{
    if (!table || selection.empty())
        return;
    std::vector<bool> rows = rowsOfSelection(table, selection);
    for (size_t i = 0; i < rows.size(); ++i)
        table[i].selected = rows[i] ? 1 : 0;
}

// Leaves the table's flags alone. A given selection is normalised to ascending positions without
// duplicates ("3,1,3" gives "1,3"); an empty one describes the current flags.
std::string DescribeRowSelection(OidDescriptor* table, const std::string& selection)
{
    if (!table)
        return {};
    if (!selection.empty())
        return joinRows(rowsOfSelection(table, selection));
    std::vector<bool> rows(size_t(CountDescriptors(table)));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = table[i].selected != 0;
    return joinRows(rows);
}

// A chunk is a run of index rows closed by at most one other row. With rows 0 and 1 index, 2 and 4
// readable and 3 computed, the list "0,1,2,3,4" gives "0,1,2" with next = 3, then "4" with next =
// 5. The selected flags are not consulted, so the caller puts the wanted rows in the list. With a
// PDU type that is neither read nor write, only computed rows and positions outside the table are
// skipped.
std::string NextRequestChunk(const OidDescriptor* table, const std::string& rowList, int start, int* next,
                             uint16_t pduType)
{
    const bool write = pduType == SNMP_PDU_SET || pduType == SNMP_PDU_SET_STORE;
    const bool read = pduType == SNMP_PDU_GET || pduType == SNMP_PDU_GETNEXT;
    CvNumList<int32_t> list(',');
    list.Parse(rowList);
    const int count = CountDescriptors(table);
    std::string chunk;
    int pos = start < 0 ? 0 : start;
    auto add = [&](int row) {
        if (!chunk.empty())
            chunk += ',';
        chunk += std::to_string(row);
    };
    // Here pos counts entries of the list, not table rows, and start and next use the same count.
    // When the list runs out, the chunk may be empty or hold index rows alone.
    for (; pos < list.Count(); ++pos) {
        int row = list.Get(pos);
        if (row < 0 || row >= count)
            continue;
        uint32_t access = table[row].access;
        // Index rows join the chunk without ending it, so they travel in front of the row that
        // follows them in the list.
        if (access == CV_ACCESS_INDEX) {
            add(row);
        } else if (access == CV_ACCESS_COMPUTED) {
            continue;
        } else if ((write && (!(access & CV_ACCESS_WRITE) || !RowValueKnown(table[row]))) ||
                   (read && !(access & CV_ACCESS_READ))) {
            // Nothing of this row goes out with the PDU: no chunk of its own.
            continue;
        } else {
            add(row);
            // The break skips the loop's own increment, so pos is moved here; otherwise the next
            // call would start at the same row and return it again.
            ++pos;
            break;
        }
    }
    if (next)
        *next = pos;
    return chunk;
}

namespace {

// A Counter64's contents (BER, most significant octet first) as eight octets, least significant
// first; false when it holds more than 64 bits.
bool counter64Octets(const SnmpValue& v, uint8_t out[8])
{
    size_t n = v.size();
    const uint8_t* p = v.data();
    // BER puts a zero octet before an unsigned number whose top bit is set, so a full 64-bit
    // counter arrives in nine octets. Only leading zeros beyond eight octets are dropped; a ninth
    // that is not zero means the number does not fit.
    while (n > 8 && *p == 0) {
        ++p;
        --n;
    }
    if (n > 8)
        return false;
    // BER leaves out leading zeros, so small counters arrive short and the missing high octets
    // must read as zero. Contents 1, 0 become 0, 1 and six zeros, which is 256.
    std::fill(out, out + 8, uint8_t{0});
    for (size_t i = 0; i < n && i < 8; ++i)
        out[i] = p[n - 1 - i];
    return true;
}

// Returns 0 or a status and writes the row's text only on success. Clearing a stale text and
// setting the flags is left to VarBindToText, which also runs this a second time on a copy of the
// row to get the exact value.
int valueToText(OidDescriptor& row, const SnmpVarBind& vb, DisplayTypeSupport support)
{
    const SnmpValue& v = vb.value;
    // A value of a type the row does not show is no value of the row: its octets are not shown.
    if (!v.empty() && !DisplayTypeShowsTag(row.type, vb.tag))
        return CVSNMP_BAD_VALUE_TYPE;
    switch (row.type) {
    case CV_TYPE_BOOL:
    case CV_TYPE_INTEGER:
    case CV_TYPE_UNSIGNED:
    case CV_TYPE_COUNTER:
    case CV_TYPE_GAUGE:
    case CV_TYPE_TIMETICKS: {
        if (v.empty())
            return CVSNMP_EMPTY_PACKET;
        if (v.size() != 4)
            return CVSNMP_BAD_VALUE_TYPE;
        uint32_t n = vb.intValue();
        if (row.type == CV_TYPE_BOOL)
            setText(row.value, n ? "true" : "false");
        else if (row.type == CV_TYPE_INTEGER)
            setText(row.value, LabelOfValue(row.labels, static_cast<int32_t>(n)));
        else if (row.type == CV_TYPE_TIMETICKS)
            setText(row.value, TimeTicksToText(n));
        else
            setText(row.value, std::to_string(n));
        return 0;
    }
    case CV_TYPE_OCTETS: {
        // An empty string is a real value here, not a missing one. AddSetVarBind turns the same
        // text back into zero octets.
        if (v.empty()) {
            setText(row.value, "(NULL)");
            return 0;
        }
        // Every octet is shown, NUL octets too.
        setText(row.value, LabelOfKey(row.labels, std::string(reinterpret_cast<const char*>(v.data()), v.size())));
        return 0;
    }
    case CV_TYPE_OID: {
        if (v.empty())
            return CVSNMP_EMPTY_PACKET;
        // Sub-identifiers are held as 32-bit numbers, so a length that is not a multiple of four
        // cannot be a whole OID.
        if (v.size() % 4)
            return CVSNMP_BAD_VALUE_TYPE;
        std::vector<uint32_t> subids = vb.oidValue();
        setText(row.value, LabelOfKey(row.labels, SubidsToText(subids.data(), subids.size())));
        return 0;
    }
    case CV_TYPE_IPADDRESS:
        if (v.empty())
            return CVSNMP_EMPTY_PACKET;
        // An address is four octets: a longer value is no address either.
        if (v.size() != 4)
            return CVSNMP_BAD_VALUE_TYPE;
        setText(row.value, IpBytesToText(v.data()));
        return 0;
    case CV_TYPE_MAC:
        // The text is empty but the status is 0, so the row still counts as known and a Set may
        // carry it, unlike a row whose text was emptied by a failure.
        if (v.empty()) {
            setText(row.value, "");
            return 0;
        }
        // Only the first six octets are shown; a longer string is accepted.
        if (v.size() < 6)
            return CVSNMP_BAD_VALUE_TYPE;
        setText(row.value, MacToText(v.data()));
        return 0;
    case CV_TYPE_BINARY: setText(row.value, BinaryToHexText(v.data(), v.size())); return 0;
    case CV_TYPE_INT64:
    case CV_TYPE_UINT64:
    case CV_TYPE_UINT64B: {
        if (!support.int64)
            return CVSNMP_BAD_VALUE_TYPE;
        if (v.empty())
            return CVSNMP_EMPTY_PACKET;
        uint8_t octets[8];
        // The two sources differ in octet order: a Counter64 has its most significant octet first
        // and is reversed, while an octet string is taken as least significant first and only its
        // first eight octets count.
        if (vb.tag == SNMP_TAG_COUNTER64) {
            if (!counter64Octets(v, octets))
                return CVSNMP_BAD_VALUE_TYPE;
        } else if (v.size() < 8) {
            return CVSNMP_BAD_VALUE_TYPE;
        } else {
            std::copy(v.data(), v.data() + 8, octets);
        }
        setText(row.value, sixtyFourBitText(row.type, octets));
        return 0;
    }
    default: return CVSNMP_BAD_VALUE_TYPE;
    }
}

} // namespace

// Each answer resets the row's state, failures included, so no text or flag of an earlier answer
// survives. The text has just been filled from the answer and may be a label, hence textIsExact
// goes back to false.
int VarBindToText(OidDescriptor& row, const SnmpVarBind& vb, DisplayTypeSupport support)
{
    const int status = valueToText(row, vb, support);
    row.unknown = status != 0;
    row.textIsExact = false;
    if (row.unknown)
        setText(row.value, {});
    if (row.exact) {
        if (status != 0) {
            row.exact->clear();
        } else if (!row.labels) {
            *row.exact = row.value ? *row.value : std::string();
        } else {
            // The value behind the label: a label names one value back, which need not be this one.
            OidDescriptor bare = row;
            // The copy shares the row's pointers, so sending its output to the exact text leaves
            // the shown text alone. Without labels the same conversion yields the raw value: if 3
            // is labelled "up", the value text is "up" and the exact text "3".
            bare.labels = nullptr;
            bare.value = row.exact;
            valueToText(bare, vb, support);
        }
    }
    return status;
}

// Called for the index rows in table order, each call takes its numbers and leaves the rest for
// the next. For an octets row, "3.97.98.99.5" gives the text "abc" and leaves "5"; an integer row
// after it then takes 5 and leaves nothing.
void DecodeIndexValue(OidDescriptor& row, std::string& instance, DisplayTypeSupport support)
{
    if (row.exact)
        row.exact->clear();
    CvNumList<uint32_t> numbers;
    if (!numbers.Parse(instance) || numbers.Count() == 0)
        return;
    const std::vector<uint32_t>& n = numbers.Items();
    size_t k = 0;
    // Each number is cut to its low eight bits. There is no range check, so each caller first
    // makes sure that enough numbers are there.
    auto octets = [&](size_t from, size_t count) {
        std::string s;
        for (size_t i = 0; i < count; ++i)
            s += static_cast<char>(static_cast<uint8_t>(n[from + i]));
        return s;
    };
    switch (row.type) {
    case CV_TYPE_BOOL:
        setText(row.value, n[0] ? "true" : "false");
        k = 1;
        break;
    case CV_TYPE_INTEGER:
        setText(row.value, LabelOfValue(row.labels, static_cast<int32_t>(n[0])));
        k = 1;
        break;
    case CV_TYPE_OCTETS:
        // The first number is the string's length. Taking 1 from the size, which is at least 1
        // here, avoids the 32-bit sum n[0] + 1, which would wrap to 0 for a length of 4294967295
        // and let it pass.
        if (n.size() - 1 < n[0])
            return;
        setText(row.value, LabelOfKey(row.labels, octets(1, n[0])));
        k = size_t(n[0]) + 1;
        break;
    // An OID takes the whole remaining suffix without reading a length, so an index row after it
    // finds nothing left.
    case CV_TYPE_OID:
        setText(row.value, LabelOfKey(row.labels, instance));
        instance.clear();
        return;
    case CV_TYPE_UNSIGNED:
    case CV_TYPE_COUNTER:
    case CV_TYPE_GAUGE:
        setText(row.value, std::to_string(n[0]));
        k = 1;
        break;
    case CV_TYPE_IPADDRESS:
        if (n.size() < 4)
            return;
        setText(row.value, fmt::format("{}.{}.{}.{}", n[0], n[1], n[2], n[3]));
        k = 4;
        break;
    case CV_TYPE_TIMETICKS:
        setText(row.value, TimeTicksToText(n[0]));
        k = 1;
        break;
    case CV_TYPE_MAC: {
        if (n.size() < 6)
            return;
        std::string mac = octets(0, 6);
        setText(row.value, MacToText(reinterpret_cast<const uint8_t*>(mac.data())));
        k = 6;
        break;
    }
    case CV_TYPE_BINARY: {
        if (n.size() - 1 < n[0])
            return;
        std::string bytes = octets(1, n[0]);
        setText(row.value, BinaryToHexText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        k = size_t(n[0]) + 1;
        break;
    }
    case CV_TYPE_INT64:
    case CV_TYPE_UINT64:
    case CV_TYPE_UINT64B: {
        // The eight numbers are the octets with the least significant first, as in an octet string
        // answer.
        if (!support.int64 || n.size() < 8)
            return;
        std::string bytes = octets(0, 8);
        setText(row.value, sixtyFourBitText(row.type, reinterpret_cast<const uint8_t*>(bytes.data())));
        k = 8;
        break;
    }
    default: return;
    }
    // Whatever lies beyond the k numbers used is written back; when none is left the instance ends
    // up without numbers, and a further call returns early.
    CvNumList<uint32_t> rest;
    for (size_t i = k; i < n.size(); ++i)
        rest.Add(n[i]);
    instance = rest.ToText();
}

// Reverses valueToText for one row. Where it returns false itself, it does so before calling the
// builder, so the refused row has added nothing; otherwise the result is the builder's own.
bool AddSetVarBind(SnmpPduBuilder& b, const OidDescriptor& row, const std::vector<uint32_t>& name,
                   DisplayTypeSupport support)
{
    const std::string text = row.value ? *row.value : std::string();
    const auto count = static_cast<uint16_t>(name.size());
    // A value the agent answered goes back as it stands, whatever label shares its text.
    const OidLabel* labels = row.textIsExact ? nullptr : row.labels;
    switch (row.type) {
    case CV_TYPE_BOOL:
        return SnmpPduAddIntVarBind(&b, name.data(), count, SNMP_TAG_INTEGER, plat::lowerText(text) == "false" ? 0 : 1);
    case CV_TYPE_INTEGER: {
        uint32_t v;
        // Labels are tried before decimal text. If a label reads "2" but stands for 7, a text "2"
        // sends 7, unless textIsExact has switched the labels off, in which case it sends 2.
        if (const OidLabel* label = FindLabel(labels, text))
            v = static_cast<uint32_t>(label->value);
        else if (!ParseDecimal32(text, v))
            return false;
        return SnmpPduAddIntVarBind(&b, name.data(), count, SNMP_TAG_INTEGER, v);
    }
    case CV_TYPE_OCTETS: {
        std::string bytes = labels ? KeyOfLabel(labels, text) : text;
        // Tested on the row's text after the label lookup, so this text means zero octets whatever
        // the labels say.
        if (plat::sameText(text, "(NULL)"))
            bytes.clear();
        return SnmpPduAddOctetsVarBind(&b, name.data(), count, SNMP_TAG_OCTETS,
                                       reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    case CV_TYPE_OID: {
        std::vector<uint32_t> subids;
        if (!OidTextToSubids(labels ? KeyOfLabel(labels, text) : text, subids))
            return false;
        return SnmpPduAddOidVarBind(&b, name.data(), count, SNMP_TAG_OID, subids.data(),
                                    static_cast<uint16_t>(subids.size()));
    }
    case CV_TYPE_IPADDRESS: {
        uint8_t ip[4] = {0, 0, 0, 0};
        if (text != "..." && !IpTextToBytes(text, ip))
            return false;
        return SnmpPduAddOctetsVarBind(&b, name.data(), count, SNMP_TAG_IPADDRESS, ip, 4);
    }
    case CV_TYPE_COUNTER:
    case CV_TYPE_GAUGE: {
        uint32_t v;
        if (!ParseDecimal32(text, v))
            return false;
        // The display type serves as the tag here: 65 and 66 are also the SNMP tags of Counter32
        // and Gauge32. Renumbering these display types would change what is sent.
        return SnmpPduAddIntVarBind(&b, name.data(), count, row.type, v);
    }
    case CV_TYPE_TIMETICKS: {
        int32_t d, h, m, s;
        if (!TextToTimeTicksParts(text, d, h, m, s))
            return false;
        return SnmpPduAddIntVarBind(&b, name.data(), count, SNMP_TAG_TIMETICKS, TimeTicksFromParts(d, h, m, s));
    }
    case CV_TYPE_MAC: {
        uint8_t mac[6];
        // An empty MAC answer is shown as empty text, which is not twelve characters long and so
        // goes back as zero octets.
        if (text.size() != 12)
            return SnmpPduAddOctetsVarBind(&b, name.data(), count, SNMP_TAG_OCTETS, nullptr, 0);
        if (!MacFromText(text, mac))
            return false;
        return SnmpPduAddOctetsVarBind(&b, name.data(), count, SNMP_TAG_OCTETS, mac, 6);
    }
    case CV_TYPE_BINARY: {
        CvBinaryString bytes;
        if (!CvBinaryString::FromHexText(text, bytes))
            return false;
        return SnmpPduAddOctetsVarBind(&b, name.data(), count, SNMP_TAG_OCTETS, bytes.Data(), bytes.Length());
    }
    case CV_TYPE_INT64:
    case CV_TYPE_UINT64:
    case CV_TYPE_UINT64B: {
        uint64_t v;
        if (!support.int64 || !ParseDecimal64(text, v))
            return false;
        // Least significant octet first, the order sixtyFourBitText reads: 513 becomes 1, 2 and
        // six zeros. Even a row last answered by a Counter64 is sent as an octet string.
        uint8_t bytes[8];
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(v >> (8 * i));
        return SnmpPduAddOctetsVarBind(&b, name.data(), count, SNMP_TAG_OCTETS, bytes, 8);
    }
    default:
        // Type 7 among them: its tag is no SNMP value type, so the Set can't be encoded.
        return false;
    }
}

std::string OctetsToIndexText(const std::string& text)
{
    std::string s = std::to_string(text.size());
    for (unsigned char c : text)
        s += '.' + std::to_string(unsigned(c));
    return s;
}

// A MAC index has a fixed six numbers and therefore no length in front. An empty result means the
// text was not a MAC address.
std::string MacToIndexText(const std::string& text)
{
    uint8_t mac[6];
    if (!MacFromText(text, mac))
        return {};
    return fmt::format("{}.{}.{}.{}.{}.{}", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

// Carries its length in front like an octets index, so zero bytes would give "0"; an empty result
// means only that the hex text was refused.
std::string BinaryToIndexText(const std::string& hex)
{
    CvBinaryString bytes;
    if (!CvBinaryString::FromHexText(hex, bytes))
        return {};
    std::string s = std::to_string(bytes.Length());
    for (uint8_t c : bytes.Bytes())
        s += '.' + std::to_string(unsigned(c));
    return s;
}

} // namespace devlib
