// The model the parser builds from modules that compile.
#include "RecordingUi.h"

#include <mib/compiler/OidTree.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

namespace {

using namespace mibc;

// Compiles whole modules and inspects the nodes, types and records they leave behind, along with a
// few value helpers. The struct writes a text to a temporary file, compiles it and keeps
// directory, recorder and compiler together for the length of a test, so that pointers into the
// model can be followed. Its two helpers lead from a name to a node and from a node to its dotted
// OID. Tests that need other steps, such as naming nodes after the compile, drive the compiler
// themselves.
struct Compiled {
    orvtest::TempDir dir;
    mibctest::RecordingUi ui;
    // Members are constructed in the order of declaration, and this initializer uses ui, so ui has
    // to stand above it.
    Compiler compiler{ui};
    bool ok = false;

    // Does not assert the result, so that it also serves for texts that are refused; a test that
    // goes on to look at nodes checks ok first.
    explicit Compiled(const std::string& source)
    {
        dir.write("t.mib", source);
        ok = compiler.Compile(dir.file("t.mib"), [](const std::string&) { return std::string(); });
    }
    // A name can carry several definitions, linked through nextDefinition; the first one that is a
    // value gives the node. The result is null for an unknown name and for a name without a value
    // definition, such as a type.
    SmiNode* node(const std::string& name)
    {
        SmiName* n = compiler.LookupName(name);
        if (!n)
            return nullptr;
        for (SmiSymbol* s = n->symbols; s; s = s->nextDefinition)
            if (s->kind == stValueRef)
                return s->node;
        return nullptr;
    }
    // Climbs to the root and puts each arc in front, leaving out the root itself, which has no
    // parent. For 1.3.1 the string grows from .1 to .3.1 to .1.3.1, and the leading dot is cut at
    // the end. Null and the root give an empty string.
    std::string oid(const SmiNode* n)
    {
        std::string s;
        for (; n && n->parent; n = n->parent)
            s = "." + std::to_string(n->arc) + s;
        return s.empty() ? s : s.substr(1);
    }
};

// Some definitions stand in an order that needs forward references: testEntry comes before the
// TestEntry SEQUENCE, and its INDEX clause names testIndex before that is defined. The next test
// relies on the arcs, ranges and list lengths given here.
const char* const kTableModule = R"(TEST-MIB DEFINITIONS ::= BEGIN
IMPORTS
    MODULE-IDENTITY, OBJECT-TYPE, NOTIFICATION-TYPE, Integer32, Counter32, mib-2
        FROM SNMPv2-SMI
    TEXTUAL-CONVENTION, DisplayString, RowStatus FROM SNMPv2-TC
    OBJECT-GROUP, MODULE-COMPLIANCE, NOTIFICATION-GROUP FROM SNMPv2-CONF;

testMIB MODULE-IDENTITY
    LAST-UPDATED "200209031200Z"
    ORGANIZATION "org"
    CONTACT-INFO "contact"
    DESCRIPTION  "A ""quoted"" word
        over two lines"
    REVISION "021231235959Z"
    DESCRIPTION "first"
    ::= { mib-2 999 }

Level ::= TEXTUAL-CONVENTION
    DISPLAY-HINT "d"
    STATUS current
    DESCRIPTION "level"
    SYNTAX Integer32 (0..10 | 11..20 | 40)

testObjects OBJECT IDENTIFIER ::= { testMIB 1 }

testTable OBJECT-TYPE
    SYNTAX SEQUENCE OF TestEntry
    MAX-ACCESS not-accessible
    STATUS current
    DESCRIPTION "table"
    ::= { testObjects 1 }

testEntry OBJECT-TYPE
    SYNTAX TestEntry
    MAX-ACCESS not-accessible
    STATUS current
    DESCRIPTION "row"
    INDEX { testIndex }
    ::= { testTable 1 }

TestEntry ::= SEQUENCE {
    testIndex Integer32,
    testName DisplayString,
    testLevel Level,
    testFlags BITS,
    testStatus RowStatus
}

testIndex OBJECT-TYPE
    SYNTAX Integer32 (1..65535)
    MAX-ACCESS not-accessible
    STATUS current
    DESCRIPTION "index"
    ::= { testEntry 1 }

testName OBJECT-TYPE
    SYNTAX DisplayString (SIZE (0..10 | 5..20))
    MAX-ACCESS read-create
    STATUS current
    DESCRIPTION "name"
    DEFVAL { "none" }
    ::= { testEntry 2 }

testLevel OBJECT-TYPE
    SYNTAX Level
    MAX-ACCESS read-create
    STATUS current
    DESCRIPTION "level"
    DEFVAL { 5 }
    ::= { testEntry 3 }

testFlags OBJECT-TYPE
    SYNTAX BITS { a(0), b(1), c(2) }
    MAX-ACCESS read-create
    STATUS current
    DESCRIPTION "flags"
    DEFVAL { { a, c } }
    ::= { testEntry 4 }

testStatus OBJECT-TYPE
    SYNTAX RowStatus
    MAX-ACCESS read-create
    STATUS current
    DESCRIPTION "status"
    ::= { testEntry 5 }

testCount OBJECT-TYPE
    SYNTAX Counter32
    MAX-ACCESS read-only
    STATUS current
    DESCRIPTION "count"
    ::= { testObjects 2 }

testEvent NOTIFICATION-TYPE
    OBJECTS { testCount }
    STATUS current
    DESCRIPTION "event"
    ::= { testMIB 0 1 }

testGroup OBJECT-GROUP
    OBJECTS { testName, testLevel, testFlags, testStatus, testCount }
    STATUS current
    DESCRIPTION "group"
    ::= { testMIB 2 1 }

testEvents NOTIFICATION-GROUP
    NOTIFICATIONS { testEvent }
    STATUS current
    DESCRIPTION "events"
    ::= { testMIB 2 2 }

testCompliance MODULE-COMPLIANCE
    STATUS current
    DESCRIPTION "compliance"
    MODULE
        MANDATORY-GROUPS { testGroup, testEvents }
        OBJECT testLevel
            SYNTAX Level (0..5)
            MIN-ACCESS read-only
            DESCRIPTION "read-only is enough"
    ::= { testMIB 2 3 }
END
)";

