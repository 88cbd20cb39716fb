// Trap definition files (reader, writer, saving a file of several modules), the trap texts and
// trap.ini, without a network.
#include <netmgr/traps/TrapModules.h>
#include <netmgr/traps/TrapTexts.h>
#include <plat/Paths.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>

using namespace netmgr::traps;

namespace {

// Several tests share this text, so a changed name, number or alias breaks their expectations. It
// has bare LF ends, which Crlf() needs, and closes with its own ENDOF_MODULE line, so it can be
// put before or after another module's text.
const char* const kPortModule = "TRAP_MODULE PortTraps {\n"
                                "OBJECT_ID { 1.3.6.1.4.1.32473 }\n"
                                "  INSTANCE 5 {\n"
                                "    OBJECT { ifIndex , INTEGER, <PortNo> }\n"
                                "    DESCRIPTION {\n"
                                "      A port changed.\n"
                                "    }\n"
                                "  }\n"
                                "}\n"
                                "ENDOF_MODULE\n";

// Puts a CR before each LF. The input must have bare LF ends: a text that already has CRLF would
// come out with two CRs per line.
std::string Crlf(const std::string& lf)
{
    std::string out;
    for (char c : lf) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

struct Parsed {
    TrapModuleList modules;
    std::vector<std::string> messages;
};

// Runs the reader over one text held in memory and returns both what it loaded and what it
// reported, in order. The callback refers to the local result, which outlives the parser's work
// here.
Parsed Parse(const std::string& text)
{
    Parsed p;
    CTrapInfoParser parser([&](const std::string& m) { p.messages.push_back(m); });
    parser.ParseText(text, "t.trf", p.modules);
    return p;
}

std::string ReadAll(const std::string& path)
{
    std::string s;
    plat::readFile(path, s);
    return s;
}

} // namespace

TEST(TrapFiles, ReadsUpperCaseAndBackupNamesWithLfAndCrLfEnds)
{
    orvtest::TempDir dir;
    dir.write("UPPER.TRF", kPortModule);
    std::string second = kPortModule;
    // 9 is the length of "PortTraps", so the name alone is replaced and the two files do not hold
    // the same module name, which would get the second one dropped.
    second.replace(second.find("PortTraps"), 9, "Second");
    dir.write("x.trf.bak", Crlf(second));
    dir.write("notes.txt", "TRAP_MODULE Ignored { }\nENDOF_MODULE\n");
    TrapModuleList modules;
    CTrapInfoParser parser;
    EXPECT_EQ(0, parser.ParseFiles("trapInfo.cfg", modules, dir.path()));
    ASSERT_EQ(2u, modules.size());
    EXPECT_EQ("PortTraps", modules[0]->Name);
    EXPECT_EQ("UPPER.TRF", modules[0]->FileName);
    EXPECT_EQ("Second", modules[1]->Name);
    EXPECT_EQ("x.trf.bak", modules[1]->FileName);
    for (const auto& m : modules) {
        EXPECT_EQ((std::vector<std::uint32_t>{1, 3, 6, 1, 4, 1, 32473}), m->EnterpriseOid);
        ASSERT_NE(nullptr, m->FindItem(5));
        // The reader splits a description into words and puts a blank before each, and a full stop
        // is a word of its own. So the indented line "A port changed." comes back with a leading
        // blank and a blank before the stop.
        EXPECT_EQ(" A port changed .", m->FindItem(5)->Description);
        ASSERT_EQ(1u, m->FindItem(5)->Cells.size());
        EXPECT_EQ("PortNo", m->FindItem(5)->Cells[0]->Alias);
    }
    // A missing folder gives no modules and no message.
    TrapModuleList none;
    parser.ParseFiles("trapInfo.cfg", none, dir.file("missing"));
    EXPECT_TRUE(none.empty());
}

TEST(TrapFiles, ReaderGrammar)
{
    // Every module text either loads or fails with its message; the module after a failed one loads.
    struct Case {
        const char* body;
        // Null marks a body that must load without a message.
        const char* message;
    };
    // Each body follows "TRAP_MODULE Bad {" and runs up to an ENDOF_MODULE line, so one that is
    // meant to load needs an extra closing brace for the module, as the last has. 4294967296 is
    // one more than 32 bits hold. The body cut off after "up, 1," reports a lost comma here
    // because the end line follows it; where the text just stops, the message is the lost brace
    // one checked after the loop.
    const Case cases[] = {
        {"OBJECT_ID { 1.3 } INSTANCE 1 { } junk", "Bad TrapInfo, please check the rule"},
        {"OBJECT_ID 1.3", "Bad Object_ID Description[lost { ]"},
        {"OBJECT_ID { 1.x }", "Bad OID Description[Oid string]"},
        {"OBJECT_ID { 1.4294967296 }", "Bad OID Description[Oid string]"},
        {"INSTANCE x { }", "Bad Instance ID"},
        {"INSTANCE 3 x", "Bad Index Block"},
        {"INSTANCE 3 { junk }", "Bad trap instance block"},
        {"INSTANCE 3 { OBJECT x }", "Bad Object [lost { ]"},
        {"INSTANCE 3 { OBJECT { a b } }", "Bad Object pair, -- lost ,"},
        {"INSTANCE 3 { OBJECT { a , b c } }", "no ,"},
        {"INSTANCE 3 { OBJECT { a , b, c } }", "lost <"},
        {"INSTANCE 3 { OBJECT { a , b, <c> x } }", "Bad Object, -- lost SYNTAX"},
        {"INSTANCE 3 { OBJECT { a , b, <c> SYNTAX x } }", "Bad Syntax"},
        {"INSTANCE 3 { OBJECT { a , b, <c> SYNTAX { up 1, } } }", "Bad Syntax-- lost ,"},
        {"INSTANCE 3 { OBJECT { a , b, <c> SYNTAX { up, 1 } } }", "Bad Syntax [lost \",\"]"},
        {"INSTANCE 3 { OBJECT { a , b, <c never closed", "Bad Object [lost > ]"},
        {"INSTANCE 3 { OBJECT { a , b, <c> SYNTAX { up, 1,", "Bad Syntax-- lost ,"},
        {"INSTANCE 3 { DESCRIPTION { open", "Bad Description [lost } ]"},
        {"INSTANCE 3 { DESCRIPTION { fine } OBJECT { a , b, <c d> SYNTAX { up, 1, down, -2, } } } }", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The good module follows directly after the bad one, which shows that an unclosed brace
        // or alias does not swallow the text beyond the ENDOF_MODULE line.
        Parsed p = Parse(std::string("TRAP_MODULE Bad {\n") + c.body + "\nENDOF_MODULE\n" + kPortModule);
        if (c.message) {
            // One message exactly: the reader gives up on a module at its first error. The
            // assertion also guards the index on the next line.
            ASSERT_EQ(1u, p.messages.size());
            EXPECT_EQ(c.message, p.messages[0]);
            ASSERT_EQ(1u, p.modules.size());
            EXPECT_EQ("PortTraps", p.modules[0]->Name);
        } else {
            EXPECT_TRUE(p.messages.empty());
            EXPECT_EQ(2u, p.modules.size());
        }
    }
    // A last module without its end line that stops inside SYNTAX.
    EXPECT_EQ(std::vector<std::string>{"Bad Syntax [lost } ]"},
              Parse("TRAP_MODULE A { INSTANCE 3 { OBJECT { a , b, <c> SYNTAX { up, 1,").messages);
    // 128 sub-identifiers load; 129 fail.
    std::string oid128 = "1";
    // Starts at 1 because the string already holds the first number: 127 more make 128. The text
    // below adds one ".1" inside the braces to reach 129.
    for (int i = 1; i < 128; ++i)
        oid128 += ".1";
    EXPECT_EQ(1u, Parse("TRAP_MODULE A { OBJECT_ID { " + oid128 + " } }").modules.size());
    Parsed tooLong = Parse("TRAP_MODULE A { OBJECT_ID { " + oid128 + ".1 } }");
    EXPECT_TRUE(tooLong.modules.empty());
    EXPECT_EQ(std::vector<std::string>{"Bad OID Description[Oid string]"}, tooLong.messages);
}

TEST(TrapFiles, ReaderDetails)
{
    // Several rules in one text. Two OBJECT_ID blocks add up to one identifier, 1 3 6 and then 1
    // 4294967295, with blanks or dots between the numbers. A # opens a comment at the start of a
    // line, after blanks too, but stays part of the word in a#b. Runs of blanks in an alias shrink
    // to one, an empty SYNTAX block counts as none, and text after the module's closing brace is
    // ignored.
    Parsed p = Parse("  # a comment line\n"
                     "TRAP_MODULE A {\n"
                     "OBJECT_ID { 1 3 6 } OBJECT_ID { 1.4294967295 }\n"
                     "# inside\n"
                     "INSTANCE 7 { OBJECT { a#b , T, <  Port   of  unit > SYNTAX { } }\n"
                     "DESCRIPTION { a, b. } }\n"
                     "} trailing text\n"
                     "ENDOF_MODULE\n"
                     "TRAP_MODULE A { }\nENDOF_MODULE\n"
                     "TRAP_MODULE Last { OBJECT_ID { 9 } }\n");
    EXPECT_TRUE(p.messages.empty());
    ASSERT_EQ(2u, p.modules.size()); // the second "A" is dropped silently; the last needs no end line
    const CTrapModule& a = *p.modules[0];
    EXPECT_EQ((std::vector<std::uint32_t>{1, 3, 6, 1, 4294967295u}), a.EnterpriseOid);
    const CTrapCell& cell = *a.FindItem(7)->Cells[0];
    EXPECT_EQ("a#b", cell.Oid);
    EXPECT_EQ("Port of unit", cell.Alias);
    EXPECT_FALSE(cell.HasSyntax);
    EXPECT_EQ(" a , b .", a.FindItem(7)->Description);
    EXPECT_EQ("Last", p.modules[1]->Name);
    // A NUL byte is part of a word like any other character.
    Parsed nul = Parse(std::string("TRAP_MODUL\0E A { OBJECT_ID { 1 } }\nTRAP_MODULE B { OBJECT_ID { 2 } }", 68));
    // The length 68 is counted by hand, 35 bytes for the first line and 33 for the second, because
    // a string made from the literal alone would end at the NUL. Changing either text means
    // counting again. With the NUL inside it, the first keyword is not TRAP_MODULE, so B is the
    // one module found.
    ASSERT_EQ(1u, nul.modules.size());
    EXPECT_EQ("B", nul.modules[0]->Name);
}

TEST(TrapFiles, WriterLayoutAndRoundTrip)
{
    CTrapModule m;
    m.Name = "Mod";
    m.FileName = "mod.trf";
    auto item = std::make_unique<CTrapItem>();
    item->Number = 2;
    // Written the way the reader returns it, with a blank before each word and before the stop.
    // Any other spacing would come back changed and fail the comparison after the round trip.
    item->Description = " Link of a port .";
    auto withSyntax = std::make_unique<CTrapCell>();
    withSyntax->Oid = "ifOperStatus";
    withSyntax->Type = "INTEGER";
    withSyntax->Alias = "Port state now";
    withSyntax->HasSyntax = true;
    withSyntax->Options = {{"up", 1}, {"down", -2}};
    auto plain = std::make_unique<CTrapCell>();
    plain->Oid = "ifIndex";
    plain->Type = "INTEGER";
    plain->Alias = "";
    item->Cells.push_back(std::move(withSyntax));
    item->Cells.push_back(std::move(plain));
    m.Items.push_back(std::move(item));
    const std::string text = FormatTrapModules({&m});
    // The exact layout: CRLF ends, tabs for depth, and a comma after every option's number, the
    // last included. An identifier without numbers leaves two blanks between its braces, and an
    // empty alias is written as <>. The description keeps its own leading blank after the three
    // tabs.
    EXPECT_EQ("TRAP_MODULE Mod {\r\n"
              "OBJECT_ID {  }\r\n"
              "\tINSTANCE 2 {\r\n"
              "\t\tOBJECT { ifOperStatus , INTEGER, <Port state now>\r\n"
              "\t\t\tSYNTAX {\r\n"
              "\t\t\t\tup, 1,\r\n"
              "\t\t\t\tdown, -2,\r\n"
              "\t\t\t}\r\n"
              "\t\t}\r\n"
              "\t\tOBJECT { ifIndex , INTEGER, <> }\r\n"
              "\t\tDESCRIPTION {\r\n"
              "\t\t\t Link of a port .\r\n"
              "\t\t}\r\n"
              "\t}\r\n"
              "}\r\n"
              "ENDOF_MODULE\r\n",
              text);
    Parsed back = Parse(text);
    ASSERT_EQ(1u, back.modules.size());
    EXPECT_TRUE(back.modules[0]->EnterpriseOid.empty());
    EXPECT_TRUE(SameDefinitions(m, *back.modules[0]));
    // The largest 32-bit number must be written unsigned here, unlike in TrapOidText, which shows
    // it as -1.
    m.EnterpriseOid = {1, 3, 6, 1, 4, 1, 4294967295u};
    EXPECT_NE(std::string::npos, FormatTrapModules({&m}).find("OBJECT_ID { 1.3.6.1.4.1.4294967295 }\r\n"));
    back = Parse(FormatTrapModules({&m}));
    ASSERT_EQ(1u, back.modules.size());
    EXPECT_TRUE(SameDefinitions(m, *back.modules[0]));
}

TEST(TrapFiles, SavingOneModuleKeepsTheOthersOfItsFile)
{
    orvtest::TempDir dir;
    std::string second = kPortModule;
    second.replace(second.find("PortTraps"), 9, "Second");
    dir.write("two.trf", std::string(kPortModule) + second);
    dir.write("other.trf", "TRAP_MODULE Other { OBJECT_ID { 5 } }\nENDOF_MODULE\n");
    TrapModuleList modules;
    std::vector<std::string> messages;
    CTrapInfoParser parser;
    parser.ParseFiles("", modules, dir.path());
    ASSERT_EQ(3u, modules.size());
    // PortTraps is second if other.trf was read first, and first if two.trf was. The assertion
    // below confirms the choice.
    CTrapModule* port = modules[1]->Name == "PortTraps" ? modules[1].get() : modules[0].get();
    ASSERT_EQ("two.trf", port->FileName);
    port->FindItem(5)->Cells[0]->Alias = "Port Number";
    auto report = [&](const std::string& m) { messages.push_back(m); };
    // The whole list is passed because two.trf also holds Second, which has to be written again
    // along with the changed module.
    ASSERT_TRUE(WriteTrapModuleFile(*port, modules, report, dir.path()));
    EXPECT_TRUE(messages.empty());
    TrapModuleList again;
    parser.ParseFiles("", again, dir.path());
    ASSERT_EQ(3u, again.size());
    // Compares by position, so both reads must list the modules in the same order. The changed
    // alias is in the list in memory too, so this also shows that it reached the file.
    for (std::size_t i = 0; i < again.size(); ++i)
        EXPECT_TRUE(SameDefinitions(*modules[i], *again[i])) << modules[i]->Name;

    // A text the format cannot hold is not written: the file stays as it was.
    const std::string before = ReadAll(dir.file("two.trf"));
    // Each alias collides with the format: > closes an alias, ENDOF_MODULE ends a module, and a
    // comma is a mark that separates fields.
    for (const char* alias : {"a>b", "x ENDOF_MODULE y", "a,b"}) {
        port->FindItem(5)->Cells[0]->Alias = alias;
        EXPECT_FALSE(WriteTrapModuleFile(*port, modules, report, dir.path())) << alias;
    }
    EXPECT_EQ(before, ReadAll(dir.file("two.trf")));
    // A refused text is told by the false result alone, without a message, unlike the folder that
    // cannot be written below.
    EXPECT_TRUE(messages.empty());
    // A folder that cannot be written: the writer's message.
    port->FindItem(5)->Cells[0]->Alias = "PortNo";
    EXPECT_FALSE(WriteTrapModuleFile(*port, modules, report, dir.file("missing")));
    EXPECT_EQ(std::vector<std::string>{"Warning: Couldn't to openf file!"}, messages);
}

TEST(TrapTexts, UptimeTypesAndIdentifiers)
{
    // The count is in hundredths of a second and parts of a second are cut off, so 99 gives zero.
    // 8640000 is one day; 738400 is 7384 seconds, which is 2 hours, 3 minutes and 4 seconds.
    EXPECT_EQ("0:00:00", UptimeText(99));
    EXPECT_EQ("0:01:02", UptimeText(6200));
    EXPECT_EQ("1 day, 0:00:05", UptimeText(8640500));
    EXPECT_EQ("3 days, 2:03:04", UptimeText(3 * 8640000 + 738400));
    EXPECT_EQ("Enterprise Specific", std::string(TrapTypeName(6)));
    EXPECT_EQ("Unknown Type", std::string(TrapTypeName(7)));
    EXPECT_EQ("Unknown Type", std::string(TrapTypeName(-1)));
    EXPECT_EQ("1.3.6.1.4.1.99.0", TrapOidText({1, 3, 6, 1, 4, 1, 99, 0, 5}));
    EXPECT_EQ("1.3.-1", TrapOidText({1, 3, 4294967295u}));
    EXPECT_EQ("5", AfterLastDot(".iso.3.6.1.4.1.99.0.5"));
    // The second argument picks the list: 1 the identifiers, 0 the addresses. An identifier
    // matches as text, not by whole numbers, so a filter ending in .9 catches .99.0; an address
    // must be equal. An empty identifier filter matches nothing, or it would hide every trap.
    EXPECT_TRUE(IsFiltered("1.3.6.1.4.1.99.0", 1, {}, {"", "1.3.6.1.4.1.9"}));
    EXPECT_FALSE(IsFiltered("1.3.6.1.4.1.99.0", 1, {}, {""}));
    EXPECT_TRUE(IsFiltered("10.0.0.1", 0, {"10.0.0.1"}, {}));
    EXPECT_FALSE(IsFiltered("10.0.0.10", 0, {"10.0.0.1"}, {}));
}

TEST(TrapTexts, EnterpriseNamingKeepsEveryVariable)
{
    CTrapModule module;
    module.Name = "PortTraps";
    auto item = std::make_unique<CTrapItem>();
    auto cell = std::make_unique<CTrapCell>();
    cell->Oid = "ifIndex";
    cell->Type = "INTEGER";
    cell->Alias = "PortNo";
    item->Cells.push_back(std::move(cell));
    module.Items.push_back(std::move(item));
    // Two variables against one defined cell: the first takes the alias PortNo, the second has no
    // definition and keeps its printed name and the type GeneralType. Blanks are removed from the
    // values, so "1 day, 0:00:05.00" becomes "1day,0:00:05.00".
    const std::vector<PrintedVariable> vars = {{".iso.3.6.1.2.1.2.2.1.1.3", "INTEGER: 3"},
                                               {".iso.3.6.1.2.1.1.3.0", "Timeticks: (8640500) 1 day, 0:00:05.00"}};
    std::vector<CTrapCell> cells;
    const std::string prefix = "Enterprise Specific [5] Uptime:0:01:02: ";
    EXPECT_EQ("[ PortTraps ] Enterprise Specific [5] Uptime:0:01:02: PortNo(INTEGER:3) "
              ".iso.3.6.1.2.1.1.3.0(Timeticks:(8640500)1day,0:00:05.00)",
              NameEnterpriseTrap(vars, prefix, &module, module.Items[0].get(), cells));
    ASSERT_EQ(2u, cells.size());
    EXPECT_EQ("ifIndex", cells[0].Oid);
    EXPECT_EQ("INTEGER:3", cells[0].Value);
    EXPECT_EQ("GeneralType", cells[1].Type);
    EXPECT_EQ(".iso.3.6.1.2.1.1.3.0", cells[1].Alias);
    // No module: the prefix and printed names only.
    EXPECT_EQ(prefix + ".iso.3.6.1.2.1.2.2.1.1.3(INTEGER:3)",
              NameEnterpriseTrap({vars[0]}, prefix, nullptr, nullptr, cells));
    EXPECT_EQ(prefix, NameEnterpriseTrap({}, prefix, nullptr, nullptr, cells));
}

TEST(TrapTexts, LogRecordIsCut)
{
    LogRecordPieces p;
    p.Time = "2026-01-02 03:04:05";
    p.Via = "10.0.0.5";
    p.Enterprise = ".iso.3.6.1.4.1.32473";
    p.TrapType = 6;
    p.Specific = "5";
    p.Uptime = "0:01:02";
    p.Variables = {".iso.3.6.1.2.1.2.2.1.1.3 = INTEGER: 3"};
    EXPECT_EQ("2026-01-02 03:04:05 (via 10.0.0.5) .iso.3.6.1.4.1.32473\n"
              "\tEnterprise Specific Trap (5) Uptime: 0:01:02\n"
              "\t.iso.3.6.1.2.1.2.2.1.1.3 = INTEGER: 3\n",
              FormatLogRecord(p));
    p.Via.clear();
    // Without a sender the bracketed part goes but the blanks on both sides of it stay, hence two
    // blanks after the time. Position 0 means the record begins with this line.
    EXPECT_EQ(0u, FormatLogRecord(p).find("2026-01-02 03:04:05  .iso.3.6.1.4.1.32473\n"));
    // Cut at the bound, the record still ends its line: the log's line end is its blank separator.
    p.Variables = {std::string(5000, 'x')};
    const std::string cut = FormatLogRecord(p);
    // The 5000 characters must exceed kMaxLogRecord for the cut to happen; if the bound is raised
    // past that, this text has to grow. The line end counts towards the bound.
    EXPECT_EQ(kMaxLogRecord, cut.size());
    EXPECT_EQ("xx\n", cut.substr(cut.size() - 3));
}

// What goes before the next record, by the bytes the log file ends in.
TEST(TrapTexts, TornLogRecordIsClosedBeforeTheNext)
{
    // Each pair is the end of the log and what must be written before the next record. A whole
    // record ends in two line ends, its last line's and the blank separator, so the opening
    // supplies whatever part of them is lacking: after "s: 3" and a CR, that is the LF and one
    // more CRLF.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},                           // a new log
        {"s: 3\r\n\r\n", ""},               // a whole record
        {"\n\n", ""},                       // a whole record with bare line ends
        {"s: 3\r\n", "\r\n"},               // torn before its separator
        {"s: 3\r", "\n\r\n"},               // torn inside a line end
        {"2026-1", "\r\n\r\n"},             // torn inside a line (a full disk)
        {std::string(4, '\0'), "\r\n\r\n"}, // a power cut's run of NUL
    };
    for (const auto& [tail, opening] : cases)
        EXPECT_EQ(opening, LogRecordOpening(tail)) << ::testing::PrintToString(tail);
}

TEST(TrapTexts, TrapIniReadAndWritten)
{
    TrapViewSettings s;
    // A different value in each place, so that a swapped pair shows. Indexes 1 to 7 are the fonts
    // and 8 to 14 the backgrounds; 0 is not written.
    for (int n = 1; n <= 14; ++n)
        s.Colors[static_cast<std::size_t>(n)] = n * 1000;
    s.Colors[1] = -2147483643; // a system colour
    s.IpFilters = {"10.0.0.1", "10.0.0.2"};
    s.OidFilters = {"1.3.6.1.4.1.9"};
    const std::string text = FormatTrapViewSettings(s);
    // Font and background alternate, 1, 8, 2, 9 and so on to 7, 14. Then come the number of
    // addresses and the number of identifiers, and after both the entries themselves in that
    // order.
    EXPECT_EQ("-2147483643\n8000\n2000\n9000\n3000\n10000\n4000\n11000\n5000\n12000\n6000\n13000\n7000\n14000\n"
              "2\n1\n10.0.0.1\n10.0.0.2\n1.3.6.1.4.1.9\n",
              text);
    for (const std::string& content : {text, Crlf(text)}) {
        TrapViewSettings back = ParseTrapViewSettings(content);
        EXPECT_EQ(s.Colors, back.Colors);
        EXPECT_EQ(s.IpFilters, back.IpFilters);
        EXPECT_EQ(s.OidFilters, back.OidFilters);
    }
    // A line that is no number, or an early end, leaves the rest at defaults.
    TrapViewSettings bad = ParseTrapViewSettings("255\n0\nred\n4\n");
    // By the alternating order, 255 is Colors[1], the 0 is Colors[8] and "red" stands where
    // Colors[2] belongs, so reading stops there.
    EXPECT_EQ(255, bad.Colors[1]);
    EXPECT_EQ(0, bad.Colors[2]);
    EXPECT_EQ(0, bad.Colors[8]);
    // Cuts the text before the two counts and puts back just the first: two addresses are
    // announced but none follow. The colours read before that are kept.
    TrapViewSettings early = ParseTrapViewSettings(text.substr(0, text.find("2\n1\n")) + "2\n");
    EXPECT_EQ(s.Colors, early.Colors);
    EXPECT_TRUE(early.IpFilters.empty());
    std::int32_t font = 0, brush = 0;
    EXPECT_FALSE(TrapRowColors(TrapViewSettings{}, 0, font, brush)); // equal: the list's own colours
    // The type counts from 0, so type 6 uses Colors[7] and Colors[14]. Type 7 is outside the table
    // and gets no colours.
    EXPECT_TRUE(TrapRowColors(s, 6, font, brush));
    EXPECT_EQ(7000, font);
    EXPECT_EQ(14000, brush);
    EXPECT_FALSE(TrapRowColors(s, 7, font, brush));
}
