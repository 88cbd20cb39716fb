// Descriptor tables: selection, chunks, answer values, index values and Set values.
#include <devlib/core/OidDescriptor.h>

#include <gtest/gtest.h>

#include <memory>

using namespace devlib;

namespace {

// A table with its three texts per row, as a session's registration gives them.
struct Fixture {
    // Keep this vector's size fixed once the constructor is done, because table() hands out a
    // pointer into it.
    std::vector<OidDescriptor> rows;
    // The rows hold raw pointers to these strings. Each string has its own allocation, so its
    // address stays put while this vector grows.
    std::vector<std::unique_ptr<std::string>> texts;
    explicit Fixture(std::vector<OidDescriptor> r) : rows(std::move(r))
    {
        // The appended row has a null oid and ends the table. An index row's oid is "" instead,
        // which is not null, so it does not end the loop below.
        rows.push_back({});
        for (auto& row : rows) {
            if (!row.oid)
                break;
            texts.push_back(std::make_unique<std::string>());
            row.value = texts.back().get();
            texts.push_back(std::make_unique<std::string>());
            row.matched = texts.back().get();
            texts.push_back(std::make_unique<std::string>());
            row.instance = texts.back().get();
            // Every row starts out selected, so a test that wants fewer rows has to narrow the
            // selection itself.
            row.selected = 1;
        }
    }
    OidDescriptor* table() { return rows.data(); }
};

SnmpVarBind intValue(uint32_t v)
{
    SnmpVarBind vb;
    vb.tag = SNMP_TAG_INTEGER;
    vb.setInt(v);
    return vb;
}

SnmpVarBind oidValue(std::vector<uint32_t> subids)
{
    SnmpVarBind vb;
    vb.tag = SNMP_TAG_OID;
    vb.setOid(subids.data(), subids.size());
    return vb;
}

SnmpVarBind octets(std::vector<uint8_t> bytes)
{
    SnmpVarBind vb;
    vb.tag = SNMP_TAG_OCTETS;
    vb.value = std::move(bytes);
    return vb;
}

// The empty entry ends the list. A number without a label, such as 7, is shown as its digits.
const OidLabel kEnable[] = {{2, "disabled"}, {3, "enabled"}, {}};

} // namespace

TEST(Descriptors, CountingAndSelection)
{
    Fixture f({{"", "Index", CV_TYPE_INTEGER, 0},
               {"1.3.6.1.2.1.2.2.1.2", "Descr", CV_TYPE_OCTETS, 1},
               {"1.3.6.1.2.1.2.2.1.3", "Type", CV_TYPE_INTEGER, 1}});
    // The index row with the empty oid counts as a row, the closing row does not, and a null table
    // counts as 0.
    EXPECT_EQ(3, CountDescriptors(f.table()));
    EXPECT_EQ(0, CountDescriptors(nullptr));

    // Row numbers start at 0, so 3 lies one past the last row here and is dropped, which leaves
    // row 1 alone.
    SelectDescriptorRows(f.table(), "1,3");
    EXPECT_EQ("1", DescribeRowSelection(f.table(), ""));
    // Both this word and an empty list select every row, the index row included.
    SelectDescriptorRows(f.table(), "ALLOID");
    EXPECT_EQ("0,1,2", DescribeRowSelection(f.table(), ""));
    SelectDescriptorRows(f.table(), "");
    EXPECT_EQ("0,1,2", DescribeRowSelection(f.table(), ""));
    // The lower-case word is a list that names no row.
    SelectDescriptorRows(f.table(), "alloid");
    EXPECT_EQ("", DescribeRowSelection(f.table(), ""));
    // Describing a selection leaves the flags as they were.
    EXPECT_EQ("0,2", DescribeRowSelection(f.table(), "0,2,9"));
    EXPECT_EQ("", DescribeRowSelection(f.table(), ""));
}