TEST(FrontendModel, Smiv2TableModuleBuildsTheTreeAndRecords)
{
    Compiled c(kTableModule);
    ASSERT_TRUE(c.ok) << c.ui.firstError();
    EXPECT_TRUE(c.ui.warnings().empty()) << c.ui.warnings().front();

    SmiModule* m = c.compiler.currentModule;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name->text, "TEST-MIB");
    EXPECT_EQ(m->outputName->text, "TEST_MIB");
    EXPECT_TRUE(m->flags & mfSmiV2);
    EXPECT_TRUE(m->flags & mfObjectTypeV2);
    ASSERT_NE(m->identity, nullptr);
    EXPECT_EQ(c.oid(m->identity->node), "1.3.6.1.2.1.999");
    // A doubled quote becomes one quote, while the line break and the eight spaces that indent the
    // second line are kept.
    EXPECT_EQ(m->identity->description, "A \"quoted\" word\n        over two lines");
    ASSERT_EQ(m->identity->revisions.size(), 1u);
    EXPECT_EQ(m->identity->revisions[0].date, "021231235959Z");

    SmiNode* table = c.node("testTable");
    SmiNode* entry = c.node("testEntry");
    SmiNode* name = c.node("testName");
    ASSERT_TRUE(table && entry && name);
    EXPECT_EQ(c.oid(entry), "1.3.6.1.2.1.999.1.1.1");
    EXPECT_EQ(entry->parent, table);
    // Masking to the leaf and access bits keeps other flags, such as nfRowOrColumn, out of the
    // comparison. Zero means that the table is no leaf and that not-accessible sets no access bit,
    // as testIndex shows below with nfLeaf alone.
    EXPECT_EQ(table->flags & (nfLeaf | nfAccessMask), 0u);
    EXPECT_TRUE(entry->flags & nfRowOrColumn);
    EXPECT_TRUE(name->flags & nfRowOrColumn);
    EXPECT_EQ(name->flags & (nfLeaf | nfAccessMask), nfLeaf | acReadCreate);
    EXPECT_EQ(c.node("testCount")->flags & (nfLeaf | nfAccessMask), nfLeaf | acReadOnly);
    EXPECT_EQ(c.node("testIndex")->flags & (nfLeaf | nfAccessMask), nfLeaf);

    // The SEQUENCE type ties the table and the row together.
    ASSERT_NE(entry->syntax, nullptr);
    EXPECT_EQ(entry->syntax->code, synSequence);
    EXPECT_EQ(entry->syntax->rowNode, entry);
    EXPECT_EQ(entry->syntax->tableNode, table);
    ASSERT_EQ(entry->syntax->items.size(), 5u);
    // Compares pointers: the table and the row have to refer to the same type object, not to two
    // equal ones.
    EXPECT_EQ(table->syntax->elementType, entry->syntax);
    ASSERT_NE(entry->index, nullptr);
    ASSERT_EQ(entry->index->items.size(), 1u);
    EXPECT_EQ(entry->index->items[0].name->text, "testIndex");
    EXPECT_EQ(entry->index->row, entry);

    // Overlapping and touching ranges fuse.
    ASSERT_EQ(name->syntax->sizeRanges.size(), 1u);
    EXPECT_EQ(name->syntax->sizeRanges[0].low, 0);
    EXPECT_EQ(name->syntax->sizeRanges[0].high, 20);
    SmiType* level = c.node("testLevel")->syntax;
    EXPECT_TRUE(level->isTextualConvention);
    EXPECT_EQ(level->displayHint, "d");
    // The ranges 0..10 and 11..20 have no whole number between them and become 0..20; 40 stays
    // apart, which leaves two ranges.
    ASSERT_EQ(level->valueRanges.size(), 2u);
    EXPECT_EQ(level->valueRanges[0].high, 20);
    EXPECT_EQ(level->valueRanges[1].low, 40);

    ASSERT_EQ(m->traps.size(), 1u);
    EXPECT_EQ(c.oid(m->traps[0]->node), "1.3.6.1.2.1.999.0.1");
    // Just testGroup is in this list; the NOTIFICATION-GROUP testEvents is not, though both count
    // among the mandatory groups below.
    ASSERT_EQ(m->objectGroups.size(), 1u);
    EXPECT_EQ(m->objectGroups[0]->members.size(), 5u);
    ASSERT_EQ(m->compliances.size(), 1u);
    ASSERT_EQ(m->compliances[0]->modules.size(), 1u);
    const auto& cm = m->compliances[0]->modules[0];
    EXPECT_EQ(cm.mandatoryGroups.size(), 2u);
    ASSERT_EQ(cm.refinements.size(), 1u);
    EXPECT_EQ(cm.refinements[0].minAccess->text, "read-only");

    ASSERT_EQ(c.compiler.storedCount, 1);
    EXPECT_EQ(c.compiler.stored[0].moduleName, "TEST-MIB");
    EXPECT_EQ(c.compiler.stored[0].rootName, "testMIB");
    // Comes last because it empties the tree below the root, on which the checks above depend.
    c.compiler.FinishCompile();
    EXPECT_EQ(c.compiler.root()->child, nullptr);
}

