// Compiled modules written into a fresh MIB database and read back with the sqlite3 tool.
#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

using namespace mibc;
using mibctest::Sqlite;

// True for whatever stat can reach, a folder as well as a file; a stat that fails for another
// reason also counts as absent.
bool FileExists(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Everything one test needs: a new database, the corpus index, and a compiler and store that
// report to one recording list. Members are built in the order they are declared, and store is
// built from compiler and fresh, so it has to stay below both. They are destroyed in reverse, so
// the store and the compiler go before the database and its temporary folder.
struct Store {
    mibctest::FreshDatabase fresh;
    std::map<std::string, std::string> corpus = mibctest::IndexCorpus(mibctest::CorpusRoot());
    mibctest::RecordingUi ui;
    Compiler compiler{ui};
    ModuleStore store{compiler, fresh.db, fresh.sourceFolder};

    // Compiles one file and stores the modules found in it. The result is kept in ok so that
    // FinishCompile runs after a failure as well as after a success, and the same Store can then
    // compile the next file.
    bool compile(const std::string& path)
    {
        const bool ok = CompileAndStore(
            compiler, path,
            [&](const std::string& m) {
                auto it = corpus.find(m);
                // An import the corpus does not have is answered with an empty path.
                return it == corpus.end() ? std::string() : it->second;
            },
            store);
        compiler.FinishCompile();
        return ok;
    }
    // A module missing from the corpus makes at() throw std::out_of_range, so it does not look
    // like a failed compile.
    bool compileCorpus(const std::string& module) { return compile(corpus.at(module)); }
    // The query runs in a process of its own, so it sees only what has been committed to the file.
    // Each row comes back with a line end, which the expected strings must include, and no rows
    // give an empty string. A failing query throws.
    std::string q(const std::string& sql) { return Sqlite(fresh.path, sql); }
};

// Stores IF-MIB after two of the modules it imports, then checks its node rows, its catalogue
// entry, its source copy and its definition and compliance tables in turn.
TEST(ModuleStore, IfMibRowsDefinitionsAndCatalogue)
{
    Store s;
    for (const char* m : {"IANAifType-MIB", "SNMPv2-MIB", "IF-MIB"})
        ASSERT_TRUE(s.compileCorpus(m)) << m << ": " << s.ui.firstError();
    // The success line must be the very last entry, so nothing may be reported after the module is
    // done.
    EXPECT_EQ(s.ui.entries.back().text, " [ COMPILED SUCCESSFULLY ] ");

    // Mib_Syntax tells the kinds of node apart: 14 for the table, 15 for its row and 0 for the
    // column ifIndex. Sorting OIDs as text gives tree order here because each one is a prefix of
    // the next.
    EXPECT_EQ(s.q("SELECT Label, OID, Parent_OID, Mib_Syntax FROM \"IF-MIB\" WHERE Label IN "
                  "('ifTable','ifEntry','ifIndex') ORDER BY OID"),
              "ifTable|1.3.6.1.2.1.2.2|1.3.6.1.2.1.2|14\n"
              "ifEntry|1.3.6.1.2.1.2.2.1|1.3.6.1.2.1.2.2|15\n"
              "ifIndex|1.3.6.1.2.1.2.2.1.1|1.3.6.1.2.1.2.2.1|0\n");
    EXPECT_EQ(s.q("SELECT Index_Clause FROM \"IF-MIB\" WHERE Label = 'ifEntry'"), "ifIndex - 0+0;\n");
    const std::string sequence = s.q("SELECT Sequence_Clause FROM \"IF-MIB\" WHERE Label = 'ifTable'");
    // rfind with position 0 can match only at the start, so this checks the first three columns
    // and leaves the rest of the list open.
    EXPECT_EQ(sequence.rfind("ifIndex - Integer\r\nifDescr - Octet String\r\nifType - Integer\r\n", 0), 0u) << sequence;
    // Leaf rows: access, status and the named type or the parent of an anonymous refinement.
    EXPECT_EQ(s.q("SELECT Access, Status, Composed_Syntax FROM \"IF-MIB\" WHERE Label = 'ifAdminStatus'"),
              "3|4|INTEGER\n");
    // Each enumeration item is stored as a line with its own CR LF. The last line end is the one
    // the sqlite3 tool adds after the row.
    EXPECT_EQ(s.q("SELECT Sequence_Clause FROM \"IF-MIB\" WHERE Label = 'ifAdminStatus'"),
              "up(1)\r\ndown(2)\r\ntesting(3)\r\n\n");
    EXPECT_EQ(s.q("SELECT Composed_Syntax FROM \"IF-MIB\" WHERE Label = 'ifDescr'"), "DisplayString\n");
    // Marks: identity, notification, groups and compliance statements.
    EXPECT_EQ(s.q("SELECT Label, Mib_Syntax FROM \"IF-MIB\" WHERE Label IN "
                  "('ifMIB','linkDown','ifGeneralInformationGroup','linkUpDownNotificationsGroup','ifCompliance3') "
                  "ORDER BY Label"),
              "ifCompliance3|20\nifGeneralInformationGroup|18\nifMIB|17\nlinkDown|21\n"
              "linkUpDownNotificationsGroup|19\n");
    // Nodes of the module outside the subtree of its identity come with their ancestors.
    EXPECT_EQ(s.q("SELECT Label, Parent_OID FROM \"IF-MIB\" WHERE OID IN ('1.3.6.1.2.1', '1') ORDER BY OID"),
              "iso|NULL\nmib-2|1.3.6.1.2\n");
    // Many objects of the module have this node as an ancestor, yet it must be written once.
    EXPECT_EQ(s.q("SELECT count(*) FROM \"IF-MIB\" WHERE OID = '1.3.6.1.2.1.2'"), "1\n");

    // Root_ID is the OID of the identity ifMIB, and each imported module is followed by a
    // semicolon. Snmp_Version is 1 here, against 0 for the module without an identity in a later
    // test.
    EXPECT_EQ(s.q("SELECT Root_ID, Imported_Module, Snmp_Version FROM MetaBase WHERE Module_Name = 'IF-MIB'"),
              "1.3.6.1.2.1.31|SNMPv2-SMI;SNMPv2-TC;SNMPv2-CONF;SNMPv2-MIB;IANAifType-MIB;|1\n");
    // Both nodes lie under mib-2, outside the subtree of this module's own identity, and must be
    // stored all the same.
    EXPECT_EQ(s.q("SELECT Label FROM \"SNMPv2-MIB\" WHERE Label IN ('system','snmp') ORDER BY Label"),
              "snmp\nsystem\n");
    // The store's module list shows the catalogue as the runs left it, names descending.
    std::vector<std::string> listed;
    for (const mibdb::CatalogueEntry& e : s.store.catalogue()) {
        listed.push_back(e.moduleName);
        if (e.moduleName == "IF-MIB")
            EXPECT_EQ(e.rootId + "|" + e.importedModule,
                      "1.3.6.1.2.1.31|SNMPv2-SMI;SNMPv2-TC;SNMPv2-CONF;SNMPv2-MIB;IANAifType-MIB;");
    }
    // Walking the list backwards turns descending order into the ascending order is_sorted
    // expects. The comparison ignores case, as a plain string compare would put all capitals
    // before the small letters.
    EXPECT_TRUE(std::is_sorted(listed.rbegin(), listed.rend(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));
    // The check inside the loop above runs only when IF-MIB is met, so a catalogue without it
    // would pass unless its presence were tested here.
    for (const char* m : {"IANAifType-MIB", "SNMPv2-MIB", "IF-MIB"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), m), listed.end()) << m;
    const std::string source = s.q("SELECT Source_Path FROM MetaBase WHERE Module_Name = 'IF-MIB'");
    // A missing row gives an empty string, and size() - 1 below would then wrap around, so the
    // test has to stop here.
    ASSERT_FALSE(source.empty());
    // Source_Path is relative to the source folder; substr takes off the line end that the tool
    // adds.
    EXPECT_TRUE(FileExists(s.fresh.sourceFolder + "/" + source.substr(0, source.size() - 1)));

    // Definition rows: a convention copied from the base module, one written from a compiled
    // module, the module's own, and the notifications.
    EXPECT_EQ(s.q("SELECT Name, Type, MIB_Module_Name, Base_Syntax FROM \"IF-MIB_Trap\" WHERE Name IN "
                  "('DisplayString','IANAifType','OwnerString') ORDER BY Name"),
              "DisplayString|2|SNMPv2-TC|2\nIANAifType|2|IANAifType-MIB|0\nOwnerString|2|IF-MIB|2\n");
    // For a notification Size_List holds the names from its OBJECTS clause, each followed by a
    // semicolon. Version is 2 here, while a TRAP-TYPE gets 1.
    EXPECT_EQ(s.q("SELECT Size_List, Version, Status FROM \"IF-MIB_Trap\" WHERE Name = 'linkDown'"),
              "ifIndex;ifAdminStatus;ifOperStatus;|2|current\n");
    // One row for each compliance statement of the module: ifCompliance, ifCompliance2 and
    // ifCompliance3.
    EXPECT_EQ(s.q("SELECT count(*) FROM \"IF-MIB_Module_Comp\""), "3\n");
    EXPECT_EQ(s.q("SELECT Idx, Module_Name FROM \"IF-MIB_Module_Comp_Module\" WHERE Module_Comp_Name = "
                  "'ifCompliance3'"),
              "0|IF-MIB\n");
    // An unnamed SYNTAX refinement leaves the syntax column empty.
    EXPECT_EQ(s.q("SELECT Type, MinAccess, Component_Syntax, Write_Syntax FROM \"IF-MIB_Module_Comp_Component\" "
                  "WHERE Component_Name = 'ifAdminStatus' AND Idx = 0 LIMIT 1"),
              "1|read-only||\n");
}

// Covers a compliance statement with two MODULE clauses, one unnamed and one for IF-MIB, with
// objects that are refined in different ways. It also pins how the texts of a MODULE-IDENTITY are
// packed into two columns.
TEST(ModuleStore, ComplianceClausesAndRefinements)
{
    Store s;
    // The raw string goes into the file as it stands and ends at the first closing parenthesis
    // followed directly by a quote, so the module text must not contain that pair. ifIndex comes
    // from IF-MIB, which this test does not compile first; it is looked up in the corpus.
    s.fresh.dir.write("C", R"(C-MIB DEFINITIONS ::= BEGIN
IMPORTS MODULE-IDENTITY, OBJECT-TYPE, Integer32, mib-2 FROM SNMPv2-SMI
        DisplayString FROM SNMPv2-TC
        OBJECT-GROUP, MODULE-COMPLIANCE FROM SNMPv2-CONF
        ifIndex FROM IF-MIB;
cMIB MODULE-IDENTITY LAST-UPDATED "200001010000Z" ORGANIZATION "o" CONTACT-INFO "c" DESCRIPTION "d"
    REVISION "200001010000Z" DESCRIPTION "r1"
    ::= { mib-2 9998 }
cName OBJECT-TYPE SYNTAX DisplayString MAX-ACCESS read-write STATUS current DESCRIPTION "n" ::= { cMIB 1 }
cGroup OBJECT-GROUP OBJECTS { cName } STATUS deprecated DESCRIPTION "g" ::= { cMIB 2 }
cCompliance MODULE-COMPLIANCE STATUS current DESCRIPTION "c"
    MODULE MANDATORY-GROUPS { cGroup }
        OBJECT cName SYNTAX DisplayString WRITE-SYNTAX DisplayString (SIZE (0..8)) MIN-ACCESS read-only
            DESCRIPTION "o"
        GROUP cGroup DESCRIPTION "g2"
    MODULE IF-MIB
        OBJECT ifIndex MIN-ACCESS read-only DESCRIPTION "i"
    ::= { cMIB 3 }
END
)");
    ASSERT_TRUE(s.compile(s.fresh.dir.file("C"))) << s.ui.firstError();
    // The unnamed MODULE clause is stored under the name of the module itself, C-MIB, with Idx 0.
    // The clause for IF-MIB follows with Idx 1 and, having no MANDATORY-GROUPS, an empty group
    // column.
    EXPECT_EQ(s.q("SELECT Module_Name, Mandatory_Group, Idx FROM \"C-MIB_Module_Comp_Module\" ORDER BY Idx"),
              "C-MIB|cGroup;|0\nIF-MIB||1\n");
    // Type is 1 for an OBJECT clause and 0 for a GROUP clause, and Idx ties each row to its MODULE
    // clause. For cName the plain DisplayString fills Component_Syntax, while the sized
    // WRITE-SYNTAX is an unnamed refinement and leaves Write_Syntax empty. Ordering by rowid shows
    // the rows as they were inserted.
    EXPECT_EQ(s.q("SELECT Module_Name, Component_Name, Type, MinAccess, Component_Syntax, Write_Syntax, Idx FROM "
                  "\"C-MIB_Module_Comp_Component\" ORDER BY rowid"),
              "C-MIB|cName|1|read-only|DisplayString||0\nC-MIB|cGroup|0||||0\nIF-MIB|ifIndex|1|read-only|||1\n");
    // The group's deprecated status is stored as 3. The compliance row has an empty status
    // although its statement says current.
    EXPECT_EQ(s.q("SELECT Label, Mib_Syntax, Status FROM \"C-MIB\" WHERE Label IN ('cGroup','cCompliance') "
                  "ORDER BY Label"),
              "cCompliance|20|\ncGroup|18|3\n");
    EXPECT_EQ(s.q("SELECT Sequence_Clause FROM \"C-MIB\" WHERE Label = 'cGroup'"), "cName\r\n\n");
    // Description holds the update time, organization, contact and description, each followed by a
    // separator line. The revision goes to ref: a separator first, then its date and its text. The
    // single bar between the two is the tool's column separator.
    EXPECT_EQ(s.q("SELECT Description, ref FROM \"C-MIB\" WHERE Label = 'cMIB'"),
              "200001010000Z\r\n@@==Seperate==@@\r\no\r\n@@==Seperate==@@\r\nc\r\n@@==Seperate==@@\r\nd\r\n"
              "@@==Seperate==@@\r\n|@@==Seperate==@@\r\n200001010000Z\r\nr1\r\n\n");
}

// Compiles one file with two modules: an SMIv1 module that has a trap but no MODULE-IDENTITY, and
// a module that has nothing but a textual convention.
TEST(ModuleStore, ModuleWithoutIdentityAndTrapTypeRows)
{
    Store s;
    s.fresh.dir.write("V1", R"(V1-MIB DEFINITIONS ::= BEGIN
IMPORTS enterprises, Counter FROM RFC1155-SMI OBJECT-TYPE FROM RFC-1212 TRAP-TYPE FROM RFC-1215;
acme OBJECT IDENTIFIER ::= { enterprises 4242 }
acmeCount OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory DESCRIPTION "c" ::= { acme 1 }
acmeTrap TRAP-TYPE ENTERPRISE acme VARIABLES { acmeCount } DESCRIPTION "t" ::= 7
END
TC-ONLY DEFINITIONS ::= BEGIN
IMPORTS TEXTUAL-CONVENTION FROM SNMPv2-TC;
Small ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION "s" SYNTAX INTEGER { up(1), down(2) }
END
)");
    ASSERT_TRUE(s.compile(s.fresh.dir.file("V1"))) << s.ui.firstError();
    // Ancestors down from iso, iso first without a parent.
    EXPECT_EQ(s.q("SELECT OID, Label, Parent_OID FROM \"V1-MIB\" ORDER BY length(OID)"),
              "1|iso|NULL\n1.3|org|1\n1.3.6|dod|1.3\n1.3.6.1|internet|1.3.6\n1.3.6.1.4|private|1.3.6.1\n"
              "1.3.6.1.4.1|enterprises|1.3.6.1.4\n1.3.6.1.4.1.4242|acme|1.3.6.1.4.1\n"
              "1.3.6.1.4.1.4242.1|acmeCount|1.3.6.1.4.1.4242\n");
    // The trap's VARIABLES list is stored in Size_List, the same column a notification uses for
    // its OBJECTS. The column named Variables stays NULL, which the query prints as the last 1.
    EXPECT_EQ(s.q("SELECT Name, Number, Enterprise, Size_List, Version, Variables IS NULL FROM \"V1-MIB_Trap\""),
              "acmeTrap|7|acme|acmeCount;|1|1\n");
    // Each import group is written as its names joined by commas, a bar, the module and a
    // semicolon. Those bars are part of the value; only the one before the final 0 separates
    // columns.
    EXPECT_EQ(s.q("SELECT Import_Detail, Snmp_Version FROM MetaBase WHERE Module_Name = 'V1-MIB'"),
              "enterprises,Counter|RFC1155-SMI;OBJECT-TYPE|RFC-1212;TRAP-TYPE|RFC-1215;|0\n");
    // Two modules of one file: two catalogue rows, each with its own source copy.
    EXPECT_EQ(s.q("SELECT Module_Name, Root_ID FROM MetaBase WHERE Module_Name IN ('V1-MIB','TC-ONLY') ORDER BY 1"),
              "TC-ONLY|None\nV1-MIB|1.3.6.1.4.1.4242\n");
    // A module without nodes still gets its table, with no rows in it. If the table were missing,
    // the sqlite3 tool would fail and q would throw.
    EXPECT_EQ(s.q("SELECT count(*) FROM \"TC-ONLY\""), "0\n");
    // For a convention over an enumeration, Size_List carries the items with their numbers.
    EXPECT_EQ(s.q("SELECT Name, Type, Size_List FROM \"TC-ONLY_Trap\""), "Small|2|up(1);down(2);\n");
    EXPECT_NE(s.q("SELECT Source_Path FROM MetaBase WHERE Module_Name = 'V1-MIB'"),
              s.q("SELECT Source_Path FROM MetaBase WHERE Module_Name = 'TC-ONLY'"));
}

// Checks two separate things on one small module: which enumeration items an object gets when it
// narrows a named type, and what happens to an ancestor known only by its number.
TEST(ModuleStore, NarrowedEnumerationAndUnnamedAncestor)
{
    // The module hangs below an enterprise arc that no module names.
    Store s;
    s.fresh.dir.write("N", R"(N-MIB DEFINITIONS ::= BEGIN
IMPORTS MODULE-IDENTITY, OBJECT-TYPE, enterprises FROM SNMPv2-SMI TEXTUAL-CONVENTION FROM SNMPv2-TC;
nMIB MODULE-IDENTITY LAST-UPDATED "200001010000Z" ORGANIZATION "o" CONTACT-INFO "c" DESCRIPTION "d"
    ::= { enterprises 32473 1 }
Kind ::= TEXTUAL-CONVENTION STATUS current DESCRIPTION "k" SYNTAX INTEGER { unknown(0), ipv4(1), ipv6(2) }
nKind OBJECT-TYPE SYNTAX Kind { ipv4(1), ipv6(2) } MAX-ACCESS read-only STATUS current DESCRIPTION "n"
    ::= { nMIB 1 }
nAny OBJECT-TYPE SYNTAX Kind MAX-ACCESS read-only STATUS current DESCRIPTION "a" ::= { nMIB 2 }
END
)");
    ASSERT_TRUE(s.compile(s.fresh.dir.file("N"))) << s.ui.firstError();
    // Both objects name Kind as their type. nAny takes all three items from it, while nKind lists
    // two of its own and so loses unknown(0).
    EXPECT_EQ(s.q("SELECT Label, Composed_Syntax, Sequence_Clause FROM \"N-MIB\" WHERE Label IN ('nKind','nAny') "
                  "ORDER BY Label"),
              "nAny|Kind|unknown(0)\r\nipv4(1)\r\nipv6(2)\r\n\nnKind|Kind|ipv4(1)\r\nipv6(2)\r\n\n");
    // The unnamed enterprise arc gets the naming pass's name, so the tree can show and find it.
    const std::string arc = s.q("SELECT Label, Parent_OID FROM \"N-MIB\" WHERE OID = '1.3.6.1.4.1.32473'");
    EXPECT_EQ(arc.rfind("unnamed_", 0), 0u) << arc;
    // From the bar on comes the parent column, which can be pinned exactly without knowing how the
    // generated label goes on after its prefix.
    EXPECT_EQ(arc.substr(arc.find('|')), "|1.3.6.1.4.1\n");
    // The part before the bar is the label. Looking it up must give one row, so the generated name
    // is not shared with another node of the module.
    EXPECT_EQ(s.q("SELECT count(*) FROM \"N-MIB\" WHERE Label = '" + arc.substr(0, arc.find('|')) + "'"), "1\n");
    EXPECT_EQ(s.q("SELECT Label FROM \"N-MIB\" WHERE OID = '1.3.6.1.4.1.32473.1'"), "nMIB\n");
}

TEST(ModuleStore, TextLongerThanItsFieldIsCutNotRefused)
{
    // Four index columns with long names make an index clause longer than its 100-character field.
    Store s;
    std::string cols, seq, index;
    // Each name has 33 characters, 32 and a digit, so four of them make 132 before any separators
    // and are sure to pass the limit of 100. The loop builds the column objects, the SEQUENCE
    // members and the INDEX list from the same names, so the three agree.
    for (int i = 1; i <= 4; ++i) {
        const std::string n = "acmeIndexColumnWithAVeryLongName" + std::to_string(i);
        cols += n + " OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory DESCRIPTION \"i\" ::= { acmeEntry " +
                std::to_string(i) + " }\n";
        // The comma goes in front of every name but the first, so neither list ends in one.
        seq += (i > 1 ? ", " : "") + n + " INTEGER";
        index += (i > 1 ? ", " : "") + n;
    }
    s.fresh.dir.write("LONG",
                      "LONG-MIB DEFINITIONS ::= BEGIN\n"
                      "IMPORTS enterprises FROM RFC1155-SMI OBJECT-TYPE FROM RFC-1212;\n"
                      "acme OBJECT IDENTIFIER ::= { enterprises 4243 }\n"
                      "acmeTable OBJECT-TYPE SYNTAX SEQUENCE OF AcmeEntry ACCESS not-accessible STATUS mandatory\n"
                      "  DESCRIPTION \"t\" ::= { acme 1 }\n"
                      "acmeEntry OBJECT-TYPE SYNTAX AcmeEntry ACCESS not-accessible STATUS mandatory\n"
                      "  DESCRIPTION \"e\" INDEX { " +
                          index +
                          " } ::= { acmeTable 1 }\n"
                          "AcmeEntry ::= SEQUENCE { " +
                          seq + " }\n" + cols + "END\n");
    ASSERT_TRUE(s.compile(s.fresh.dir.file("LONG"))) << s.ui.firstError();
    const std::string stored = s.q("SELECT Index_Clause FROM \"LONG-MIB\" WHERE Label = 'acmeEntry'");
    EXPECT_EQ(stored.size(), 101u) << stored; // the field's 100 characters and the line end
    // The first name survives whole, so the clause is cut at its end and not at its start.
    EXPECT_EQ(stored.rfind("acmeIndexColumnWithAVeryLongName1", 0), 0u) << stored;
}

// Takes one convention out of the base module's rows and checks that a module using it is still
// stored, with a warning in place of that one definition.
TEST(ModuleStore, MissingBaseRowSkipsOnlyThatDefinition)
{
    Store s;
    // The tool can write as well as read. Its change is in the database file before the compile
    // below begins.
    s.q("DELETE FROM \"SNMPv2-TC_Trap\" WHERE Name = 'DisplayString'");
    s.fresh.dir.write("D", R"(D-MIB DEFINITIONS ::= BEGIN
IMPORTS OBJECT-TYPE, mib-2 FROM SNMPv2-SMI DisplayString, TruthValue FROM SNMPv2-TC;
dRoot OBJECT IDENTIFIER ::= { mib-2 9997 }
dName OBJECT-TYPE SYNTAX DisplayString MAX-ACCESS read-only STATUS current DESCRIPTION "n" ::= { dRoot 1 }
dFlag OBJECT-TYPE SYNTAX TruthValue MAX-ACCESS read-only STATUS current DESCRIPTION "f" ::= { dRoot 2 }
END
)");
    ASSERT_TRUE(s.compile(s.fresh.dir.file("D"))) << s.ui.firstError();
    // TruthValue comes from the same base module and keeps its row, so one missing definition does
    // not hold back the others.
    EXPECT_EQ(s.q("SELECT Name, Type FROM \"D-MIB_Trap\""), "TruthValue|2\n");
    int skipped = 0;
    // The comparison counts as 0 or 1, so skipped is the number of warnings that name both the
    // type and the module. DisplayString is imported and also used by dName, yet one warning is
    // expected.
    for (const std::string& w : s.ui.warnings())
        skipped += w.find("type \"DisplayString\" of module \"D-MIB\"") != std::string::npos;
    EXPECT_EQ(skipped, 1);
}

// Goes through a module's life in the database: a store that fails, one that succeeds, an
// overwrite declined and then accepted, and a removal after its main table has been dropped. The
// steps build on each other, so their order matters.
TEST(ModuleStore, FailureLeavesTheDatabaseAsItWasAndRemovalWorksWithoutTables)
{
    Store s;
    // Counts everything in the schema, indexes included. The number is kept as the tool's text,
    // line end and all, since it is only compared with a later answer.
    const std::string tables = s.q("SELECT count(*) FROM sqlite_master");
    // Without its source folder the module cannot be stored: nothing of it may stay.
    ASSERT_EQ(rmdir(s.fresh.sourceFolder.c_str()), 0);
    // rmdir works only on an empty folder, so its success above also shows that no source copy had
    // been written yet.
    EXPECT_FALSE(s.compileCorpus("IANAifType-MIB"));
    EXPECT_NE(s.ui.firstError().find("Module \"IANAifType-MIB\" was not stored"), std::string::npos);
    EXPECT_EQ(s.q("SELECT count(*) FROM sqlite_master"), tables);
    EXPECT_EQ(s.q("SELECT count(*) FROM MetaBase WHERE Module_Name = 'IANAifType-MIB'"), "0\n");

    // Once the folder is back, the same compiler and store must succeed, so the failed attempt may
    // leave nothing behind in them either.
    ASSERT_EQ(mkdir(s.fresh.sourceFolder.c_str(), 0700), 0);
    ASSERT_TRUE(s.compileCorpus("IANAifType-MIB")) << s.ui.firstError();
    // A declined overwrite keeps the stored module; an accepted one replaces it.
    int asked = 0;
    // The first call raises asked to 1, and 1 > 1 is false, so the overwrite is declined; the
    // second makes it 2 and accepts. It is set after the first successful store, so the two
    // compiles below are the ones that ask.
    s.store.confirmOverwrite = [&](const std::string&) { return ++asked > 1; };
    ASSERT_TRUE(s.compileCorpus("IANAifType-MIB"));
    // Declining is not a failure: the compile returns true, and the empty list is what shows that
    // nothing was stored.
    EXPECT_TRUE(s.store.storedModules().empty());
    ASSERT_TRUE(s.compileCorpus("IANAifType-MIB"));
    EXPECT_EQ(s.store.storedModules(), std::vector<std::string>{"IANAifType-MIB"});
    // The replaced module must not leave its earlier catalogue row beside the new one.
    EXPECT_EQ(s.q("SELECT count(*) FROM MetaBase WHERE Module_Name = 'IANAifType-MIB'"), "1\n");

    // A module whose table went missing can still be removed; its source copy stays.
    s.q("DROP TABLE \"IANAifType-MIB\"");
    std::string error;
    // The main table is gone at this point, so the removal has to cope with a missing table and
    // still clear the rest.
    ASSERT_TRUE(mibdb::RemoveStoredModule(s.fresh.db, "IANAifType-MIB", &error)) << error;
    EXPECT_EQ(s.q("SELECT count(*) FROM MetaBase WHERE Module_Name = 'IANAifType-MIB'"), "0\n");
    // The pattern also matches the companion tables, whose names start with the module's name,
    // such as the one ending in _Trap.
    EXPECT_EQ(s.q("SELECT count(*) FROM sqlite_master WHERE name LIKE 'IANAifType-MIB%'"), "0\n");
    EXPECT_TRUE(FileExists(s.fresh.sourceFolder + "/IANAifType-MIB.mib"));
}

// Base modules may be neither removed nor overwritten, and the check must not depend on how the
// name is written.
TEST(ModuleStore, BaseModulesAreProtectedWhateverTheirCase)
{
    Store s;
    std::string error;
    EXPECT_FALSE(mibdb::RemoveStoredModule(s.fresh.db, "snmpv2-tc", &error));
    EXPECT_EQ(error, "You can't remove a built-in MIB");
    // This name differs from the base module SNMPv2-TM only in its capital V. SQLite ignores case
    // in table names, so both would mean the same table.
    s.fresh.dir.write("TM", "SNMPV2-TM DEFINITIONS ::= BEGIN\nx OBJECT IDENTIFIER ::= { iso 3 99 }\nEND\n");
    // The refusal is not a compile error: the call returns true, and the user learns of it through
    // showMessage.
    ASSERT_TRUE(s.compile(s.fresh.dir.file("TM"))) << s.ui.firstError();
    // One message is expected, because the refused removal above reported through its error
    // argument and not through the ui.
    EXPECT_EQ(s.ui.messages, std::vector<std::string>{"You can't remove a built-in MIB"});
    // The base module's table is still there and has no row for x, so its contents were not
    // replaced.
    EXPECT_EQ(s.q("SELECT count(*) FROM \"SNMPv2-TM\" WHERE Label = 'x'"), "0\n");
}

// The stored form of a file of several modules, pinned as the sqlite3 tool dumps it: the tables
// each module gets (their declarations and rows, in the order written) and its catalogue row.
// Other programs read these tables, so a faster store must leave every byte of them as it was.
// MIBC_WRITE_GOLDEN=1 writes the expected dump anew.
TEST(ModuleStore, StoredTablesOfAFileOfModulesAreUnchanged)
{
    Store s;
    // The names present before the compile; whatever is not among them afterwards was made by the
    // three modules.
    const std::string before = s.q("SELECT name FROM sqlite_master ORDER BY name");
    s.fresh.dir.write("three.mib", R"(A-MIB DEFINITIONS ::= BEGIN
IMPORTS MODULE-IDENTITY, OBJECT-TYPE, NOTIFICATION-TYPE, Integer32, enterprises FROM SNMPv2-SMI
        TEXTUAL-CONVENTION, DisplayString FROM SNMPv2-TC
        MODULE-COMPLIANCE, OBJECT-GROUP FROM SNMPv2-CONF;
aMib MODULE-IDENTITY LAST-UPDATED "200001010000Z" ORGANIZATION "o" CONTACT-INFO "c"
    DESCRIPTION "A module with a table." REVISION "200001010000Z" DESCRIPTION "first" ::= { enterprises 64001 }
Level ::= TEXTUAL-CONVENTION DISPLAY-HINT "d" STATUS current DESCRIPTION "l" SYNTAX INTEGER { low(1), high(2) }
aTable OBJECT-TYPE SYNTAX SEQUENCE OF AEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION "t" ::= { aMib 1 }
aEntry OBJECT-TYPE SYNTAX AEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION "e" INDEX { aIndex } ::= { aTable 1 }
AEntry ::= SEQUENCE { aIndex Integer32, aName DisplayString, aLevel Level }
aIndex OBJECT-TYPE SYNTAX Integer32 (1..100) MAX-ACCESS not-accessible STATUS current DESCRIPTION "i" ::= { aEntry 1 }
aName OBJECT-TYPE SYNTAX DisplayString (SIZE (0..32)) MAX-ACCESS read-only STATUS current DESCRIPTION "n" ::= { aEntry 2 }
aLevel OBJECT-TYPE SYNTAX Level MAX-ACCESS read-write STATUS current DESCRIPTION "v" DEFVAL { low } ::= { aEntry 3 }
aEvent NOTIFICATION-TYPE OBJECTS { aName, aLevel } STATUS current DESCRIPTION "ev" ::= { aMib 0 1 }
aGroup OBJECT-GROUP OBJECTS { aName, aLevel } STATUS current DESCRIPTION "g" ::= { aMib 2 }
aCompliance MODULE-COMPLIANCE STATUS current DESCRIPTION "c"
    MODULE MANDATORY-GROUPS { aGroup } OBJECT aLevel MIN-ACCESS read-only DESCRIPTION "ro" ::= { aMib 3 }
END
B-MIB DEFINITIONS ::= BEGIN
IMPORTS OBJECT-TYPE FROM RFC-1212 TRAP-TYPE FROM RFC-1215 enterprises FROM RFC1155-SMI;
bRoot OBJECT IDENTIFIER ::= { enterprises 64002 }
bCount OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory DESCRIPTION "b" ::= { bRoot 1 }
bTrap TRAP-TYPE ENTERPRISE bRoot VARIABLES { bCount } DESCRIPTION "bt" ::= 7
END
C-MIB DEFINITIONS ::= BEGIN
IMPORTS OBJECT-TYPE, Integer32 FROM SNMPv2-SMI Level, aMib FROM A-MIB;
cLevel OBJECT-TYPE SYNTAX Level MAX-ACCESS read-only STATUS current DESCRIPTION "cl" ::= { aMib 9 }
END
)");
    ASSERT_TRUE(s.compile(s.fresh.dir.file("three.mib"))) << s.ui.firstError();
    // The modules are listed in the order they stand in the file. C-MIB uses Level and aMib from
    // A-MIB, which comes before it in the same file.
    ASSERT_EQ(s.store.storedModules(), (std::vector<std::string>{"A-MIB", "B-MIB", "C-MIB"}));

    std::string dump;
    const std::string after = s.q("SELECT name FROM sqlite_master ORDER BY name");
    size_t start = 0;
    // Takes the names one line at a time. The tool ends every line, so a line end is found each
    // time round, and sorting by name keeps the dump independent of the order in which the tables
    // were created.
    while (start < after.size()) {
        const size_t end = after.find('\n', start);
        const std::string table = after.substr(start, end - start);
        start = end + 1;
        // Line ends on both sides make this a match of whole names. Without them a new table B-MIB
        // would pass for an old one if a table AB-MIB had been there before.
        if (("\n" + before).find("\n" + table + "\n") == std::string::npos)
            dump += s.q(".dump '" + table + "'");
    }
    // MetaBase existed before the compile, so the loop leaves it out; only the rows of these three
    // modules are added to the dump.
    dump += s.q("SELECT * FROM MetaBase WHERE Module_Name IN ('A-MIB', 'B-MIB', 'C-MIB') ORDER BY Module_Name");

    const std::string golden = std::string(MIBC_TEST_DATA_DIR) + "/store_three_modules.sql";
    // The variable only has to be set; its value is not looked at. GTEST_SKIP leaves the test at
    // once, so the checks of the source copies below do not run while the dump is being rewritten.
    if (getenv("MIBC_WRITE_GOLDEN")) {
        std::ofstream(golden, std::ios::binary) << dump;
        GTEST_SKIP() << "wrote " << golden;
    }
    std::ifstream in(golden, std::ios::binary);
    // A missing file stops the test here with its path, instead of showing up as a difference from
    // an empty text.
    ASSERT_TRUE(in) << golden;
    // The extra parentheses keep the compiler from reading this line as a function declaration.
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dump, expected);

    // Each module has the whole file as its source copy, with CR LF line ends; the file is written
    // once (the other copies are links to it) and no work file is left behind.
    std::vector<std::string> names;
    if (DIR* d = opendir(s.fresh.sourceFolder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    // readdir returns names in no fixed order, so they are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"A-MIB.mib", "B-MIB.mib", "C-MIB.mib"}));
    struct stat first {};
    ASSERT_EQ(stat((s.fresh.sourceFolder + "/A-MIB.mib").c_str(), &first), 0);
    // Three links mean that the three names share one file; three separate files with equal text
    // would each show a count of 1.
    EXPECT_EQ(first.st_nlink, 3u);
    std::ifstream copy(s.fresh.sourceFolder + "/C-MIB.mib", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(copy)), std::istreambuf_iterator<char>());
    // The copy kept for C-MIB, the last module, begins with A-MIB, so it holds the whole file and
    // not just its own part.
    EXPECT_EQ(text.rfind("A-MIB DEFINITIONS ::= BEGIN\r\nIMPORTS MODULE-IDENTITY", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 5), "END\r\n");
}

} // namespace

