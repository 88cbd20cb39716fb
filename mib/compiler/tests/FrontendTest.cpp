// The first diagnostic of small module texts, exactly as listed ("@" stands for the file path).
#include "RecordingUi.h"

#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds small module texts to the compiler and compares what a recording user interface collects
// with exact expected strings. For the table test, SourceOf yields the text of a row,
// FirstDiagnostic writes it to a temporary file and compiles it, and the test puts the file path
// into the expectation before comparing. The remaining tests check what surrounds a diagnostic:
// the form of warnings, the length limit of the output list and the line at which the source is
// opened. Each compile gets its own recorder and compiler, so no state passes between them.
struct Case {
    // Doubles as the key by which SourceOf finds the text of a row with a null source, so both
    // places have to change together.
    const char* label;
    const char* source;
    // Compared as a whole, so the double spaces and trailing line feeds in some rows are part of
    // the expectation and must not be trimmed.
    const char* firstError;
};

const char* const kV1 = "T DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE FROM RFC-1212;\n";
const char* const kV2 = "T DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE, Integer32, Counter32 FROM SNMPv2-SMI;\n";

// Words at the lexer's length limit: 511 characters are a word, the 512th is one too many; two
// hyphens inside a long word are reported when they come before that limit.
const std::string kWordOf512 =
    "T DEFINITIONS ::= BEGIN\nx" + std::string(511, 'a') + " OBJECT IDENTIFIER ::= { iso 3 }\nEND\n";
// The word reaches 601 characters, x and 600 letters, before the hyphens come, so the length error
// at the 512th character wins.
const std::string kDashesAfterLimit =
    "T DEFINITIONS ::= BEGIN\nx" + std::string(600, 'a') + "--b OBJECT IDENTIFIER ::= { iso 3 }\nEND\n";
// The hyphens follow after two characters, long before the 512th, so the missing white space is
// reported although 600 letters follow.
const std::string kDashesBeforeLimit = "T DEFINITIONS ::= BEGIN\nFo--" + std::string(600, 'a') + " ::= INTEGER\nEND\n";

// An enumeration of 40 items e0(0) .. e39(39) followed by one more item: long lists are checked
// for repeated names and values the same way short ones are, the first earlier item reported.
std::string LongEnumeration(const std::string& last)
{
    std::string s = "T DEFINITIONS ::= BEGIN\nFoo ::= INTEGER {";
    // Numbers equal positions, which shows at once which earlier item a clash refers to. The
    // fortieth item ends with a comma too, ready for the extra one.
    for (int i = 0; i < 40; ++i)
        s += " e" + std::to_string(i) + "(" + std::to_string(i) + "),";
    return s + " " + last + " }\nEND\n";
}
// The name is new but 7 belongs to e7, so just the value clashes and the message names both items.
const std::string kLongRepeatedValue = LongEnumeration("last(7)");
const std::string kLongRepeatedName = LongEnumeration("e35(100)");
// Clashes twice: the name with item e3 and the value with item e5. From the front of the list e3
// is met first, so the message is the one for names.
const std::string kLongNameBeforeValue = LongEnumeration("e3(5)");
// The reverse of the text above: value 3 meets e3 before the name meets e5, so the message reports
// the value and names e3.
const std::string kLongValueBeforeName = LongEnumeration("e5(3)");