// leafA needs grp and grp needs acme, each defined one line later, so the OID is complete once
// acme is known: 1.3.6.1.4.1 for enterprises, then 9999, 2 and 1.
TEST(FrontendModel, Smiv1ModuleWithForwardReferencesAndTraps)
{
    Compiled c(R"(V1-MIB DEFINITIONS ::= BEGIN
IMPORTS enterprises, Counter FROM RFC1155-SMI
        OBJECT-TYPE FROM RFC-1212
        TRAP-TYPE FROM RFC-1215;
leafA OBJECT-TYPE SYNTAX Counter ACCESS read-only STATUS mandatory ::= { grp 1 }
grp OBJECT IDENTIFIER ::= { acme 2 }
acme OBJECT IDENTIFIER ::= { enterprises 9999 }
coldish TRAP-TYPE ENTERPRISE acme VARIABLES { leafA } DESCRIPTION "d" ::= 3
END
)");
    ASSERT_TRUE(c.ok) << c.ui.firstError();
    SmiNode* leaf = c.node("leafA");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(c.oid(leaf), "1.3.6.1.4.1.9999.2.1");
    EXPECT_TRUE(c.compiler.currentModule->forwardRefs.empty());
    EXPECT_EQ(c.node("grp"), leaf->parent);
    ASSERT_EQ(c.compiler.currentModule->traps.size(), 1u);
    EXPECT_EQ(c.compiler.currentModule->traps[0]->number, 3u);
    EXPECT_FALSE(c.compiler.currentModule->flags & mfSmiV2);
    // The root name is grp, the parent of the one object, and not acme, which lies higher in the
    // tree.
    EXPECT_EQ(c.compiler.stored[0].rootName, "grp");
}

