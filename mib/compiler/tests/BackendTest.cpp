// Whole-module checks and the naming pass over the finished tree.
#include "RecordingUi.h"

#include <mib/compiler/Checks.h>
#include <mib/compiler/OidTree.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

namespace {

using namespace mibc;

// One MIB source compiled with the whole-module checks on. The constructor compiles at once, so a
// test can read ok and the messages held by ui straight away; calling compile again reuses the
// same compiler, which the naming tests rely on.
struct Checked {
    orvtest::TempDir dir;
    // Declared ahead of compiler because members are built in declaration order and the compiler's
    // initializer takes ui.
    mibctest::RecordingUi ui;
    Compiler compiler{ui};
    // The result of the latest compile; a compile that only draws warnings still leaves it true,
    // as the warning tests below show.
    bool ok = false;

    explicit Checked(const std::string& source) { compile(source); }
    // Writes the source over the previous t.mib, so a second call compiles its own text and
    // replaces ok.
    void compile(const std::string& source)
    {
        EnableModuleChecks(compiler);
        dir.write("t.mib", source);
        ok = compiler.Compile(dir.file("t.mib"), [](const std::string&) { return std::string(); });
    }
    // Counts the recorded entries that contain the text, not its occurrences: an entry holding it
    // twice adds one, since each comparison adds 0 or 1. Errors and warnings alike are searched.
    int count(const std::string& text) const
    {
        int n = 0;
        for (const auto& e : ui.entries)
            n += e.text.find(text) != std::string::npos;
        return n;
    }
};

// An SMIv2 module with one table; the pieces in braces are replaced per case.
std::string TableModule(const std::string& indexAccess, const std::string& nameAccess, const std::string& extra = {},
                        const std::string& indexSyntax = "Integer32 (1..100)", const std::string& index = "xIndex")
{
    // A template whose @...@ marks are filled in below. @ISYNTAX@ stands both in the SEQUENCE and
    // in xIndex's own definition, so the two syntaxes agree in every case; @NACCESS@ sets xName
    // and xSize together.
    std::string s = R"(X-MIB DEFINITIONS ::= BEGIN
IMPORTS MODULE-IDENTITY, OBJECT-TYPE, NOTIFICATION-TYPE, Integer32, Counter32, mib-2 FROM SNMPv2-SMI
        DisplayString FROM SNMPv2-TC;
xMIB MODULE-IDENTITY LAST-UPDATED "200001010000Z" ORGANIZATION "o" CONTACT-INFO "c" DESCRIPTION "d"
    ::= { mib-2 9999 }
xTable OBJECT-TYPE SYNTAX SEQUENCE OF XEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION "t"
    ::= { xMIB 1 }
xEntry OBJECT-TYPE SYNTAX XEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION "r"
    INDEX { @INDEX@ } ::= { xTable 1 }
XEntry ::= SEQUENCE { xIndex @ISYNTAX@, xName DisplayString, xSize Integer32 }
xIndex OBJECT-TYPE SYNTAX @ISYNTAX@ MAX-ACCESS @IACCESS@ STATUS current DESCRIPTION "i" ::= { xEntry 1 }
xName OBJECT-TYPE SYNTAX DisplayString MAX-ACCESS @NACCESS@ STATUS current DESCRIPTION "n" ::= { xEntry 2 }
xSize OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS @NACCESS@ STATUS current DESCRIPTION "s" ::= { xEntry 3 }
@EXTRA@
END
)";
    // Replaces every occurrence of the key, searching from the start again after each replacement.
    // A value must therefore not contain its own key, or the loop would never end.
    auto put = [&](const std::string& key, const std::string& value) {
        for (size_t at; (at = s.find(key)) != std::string::npos;)
            s.replace(at, key.size(), value);
    };
    put("@IACCESS@", indexAccess);
    put("@NACCESS@", nameAccess);
    // The marks filled after this one, @ISYNTAX@ and @INDEX@, would also be replaced inside the
    // extra text; the two access marks, already done, would not.
    put("@EXTRA@", extra);
    put("@ISYNTAX@", indexSyntax);
    put("@INDEX@", index);
    return s;
}