TEST(Descriptors, RequestRowsAndErrorIndex)
{
    // The access numbers work as bits: 1 is readable, 2 is writable and 3 is both. A read
    // therefore carries rows 0, 2 and 3, and a Set carries rows 0, 1 and 3.
    Fixture f({{"1.1", "a", CV_TYPE_INTEGER, 3},
               {"1.2", "b", CV_TYPE_INTEGER, 2},
               {"1.3", "c", CV_TYPE_INTEGER, 1},
               {"1.4", "d", CV_TYPE_INTEGER, 3}});
    EXPECT_EQ(3, CountRequestRows(f.table(), SNMP_PDU_GET));
    EXPECT_EQ(3, CountRequestRows(f.table(), SNMP_PDU_SET));
    // An error index counts the variables in the PDU from 1, not the table's rows. The second
    // variable of a Get is row 2, since write-only row 1 is left out, while the second of a Set is
    // row 1.
    EXPECT_EQ(2, RowOfVarBindIndex(f.table(), SNMP_PDU_GET, 2));
    EXPECT_EQ(1, RowOfVarBindIndex(f.table(), SNMP_PDU_SET, 2));
    // An index of 0, or one past the three variables carried, falls back to row 0.
    EXPECT_EQ(0, RowOfVarBindIndex(f.table(), SNMP_PDU_GET, 0));
    EXPECT_EQ(0, RowOfVarBindIndex(f.table(), SNMP_PDU_GET, 4));
}

TEST(Descriptors, ChunksCarryIndexRowsAndOneDataRow)
{
    // Row 0 has access 0 and no oid of its own, so it takes no request by itself and travels along
    // with the first data row.
    Fixture f({{"", "i", CV_TYPE_INTEGER, 0},
               {"1.2", "b", CV_TYPE_INTEGER, 3},
               {"1.3", "c", CV_TYPE_INTEGER, 3},
               {"1.4", "d", CV_TYPE_INTEGER, 3}});
    int next = 0;
    // The third argument is the row to start from, and next receives the row where the following
    // chunk starts. Each chunk stops after one data row.
    EXPECT_EQ("0,1", NextRequestChunk(f.table(), "0,1,2,3", 0, &next));
    EXPECT_EQ(2, next);
    EXPECT_EQ("2", NextRequestChunk(f.table(), "0,1,2,3", 2, &next));
    EXPECT_EQ(3, next);
    EXPECT_EQ("3", NextRequestChunk(f.table(), "0,1,2,3", 3, &next));
    EXPECT_EQ(4, next);
    // Starting past the last row gives an empty chunk and leaves next at 4, so a loop can stop on
    // the empty text.
    EXPECT_EQ("", NextRequestChunk(f.table(), "0,1,2,3", 4, &next));
    EXPECT_EQ(4, next);
    // A computed row is passed over even though the list names it: starting from row 2, the chunk
    // is row 3 and next becomes 4.
    f.rows[2].access = CV_ACCESS_COMPUTED;
    EXPECT_EQ("3", NextRequestChunk(f.table(), "0,1,2,3", 2, &next));
    EXPECT_EQ(4, next);
}

TEST(Descriptors, ChunksSkipRowsThePduDoesNotCarry)
{
    // A read-only key column first, then the writable ones: a Set starts with the first
    // writable row, a read with the key column; write-only rows are never read.
    Fixture f({{"1.1", "i", CV_TYPE_INTEGER, 1}, {"1.2", "b", CV_TYPE_INTEGER, 3}, {"1.3", "c", CV_TYPE_INTEGER, 2}});
    int next = 0;
    // Row 0 is skipped and not joined to the chunk, because its access is 1, unlike an index row's
    // 0.
    EXPECT_EQ("1", NextRequestChunk(f.table(), "0,1,2", 0, &next, SNMP_PDU_SET));
    EXPECT_EQ(2, next);
    EXPECT_EQ("2", NextRequestChunk(f.table(), "0,1,2", next, &next, SNMP_PDU_SET));
    EXPECT_EQ("0", NextRequestChunk(f.table(), "0,1,2", 0, &next, SNMP_PDU_GETNEXT));
    EXPECT_EQ("1", NextRequestChunk(f.table(), "0,1,2", next, &next, SNMP_PDU_GETNEXT));
    // Only the write-only row is left here, so the walk ends with an empty chunk although the list
    // still names row 2.
    EXPECT_EQ("", NextRequestChunk(f.table(), "0,1,2", next, &next, SNMP_PDU_GETNEXT));
}