TEST(FrontendModel, RowDefinedBeforeItsTableCompiles)
{
    Compiled c(R"(T DEFINITIONS ::= BEGIN
IMPORTS OBJECT-TYPE FROM RFC-1212;
fooEntry OBJECT-TYPE SYNTAX FooEntry ACCESS not-accessible STATUS mandatory INDEX { fooIndex } ::= { fooTable 1 }
fooTable OBJECT-TYPE SYNTAX SEQUENCE OF FooEntry ACCESS read-only STATUS mandatory ::= { iso 3 1 }
FooEntry ::= SEQUENCE { fooIndex INTEGER }
fooIndex OBJECT-TYPE SYNTAX INTEGER ACCESS read-only STATUS mandatory ::= { fooEntry 1 }
END
)");
    ASSERT_TRUE(c.ok) << c.ui.firstError();
    SmiNode* entry = c.node("fooEntry");
    EXPECT_EQ(entry->parent, c.node("fooTable"));
    EXPECT_EQ(c.oid(entry), "1.3.1.1");
    EXPECT_EQ(entry->syntax->tableNode, c.node("fooTable"));
    EXPECT_FALSE(entry->syntax->forwardReference);
    // The table's access is not not-accessible: listed as a warning at its access line, and the compile goes on.
    ASSERT_EQ(c.ui.warnings().size(), 1u);
    EXPECT_EQ(c.ui.warnings()[0], c.dir.file("t.mib") +
                                      ":4:  Warning:  The value of the ACCESS clause for the "
                                      "conceptual table object \"fooTable\" should be \"not-accessible\".");
}

// Every arc has a space in front, so the result can be appended directly to an OID value: Ones(3)
// is " 1 1 1".
std::string Ones(int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += " 1";
    return out;
}

TEST(FrontendModel, ObjectIdentifiersLongerThan128SubIdentifiersAreRefused)
{
    // { iso 3 + n } has n + 2 sub-identifiers.
    const std::string head = "T DEFINITIONS ::= BEGIN\n";
    const std::string tooLong = ": An OBJECT IDENTIFIER value may not have more than 128 sub-identifiers.";
    struct Case {
        const char* label;
        std::string source;
        std::string error; // "" when the module compiles
    } cases[] = {
        {"128 sub-identifiers", head + "a OBJECT IDENTIFIER ::= { iso 3" + Ones(126) + " }\nEND\n", ""},
        {"129 sub-identifiers", head + "a OBJECT IDENTIFIER ::= { iso 3" + Ones(127) + " }\nEND\n", ":2" + tooLong},
        {"a long value on its third line",
         head + "a OBJECT IDENTIFIER ::= { iso 3 }\n\nb OBJECT IDENTIFIER ::= { iso 3" + Ones(60000) + " }\nEND\n",
         ":4" + tooLong},
        {"129 below a deep named node",
         head + "a OBJECT IDENTIFIER ::= { iso 3" + Ones(100) + " }\nb OBJECT IDENTIFIER ::= { a" + Ones(27) +
             " }\nEND\n",
         ":3" + tooLong},
        {"128 below a deep named node",
         head + "a OBJECT IDENTIFIER ::= { iso 3" + Ones(100) + " }\nb OBJECT IDENTIFIER ::= { a" + Ones(26) +
             " }\nEND\n",
         ""},
    };
    // iso, 3 and 126 ones make 128, the most allowed, and 127 ones make 129. Below a, which has
    // 102, another 26 reach 128 and 27 reach 129, so the limit applies to the full value and not
    // to the components written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Compiled m(c.source);
        const std::string path = m.dir.file("t.mib");
        if (c.error.empty()) {
            EXPECT_TRUE(m.ok) << m.ui.firstError();
        } else {
            EXPECT_FALSE(m.ok);
            EXPECT_EQ(m.ui.firstError(), path + c.error);
        }
    }
}