TEST(ModuleChecks, ValidTableModuleCompilesWithOnlyTheUnusedImportWarnings)
{
    Checked c(TableModule("not-accessible", "read-only"));
    ASSERT_TRUE(c.ok) << c.ui.firstError();
    // NOTIFICATION-TYPE and Counter32 are imported but nothing uses them: one warning each.
    EXPECT_EQ(c.count("\"Counter32\" imported but not used."), 1);
    EXPECT_EQ(c.count("\"NOTIFICATION-TYPE\" imported but not used."), 1);
    // The total of two, equal to the two named above, shows that no import the template does use,
    // such as DisplayString or mib-2, is reported.
    EXPECT_EQ(c.count("imported but not used."), 2);
    EXPECT_EQ(c.count("conceptual table"), 0);
}

TEST(ModuleChecks, ReadWriteBesideReadCreateIsWarnedOncePerTable)
{
    // xName and xSize are both read-write, xIndex read-create: the pair is seen first on xName.
    Checked c(TableModule("read-create", "read-write"));
    // The mix of accesses is a warning, so the compile must still succeed.
    ASSERT_TRUE(c.ok) << c.ui.firstError();
    // Two columns, xName and xSize, each clash with xIndex, so a check made per column would give
    // a count of 2 here.
    EXPECT_EQ(c.count("The conceptual table \"xTable\" cannot have columnar objects with MAX-ACCESS read-write if it "
                      "has a columnar object with MAX-ACCESS read-create."),
              1);
}

TEST(ModuleChecks, RowNeedsANonAuxiliaryColumn)
{
    // Every column is an index column and not-accessible.
    const std::string onlyIndexes =
        TableModule("not-accessible", "not-accessible", {}, "Integer32 (1..100)", "xIndex, xName, xSize");
    Checked bad(onlyIndexes);
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.ui.firstError().find(
                  "The conceptual row \"xEntry\" must contain at least one non-auxiliary columnar object."),
              std::string::npos)
        << bad.ui.firstError();

    // A read-only index column counts as a real column.
    Checked good(TableModule("read-only", "not-accessible", {}, "Integer32 (1..100)", "xIndex, xName, xSize"));
    // The INDEX list is the same as in the failing module and only xIndex's access differs, so
    // being an index column does not by itself make a column auxiliary.
    EXPECT_TRUE(good.ok) << good.ui.firstError();
}

// Each syntax is given to xIndex, and each index text goes into the row's INDEX clause. The string
// cases turn on the lower size bound: no SIZE at all and 0..32 both admit an empty string and are
// refused with IMPLIED, while 1..32 compiles.
TEST(ModuleChecks, IndexSyntaxErrors)
{
    struct Case {
        const char* syntax;
        const char* index;
        const char* message; // nullptr: compiles
    } cases[] = {
        {"OCTET STRING", "IMPLIED xIndex", "IMPLIED may not be used to qualify a string that might be zero-length."},
        {"OCTET STRING (SIZE (0..32))", "IMPLIED xIndex",
         "IMPLIED may not be used to qualify a string that might be zero-length."},
        {"OCTET STRING (SIZE (1..32))", "IMPLIED xIndex", nullptr},
        {"Integer32 (1..100)", "IMPLIED xIndex", "IMPLIED must qualify an object with variable-length syntax."},
        {"INTEGER { minus(-1), one(1) }", "xIndex",
         "\"xIndex\" may not be used as an index because its SYNTAX includes a negative enumerated value."},
    };
    for (const Case& k : cases) {
        Checked c(TableModule("not-accessible", "read-only", {}, k.syntax, k.index));
        if (!k.message) {
            EXPECT_TRUE(c.ok) << k.syntax << ": " << c.ui.firstError();
            continue;
        }
        // These are EXPECTs, not ASSERTs, so one failing case does not keep the later ones from
        // running; the syntax is printed to tell them apart.
        EXPECT_FALSE(c.ok) << k.syntax;
        EXPECT_NE(c.ui.firstError().find(k.message), std::string::npos) << k.syntax << ": " << c.ui.firstError();
    }
}

// An unused SEQUENCE type stops the compile, whereas an unused plain type such as Spare, tested
// further down, only draws a warning.
TEST(ModuleChecks, SequenceTypeNobodyUsesIsAnErrorAtItsDefinition)
{
    Checked c(TableModule("not-accessible", "read-only", "Lonely ::= SEQUENCE { a Integer32 }"));
    EXPECT_FALSE(c.ok);
    EXPECT_NE(c.ui.firstError().find("sequence type \"Lonely\" defined but not referenced."), std::string::npos)
        << c.ui.firstError();
}