namespace {

// The text with every line ended by CR LF: a line already so ended keeps its one CR, and a last
// line without an end gets one.
std::string EveryLineCrLf(const std::string& text)
{
    std::string out;
    size_t start = 0;
    // For "a\r\nb" the first round gives "a\r\n" and the second, which finds no line end, gives
    // "b\r\n" and stops. A text that ends in a line end leaves start at its size, so no blank line
    // is added, and an empty text stays empty.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        std::string lineText = text.substr(start, (last ? text.size() : end) - start);
        // Just one CR is taken off, the one put back below, so a line with two keeps both.
        if (!lineText.empty() && lineText.back() == '\r')
            lineText.pop_back();
        out += lineText + "\r\n";
        if (last)
            break;
        start = end + 1;
    }
    return out;
}

// Binary mode keeps each CR as it is in the file. A file that cannot be opened gives an empty
// string, so a missing copy shows up in the size check.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST(ModuleStore, SourceCopyIsTheWholeFileWithCrLfLineEnds)
{
    // A file several times larger than a write (277 KB, LF ends) and a small one with mixed line
    // ends and no end after its last line.
    Store s;
    const std::string large = s.corpus.at("VDSL2-LINE-MIB");
    const std::string mixed = s.fresh.dir.file("MIXED-MIB.my");
    {
        // The block closes the stream at its end, so the whole text is on disk before the compiler
        // reads the file.
        std::ofstream out(mixed, std::ios::binary);
        out << "MIXED-MIB DEFINITIONS ::= BEGIN\r\n"
               "IMPORTS enterprises FROM RFC1155-SMI;\n"
               "mixed OBJECT IDENTIFIER ::= { enterprises 99 }\r\n"
               "\n"
               "END";
    }
    // Both pairs must come out as the same type for this list to compile; here each is a string
    // and a character pointer.
    for (const auto& [file, module] : {std::pair{large, "VDSL2-LINE-MIB"}, std::pair{mixed, "MIXED-MIB"}}) {
        SCOPED_TRACE(module);
        ASSERT_TRUE(s.compile(file)) << s.ui.firstError();
        // The copy is named after the module and not after the file, so MIXED-MIB.my is stored as
        // MIXED-MIB.mib.
        const std::string copy = ReadWhole(s.fresh.sourceFolder + "/" + module + ".mib");
        const std::string expected = EveryLineCrLf(ReadWhole(file));
        EXPECT_EQ(copy.size(), expected.size());
        // mismatch stops at the first difference or at the end of the shorter text, so same equals
        // the expected size only if all expected bytes are there; the size check above catches
        // surplus ones. Reporting the offset keeps a failure from printing two large texts.
        const size_t same = static_cast<size_t>(
            std::mismatch(copy.begin(), copy.end(), expected.begin(), expected.end()).first - copy.begin());
        EXPECT_EQ(same, expected.size()) << "the copy differs from byte " << same;
    }
    // The copies follow their folder's rule, whatever the umask: the operators' group's folder
    // (2770) makes them the group's (0660), a user's own (0700) the user's alone (0600).
    for (const mode_t folder : {02770, 0700}) {
        // The trace prints the mode in decimal: 1528 stands for 02770 and 448 for 0700.
        SCOPED_TRACE(folder);
        ASSERT_EQ(::chmod(s.fresh.sourceFolder.c_str(), folder), 0);
        // MIXED-MIB is already stored, so this compile replaces it and its copy is written under
        // the folder's new mode.
        ASSERT_TRUE(s.compile(mixed)) << s.ui.firstError();
        struct stat st {};
        ASSERT_EQ(::stat((s.fresh.sourceFolder + "/MIXED-MIB.mib").c_str(), &st), 0);
        // The mask 0660 drops the execute bits and the set-group-ID bit of the folder. Comparing
        // under 07777 makes the test fail if the copy has any special bit or a right for others.
        EXPECT_EQ(st.st_mode & 07777, folder & 0660) << std::oct << (st.st_mode & 07777);
    }
}