TEST(FrontendModel, ForwardReferenceThatMakesAValueTooLongIsRefusedWhenStored)
{
    // The value is short while foo is unknown; foo's definition makes it 131 sub-identifiers.
    orvtest::TempDir dir;
    // foo ends up with 2 + 28 = 30 sub-identifiers and a adds 100, which makes 130, although
    // neither value as written has more than 128 components.
    dir.write("t.mib", "T DEFINITIONS ::= BEGIN\na OBJECT IDENTIFIER ::= { foo" + Ones(100) +
                           " }\nfoo OBJECT IDENTIFIER ::= { iso 3" + Ones(28) + " }\nEND\n");
    mibctest::RecordingUi ui;
    Compiler compiler(ui);
    // The compile itself succeeds; the refusal comes from AssignNodeNames, which throws after the
    // error has been reported.
    ASSERT_TRUE(compiler.Compile(dir.file("t.mib"), [](const std::string&) { return std::string(); }));
    EXPECT_THROW(AssignNodeNames(compiler), CompileAbort);
    EXPECT_NE(ui.firstError().find("has more than 128 sub-identifiers."), std::string::npos) << ui.firstError();
    compiler.FinishCompile();
}

TEST(FrontendModel, BuiltinModulesShareTheStandardArcs)
{
    Compiled c("T DEFINITIONS ::= BEGIN\nIMPORTS internet FROM RFC1155-SMI mgmt FROM SNMPv2-SMI;\n"
               "a OBJECT IDENTIFIER ::= { internet 2 }\nb OBJECT IDENTIFIER ::= { iso 3 6 1 }\n"
               "z OBJECT IDENTIFIER ::= { ccitt recommendation x }\nEND\n");
    ASSERT_TRUE(c.ok) << c.ui.firstError();
    SmiNode* root = c.compiler.root();
    // Arc 0 holds zeroDotZero, arc 1 is iso.
    ASSERT_NE(root->child, nullptr);
    EXPECT_EQ(root->child->arc, 0u);
    EXPECT_EQ(c.oid(c.node("a")), "1.3.6.1.2");
    EXPECT_EQ(c.node("a")->name->text, "mgmt"); // an existing registration keeps its name
    EXPECT_EQ(c.oid(c.node("b")), "1.3.6.1");
    // The letter arcs under recommendation count from a as 1, so x is 24.
    EXPECT_EQ(c.oid(c.node("z")), "0.0.24");
    SmiName* enterprises = c.compiler.LookupName("enterprises");
    // One name has a symbol in each of the two modules, so the module argument selects which; both
    // have to lead to the same node.
    SmiNode* e1 = c.compiler.FindSymbol(enterprises, c.compiler.rfc1155Module)->node;
    SmiNode* e2 = c.compiler.FindSymbol(enterprises, c.compiler.snmpv2SmiModule)->node;
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(c.oid(e1), "1.3.6.1.4.1");
}

TEST(FrontendModel, DirectivesSetMethodRoutinesAndForceIncludes)
{
    Compiled c("T\n--FORCE-INCLUDE \"a.h\"\n--FORCE-INCLUDE \"a.h\"\n--DEFAULT get-function getAll\n"
               "DEFINITIONS ::= BEGIN\n"
               "x OBJECT IDENTIFIER\n--DEFAULT node-type { replaceable, removable }\n::= { iso 3 1 }\nEND\n");
    ASSERT_TRUE(c.ok) << c.ui.firstError();
    EXPECT_EQ(c.compiler.forceIncludes.items, std::vector<std::string>{"\"a.h\""});
    // A DEFAULT given before DEFINITIONS lands on the root node, while the one inside the
    // definition of x lands on x.
    EXPECT_EQ(c.compiler.root()->methods[mfGetFunction], "getAll");
    EXPECT_TRUE(c.compiler.root()->flags & nfSyncMethods);
    SmiNode* x = c.node("x");
    EXPECT_EQ(x->methods[mfNodeType], "{removable,replaceable}");
    EXPECT_EQ(x->flags & (nfRemovable | nfReplaceable), nfRemovable | nfReplaceable);
}