TEST(ModuleChecks, NotificationNumbering)
{
    const std::string base = R"(
xTraps OBJECT IDENTIFIER ::= { xMIB 2 }
xEvent NOTIFICATION-TYPE OBJECTS { xName } STATUS current DESCRIPTION "e" ::= @AT@
)";
    const std::string warning =
        "The next-to-last sub-identifier in the name of any newly-defined notification must have the value zero.";
    // xTraps is { xMIB 2 }, so { xTraps 1 } ends in 2.1 and its next-to-last number is 2, which is
    // warned; { xTraps 0 1 } ends in 2.0.1, where that number is 0, and is not.
    for (const auto& [at, warned] : {std::pair{"{ xTraps 1 }", 1}, std::pair{"{ xTraps 0 1 }", 0}}) {
        std::string extra = base;
        // The 4 is the length of "@AT@". It is filled here because TableModule knows nothing of
        // this mark.
        extra.replace(extra.find("@AT@"), 4, at);
        Checked c(TableModule("not-accessible", "read-only", extra));
        ASSERT_TRUE(c.ok) << at << ": " << c.ui.firstError();
        EXPECT_EQ(c.count(warning), warned) << at;
    }
}

// Both traps name acme and the number 3, and differ only in name and description. The message
// names the later trap first, as the one in conflict.
TEST(ModuleChecks, TrapsWithTheSameEnterpriseAndNumberConflict)
{
    Checked c(R"(T-MIB DEFINITIONS ::= BEGIN
IMPORTS enterprises FROM RFC1155-SMI TRAP-TYPE FROM RFC-1215;
acme OBJECT IDENTIFIER ::= { enterprises 99 }
firstTrap TRAP-TYPE ENTERPRISE acme DESCRIPTION "a" ::= 3
secondTrap TRAP-TYPE ENTERPRISE acme DESCRIPTION "b" ::= 3
END
)");
    EXPECT_FALSE(c.ok);
    EXPECT_NE(c.ui.firstError().find("the trap \"secondTrap\" conflicts with the trap \"firstTrap\"."),
              std::string::npos)
        << c.ui.firstError();
}

// Spare is a plain type assignment without the TEXTUAL-CONVENTION macro, yet the message calls it
// a textual-convention all the same.
TEST(ModuleChecks, UnreferencedTypesAreWarnedEvenWhenNotTextualConventions)
{
    Checked c(TableModule("not-accessible", "read-only", "Spare ::= Integer32 (0..7)"));
    ASSERT_TRUE(c.ok) << c.ui.firstError();
    EXPECT_EQ(c.count("Textual-convention \"Spare\" defined but not referenced."), 1);
}

