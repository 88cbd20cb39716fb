// Value texts of the request layer without an agent: conversions both ways for every syntax,
// option labels, table instances, formulas, conditions, bytes of bound controls and the checks of
// values typed for a Set.
#include "AgentTestSupport.h"

#include <mib/snmptools/snmpreq/CvSNMPRequest.h>
#include <plat/Rtl.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace snmppp;
using namespace cvsnmp;

namespace {

CvOption kStatusRows[] = {{1, "up"}, {2, "down"}, {3, "testing"}, {0, nullptr}};
CvOptionList kStatus(kStatusRows, CV_NUM_VALUE_OPTION);
CvOption kTextRows[] = {{"up", "Running"}, {"down", "Stopped"}, {0, nullptr}};
// The last argument asks for exact case: OptionLabelsBothWays finds "up" but not "Up" in this
// list.
CvOptionList kTextExact(kTextRows, CV_STR_VALUE_OPTION, true);

int codeOf(const std::function<void()>& f)
{
    return snmptoolstest::raisedCode(f);
}

// A request over one variable of each given syntax.
struct Fixture {
    // Declared before the request and kept beside it, so the rows exist for as long as the list
    // that was built from them.
    std::vector<CvSNMPVar> rows;
    CvSNMPRequest request;
    // Makes one variable per syntax, all with the same OID and name, because the conversions under
    // test work by position. The lastAccess flags go to the last variable only, since an implied
    // index is possible only for the last key.
    explicit Fixture(std::vector<int> syntaxes, std::uint8_t itemType = SVT_SV, int keys = 0,
                     std::uint32_t lastAccess = CV_SNMP_READWRITE)
    {
        for (std::size_t i = 0; i < syntaxes.size(); ++i)
            rows.push_back(
                {"1.3.6.1.4.1.99.1", "v", syntaxes[i], i + 1 == syntaxes.size() ? lastAccess : CV_SNMP_READWRITE});
        // The empty row ends the table. Without it, counting the rows would run past the vector.
        rows.push_back({});
        request.varList = CvSNMPVarList(rows.data(), itemType, keys);
    }
    CvSNMPVarItem& item(int k = 0) { return request.varList.Item(k); }
};

// Writes each text into a binding and reads it back. The texts are in the form the request layer
// itself produces, so the round trip must return them character for character.
TEST(RequestTexts, ValueTextsRoundTripThroughBindingsForEverySyntax)
{
    // An afternoon time, so that the am/pm part of the format matters: 14:07:09 has to come out as
    // 02:07:09 pm.
    double day = plat::EncodeDateTime(2024, 3, 5, 14, 7, 9);
    struct Case {
        int syntax;
        std::string text;
    } cases[] = {
        {CV_SNMP_BOOLEAN, "true"},
        {CV_SNMP_BOOLEAN, "false"},
        {CV_SNMP_INTEGER, "-42"},
        {CV_SNMP_BIT_STR, "80C0"},
        {CV_SNMP_OCTET_STR, "001A2B"},
        {CV_SNMP_NULL, "(NULL)"},
        {CV_SNMP_OBJECT_ID, "1.3.6.1.4.1.99"},
        {CV_SNMP_IPADDRESS, "10.0.0.1"},
        {CV_SNMP_NSAPADDR, "192.168.1.254"},
        {CV_SNMP_COUNTER, "4294967295"},
        {CV_SNMP_GAUGE, "7"},
        {CV_SNMP_TIMETICKS, TimeTicks(8640100).get_printable()},
        {CV_SNMP_OPAQUE, "DEADBEEF"},
        {CV_SNMP_COUNTER64, "18446744073709551615"},
        {CV_SNMP_UINTEGER, "3000000000"},
        {CV_SNMP_DOUBLE, "3.25"},
        {CV_SNMP_MACADDRESS, "001A2B3C4D5E"},
        {CV_SNMP_DATETIME, plat::FormatDateTime("yyyy/mm/dd hh:nn:ss am/pm", day)},
        {CV_SNMP_DISPLAY_STR, "Lab switch 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.syntax);
        Fixture f({c.syntax});
        f.item().value = c.text;
        Vb vb{Oid("1.3.6.1.4.1.99.1.0")};
        vb.set_syntax(c.syntax);
        f.request.ValueToVb(0, vb);
        // Overwrites the item between the two conversions; otherwise the old text would pass even
        // if VbToValue() wrote nothing.
        f.item().value = "changed";
        f.request.VbToValue(0, vb);
        EXPECT_EQ(f.item().value, c.text);
    }
    EXPECT_EQ(plat::FormatDateTime("yyyy/mm/dd hh:nn:ss am/pm", day), "2024/03/05 02:07:09 pm");
}

// Separates an empty value, a NULL and octets of the wrong length, then checks which texts and
// syntaxes are refused on the way out.
TEST(RequestTexts, MissingAndShortValues)
{
    Fixture f({CV_SNMP_DISPLAY_STR, CV_SNMP_INTEGER, CV_SNMP_DOUBLE, CV_SNMP_MACADDRESS, CV_SNMP_DATETIME});
    Vb empty{Oid("1.3.6.1.4.1.99.1.0")};
    empty.set_value(OctetStr(""));
    f.request.VbToValue(0, empty);
    EXPECT_EQ(f.item(0).value, "");
    Vb none{Oid("1.3.6.1.4.1.99.1.0")};
    none.set_null();
    f.request.VbToValue(1, none);
    EXPECT_EQ(f.item(1).value, "(NULL)");
    Vb shortBytes{Oid("1.3.6.1.4.1.99.1.0")};
    // Five octets are too few for a double with eight, a MAC address with six or a date and time
    // with at least eight. The explicit length keeps the string independent of terminators.
    shortBytes.set_value(OctetStr(std::string("\x01\x02\x03\x04\x05", 5)));
    for (int k : {2, 3, 4}) {
        f.request.VbToValue(k, shortBytes);
        EXPECT_EQ(f.item(k).value, "(NULL)") << k;
    }
    // "(NULL)" sends a NULL whatever the syntax.
    f.item(1).value = "(NULL)";
    Vb out{Oid("1.3.6.1.4.1.99.1.0")};
    // The binding asks for an integer on purpose, to show that the text "(NULL)" overrides the
    // syntax set before.
    out.set_syntax(CV_SNMP_INTEGER);
    f.request.ValueToVb(1, out);
    EXPECT_EQ(out.get_syntax(), sNMP_SYNTAX_NULL);
    // Texts that are not values of their syntax are refused, never sent as something else.
    for (auto [syntax, text] : {std::pair{CV_SNMP_OCTET_STR, "ABC"}, {CV_SNMP_IPADDRESS, "host.example"}}) {
        Fixture g({syntax});
        g.item().value = text;
        Vb vb;
        EXPECT_EQ(codeOf([&] { g.request.ValueToVb(0, vb); }), -511) << text;
    }
    // The syntaxes with P in their names describe parts of a value within a bound control. They
    // are not whole SNMP values, so both directions raise -511.
    Fixture partial({CV_SNMP_P_INT8});
    Vb vb;
    EXPECT_EQ(codeOf([&] { partial.request.ValueToVb(0, vb); }), -511);
    EXPECT_EQ(codeOf([&] { partial.request.VbToValue(0, vb); }), -511);
}

// When the answer has another type than the item expects, the item must say so in its unknown text
// and must not show a misleading value.
TEST(RequestTexts, AValueNotShownWholeIsUnknownNeverMisread)
{
    auto number = [](std::int32_t n) {
        Vb vb;
        vb.set_value(n);
        return vb;
    };
    auto octets = [](const std::string& bytes) {
        Vb vb;
        vb.set_value(OctetStr(bytes));
        return vb;
    };
    // Makes a binding that carries only a syntax tag, as the exception answers noSuchInstance and
    // endOfMibView do.
    auto tagged = [](int tag) {
        Vb vb;
        vb.set_syntax(tag);
        return vb;
    };
    Vb gauge;
    gauge.set_unsigned(7, sNMP_SYNTAX_GAUGE32);
    Vb counter;
    counter.set_unsigned(7, sNMP_SYNTAX_CNTR32);
    // Each row gives the expected syntax, the binding that arrives and the two texts that must
    // follow. A mismatch leaves an empty value or "(NULL)" and names what came instead; the last
    // three rows are known values and leave the unknown text empty.
    const struct {
        int syntax;
        Vb vb;
        const char* value;
        const char* unknown; // "" when the value is known
    } cases[] = {
        {CV_SNMP_DISPLAY_STR, number(5), "", "INTEGER answered"},
        {CV_SNMP_INTEGER, octets("abc"), "", "OCTET STRING answered"},
        {CV_SNMP_OBJECT_ID, number(1), "", "INTEGER answered"},
        {CV_SNMP_IPADDRESS, octets("\x0a\x00\x00\x01"), "", "OCTET STRING answered"},
        {CV_SNMP_COUNTER64, counter, "", "Counter32 answered"},
        {CV_SNMP_INTEGER, tagged(sNMP_SYNTAX_NOSUCHINSTANCE), "(NULL)", "noSuchInstance answered"},
        {CV_SNMP_DISPLAY_STR, tagged(sNMP_SYNTAX_ENDOFMIBVIEW), "", "endOfMibView answered"},
        {CV_SNMP_MACADDRESS, octets("\x01\x02\x03"), "(NULL)", "3 octets answered"},
        // The 32-bit numbers show one another; an empty octet string is a value, written back as one.
        {CV_SNMP_COUNTER, gauge, "7", ""},
        {CV_SNMP_OCTET_STR, octets(""), "", ""},
        {CV_SNMP_MACADDRESS, octets(""), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.syntax) + " " + c.unknown);
        Fixture f({c.syntax});
        // Both fields start with old contents, so the test fails if VbToValue() leaves either of
        // them as it was.
        f.item().value = "before";
        f.item().unknown = "not read";
        f.request.VbToValue(0, c.vb);
        EXPECT_EQ(f.item().value, c.value);
        EXPECT_EQ(f.item().unknown, c.unknown);
    }
    // The empty octet string read goes back as an empty one, not as a NULL.
    Fixture f({CV_SNMP_OCTET_STR});
    // The item's text is now empty, just as for a value that was never filled in; the check below
    // makes sure it still becomes an octet string.
    f.request.VbToValue(0, octets(""));
    Vb out{Oid("1.3.6.1.4.1.99.1.0")};
    out.set_syntax(CV_SNMP_OCTET_STR);
    f.request.ValueToVb(0, out);
    EXPECT_EQ(out.get_syntax(), sNMP_SYNTAX_OCTETS);
}

// Covers lookups by value and by label in both kinds of option list, then an enumerated item that
// shows labels and sends numbers.
TEST(RequestTexts, OptionLabelsBothWays)
{
    // The terminating row is not counted, and a null table counts as empty.
    EXPECT_EQ(CountOptionRows(kStatusRows), 3);
    EXPECT_EQ(CountOptionRows(nullptr), 0);
    EXPECT_EQ(OptionLabelToValue(kStatus, "DOWN"), "2");
    EXPECT_EQ(OptionValueToLabel(kStatus, "2"), "down");
    // A value without a matching row is passed through as it is, so an unexpected number remains
    // visible.
    EXPECT_EQ(OptionValueToLabel(kStatus, "7"), "7");
    EXPECT_EQ(OptionValueToLabel(kStatus, "(NULL)"), "(NULL)");
    EXPECT_EQ(FindOptionByValue(kStatus, "down"), -1); // not an integer: nothing found
    // In a numeric list the text is read as a number, so the leading blank does not matter. The
    // result is the row's position, 2, not its value.
    EXPECT_EQ(FindOptionByValue(kStatus, " 3"), 2);
    EXPECT_EQ(FindOptionByValue(kTextExact, "Up"), -1);
    EXPECT_EQ(FindOptionByValue(kTextExact, "up"), 0);
    EXPECT_EQ(FindOptionByLabel(kTextExact, "running"), -1);
    EXPECT_EQ(OptionLabelToValue(kTextExact, "Stopped"), "down");
    EXPECT_EQ(OptionAt(kStatus, 1).label, "down");

    // An enumerated item shows labels after a reply and sends numbers.
    Fixture f({CV_SNMP_INTEGER});
    f.item().options = &kStatus;
    Vb vb{Oid("1.3.6.1.4.1.99.1.0")};
    vb.set_value(std::int32_t(2));
    // The 2 in the binding is turned into "down" by the item's options. On the way back "testing"
    // is looked up as a label and 3 is sent.
    f.request.VbToValue(0, vb);
    EXPECT_EQ(f.item().value, "down");
    f.item().value = "testing";
    f.request.ValueToVb(0, vb);
    std::int32_t sent = 0;
    vb.get_value(sent);
    EXPECT_EQ(sent, 3);

    EXPECT_EQ(OptionValueToLabel(CvSNMPSyntaxNames(), "66"), "guage");
    EXPECT_EQ(OptionLabelToValue(CvSNMPAccessNames(), "ReadWrite"), "6");
    EXPECT_EQ(OptionValueToLabel(CvSNMPItemTypeNames(), "2"), "MVT_FMV");
}

// Takes table instances apart into index texts and puts them together again. Unless the index is
// implied, a string or an OID begins with its length.
TEST(RequestTexts, InstancesBothWaysWithAndWithoutImplied)
{
    struct Case {
        int syntax;
        bool implied;
        std::string instance; // what the index takes, then ".9" stays
        // Worked values: 4294967295 as a signed 32-bit number is -1. For the 64-bit counter "1.2"
        // means 1 * 4294967296 + 2 = 4294967298, high half first, while the double has its low
        // half first: 0 and 1074397184, which is 0x400A0000, give 3.25.
        std::string text;
    } cases[] = {
        {CV_SNMP_INTEGER, false, "4294967295", "-1"},
        {CV_SNMP_BOOLEAN, false, "1", "true"},
        {CV_SNMP_OCTET_STR, false, "3.1.2.255", "0102FF"},
        {CV_SNMP_OCTET_STR, true, "1.2.255", "0102FF"},
        {CV_SNMP_OBJECT_ID, false, "3.1.3.6", "1.3.6"},
        {CV_SNMP_IPADDRESS, false, "10.0.0.1", "10.0.0.1"},
        {CV_SNMP_GAUGE, false, "3000000000", "3000000000"},
        {CV_SNMP_TIMETICKS, false, "100", TimeTicks(100).get_printable()},
        {CV_SNMP_COUNTER64, false, "1.2", "4294967298"},
        {CV_SNMP_DOUBLE, false, "0.1074397184", "3.25"},
        {CV_SNMP_MACADDRESS, false, "0.26.43.60.77.94", "001A2B3C4D5E"},
        {CV_SNMP_DISPLAY_STR, false, "2.104.105", "hi"},
        {CV_SNMP_DISPLAY_STR, true, "104.105", "hi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // An implied index is the last key and takes everything: only then no ".9" stays.
        Fixture f({CV_SNMP_INTEGER, c.syntax}, MVT_FMV, 2,
                  c.implied ? CV_SNMP_READONLY | CV_SNMP_LASTKEY : CV_SNMP_READONLY);
        std::string tail = c.implied ? "" : ".9";
        // IndexToText() stores the text in the item and returns what it did not use, so several
        // keys can be read one after the other.
        EXPECT_EQ(f.request.IndexToText(1, c.instance + tail), c.implied ? "" : "9");
        EXPECT_EQ(f.item(1).value, c.text);
        EXPECT_EQ(f.request.TextToIndex(1), c.instance);
    }
    // Two keys in a row; a label in place of the number; an instance that ends too early.
    Fixture f({CV_SNMP_INTEGER, CV_SNMP_DISPLAY_STR}, MVT_FMV, 2);
    f.item(0).options = &kStatus;
    // The first key takes "2", shown as "down". The rest, "2.104.105", is a length of 2 and the
    // characters h and i.
    std::string rest = f.request.IndexToText(0, "2.2.104.105");
    EXPECT_EQ(f.item(0).value, "down");
    EXPECT_EQ(f.request.IndexToText(1, rest), "");
    EXPECT_EQ(f.item(1).value, "hi");
    EXPECT_EQ(f.request.TextToIndex(0), "2");
    // The length says five characters but only one follows. The rest is used up and the item
    // becomes "(NULL)", not a shortened text.
    EXPECT_EQ(f.request.IndexToText(1, "5.104"), "");
    EXPECT_EQ(f.item(1).value, "(NULL)");
    Fixture bad({CV_SNMP_P_UINT16}, MVT_FMV, 1);
    EXPECT_EQ(codeOf([&] { bad.request.IndexToText(0, "1"); }), -511);
    EXPECT_EQ(codeOf([&] { bad.request.TextToIndex(0); }), -511);
}

// Tests the arithmetic alone first, then the replacement of $n by item values, and finally
// formulas attached to items.
TEST(RequestTexts, Formulas)
{
    // Operators of equal rank group from the left: (8-2)-1 is 5, whereas grouping from the right
    // would give 7. The division below follows the same rule.
    EXPECT_EQ(EvaluateNumericExpression("8-2-1"), 5);
    EXPECT_EQ(EvaluateNumericExpression("8/2/2"), 2);
    EXPECT_EQ(EvaluateNumericExpression("-3"), -3);
    EXPECT_EQ(EvaluateNumericExpression("2+3*4"), 14);
    EXPECT_EQ(EvaluateNumericExpression("(2+3)*4"), 20);
    EXPECT_EQ(EvaluateNumericExpression("2*-3"), -6);
    EXPECT_EQ(EvaluateNumericExpression("1.5E-7*2E+7"), 3);
    EXPECT_EQ(EvaluateNumericExpression(""), 0);
    // An unknown word counts as 0 and does not raise.
    EXPECT_EQ(EvaluateNumericExpression("abc+1"), 1);
    EXPECT_NEAR(EvaluateNumericExpression("now"), plat::Now(), 0.001);
    EXPECT_EQ(codeOf([] { EvaluateNumericExpression("1/(2-2)"); }), -513);
    // Deep nesting has to end in an ordinary exception; an evaluator that recursed without a limit
    // could exhaust the stack here.
    EXPECT_EQ(codeOf([] { EvaluateNumericExpression(std::string(5000, '(')); }), -513);

    Fixture f(
        {CV_SNMP_INTEGER, CV_SNMP_TIMETICKS, CV_SNMP_BOOLEAN, CV_SNMP_DISPLAY_STR, CV_SNMP_DATETIME, CV_SNMP_COUNTER});
    f.item(0).value = "5";
    f.item(1).value = TimeTicks(100).get_printable();
    f.item(2).value = "true";
    f.item(3).value = "a$1";
    // The tick count enters the formula as a number, not as its printed text: 5 * 100 is 500.
    EXPECT_EQ(EvaluateNumericExpression(f.request.SubstituteValues("$0*$1", false, "$")), 500);
    EXPECT_EQ(f.request.SubstituteValues("$2+$0", false, "$"), "1+5");
    EXPECT_EQ(f.request.SubstituteValues("$3", true, "$"), "\"a$1\""); // one pass: no loop
    // The same text that is accepted in quotes is refused here, because a number is needed where
    // no quotes are put around it.
    EXPECT_EQ(codeOf([&] { f.request.SubstituteValues("$3", false, "$"); }), -513);
    // The six items have the positions 0 to 5, so $6 names none of them. The next line uses digits
    // that fit no integer type and must be refused in the same way.
    EXPECT_EQ(codeOf([&] { f.request.SubstituteValues("$6", false, "$"); }), -513);
    EXPECT_EQ(codeOf([&] { f.request.SubstituteValues("$99999999999999999999", false, "$"); }), -513);
    f.item(5).value = "(NULL)";
    EXPECT_EQ(codeOf([&] { f.request.SubstituteValues("$5+1", false, "$"); }), -512);

    // Get formulas write back by syntax; NOW gives the current date and time.
    f.item(4).getFormula = "NOW";
    f.request.ApplyFormula(4, true);
    // Allows one minute, since a day counts as 1.0 and has 1440 minutes.
    EXPECT_NEAR(plat::StrToDateTime(f.item(4).value), plat::Now(), 1.0 / 1440);
    f.item(5).value = "10";
    f.item(5).getFormula = "$5/0";
    EXPECT_EQ(codeOf([&] { f.request.ApplyFormula(5, true); }), -513);
    // The division by zero is raised before the item is written, so the received value stays.
    EXPECT_EQ(f.item(5).value, "10");
    f.item(1).getFormula = "$1*2";
    f.request.ApplyFormula(1, true);
    EXPECT_EQ(f.item(1).value, TimeTicks(200).get_printable());
    f.item(1).setFormula = "$1-300"; // the other formula: not applied after a reply
    // Starts from the 200 of the previous call: the get formula doubles it to 400. Had the set
    // formula been used, the result would be -100.
    f.request.ApplyFormula(1, true);
    EXPECT_EQ(f.item(1).value, TimeTicks(400).get_printable());
    f.item(3).getFormula = "1";
    EXPECT_EQ(codeOf([&] { f.request.ApplyFormula(3, true); }), -513);
    f.item(0).options = &kStatus;
    f.item(0).value = "up";
    f.item(0).setFormula = "$0+1";
    // The label is turned into its number before the calculation and back again afterwards: "up"
    // is 1, plus 1 is 2, which is "down".
    f.request.ApplyFormula(0, false);
    EXPECT_EQ(f.item(0).value, "down");
}

// Evaluates conditions over two items, with comparisons, the operators &, | and !, brackets and
// the words true and false.
TEST(RequestTexts, Conditions)
{
    Fixture f({CV_SNMP_DISPLAY_STR, CV_SNMP_INTEGER});
    // Contains the character of the "or" operator, so the conditions also show that neither an
    // item's value nor a quoted text is split at it.
    f.item(0).value = "a|b";
    f.item(1).value = "2";
    struct Case {
        const char* condition;
        bool result;
    } cases[] = {
        {"", true},
        {"false", false},
        {" TRUE ", true},
        {"$0 = \"a|b\"", true},
        {"$0 <> \"a|b\"", false},
        {"$1 > 10", false},       // numbers compare as numbers
        {"\"2\" > \"10\"", true}, // quoted texts as texts
        {"$1 >= 2 & $1 <= 2", true},
        {"$1 = 3 | $1 = 2", true},
        {"!($1 = 3)", true},
        {"($1 = 3 | $1 = 2) & !false", true},
        {"$0 = \"x\" | $0 = \"a|b\" & $1 < 3", true},
        {"now > 1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.request.EvaluateCondition(c.condition), c.result) << c.condition;
    // A long chain of negations must end in the same exception as a wrong operand, not in
    // unlimited recursion.
    const std::string bangs(400, '!');
    for (const std::string& bad : {std::string("maybe"), std::string("$1 & maybe"), bangs}) {
        try {
            f.request.EvaluateCondition(bad);
            ADD_FAILURE() << bad;
        } catch (const CvSNMPException& e) {
            EXPECT_STREQ(e.what(), "(CvCommon) Bad logic operand!");
            EXPECT_EQ(e.helpContext(), -1);
        }
    }
    std::string left, right;
    EXPECT_EQ(SplitAtComparison("a<=b", left, right), 2);
    EXPECT_EQ(left + "|" + right, "a|b");
    EXPECT_EQ(SplitAtComparison("ab", left, right), -1);
    EXPECT_EQ(StripQuotes("\"x\""), "x");
    // A single quote character is no pair, so it stays.
    EXPECT_EQ(StripQuotes("\""), "\"");
    EXPECT_EQ(StripQuotes(""), "");
}

// Covers the raw bytes behind bound controls: encoding a text, decoding it, and cutting a part out
// of a longer value.
TEST(RequestTexts, BytesOfBoundControls)
{
    // Integers are stored in four bytes, lowest first: 258 is 0x0102, so the bytes are 02 01 00
    // 00. The address on the next line keeps its written order.
    EXPECT_EQ(EncodePartialData("258", CV_SNMP_INTEGER), std::string("\x02\x01\x00\x00", 4));
    EXPECT_EQ(EncodePartialData("10.0.0.1", CV_SNMP_IPADDRESS), std::string("\x0A\x00\x00\x01", 4));
    EXPECT_EQ(EncodePartialData("(NULL)", CV_SNMP_INTEGER), "");
    EXPECT_EQ(EncodePartialData("true", CV_SNMP_P_BOOL16), std::string("\x01\x00", 2));
    EXPECT_EQ(EncodePartialData("", CV_SNMP_DATETIME), "");
    EXPECT_EQ(codeOf([] { EncodePartialData("someday", CV_SNMP_DATETIME); }), -517);
    EXPECT_EQ(codeOf([] { EncodePartialData("0G", CV_SNMP_OCTET_STR); }), -517);
    EXPECT_EQ(DecodePartialData(std::string("\xFF", 1), CV_SNMP_P_INT8), "-1");
    EXPECT_EQ(DecodePartialData(std::string("\xFF", 1), CV_SNMP_P_UINT8), "255");
    EXPECT_EQ(DecodePartialData(std::string("\xFE\xFF", 2), CV_SNMP_P_INT16), "-2");
    // Each sub-identifier of an OID takes four bytes, lowest first, so eight bytes hold the two
    // numbers 1 and 3.
    EXPECT_EQ(DecodePartialData(std::string("\x01\x00\x00\x00\x03\x00\x00\x00", 8), CV_SNMP_OBJECT_ID), "1.3");
    EXPECT_EQ(DecodePartialData("", CV_SNMP_DISPLAY_STR), "");
    EXPECT_EQ(DecodePartialData("", CV_SNMP_INTEGER), "(NULL)");
    // An integer needs four bytes and only two are given; a wrong length is raised, not padded.
    EXPECT_EQ(codeOf([] { DecodePartialData("ab", CV_SNMP_INTEGER); }), -517);
    EXPECT_EQ(codeOf([] { DecodePartialData("ab", 99); }), -511);
    for (int syntax : {CV_SNMP_TIMETICKS, CV_SNMP_COUNTER64, CV_SNMP_DOUBLE, CV_SNMP_INTEGER, CV_SNMP_MACADDRESS}) {
        std::string text = syntax == CV_SNMP_TIMETICKS   ? TimeTicks(8640100).get_printable()
                           : syntax == CV_SNMP_COUNTER64 ? "1099511627776"
                           : syntax == CV_SNMP_DOUBLE    ? "-0.5"
                           : syntax == CV_SNMP_INTEGER   ? "-7"
                                                         : "001A2B3C4D5E";
        // Encoding followed by decoding must give the same text again, which ties the two
        // functions' byte order and lengths together.
        EXPECT_EQ(DecodePartialData(EncodePartialData(text, syntax), syntax), text) << syntax;
    }
    std::string bytes("\x01\x02\x03\x04\x05", 5);
    // A part of fixed size takes just its own bytes, two from offset 1, while an octet string on
    // the next line takes all that remain from its offset.
    EXPECT_EQ(ExtractPartialData(bytes, 1, CV_SNMP_P_UINT16), std::string("\x02\x03", 2));
    EXPECT_EQ(ExtractPartialData(bytes, 3, CV_SNMP_OCTET_STR), std::string("\x04\x05", 2));
    EXPECT_EQ(ExtractPartialData("", 3, CV_SNMP_INTEGER), "");
    // Four bytes from offset 2 would end at 6, beyond the five there are. Offset 5 on the next
    // line is the end itself, which leaves nothing for an octet string and is refused as well.
    EXPECT_EQ(codeOf([&] { ExtractPartialData(bytes, 2, CV_SNMP_INTEGER); }), -518);
    EXPECT_EQ(codeOf([&] { ExtractPartialData(bytes, 5, CV_SNMP_OCTET_STR); }), -518);
}

// Checks the form of texts typed for a Set and what ConvertSetValue() makes of them. This overload
// returns its message in an argument, so no message box is involved.
TEST(RequestTexts, ChecksOfSetValues)
{
    for (const char* ok : {"192.168.1.1", "0.0.0.0", "255.255.255.255"})
        EXPECT_TRUE(IsIpAddressText(ok)) << ok;
    // The cases cover empty parts, dots at either end, too few and too many parts, a number above
    // 255, parts of four digits and a letter.
    for (const char* bad : {"1..2.3.4", "192.168.1.1.", ".1.2.3.4", "1.2.3", "1.2.3.4.5", "1.2.3.256", "0255.1.1.1", "",
                            "123.123.123.1234", "1.2.3.a"})
        EXPECT_FALSE(IsIpAddressText(bad)) << bad;
    EXPECT_TRUE(IsMacAddressText("00.1A.2b.3C.4d.5E"));
    EXPECT_FALSE(IsMacAddressText("00:1A:2b:3C:4d:5E"));
    EXPECT_FALSE(IsMacAddressText("001A2b3C4d5E"));
    EXPECT_FALSE(IsMacAddressText("00.1A.2b.3C.4d.5G"));
    for (const char* ok : {"1.3.6.1", "5"})
        EXPECT_TRUE(IsOidText(ok)) << ok;
    for (const char* bad : {"1..3", "1.3.", ".1.3", "", "1.a"})
        EXPECT_FALSE(IsOidText(bad)) << bad;
    std::string dec;
    EXPECT_TRUE(HexByteToDecimal("0A", dec));
    EXPECT_EQ(dec, "10");
    EXPECT_TRUE(HexByteToDecimal("ff", dec));
    EXPECT_EQ(dec, "255");
    // Exactly two hexadecimal digits are needed: a single digit is refused even though it could be
    // read as a number.
    EXPECT_FALSE(HexByteToDecimal("F", dec));
    EXPECT_FALSE(HexByteToDecimal("GG", dec));

    std::string holder = "old", message;
    EXPECT_TRUE(ConvertSetValue(holder, "00.1A.2b.3C.4d.5E", CV_SNMP_MACADDRESS, message));
    // Only the dots are removed; the case of the letters stays as typed.
    EXPECT_EQ(holder, "001A2b3C4d5E");
    EXPECT_TRUE(ConvertSetValue(holder, "FF.00", CV_SNMP_BIT_STR, message));
    EXPECT_EQ(holder, "FF00");
    EXPECT_TRUE(ConvertSetValue(holder, "any. text", CV_SNMP_INTEGER, message));
    // For an integer the text is neither checked nor changed at this point, so even the dot stays.
    EXPECT_EQ(holder, "any. text");
    struct Bad {
        int syntax;
        const char* text;
        const char* message;
    } bad[] = {{CV_SNMP_OBJECT_ID, "1..3", "Invalid [Object Identifier] format!"},
               {CV_SNMP_IPADDRESS, "1..2.3.4", "Invalid [IP Address] format!"},
               {CV_SNMP_MACADDRESS, "00:1A:2b:3C:4d:5E", "Invalid [MAC Address] format!"}};
    for (const auto& b : bad) {
        EXPECT_FALSE(ConvertSetValue(holder, b.text, b.syntax, message));
        EXPECT_EQ(message, b.message);
        // Still the text from the last accepted call: a refusal fills the message but does not
        // touch the holder.
        EXPECT_EQ(holder, "any. text");
    }
    EXPECT_EQ(ReplaceAll("a.b.c", ".", ""), "abc");
    // Goes from left to right without looking at replaced text again: the first two letters become
    // b and the last a remains.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "b"), "ba");
    // An empty search text would match everywhere, so the input is returned unchanged.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");

    std::string value = "v";
    CvSNMPVar rows[] = {{"1.3", "a", 2, 2, &kStatus, "$0", "$0", &value, &value}, {}};
    // Clears the OID, the options and the value pointer of the given number of rows, but leaves
    // the formula texts, as the last check shows.
    ClearVarTable(rows, 1);
    EXPECT_EQ(rows[0].oid, nullptr);
    EXPECT_EQ(rows[0].options, nullptr);
    EXPECT_EQ(rows[0].value, nullptr);
    EXPECT_STREQ(rows[0].getFormula, "$0");
}

// Checks how a list is built from its table, how the access flags are read, and what copying and
// assigning do with the instance suffix.
TEST(RequestTexts, VariableListsCopyAndFlags)
{
    // The row holds a pointer to this string, and the list takes its text as the item's starting
    // value.
    std::string initial = "start";
    CvSNMPVar rows[] = {
        {"1.3.6.1.2.1.2.2.1.1", "ifIndex", CV_SNMP_INTEGER, CV_SNMP_NOTACCESS},
        {"1.3.6.1.2.1.2.2.1.2", "ifDescr", CV_SNMP_DISPLAY_STR, CV_SNMP_READONLY, nullptr, nullptr, nullptr, &initial},
        {"1.3.6.1.2.1.2.2.1.7", "ifAdminStatus", CV_SNMP_INTEGER, CV_SNMP_READWRITE, &kStatus},
        {"1.3.6.1.4.1.99.9", "secret", CV_SNMP_DISPLAY_STR, CV_SNMP_WRITEONLY},
        {"1.3.6.1.4.1.99.8", "gone", CV_SNMP_DISPLAY_STR, CV_SNMP_READWRITE | CV_SNMP_INVALID},
        {nullptr},
    };
    EXPECT_EQ(CountVarRows(rows), 5);
    CvSNMPVarList list(rows, MVT_FMV, 1);
    list.instanceSuffix = "5";
    list.name = "ifTable";
    EXPECT_EQ(list.Item(1).value, "start");
    // The suffix is joined to the column's OID with a dot, so column 2 with suffix 5 names the row
    // with ifIndex 5.
    EXPECT_EQ(list.BaseOid(1), "1.3.6.1.2.1.2.2.1.2.5");
    EXPECT_FALSE(list.IsReadable(0));
    EXPECT_TRUE(list.IsReadable(2));
    // The invalid flag outweighs the read and write rights given in the same row.
    EXPECT_FALSE(list.IsReadable(4));
    EXPECT_TRUE(list.IsWritable(3));
    EXPECT_FALSE(list.IsWritable(1));
    EXPECT_EQ(list.ShownCount(), 3);
    EXPECT_EQ(list.HiddenCount(), 2);
    CvSNMPVarList copy(list);
    // A copy starts without an instance: name and values come along, the suffix does not.
    EXPECT_EQ(copy.instanceSuffix, "");
    EXPECT_EQ(copy.name, "ifTable");
    EXPECT_EQ(copy.Item(1).value, "start");
    CvSNMPVarList other;
    other.instanceSuffix = "7";
    other = list;
    // Assignment replaces the variables and the key count but keeps the target's own suffix, so a
    // list stays on its row when it takes over another's contents.
    EXPECT_EQ(other.instanceSuffix, "7");
    EXPECT_EQ(other.Count(), 5);
    EXPECT_EQ(other.keyCount, 1);
}

} // namespace