const Case kCases[] = {
    // Module structure
    {"header without DEFINITIONS", "T\n\nBEGIN\nEND\n", "expected DEFINITIONS,got BEGIN at Line 3"},
    {"body runs into the end of the file", "T DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso 3 }\n",
     "@:3: Unexpected end-of-file"},
    {"built-in SNMPv2 module as input", "SNMPv2-TC DEFINITIONS ::= BEGIN\nEND\n",
     "@:1: SNMPv2-SMI, SNMPv2-TC, SNMPv2-CONF, and SNMPv2-TM are built in to the MIB compiler; don't include "
     "them in your input file list."},
    {"built-in SNMPv1 module as input", "\nRFC-1215 DEFINITIONS ::= BEGIN\nEND\n",
     "@:1: RFC1155, RFC1212, and RFC1215 are built in to the MIB compiler; don't include them in your input "
     "file list."},
    {"AGENT-CAPABILITIES invocation", "T DEFINITIONS ::= BEGIN\nx AGENT-CAPABILITIES\nEND\n",
     "expected macro reference or ::=,got AGENT-CAPABILITIES at Line 2"},
    {"value assignment of an INTEGER", "T DEFINITIONS ::= BEGIN\nx INTEGER ::= 5\nEND\n",
     "expected macro reference or ::=,got INTEGER at Line 2"},
    {"MACRO definition", "T DEFINITIONS ::= BEGIN\nOBJECT-TYPE MACRO ::= BEGIN END\nEND\n",
     "expected a descriptor,got OBJECT-TYPE at Line 2"},
    {"duplicate descriptor",
     "T DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso 3 }\nx OBJECT IDENTIFIER ::= { iso 4 }\nEND\n",
     "@:3: Duplicate definition for \"x\"."},
    {"import from an unknown module", "T DEFINITIONS ::= BEGIN\nIMPORTS foo FROM NOPE-MIB;\nEND\n",
     "@:2: IMPORTS clause references unknown module \"NOPE-MIB\"."},
    {"import of an undefined name", "T DEFINITIONS ::= BEGIN\nIMPORTS nothing FROM SNMPv2-SMI;\nEND\n",
     "@:2: SNMPv2-SMI doesn't define nothing\n"},
    {"ambiguous unqualified import",
     "A DEFINITIONS ::= BEGIN foo OBJECT IDENTIFIER ::= { iso 3 1 } END\n"
     "B DEFINITIONS ::= BEGIN foo OBJECT IDENTIFIER ::= { iso 3 2 } END\n"
     "C DEFINITIONS ::= BEGIN IMPORTS foo FROM A foo FROM B; bar OBJECT IDENTIFIER ::= { foo 5 } END\n",
     "@:3: foo is ambiguous and must be qualified with a module reference\n"},
    {"both OBJECT-TYPE macros imported",
     "T DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE FROM RFC-1212\nOBJECT-TYPE FROM SNMPv2-SMI;\nEND\n",
     "@:3: A MIB module may not import both the SNMPv1 and SNMPv2 OBJECT-TYPE macros."},
    {"DEFAULT option on the next line", "T\n--DEFAULT\nget-function f\nDEFINITIONS ::= BEGIN\nEND\n",
     "@:2: unexpected end-of-line"},
    {"FORCE-INCLUDE after DEFAULT", "T\n--DEFAULT get-function f\n--FORCE-INCLUDE x.h\nDEFINITIONS ::= BEGIN\nEND\n",
     "expected DEFINITIONS,got FORCE-INCLUDE at Line 3"},
    {"invalid DEFAULT option", "T\n--DEFAULT get-value f\nDEFINITIONS ::= BEGIN\nEND\n",
     "@:2: Invalid DEFAULT option \"get-value\"."},

    // Lexical errors
    {"number with a leading zero", "T DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso 007 }\nEND\n",
     "@:2: only the number \"0\" may start with a zero  \n"},
    {"comment without white space", "T DEFINITIONS ::= BEGIN\nx--note OBJECT IDENTIFIER ::= { iso 3 }\nEND\n",
     "@:2: white-space required between identifier and start of comment"},
    {"type name ending with a hyphen", "T DEFINITIONS ::= BEGIN\nFoo- ::= INTEGER\nEND\n",
     "@:2: type reference cannot end with a hyphen"},
    {"identifier of 512 characters", kWordOf512.c_str(), "@:2: identifier too long"},
    {"two hyphens after the length limit", kDashesAfterLimit.c_str(), "@:2: identifier too long"},
    {"two hyphens before the length limit", kDashesBeforeLimit.c_str(),
     "@:2: white-space required between type reference and start of comment"},
    {"byte above 127", "T DEFINITIONS ::= BEGIN\n\xE9\nEND\n", "@:2: illegal character \"\xE9\"."},
    {"single colon", "T DEFINITIONS ::= BEGIN\na:b\nEND\n", "@:2: illegal character ':'  \n"},
    {"binary string with a digit 2", "T DEFINITIONS ::= BEGIN\nFoo ::= INTEGER ('12'B)\nEND\n",
     "@:2: binary string constants may contain only  the digits \"0\" and \"1\" \n"},
    {"hexadecimal string with G", "T DEFINITIONS ::= BEGIN\nFoo ::= INTEGER ('1G'H)\nEND\n",
     "@:2: invalid character in binary or hexadecimal  string constant \n"},
    {"string constant without suffix", "T DEFINITIONS ::= BEGIN\nFoo ::= INTEGER ('1F' )\nEND\n",
     "@:2: expected \"B\" or \"H\" at end of  binary or hexadecimal string constant \n"},
    {"unterminated quoted string", "T DEFINITIONS ::= BEGIN\nx OBJECT-IDENTITY STATUS current DESCRIPTION \"abc\n\n",
     "@:4: unexpected end-of-file  \n"},

    // Types and values
    {"BITS not contiguous",
     "T DEFINITIONS ::= BEGIN\nIMPORTS TEXTUAL-CONVENTION FROM SNMPv2-TC;\nFoo ::= BITS { a(0), b(2) }\nEND\n",
     "@:3: Named bits must be numbered contiguously."},
    {"BITS not starting at zero",
     "T DEFINITIONS ::= BEGIN\nIMPORTS TEXTUAL-CONVENTION FROM SNMPv2-TC;\nFoo ::= BITS { a(1) }\nEND\n",
     "@:3: Named bits must be numbered contiguously starting at zero."},
    {"BITS without the macro import", "T DEFINITIONS ::= BEGIN\nFoo ::= BITS { a(0) }\nEND\n",
     "@:2: To specify SYNTAX BITS, you must import the TEXTUAL-CONVENTION macro from SNMPv2-TC."},
    {"OCTET STRING size above 65535", "T DEFINITIONS ::= BEGIN\nFoo ::= OCTET STRING (SIZE (0..65536))\nEND\n",
     "@:2: The upper bound of an OCTET STRING size constraint may not exceed 65535."},
    {"size subtype outside the parent",
     "T DEFINITIONS ::= BEGIN\nA ::= OCTET STRING (SIZE (1..10))\nB ::= A (SIZE (0..5))\nEND\n",
     "@:3: subtype size constraint must be a subset of  parent size constraint \n"},
    {"range subtype outside the parent", "T DEFINITIONS ::= BEGIN\nA ::= INTEGER (1..10)\nB ::= A (0..100)\nEND\n",
     "@:3: subtype value must be a value of parent type  \n"},
    {"negative zero", "T DEFINITIONS ::= BEGIN\nFoo ::= INTEGER (-0..5)\nEND\n",
     "@:2: ASN.1 prohibits the use of \"-0\""},
    {"number above 32 bits", "T DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso 4294967296 }\nEND\n",
     "@:2: the number \"4294967296\" is too large (4294967295 maximum)."},
    {"named numbers with one value", "T DEFINITIONS ::= BEGIN\nFoo ::= INTEGER { up(1), down(1) }\nEND\n",
     "@:2: \"down\" has the same value as \"up\"."},
    {"long enumeration, a value repeated", kLongRepeatedValue.c_str(), "@:2: \"last\" has the same value as \"e7\"."},
    {"long enumeration, a name repeated", kLongRepeatedName.c_str(),
     "@:2: named numbers must have distinct names and values  \n"},
    {"long enumeration, the name met first", kLongNameBeforeValue.c_str(),
     "@:2: named numbers must have distinct names and values  \n"},
    {"long enumeration, the value met first", kLongValueBeforeName.c_str(),
     "@:2: \"e5\" has the same value as \"e3\"."},
    {"named numbers on a derived INTEGER", "T DEFINITIONS ::= BEGIN\nA ::= INTEGER\nB ::= A { x(1) }\nEND\n",
     "@:3: A named number list may be applied only to the INTEGER type itself, and not to a type derived from the "
     "INTEGER type."},
    {"named numbers on Integer32",
     "T DEFINITIONS ::= BEGIN\nIMPORTS Integer32 FROM SNMPv2-SMI;\nB ::= Integer32 { x(1) }\nEND\n",
     "@:3: A named number list may be applied only to the INTEGER type itself, and not to a type derived from the "
     "INTEGER type."},
    {"named numbers on a range textual convention",
     "T DEFINITIONS ::= BEGIN\nIMPORTS TEXTUAL-CONVENTION FROM SNMPv2-TC;\n"
     "R ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION \"r\" SYNTAX INTEGER (1..10)\nB ::= R { x(1) }\nEND\n",
     "@:4: A named number list may be applied only to the INTEGER type itself, and not to a type derived from the "
     "INTEGER type."},
    {"narrowed enumeration with a name the base lacks",
     "T DEFINITIONS ::= BEGIN\nE ::= INTEGER { a(1), b(2) }\nB ::= E { a(1), c(3) }\nEND\n",
     "@:3: named number c(3) is not in the enumeration of E."},
    {"narrowed enumeration with another number",
     "T DEFINITIONS ::= BEGIN\nE ::= INTEGER { a(1), b(2) }\nB ::= E { b(1) }\nEND\n",
     "@:3: named number b(1) is not in the enumeration of E."},
    {"SEQUENCE OF as a type assignment", "T DEFINITIONS ::= BEGIN\nFoo ::= SEQUENCE OF Bar\nEND\n",
     "expected left-brace,got OF at Line 2"},
    {"undefined type with a constraint", "T DEFINITIONS ::= BEGIN\nFoo ::= Bar (SIZE (1))\nEND\n",
     "@:2: reference to undefined type Bar \n"},
    // A base type used without its import: the hint names the base module of the module's own SMI.
    {"SMIv1 type not imported",
     "T DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI OBJECT-TYPE FROM RFC-1212;\n"
     "x OBJECT-TYPE SYNTAX TimeTicks ACCESS read-only STATUS mandatory ::= { enterprises 9 }\nEND\n",
     "@:3: reference to undefined type TimeTicks (did you mean to IMPORT it from RFC1155-SMI?)"},
    {"SMIv1 type not imported, with a range",
     "T DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM RFC1155-SMI OBJECT-TYPE FROM RFC-1212;\n"
     "x OBJECT-TYPE SYNTAX TimeTicks (0..9) ACCESS read-only STATUS mandatory ::= { enterprises 9 }\nEND\n",
     "@:3: reference to undefined type TimeTicks (did you mean to IMPORT it from RFC1155-SMI?)"},
    {"SMIv2 type not imported",
     "T DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE, enterprises FROM SNMPv2-SMI;\nx OBJECT-TYPE SYNTAX TimeTicks "
     "MAX-ACCESS read-only STATUS current DESCRIPTION \"d\" ::= { enterprises 9 }\nEND\n",
     "@:3: reference to undefined type TimeTicks (did you mean to IMPORT it from SNMPv2-SMI?)"},
    {"one-component OID value", "T DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { 1 }\nEND\n",
     "@:2: OBJECT IDENTIFIER values must contain at least two components\n"},
    {"circular OID value", "T DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { x 1 }\nEND\n",
     "@:2: Circular definition for \"x\"."},
    {"name in the middle of an OID value", "T DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { 1 foo 2 }\nEND\n",
     "@:2: The non-NameForm valuereference \"foo\" may not appear in the middle of an OBJECT IDENTIFIER value."},

    // Macros
    {"ACCESS in an SMIv2 OBJECT-TYPE", nullptr,
     "@:4: The SNMPv2 OBJECT-TYPE macro requires a MAX-ACCESS clause, not an ACCESS clause."},
    {"MAX-ACCESS in an SMIv1 OBJECT-TYPE", nullptr,
     "@:4: To specify a MAX-ACCESS clause, you must import the OBJECT-TYPE macro from SNMPv2-SMI."},
    {"STATUS current in SMIv1", nullptr, "@:4: SNMPv1 objects may not have STATUS current."},
    {"row without INDEX", nullptr, "@:5: the row object \"fooEntry\" must have an INDEX clause."},
    {"invalid DEFVAL", nullptr, "@:3: invalid DEFVAL for x \n"},
    {"DEFVAL outside the range", nullptr, "@:3: invalid DEFVAL for x \n"},
    {"IMPLIED twice", nullptr, "@:5: IMPLIED may be specified only once per INDEX clause."},
    {"NOTIFICATION-TYPE with STATUS mandatory", nullptr,
     "@:3: NOTIFICATION-TYPE STATUS must be \"current\", \"deprecated\", or \"obsolete\"."},
    {"MIN-ACCESS write-only", nullptr, "@:6: Invalid MIN-ACCESS write-only"},
    {"second MODULE-IDENTITY", nullptr,
     "@:5: A MIB module may not contain more than one MODULE-IDENTITY macro invocation"},
    {"invalid LAST-UPDATED", nullptr, "@:3: \"9902291200Z\" is not a valid UTCTime value."},
};