// Gives raw octets any tag, so a test can build values whose length or content does not fit the
// tag. Integer values lie in host order, least significant octet first on the usual platforms: {3,
// 0, 0, 0} is 3.
SnmpVarBind tagged(uint8_t tag, std::vector<uint8_t> bytes)
{
    SnmpVarBind vb = octets(std::move(bytes));
    vb.tag = tag;
    return vb;
}

// Each display type shows the values of the types it can show; any other value (and none) leaves
// the row without a value: its text empty and the row unknown, never the value's raw octets.
TEST(Descriptors, AnswerValuesByDisplayType)
{
    // The third text is a key for string values. An answer that equals it, whatever the letter
    // case, is shown as the label: "gBe" becomes "Gigabit".
    const OidLabel keys[] = {{0, "Gigabit", "gbe"}, {}};
    Fixture f({{"1.1", "b", CV_TYPE_BOOL, 1},
               {"1.2", "e", CV_TYPE_INTEGER, 1, kEnable},
               {"1.3", "s", CV_TYPE_OCTETS, 1, keys},
               {"1.4", "t", CV_TYPE_TIMETICKS, 1},
               {"1.5", "m", CV_TYPE_MAC, 1},
               {"1.6", "x", CV_TYPE_BINARY, 1},
               {"1.7", "ip", CV_TYPE_IPADDRESS, 1},
               {"1.8", "c", CV_TYPE_COUNTER, 1},
               {"1.9", "i64", CV_TYPE_INT64, 1},
               {"1.10", "o", 68, 1},
               {"1.11", "u64", CV_TYPE_UINT64, 1}});
    OidDescriptor* t = f.table();
    // The leading 00 keeps the number positive in BER, because the next octet has its top bit set.
    // Nine octets are therefore accepted when the first is 00, while nine octets starting with 01
    // need 65 bits and are refused.
    const SnmpVarBind counter64 = tagged(SNMP_TAG_COUNTER64, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    // Time ticks are hundredths of a second: 123456 is 1234 whole seconds, or 20 minutes 34
    // seconds, and the remaining 56 hundredths are not shown. A signed 64-bit row reads its eight
    // octets least significant first, so FE followed by seven FF is -2, the opposite order to a
    // Counter64.
    struct Case {
        int row;
        SnmpVarBind vb;
        // Zero means the value was shown. Any other status goes with an empty text and an unknown
        // row.
        int status;
        std::string text;
    } cases[] = {
        {0, intValue(5), 0, "true"},
        {0, intValue(0), 0, "false"},
        {1, intValue(2), 0, "disabled"},
        {1, intValue(7), 0, "7"},
        {1, SnmpVarBind{}, CVSNMP_EMPTY_PACKET, ""},
        {1, tagged(SNMP_TAG_GAUGE, {3, 0, 0, 0}), 0, "enabled"},
        // A string where a number is expected, four octets long or not.
        {1, octets({'a', 'b', 'c', 'd'}), CVSNMP_BAD_VALUE_TYPE, ""},
        {1, tagged(SNMP_TAG_COUNTER64, {1}), CVSNMP_BAD_VALUE_TYPE, ""},
        {2, octets({}), 0, "(NULL)"},
        {2, octets({'g', 'B', 'e'}), 0, "Gigabit"},
        {2, octets({'a', 'b', 0, 'c'}), 0, std::string("ab\0c", 4)},
        {2, oidValue({1, 3, 6, 1}), CVSNMP_BAD_VALUE_TYPE, ""},
        // An INTEGER 12345 for a string: not the octets 39 30 00 00.
        {2, intValue(12345), CVSNMP_BAD_VALUE_TYPE, ""},
        {3, intValue(123456), 0, "0days, 00:20:34"},
        {4, octets({0, 0xA0, 0xC9, 1, 2, 3}), 0, "00A0C9010203"},
        {4, octets({}), 0, ""},
        {4, octets({1, 2, 3}), CVSNMP_BAD_VALUE_TYPE, ""},
        {5, octets({0x00, 0xAB}), 0, "00AB"},
        {5, tagged(SNMP_TAG_IPADDRESS, {10, 0, 0, 1}), 0, "0A000001"},
        {5, intValue(1), CVSNMP_BAD_VALUE_TYPE, ""},
        {6, octets({10, 0, 0, 1}), 0, "10.0.0.1"},
        {6, tagged(SNMP_TAG_IPADDRESS, {192, 0, 2, 7}), 0, "192.0.2.7"},
        {6, octets({10, 0}), CVSNMP_BAD_VALUE_TYPE, ""},
        {6, intValue(0x0100000A), CVSNMP_BAD_VALUE_TYPE, ""},
        {7, intValue(0xFFFFFFFF), 0, "4294967295"},
        {8, octets({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0, "-2"},
        {8, octets({1, 2, 3}), CVSNMP_BAD_VALUE_TYPE, ""},
        {8, intValue(1), CVSNMP_BAD_VALUE_TYPE, ""},
        {9, octets({1}), CVSNMP_BAD_VALUE_TYPE, ""},
        // A Counter64 for a 64-bit row: its BER octets, most significant first, at most 64 bits.
        {10, counter64, 0, "18446744073709551615"},
        {10, tagged(SNMP_TAG_COUNTER64, {0x01, 0x00}), 0, "256"},
        {10, tagged(SNMP_TAG_COUNTER64, {0x01, 0, 0, 0, 0, 0, 0, 0, 0}), CVSNMP_BAD_VALUE_TYPE, ""},
        {7, counter64, CVSNMP_BAD_VALUE_TYPE, ""},
    };
    // The cases share one table, so a row made unknown by one case must become known again with
    // the next good value, as row 1 does. The text set beforehand shows up a failure that leaves
    // the old value standing.
    for (Case& c : cases) {
        *t[c.row].value = "before";
        EXPECT_EQ(c.status, VarBindToText(t[c.row], c.vb)) << c.row << " " << c.text;
        EXPECT_EQ(c.text, *t[c.row].value) << c.row;
        EXPECT_EQ(c.status != 0, t[c.row].unknown) << c.row;
        // An empty text alone does not make a row unknown: a MAC row answered with no octets is
        // known and empty.
        EXPECT_EQ(c.status == 0, RowValueKnown(t[c.row])) << c.row;
    }
    // A session without the 64-bit types can't show them.
    EXPECT_EQ(CVSNMP_BAD_VALUE_TYPE, VarBindToText(t[8], octets({1, 0, 0, 0, 0, 0, 0, 0}), {.int64 = false}));
    // A text given to an unknown row since is its value.
    *t[8].value = "5";
    // The failed conversion above set the unknown flag, yet a text that is not empty counts as a
    // known value.
    EXPECT_TRUE(RowValueKnown(t[8]));
}

// The value tag each display type stands for, and an address row that takes four octets only.
TEST(Descriptors, ValueTagsOfDisplayTypes)
{
    // The 64-bit types travel as octet strings. A tag of 0 means that the type stands for no value
    // tag.
    const std::pair<uint8_t, uint8_t> tags[] = {{CV_TYPE_BOOL, SNMP_TAG_INTEGER},
                                                {CV_TYPE_INTEGER, SNMP_TAG_INTEGER},
                                                {CV_TYPE_OCTETS, SNMP_TAG_OCTETS},
                                                {CV_TYPE_OID, SNMP_TAG_OID},
                                                {CV_TYPE_UNSIGNED, SNMP_TAG_GAUGE},
                                                {CV_TYPE_IPADDRESS, SNMP_TAG_IPADDRESS},
                                                {CV_TYPE_COUNTER, SNMP_TAG_COUNTER},
                                                {CV_TYPE_GAUGE, SNMP_TAG_GAUGE},
                                                {CV_TYPE_TIMETICKS, SNMP_TAG_TIMETICKS},
                                                {CV_TYPE_MAC, SNMP_TAG_OCTETS},
                                                {CV_TYPE_BINARY, SNMP_TAG_OCTETS},
                                                {CV_TYPE_INT64, SNMP_TAG_OCTETS},
                                                {CV_TYPE_UINT64, SNMP_TAG_OCTETS},
                                                {CV_TYPE_UINT64B, SNMP_TAG_OCTETS},
                                                {68, 0},
                                                {0, 0}};
    for (auto [type, tag] : tags) {
        EXPECT_EQ(tag, ValueTagOfDisplayType(type)) << int(type);
        OidDescriptor row{"1.1", "r", type, 1};
        // A new row has no answered type yet, so it does not count as answered in its type.
        EXPECT_FALSE(AnsweredInType(row)) << int(type);
        row.answeredType = tag;
        // For the types without a tag, the answered type stays 0 and still must not count as a
        // match.
        EXPECT_EQ(tag != 0, AnsweredInType(row)) << int(type);
    }
    Fixture f({{"1.7", "ip", CV_TYPE_IPADDRESS, 1}});
    // The right tag is not enough: three octets are too few for an address and five are too many,
    // and neither is padded or cut.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{10, 0, 0}, {10, 0, 0, 1, 5}}) {
        SnmpVarBind vb;
        vb.tag = SNMP_TAG_IPADDRESS;
        vb.value = bytes;
        EXPECT_EQ(CVSNMP_BAD_VALUE_TYPE, VarBindToText(f.table()[0], vb)) << bytes.size();
    }
}

TEST(Descriptors, IndexValuesFromInstances)
{
    // Strings and binary values start with their length: in 3.97.98.99.5 the 3 takes the next
    // three numbers as "abc" and leaves 5. An address takes four numbers and a MAC six without a
    // length, an integer takes one, and an OID takes all that remain.
    Fixture f({{"", "s", CV_TYPE_OCTETS, 0},
               {"", "ip", CV_TYPE_IPADDRESS, 0},
               {"", "m", CV_TYPE_MAC, 0},
               {"", "o", CV_TYPE_OID, 0},
               {"", "e", CV_TYPE_INTEGER, 0, kEnable},
               {"", "x", CV_TYPE_BINARY, 0}});
    OidDescriptor* t = f.table();
    struct Case {
        int row;
        std::string instance;
        std::string value;
        std::string rest;
    } cases[] = {
        {0, "3.97.98.99.5", "abc", "5"},
        {1, "10.0.0.1.7", "10.0.0.1", "7"},
        {2, "0.160.201.1.2.3", "00A0C9010203", ""},
        {3, "1.3.6.1", "1.3.6.1", ""},
        {4, "3.9", "enabled", "9"},
        {5, "2.255.1.4", "FF01", "4"},
        // Fewer numbers than the type needs: row and instance stay as they were.
        {0, "5.97.98", "abc", "5.97.98"},
        {1, "10.0.0", "10.0.0.1", "10.0.0"},
        {2, "1.2.3", "00A0C9010203", "1.2.3"},
        {5, "4294967295", "FF01", "4294967295"},
        {4, "", "enabled", ""},
    };
    // The order of the cases matters. Those with too few numbers expect the value that an earlier
    // case left in the same row, such as "abc".
    for (Case& c : cases) {
        // Decoding removes the numbers it used from its argument, so it works on a copy and the
        // case keeps the full text for the messages.
        std::string instance = c.instance;
        DecodeIndexValue(t[c.row], instance);
        EXPECT_EQ(c.value, *t[c.row].value) << c.instance;
        EXPECT_EQ(c.rest, instance) << c.instance;
    }
    EXPECT_EQ("2.97.98", OctetsToIndexText("ab"));
    // Where char is signed this octet is negative, and it must still be written as 200, not -56.
    EXPECT_EQ("1.200", OctetsToIndexText(std::string(1, char(200))));
    // An empty string still writes its length, which keeps it decodable when other index parts
    // follow.
    EXPECT_EQ("0", OctetsToIndexText(""));
    // The length counts octets, not hex digits: 00AB is two octets, 0 and 171.
    EXPECT_EQ("2.0.171", BinaryToIndexText("00AB"));
}

TEST(Descriptors, SetValuesByDisplayType)
{
    Fixture f({{"1.1", "b", CV_TYPE_BOOL, 2},
               {"1.2", "e", CV_TYPE_INTEGER, 2, kEnable},
               {"1.3", "s", CV_TYPE_OCTETS, 2},
               {"1.4", "ip", CV_TYPE_IPADDRESS, 2},
               {"1.5", "t", CV_TYPE_TIMETICKS, 2},
               {"1.6", "m", CV_TYPE_MAC, 2},
               {"1.7", "x", CV_TYPE_BINARY, 2},
               {"1.8", "u", CV_TYPE_UNSIGNED, 2},
               {"1.9", "g", CV_TYPE_GAUGE, 2},
               {"1.10", "u64", CV_TYPE_UINT64, 2},
               {"1.11", "o", CV_TYPE_OID, 2}});
    OidDescriptor* t = f.table();
    // Labels match in any letter case, a plain number passes without a label, and a number with
    // trailing letters is refused. "(null)" stands for an empty string, and "..." for an address
    // of four zeros. The time text 00:20:34 gives 123400, since the text holds no hundredths. For
    // the 64-bit row, 258 is 0x0102, stored least significant octet first as 2, 1 and six zeros.
    struct Case {
        int row;
        std::string text;
        // When this is false, the tag, value and number of the case are not compared.
        bool ok;
        uint8_t tag;
        std::vector<uint8_t> value; // integer values as host-order octets via intValue below
        // Compared only for the integer, gauge and time tick tags. The other tags compare octets
        // or subidentifiers.
        uint32_t number;
    } cases[] = {
        {0, "FALSE", true, SNMP_TAG_INTEGER, {}, 0},
        {0, "yes", true, SNMP_TAG_INTEGER, {}, 1},
        {1, "Enabled", true, SNMP_TAG_INTEGER, {}, 3},
        {1, "5", true, SNMP_TAG_INTEGER, {}, 5},
        {1, "5x", false, 0, {}, 0},
        {2, "(null)", true, SNMP_TAG_OCTETS, {}, 0},
        {2, "ab", true, SNMP_TAG_OCTETS, {'a', 'b'}, 0},
        {3, "...", true, SNMP_TAG_IPADDRESS, {0, 0, 0, 0}, 0},
        {3, "10.1.2.3", true, SNMP_TAG_IPADDRESS, {10, 1, 2, 3}, 0},
        {3, "10.1.2.x", false, 0, {}, 0},
        {4, "0days, 00:20:34", true, SNMP_TAG_TIMETICKS, {}, 123400},
        {4, "20:34", false, 0, {}, 0},
        {5, "00A0C9010203", true, SNMP_TAG_OCTETS, {0, 0xA0, 0xC9, 1, 2, 3}, 0},
        {5, "00A0", true, SNMP_TAG_OCTETS, {}, 0},
        {5, "00A0C901020Z", false, 0, {}, 0},
        {6, "00ab", true, SNMP_TAG_OCTETS, {0, 0xAB}, 0},
        {6, "0x12", false, 0, {}, 0},
        {7, "5", false, 0, {}, 0},
        {8, "4294967295", true, SNMP_TAG_GAUGE, {}, 4294967295u},
        {9, "258", true, SNMP_TAG_OCTETS, {2, 1, 0, 0, 0, 0, 0, 0}, 0},
        {10, "1.3.6.1", true, SNMP_TAG_OID, {}, 0},
        {10, "1.3.x", false, 0, {}, 0},
    };
    const std::vector<uint32_t> name{1, 3, 6, 1};
    for (Case& c : cases) {
        *t[c.row].value = c.text;
        // A new PDU for each case makes the first variable the one this case added.
        SnmpPduBuilder b;
        const uint8_t addr[4] = {};
        SnmpPduCreate(&b, addr, 1, SNMP_PDU_SET);
        bool ok = AddSetVarBind(b, t[c.row], name);
        EXPECT_EQ(c.ok, ok) << c.text;
        // A failed EXPECT does not end the test, so both flags are checked before the first
        // variable is read. A refused text may have added none.
        if (ok && c.ok) {
            const SnmpVarBind& vb = b.pdu->varbinds[0];
            EXPECT_EQ(c.tag, vb.tag) << c.text;
            if (c.tag == SNMP_TAG_INTEGER || c.tag == SNMP_TAG_GAUGE || c.tag == SNMP_TAG_TIMETICKS)
                EXPECT_EQ(c.number, vb.intValue()) << c.text;
            else if (c.tag == SNMP_TAG_OID)
                EXPECT_EQ((std::vector<uint32_t>{1, 3, 6, 1}), vb.oidValue());
            else
                EXPECT_EQ(c.value, vb.value) << c.text;
        }
        SnmpPduFree(b.pdu);
    }
}

// The value an answer gave a row goes back as it stands: behind a label that several values share,
// a label whose text is another value's number, a key behind a label, a number without a label.
TEST(Descriptors, AnAnsweredValueGoesBackAsItStands)
{
    // Both 2 and 4 read "disabled", so the label alone cannot tell which value the answer had.
    const OidLabel shared[] = {{2, "disabled"}, {3, "enabled"}, {4, "disabled"}, {}};
    // The text "2" is the label of 0, while the value 2 reads "All Port". Matching an exact 2
    // against the labels would send 0.
    const OidLabel numbers[] = {{0, "2"}, {1, "1"}, {2, "All Port"}, {}};
    // Two keys share one label, so an answered GBE2 has to go back as GBE2 and not as gbe.
    const OidLabel keys[] = {{0, "Gigabit", "gbe"}, {0, "Gigabit", "GBE2"}, {}};
    Fixture f({{"1.1", "shared", CV_TYPE_INTEGER, 3, shared},
               {"1.2", "numbers", CV_TYPE_INTEGER, 3, numbers},
               {"1.3", "keys", CV_TYPE_OCTETS, 3, keys},
               {"1.4", "plain", CV_TYPE_INTEGER, 3}});
    OidDescriptor* t = f.table();
    // The fixture provides no exact texts, so they are owned here and must outlive every use of
    // the rows.
    std::vector<std::unique_ptr<std::string>> exact;
    for (int r = 0; t[r].oid; ++r) {
        exact.push_back(std::make_unique<std::string>());
        t[r].exact = exact.back().get();
    }
    const struct {
        int row;
        SnmpVarBind vb;
    } cases[] = {
        {0, intValue(4)},  {0, intValue(2)}, {1, intValue(1)}, {1, intValue(2)}, {2, octets({'G', 'B', 'E', '2'})},
        {3, intValue(250)}};
    for (const auto& c : cases) {
        // Stops the test on failure, because the exact text copied next comes from this
        // conversion.
        ASSERT_EQ(0, VarBindToText(t[c.row], c.vb)) << c.row;
        *t[c.row].value = *t[c.row].exact;
        // Marks the text as the value itself, so that building the Set does not look it up among
        // the labels.
        t[c.row].textIsExact = true;
        SnmpPduBuilder b;
        const uint8_t addr[4] = {};
        SnmpPduCreate(&b, addr, 1, SNMP_PDU_SET);
        const std::vector<uint32_t> name = {1, 3, 6, 1, 9, uint32_t(c.row)};
        ASSERT_TRUE(AddSetVarBind(b, t[c.row], name)) << c.row;
        // Compares the raw octets with those of the answer, since two different values can show
        // the same text.
        EXPECT_EQ(c.vb.value, b.pdu->varbinds[0].value) << c.row << " " << *t[c.row].value;
        SnmpPduFree(b.pdu);
    }
}