// Each case adds definitions to the valid table module that parse but break a rule between
// definitions. In the AUGMENTS case yEntry comes before the yTable and YEntry it refers to, so
// forward references must not be what is reported first.
TEST(ModuleChecks, ReferencesAcrossTheModuleAreCheckedAtItsEnd)
{
    struct Case {
        const char* extra;
        const char* message;
    } cases[] = {
        {"xSpare OBJECT IDENTIFIER ::= { notYetDefined 1 }", "Unresolved forward valuereference \"notYetDefined\"."},
        {"xExtra OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"e\" ::= { xEntry 9 }",
         "The columnar object \"xExtra\" is not an element of the row sequence type \"XEntry\"."},
        {"xGroup OBJECT-GROUP OBJECTS { xName, xIndex } STATUS current DESCRIPTION \"g\" ::= { xMIB 3 }",
         "OBJECTS clause for \"xGroup\" references object \"xIndex\" with MAX-ACCESS \"not-accessible\"."},
        {"xGroup OBJECT-GROUP OBJECTS { xName, xTable } STATUS current DESCRIPTION \"g\" ::= { xMIB 3 }",
         "OBJECTS clause for \"xGroup\" references non-leaf object \"xTable\"."},
        {"xNotes NOTIFICATION-GROUP NOTIFICATIONS { xName } STATUS current DESCRIPTION \"n\" ::= { xMIB 4 }",
         "NOTIFICATIONS clause for \"xNotes\" references non-notification \"xName\"."},
        {"xNotes NOTIFICATION-GROUP NOTIFICATIONS { xGone } STATUS current DESCRIPTION \"n\" ::= { xMIB 4 }",
         "NOTIFICATIONS clause for \"xNotes\" references notification \"xGone\" which is not defined in the "
         "module \"X-MIB\"."},
        {"yEntry OBJECT-TYPE SYNTAX YEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION \"y\"\n"
         "    AUGMENTS { xName } ::= { yTable 1 }\n"
         "yTable OBJECT-TYPE SYNTAX SEQUENCE OF YEntry MAX-ACCESS not-accessible STATUS current DESCRIPTION \"t\"\n"
         "    ::= { xMIB 5 }\n"
         "YEntry ::= SEQUENCE { yValue Integer32 }\n"
         "yValue OBJECT-TYPE SYNTAX Integer32 MAX-ACCESS read-only STATUS current DESCRIPTION \"v\" ::= { yEntry 1 }",
         "AUGMENTS clause for \"yEntry\" references non-row object \"xName\"."},
    };
    for (const Case& k : cases) {
        std::string text = TableModule("not-accessible", "read-only", k.extra);
        const std::string tc = "DisplayString FROM SNMPv2-TC;";
        // Brings in the two group macros that some cases use. The other cases get the import too,
        // which does no harm, since an unused import is only a warning.
        text.replace(text.find(tc), tc.size(),
                     "DisplayString FROM SNMPv2-TC OBJECT-GROUP, NOTIFICATION-GROUP FROM SNMPv2-CONF;");
        Checked c(text);
        EXPECT_FALSE(c.ok) << k.message;
        // The expected text must be in the first error, so another error reported ahead of it
        // fails the case.
        EXPECT_NE(c.ui.firstError().find(k.message), std::string::npos) << k.message << "\n got: " << c.ui.firstError();
    }
}

TEST(ModuleChecks, ExportsAreJudgedByWhatTheModuleDefines)
{
    Checked c(R"(E-MIB DEFINITIONS ::= BEGIN
EXPORTS eRoot, eMissing, ERow;
IMPORTS OBJECT-TYPE FROM RFC-1212 enterprises FROM RFC1155-SMI;
eRoot OBJECT IDENTIFIER ::= { enterprises 77 }
eTable OBJECT-TYPE SYNTAX SEQUENCE OF ERow ACCESS not-accessible STATUS mandatory ::= { eRoot 1 }
eEntry OBJECT-TYPE SYNTAX ERow ACCESS not-accessible STATUS mandatory INDEX { eIndex } ::= { eTable 1 }
ERow ::= SEQUENCE { eIndex INTEGER }
eIndex OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { eEntry 1 }
END
)");
    EXPECT_FALSE(c.ok);
    // eMissing stands before ERow in EXPORTS, yet the first error is the one about ERow, so this
    // message is looked for among all the entries.
    EXPECT_EQ(c.count("\"eMissing\" exported but not defined."), 1);
    EXPECT_NE(c.ui.firstError().find("\"ERow\" can't be exported because it's a sequence type."), std::string::npos)
        << c.ui.firstError();
}

// Walks down from the root one arc at a time and returns null as soon as an arc has no node; an
// empty list gives the root itself. {1, 3, 2} is the node 1.3.2.
SmiNode* NodeAt(Compiler& c, std::initializer_list<uint32_t> arcs)
{
    SmiNode* n = c.root();
    for (uint32_t arc : arcs) {
        SmiNode* next = nullptr;
        // The scan runs through the whole sibling list, so if two siblings had the same arc, the
        // last would be taken.
        for (SmiNode* ch = n->child; ch; ch = ch->next)
            if (ch->arc == arc)
                next = ch;
        if (!next)
            return nullptr;
        n = next;
    }
    return n;
}