// Texts of the cases that need more than one line of context.
std::string SourceOf(const Case& c)
{
    const std::string label = c.label;
    // Rows with a text of their own end here, so a branch below has no effect for a row that also
    // has a source.
    if (c.source)
        return c.source;
    if (label == "ACCESS in an SMIv2 OBJECT-TYPE")
        return std::string(kV2) +
               "x OBJECT-TYPE\n  SYNTAX Integer32 ACCESS read-only\n STATUS current\n::= { iso 3 1 }\nEND\n";
    if (label == "MAX-ACCESS in an SMIv1 OBJECT-TYPE")
        return std::string(kV1) +
               "x OBJECT-TYPE\n  SYNTAX INTEGER MAX-ACCESS read-only\n STATUS current\n::= { iso 3 1 }\nEND\n";
    if (label == "STATUS current in SMIv1")
        return std::string(kV1) +
               "x OBJECT-TYPE\n  SYNTAX INTEGER ACCESS read-only STATUS current\n::= { iso 3 1 }\nEND\n";
    if (label == "row without INDEX")
        return std::string(kV1) +
               "FooEntry ::= SEQUENCE { fooIndex INTEGER }\n"
               "fooTable OBJECT-TYPE SYNTAX SEQUENCE OF FooEntry ACCESS not-accessible STATUS mandatory ::= { iso 3 1 "
               "}\n"
               "fooEntry OBJECT-TYPE SYNTAX FooEntry ACCESS not-accessible STATUS mandatory ::= { fooTable 1 }\nEND\n";
    if (label == "invalid DEFVAL")
        return std::string(kV1) + "x OBJECT-TYPE SYNTAX INTEGER { up(1), down(2) } ACCESS read-only STATUS mandatory "
                                  "DEFVAL { 3 } ::= { iso 3 9 }\nEND\n";
    if (label == "DEFVAL outside the range")
        return std::string(kV1) + "x OBJECT-TYPE SYNTAX INTEGER (1..10) ACCESS read-only STATUS mandatory DEFVAL { 11 "
                                  "} ::= { iso 3 9 }\nEND\n";
    if (label == "IMPLIED twice")
        return std::string(kV2) + "FooEntry ::= SEQUENCE { a OCTET STRING, b OCTET STRING }\n"
                                  "fooTable OBJECT-TYPE SYNTAX SEQUENCE OF FooEntry MAX-ACCESS not-accessible STATUS "
                                  "current DESCRIPTION \"\" ::= { iso 3 1 }\n"
                                  "fooEntry OBJECT-TYPE SYNTAX FooEntry MAX-ACCESS not-accessible STATUS current "
                                  "DESCRIPTION \"\" INDEX { IMPLIED a, IMPLIED b } ::= { fooTable 1 }\nEND\n";
    // The macro breaks off right after the status, so the row passes just when the status is
    // checked before the parser complains about END.
    if (label == "NOTIFICATION-TYPE with STATUS mandatory")
        return "T DEFINITIONS ::= BEGIN\nIMPORTS NOTIFICATION-TYPE FROM SNMPv2-SMI;\nn NOTIFICATION-TYPE STATUS "
               "mandatory\nEND\n";
    if (label == "MIN-ACCESS write-only")
        return "T DEFINITIONS ::= BEGIN\nIMPORTS MODULE-COMPLIANCE FROM SNMPv2-CONF;\n"
               "c MODULE-COMPLIANCE STATUS current DESCRIPTION \"d\"\n MODULE\n  OBJECT x\n  MIN-ACCESS "
               "write-only\nEND\n";
    if (label == "second MODULE-IDENTITY")
        return "T DEFINITIONS ::= BEGIN\nIMPORTS MODULE-IDENTITY FROM SNMPv2-SMI;\n"
               "m MODULE-IDENTITY LAST-UPDATED \"200209031200Z\" ORGANIZATION \"o\" CONTACT-INFO \"c\" DESCRIPTION "
               "\"d\" ::= { iso 3 7 }\n"
               "x OBJECT IDENTIFIER ::= { m 1 }\n"
               "n MODULE-IDENTITY\nEND\n";
    // The value reads as 29 February 1999, 12:00. Its form is right, but 1999 was not a leap year,
    // so the date does not exist.
    if (label == "invalid LAST-UPDATED")
        return "T DEFINITIONS ::= BEGIN\nIMPORTS MODULE-IDENTITY FROM SNMPv2-SMI;\n"
               "m MODULE-IDENTITY LAST-UPDATED \"9902291200Z\"\nEND\n";
    // A null source with a label not listed above ends here, so a mistyped label leads to
    // compiling an empty file instead of the intended module.
    return {};
}

