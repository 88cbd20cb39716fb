// "OID Table" of a tree window: the source text of a node's variable table, for a table, a group
// and an enumerated scalar; the text compiled with g++ and loaded into this program yields the
// rows and option labels through the request layer's variable lists.
#include "KelvrinGui.h"

#include <mib/appwindows/testing/Installation.h>
#include <mib/snmptools/query/OidTableForm.h>
#include <mib/snmptools/snmpreq/CvSNMPRequest.h>
#include <mib/tree/TreeWindow.h>
#include <mib/workbench/ui/MainForm.h>
#include <plat/Controls.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <dlfcn.h>

using namespace kelvrin;
using namespace cvsnmp;
using namespace snmpquery;

namespace {

using appwindows::testing::Installation;

// A suite-wide main window compiles three MIB modules into a private installation once, and the
// tests then read from them. Each test gets a node's OID Table window from Open, which goes
// through the tree window and the main form's command, and compares the generated C++ text with
// literal expectations. The table test goes further: it writes that text to a source file, builds
// it as a shared library, loads it and walks the result through CvSNMPVarList. The static members
// must be set up before any test body runs, while the responder is new for each test.
class OidTable : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The order matters: Qt needs its application object before any widget exists, and the
        // installation must be in place before the main form starts using the settings and
        // database.
        plat::testing::ensureApplication();
        inst = new Installation;
        main = new TMainForm;
        // IF-MIB comes last because it imports from the other two modules.
        for (const char* m : {"SNMPv2-MIB", "IANAifType-MIB", "IF-MIB"})
            main->RunRequest(Installation::mib(m), "-c");
    }
    static void TearDownTestSuite()
    {
        // Reverse of the set-up order, so the window goes while its installation still exists.
        delete main;
        delete inst;
    }

    // The OID Table window of `node` in `module`'s tree.
    static TOID_Express* Open(const std::string& module, const std::string& node)
    {
        TMDIChild* tree = kelvrintest::OpenTreeAt(*main, module, node);
        // OpenTreeAt clears the selection when the node is missing, so a misspelt name is reported
        // here. EXPECT is used because ASSERT cannot return from a function that yields a value.
        EXPECT_TRUE(tree && tree->MibTree->selected()) << node;
        if (!tree)
            return nullptr;
        // The command returns no window, so the new one is found by difference: a TOID_Express
        // already present before the call is skipped.
        const auto before = QApplication::topLevelWidgets();
        main->OidTableCommand(tree);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TOID_Express*>(w); t && !before.contains(w))
                return t;
        ADD_FAILURE() << "no OID Table window";
        return nullptr;
    }

    // Static because GoogleTest builds a fresh fixture object for each test, while the compiled
    // modules are shared by them all.
    static Installation* inst;
    static TMainForm* main;
    plat::testing::ScriptedResponder responder;
};
Installation* OidTable::inst = nullptr;
TMainForm* OidTable::main = nullptr;

TEST_F(OidTable, GroupAndEnumeratedScalar)
{
    TOID_Express* w = Open("SNMPv2-MIB", "snmpEnableAuthenTraps");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->caption(), "OID Table    Node : snmpEnableAuthenTraps");
    // Option names join the selected node's name and the object's name. For a scalar both are the
    // same, hence the doubled name; under ifTable, ifAdminStatus gives
    // ifTableifAdminStatus_Option.
    EXPECT_EQ(w->text(), "CvOption snmpEnableAuthenTrapssnmpEnableAuthenTraps_Option[]={\n"
                         "{ 1,\"enabled\"},\n"
                         "{ 2,\"disabled\"},\n"
                         "{ 0,NULL},\n"
                         "};\n"
                         "CvOptionList "
                         "snmpEnableAuthenTrapssnmpEnableAuthenTraps_OptionList("
                         "snmpEnableAuthenTrapssnmpEnableAuthenTraps_Option,CV_NUM_VALUE_OPTION);\n"
                         "CvSNMPVar snmpEnableAuthenTraps_Table[]={\n"
                         "{\"1.3.6.1.2.1.11.30\",\"snmpEnableAuthenTraps\",CV_SNMP_INTEGER,CV_SNMP_READWRITE,&"
                         "snmpEnableAuthenTrapssnmpEnableAuthenTraps_OptionList},\n"
                         "{NULL}\n"
                         "};");
    // Ten matches the lines of the text above: five for the option array, one for its list and
    // four for the variable table.
    EXPECT_EQ(w->StatusBar1->panel(0)->text(), "Count : 10");
    w->closeForm();

    w = Open("SNMPv2-MIB", "snmpSet");
    ASSERT_TRUE(w);
    // The group's one variable has no enumeration, so there is no option block and its row stops
    // after the access field.
    EXPECT_EQ(w->text(), "CvSNMPVar snmpSet_Table[]={\n"
                         "{\"1.3.6.1.6.3.1.1.6.1\",\"snmpSetSerialNo\",CV_SNMP_INTEGER,CV_SNMP_READWRITE},\n"
                         "{NULL}\n"
                         "};");
    w->closeForm();
    EXPECT_TRUE(responder.unexpected().empty());
}