// Bit 0 is the highest bit of the first octet. 'A0'H is 1010 0000, so it sets bits 0 and 2, which
// have names, and gives no bit warning. 'FF'H sets bits 0 to 7, and the five from 3 to 7 have no
// name.
TEST(FrontendModel, BitsDefvalWarnsForEveryUnnamedBit)
{
    Compiled c("T DEFINITIONS ::= BEGIN\nIMPORTS OBJECT-TYPE FROM SNMPv2-SMI;\n"
               "x OBJECT-TYPE SYNTAX BITS { a(0), b(1), c(2) } MAX-ACCESS read-only STATUS current DESCRIPTION \"\"\n"
               "DEFVAL { 'A0'H } ::= { iso 3 1 }\n"
               "y OBJECT-TYPE SYNTAX BITS { a(0), b(1), c(2) } MAX-ACCESS read-only STATUS current DESCRIPTION \"\"\n"
               "DEFVAL { 'FF'H } ::= { iso 3 2 }\nEND\n");
    ASSERT_TRUE(c.ok) << c.ui.firstError();
    std::vector<std::string> bitWarnings;
    for (const auto& w : c.ui.warnings())
        if (w.find("Bit ") != std::string::npos)
            bitWarnings.push_back(w.substr(w.find("Bit ")));
    ASSERT_EQ(bitWarnings.size(), 5u);
    EXPECT_EQ(bitWarnings[0], "Bit 3 of the BITS value 'FF'H cannot be set for \"y\".");
    EXPECT_EQ(bitWarnings[4], "Bit 7 of the BITS value 'FF'H cannot be set for \"y\".");
}

TEST(FrontendValues, UtcTimes)
{
    // The first two texts both have twelve digits and a Z, but the second makes sense just with a
    // two-digit year and seconds: read with a four-digit year, its month would be 31. 29 February
    // is refused for 99 and accepted for 00, since 2000 was a leap year and 1999 was not.
    const std::pair<const char*, bool> cases[] = {
        {"200209031200Z", true},    {"021231235959Z", true},    {"9902291200Z", false}, {"0002291200Z", true},
        {"0209031200+0800", true},  {"0209031200*0800", false}, {"0209031200z", false}, {"020903120000", false},
        {"02090312005960Z", false}, {"0209031260Z", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(IsValidUtcTime(text), valid) << text;
}

TEST(FrontendValues, LengthAndBitsQuestions)
{
    SmiType fixed;
    fixed.code = synOctetString;
    fixed.sizeRanges = {{6, 6, 1}};
    SmiType ranged = fixed;
    ranged.sizeRanges = {{4, 4, 1}, {8, 8, 1}};
    SmiType integer;
    EXPECT_FALSE(IsVariableLength(&fixed));
    EXPECT_TRUE(IsVariableLength(&ranged));
    EXPECT_FALSE(IsVariableLength(&integer));
    SmiType bits;
    bits.code = synBITS;
    EXPECT_EQ(BitsOctetCount(&bits), 0);
    // The highest bit number decides, not the number of names: bit 7 is the last of the first
    // octet, so 0 and 7 need one octet, and adding 8 needs a second.
    bits.namedNumbers = {{nullptr, 0}, {nullptr, 7}};
    EXPECT_EQ(BitsOctetCount(&bits), 1);
    bits.namedNumbers.push_back({nullptr, 8});
    EXPECT_EQ(BitsOctetCount(&bits), 2);
}

TEST(FrontendModel, InsertChildKeepsArcOrderAndEqualArcsInArrivalOrder)
{
    mibctest::RecordingUi ui;
    Compiler c(ui);
    c.CompilerInit();
    SmiNode* parent = c.NewNode(c.wk.empty);
    std::vector<SmiNode*> made;
    for (uint32_t arc : {5u, 1u, 3u, 1u}) {
        SmiNode* n = c.NewNode(c.wk.empty);
        n->arc = arc;
        c.InsertChild(parent, n);
        made.push_back(n);
    }
    std::vector<SmiNode*> order;
    for (SmiNode* n = parent->child; n; n = n->next)
        order.push_back(n);
    // made holds the arcs 5, 1, 3, 1 in arrival order. Sorted they give 1, 1, 3, 5, with made[1]
    // before made[3] because it arrived first.
    EXPECT_EQ(order, (std::vector<SmiNode*>{made[1], made[3], made[2], made[0]}));
}

} // namespace