// The path goes back through the reference because the caller needs it for its expectation.
// Directory, recorder and compiler are new on each call, so definitions from one row cannot clash
// with those of the next; many rows define the same T and x.
std::string FirstDiagnostic(const std::string& source, std::string& path)
{
    orvtest::TempDir dir;
    dir.write("t.mib", source);
    path = dir.file("t.mib");
    mibctest::RecordingUi ui;
    mibc::Compiler compiler(ui);
    compiler.ResetRun();
    compiler.CompilerInit();
    compiler.CompileInputFiles(0, {path});
    return ui.firstError();
}

// The comparison is an EXPECT, which lets the loop go on after a failure, so one run shows each
// row that differs, named by its label.
TEST(FrontendDiagnostics, FirstErrorOfEachModuleText)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        std::string path;
        // Has to come before the expectation is completed, because this call fills in path.
        const std::string got = FirstDiagnostic(SourceOf(c), path);
        std::string want = c.firstError;
        if (!want.empty() && want[0] == '@')
            want = path + want.substr(1);
        EXPECT_EQ(got, want);
    }
}

TEST(FrontendDiagnostics, WarningsKeepTheirFormAndCompileGoesOn)
{
    orvtest::TempDir dir;
    dir.write(
        "t.mib",
        std::string(kV2) +
            "x OBJECT-TYPE SYNTAX Counter32 MAX-ACCESS read-write STATUS current DESCRIPTION \"d\" ::= { iso 3 1 }\n"
            "EXPORTS\nEND\n");
    mibctest::RecordingUi ui;
    mibc::Compiler compiler(ui);
    compiler.Compile(dir.file("t.mib"), [](const std::string&) { return std::string(); });
    const std::string p = dir.file("t.mib");
    auto w = ui.warnings();
    // Fatal, unlike the EXPECT checks, because the next lines index the first two elements.
    // Further warnings are allowed.
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[0],
              p + ":3:  Warning:  A MIB module must start with exactly one invocation of the MODULE-IDENTITY macro "
                  "immediately following an optional IMPORTS clause.");
    EXPECT_EQ(w[1], p + ":3:  Warning:  Counter32- and Counter64-valued objects must have MAX-ACCESS \"read-only\", "
                        "\"accessible-for-notify\", or \"not-accessible\".");
    // EXPORTS in the body is no clause: the compile stops at it with the syntax error.
    EXPECT_EQ(ui.firstError(), "expected a descriptor,got EXPORTS at Line 4");
    ASSERT_FALSE(ui.sourceOpened.empty());
    EXPECT_EQ(ui.sourceOpened.back(), std::make_pair(p, 4));
}