TEST_F(OidTable, TableTextCompilesAndLoads)
{
    TOID_Express* w = Open("IF-MIB", "ifTable");
    ASSERT_TRUE(w);
    // Kept as a copy because the window is closed before the checks.
    const std::string text = w->text();
    plat::testing::grabToPng(*w, plat::testing::outputDir() + "/kelvrin-oidtable.png");
    w->closeForm();
    auto has = [&](const std::string& part) { return text.find(part) != std::string::npos; };
    EXPECT_TRUE(has("CvOption ifTableifAdminStatus_Option[]={\n"
                    "{ 1,\"up\"},\n"
                    "{ 2,\"down\"},\n"
                    "{ 3,\"testing\"},\n"
                    "{ 0,NULL},\n"
                    "};\n"
                    "CvOptionList ifTableifAdminStatus_OptionList(ifTableifAdminStatus_Option,CV_NUM_VALUE_OPTION);\n"))
        << text;
    EXPECT_TRUE(has("CvSNMPVar ifTable_Table[]={\n"
                    "{\"1.3.6.1.2.1.2.2.1.1\",\"ifIndex\",CV_SNMP_INTEGER,CV_SNMP_NOTACCESS},\n"
                    "{\"1.3.6.1.2.1.2.2.1.2\",\"ifDescr\",CV_SNMP_DISPLAY_STR,CV_SNMP_READONLY},\n"))
        << text;
    EXPECT_TRUE(has("{\"1.3.6.1.2.1.2.2.1.6\",\"ifPhysAddress\",CV_SNMP_MACADDRESS,CV_SNMP_READONLY},\n"
                    "{\"1.3.6.1.2.1.2.2.1.7\",\"ifAdminStatus\",CV_SNMP_INTEGER,CV_SNMP_READWRITE,&"
                    "ifTableifAdminStatus_OptionList},\n"));
    EXPECT_TRUE(has("{\"1.3.6.1.2.1.2.2.1.10\",\"ifInOctets\",CV_SNMP_COUNTER,CV_SNMP_READONLY},\n"));
    // The expected ending is exactly ten characters long, with no newline after the closing brace.
    EXPECT_EQ(text.substr(text.size() - 10), "\n{NULL}\n};");

    // ifType names far more numbers than a table holds: its 40 entries are the first 39 of them
    // and the closing one.
    const std::size_t from = text.find("CvOption ifTableifType_Option[]={\n");
    ASSERT_NE(from, std::string::npos) << text;
    // Rows end in "},", so the first "};" after the heading is this array's own end, and later
    // arrays stay out of the count.
    std::istringstream ifType(text.substr(from, text.find("};", from) - from));
    std::vector<std::string> entries;
    for (std::string line; std::getline(ifType, line);)
        if (line.rfind("{ ", 0) == 0)
            entries.push_back(line);
    ASSERT_EQ(entries.size(), 40u);
    EXPECT_EQ(entries[0], "{ 1,\"other\"},");
    // The numbers run from 1 without a gap here, so index 38 holds value 39.
    EXPECT_EQ(entries[38], "{ 39,\"sonet\"},");
    EXPECT_EQ(entries[39], "{ 0,NULL},");

    // The text in a program of its own: compiled apart and loaded into this one, whose request
    // layer reads its tables.
    const std::string source = inst->tmp.path() + "/iftable.cpp";
    const std::string library = inst->tmp.path() + "/iftable.so";
    {
        // The inner block closes the stream, which flushes the source to disk before g++ reads it.
        std::ofstream out(source);
        // C linkage keeps the accessor's name unmangled, so dlsym can find it as "orvTable". The
        // leading newline is needed because the text ends without one.
        out << "#include <mib/snmptools/snmpreq/CvSNMPRequest.h>\n"
            << text << "\nextern \"C\" const CvSNMPVar* orvTable() { return ifTable_Table; }\n";
    }
    std::vector<std::string> cmd{"g++", "-std=c++20", "-fPIC", "-shared", "-o", library, source};
    std::istringstream dirs(ORV_SNMPREQ_INCLUDES);
    // The include folders arrive as one string split at '|'. Empty pieces are dropped, since a
    // bare -I would take the next argument as its folder.
    for (std::string d; std::getline(dirs, d, '|');)
        if (!d.empty())
            cmd.push_back("-I" + d);
    // A compile of Qt's headers: seconds on a quiet machine, minutes beside other builds. The
    // limit only ends one that hangs.
    const auto built = orvtest::run(cmd, std::chrono::minutes(10));
    ASSERT_EQ(built.exitCode, 0) << built.err;
    // RTLD_NOW resolves functions at load time, so a missing one fails here with dlerror's message
    // and not later in a call.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(handle) << dlerror();
    auto table = reinterpret_cast<const CvSNMPVar* (*)()>(dlsym(handle, "orvTable"));
    ASSERT_TRUE(table);
    CvSNMPVarList list(table(), MVT_FMV, 1);
    // One item for each ifTable column, 1 to 22; the closing {NULL} row is not counted.
    EXPECT_EQ(list.Count(), 22);
    EXPECT_EQ(list.Item(0).label, "ifIndex");
    EXPECT_EQ(list.Item(0).access, CV_SNMP_NOTACCESS);
    // Items count from 0 and columns from 1, so item 6 is column 7.
    EXPECT_EQ(list.Item(6).label, "ifAdminStatus");
    ASSERT_TRUE(list.Item(6).options);
    EXPECT_EQ(OptionValueToLabel(list.Item(6).options, "2"), "down");
    // up, down and testing; the closing { 0,NULL} entry is left out.
    EXPECT_EQ(list.Item(6).options->count(), 3);
    dlclose(handle);
}

} // namespace