// The three nodes are leaves under 1.3, so postorder visits them by arc. Their source names a-b,
// a-b and a_b all become a_b in the output, and the second and third get the suffixes _2 and _3,
// across the two modules.
TEST(NodeNaming, RepeatedOutputNamesAreNumberedInPostorder)
{
    Checked c(R"(A-MIB DEFINITIONS ::= BEGIN
a-b OBJECT IDENTIFIER ::= { iso 3 1 }
END
B-MIB DEFINITIONS ::= BEGIN
a-b OBJECT IDENTIFIER ::= { iso 3 2 }
a_b OBJECT IDENTIFIER ::= { iso 3 3 }
END
)");
    ASSERT_TRUE(c.ok) << c.ui.firstError();
    AssignNodeNames(c.compiler);
    const char* expected[] = {"a_b", "a_b_2", "a_b_3"};
    for (uint32_t arc = 1; arc <= 3; ++arc) {
        SmiNode* n = NodeAt(c.compiler, {1, 3, arc});
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->outputName->text, expected[arc - 1]);
    }
    // "a-b" is shared by two nodes; "a_b" only by one.
    EXPECT_TRUE(NodeAt(c.compiler, {1, 3, 1})->flags & nfNameShared);
    // The flag goes by the source name, not the output name: this node was renumbered to a_b_3,
    // but no other node is called a_b in the source.
    EXPECT_FALSE(NodeAt(c.compiler, {1, 3, 3})->flags & nfNameShared);
}

TEST(NodeNaming, UnnamedNodesAreNumberedAcrossCompiles)
{
    const std::string text = R"(U-MIB DEFINITIONS ::= BEGIN
first OBJECT IDENTIFIER ::= { iso 3 77 1 }
second OBJECT IDENTIFIER ::= { iso 3 78 1 }
END
)";
    Checked c(text);
    ASSERT_TRUE(c.ok) << c.ui.firstError();
    // Read before naming because the counter belongs to the whole program and earlier tests may
    // have moved it; the checks below use only differences.
    const uint32_t before = UnnamedNodeCounter();
    AssignNodeNames(c.compiler);
    const uint32_t used = UnnamedNodeCounter() - before;
    ASSERT_GE(used, 2u);
    // Gives the number in a node's unnamed_ name. The rfind from position 0 tests for the prefix,
    // whose length is the 8 cut off.
    auto numberOf = [&](uint32_t arc) {
        const std::string& name = NodeAt(c.compiler, {1, 3, arc})->outputName->text;
        EXPECT_EQ(name.rfind("unnamed_", 0), 0u) << name;
        return std::stoul(name.substr(8));
    };
    const unsigned long a = numberOf(77), b = numberOf(78);
    EXPECT_EQ(b, a + 1);
    c.compiler.FinishCompile();

    c.compile(text);
    ASSERT_TRUE(c.ok);
    AssignNodeNames(c.compiler);
    // The same text uses up the same count of numbers each time, so every name moves on by used.
    // With a = 5 and used = 2, node 77 is numbered 5, then 7, then 9 in the third compile.
    EXPECT_EQ(numberOf(77), a + used);
    EXPECT_EQ(numberOf(78), b + used);
    c.compiler.FinishCompile();

    // Another compiler object of the same program counts on as well.
    Checked other(text);
    ASSERT_TRUE(other.ok);
    AssignNodeNames(other.compiler);
    const std::string& name = NodeAt(other.compiler, {1, 3, 77})->outputName->text;
    EXPECT_EQ(name, "unnamed_" + std::to_string(a + 2 * used));
}

TEST(NodeNaming, MeasureTreeGivesTheLongestDottedOid)
{
    Checked c(TableModule("not-accessible", "read-only"));
    ASSERT_TRUE(c.ok);
    // maxWidth counts characters of the dotted text, not arcs: the OID below has 10 arcs and is 22
    // characters wide.
    const TreeMeasure m = MeasureTree(c.compiler, 1);
    // The deepest node is xSize, 1.3.6.1.2.1.9999.1.1.3 (built-in arcs are shallower).
    EXPECT_EQ(m.maxWidth, std::string("1.3.6.1.2.1.9999.1.1.3").size());
    EXPECT_EQ(DottedOid(NodeAt(c.compiler, {1, 3, 6, 1, 2, 1, 9999, 1, 1, 3})), "1.3.6.1.2.1.9999.1.1.3");
    EXPECT_EQ(ParentOidText("1.3.6"), "1.3");
    // A single arc has no parent, so the text is empty.
    EXPECT_EQ(ParentOidText("1"), "");
}

} // namespace