TEST(FrontendDiagnostics, WarningAtALineIsFollowedByALineFeedEntry)
{
    orvtest::TempDir dir;
    dir.write("t.mib", "T DEFINITIONS ::= BEGIN\nEND\nT DEFINITIONS ::= BEGIN\nEND\n");
    mibctest::RecordingUi ui;
    mibc::Compiler compiler(ui);
    EXPECT_TRUE(compiler.Compile(dir.file("t.mib"), [](const std::string&) { return std::string(); }));
    size_t i = 0;
    // Other entries may come before the warning, so it is searched for by a part of its text;
    // without a match i ends at the size of the list.
    while (i < ui.entries.size() && ui.entries[i].text.find("Duplicate module name") == std::string::npos)
        ++i;
    // Checks two things at once: the warning was found, and an entry follows it, so both accesses
    // below stay within the list.
    ASSERT_LT(i + 1, ui.entries.size());
    EXPECT_EQ(ui.entries[i].text, dir.file("t.mib") + ":3:  Warning:  Duplicate module name \"T\".");
    EXPECT_EQ(ui.entries[i].kind, 0);
    EXPECT_EQ(ui.entries[i + 1].text, "\n");
    EXPECT_EQ(compiler.storedCount, 2);
}

TEST(FrontendDiagnostics, OverlongMessageGoesToAMessageBoxInstead)
{
    mibctest::RecordingUi ui;
    mibc::Compiler compiler(ui);
    compiler.OutputCompileStatus(std::string(300, 'x'), 0);
    compiler.OutputCompileStatus(std::string(301, 'x'), 0);
    // One entry for two calls: 300 characters still fit, while the text of 301 is left out
    // altogether instead of being cut, and the message box text replaces it.
    ASSERT_EQ(ui.entries.size(), 1u);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Output String Length Exceed Array Size"});
}

TEST(FrontendDiagnostics, ErrorUnderALongPathStillEndsTheCompileAtItsLine)
{
    // A 600-character path must not turn a diagnostic into a different text.
    orvtest::TempDir dir;
    std::string sub = dir.path();
    // Each level adds a slash and 90 letters, 546 characters in all, so the path is far above the
    // 300 that the output list takes. Several levels are needed because file systems commonly
    // limit a single name to 255 bytes.
    for (int i = 0; i < 6; ++i) {
        sub += "/" + std::string(90, 'd');
        ASSERT_EQ(orvtest::run({"mkdir", "-p", sub}).exitCode, 0);
    }
    const std::string path = sub + "/t.mib";
    {
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("T DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { x 1 }\nEND\n", f);
        // Closed before the compile starts, because text still in the stream's buffer would be
        // missing when the compiler reads the file.
        fclose(f);
    }
    mibctest::RecordingUi ui;
    mibc::Compiler compiler(ui);
    EXPECT_FALSE(compiler.Compile(path, [](const std::string&) { return std::string(); }));
    // Above 300 characters the output list refuses it, but the compile still fails at that line.
    EXPECT_EQ(ui.firstError(), "");
    // The message box carries just the fixed text about the length, so the place of the error
    // shows in the source position checked next.
    EXPECT_EQ(ui.messages.back(), "Output String Length Exceed Array Size");
    EXPECT_EQ(ui.sourceOpened.back(), std::make_pair(path, 2));
}

} // namespace
