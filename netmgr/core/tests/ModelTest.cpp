/*
 * Checks the in-memory model: nodes with their texts and save states, address conversion, module
 * descriptions, the icon table and the in-use marks of the tree. Icons are loaded through a
 * PictureLoader, so FakeLoader can take the place of the disk and record the paths tried, while
 * one test reads real picture files. An icon's position is the image index that the lookups
 * return, which makes the loading order (built-ins, companies, modules) part of what is checked.
 * Each test builds its own objects and shares none with the others.
 */
#include <netmgr/core/data/CNode.h>
#include <netmgr/core/data/ModuleRegistry.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NodeIcons.h>
#include <netmgr/core/data/NodeTree.h>
#include <plat/Registry.h>
#include <plat/Rtl.h>
#include <tests/support/TestSupport.h>

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>

using namespace netmgr;

TEST(CNodeTest, NewNodeIsEmptyAndAssignCopiesTexts)
{
    CNode source;
    EXPECT_EQ(source.GetMapID(), 0);
    // A fresh node counts as saved; whoever creates one for a new record has to set NodeNew, as is
    // done below.
    EXPECT_EQ(source.GetChangeState(), NodeSaved);
    EXPECT_FALSE(source.GetInUse());
    EXPECT_FALSE(source.GetAlive());
    EXPECT_EQ(source.GetAliasName(), "");

    source.SetDeviceID(42);
    source.SetParentMapID(7);
    source.SetListTexts("edge-1", "Lab", "Bridge/Switch", "Corvane");
    source.SetReadComm("public");
    source.SetImageIndexes(16, 16);
    source.SetChangeState(NodeNew);

    CNode copy;
    // Assign takes over the whole state checked here, the change state included, so a copy of a
    // new node is itself new.
    copy.Assign(source);
    EXPECT_EQ(copy.GetDeviceID(), 42);
    EXPECT_EQ(copy.GetParentMapID(), 7);
    EXPECT_EQ(copy.GetRoleText(), "Bridge/Switch");
    EXPECT_EQ(copy.GetCompanyName(), "Corvane");
    EXPECT_EQ(copy.GetReadComm(), "public");
    EXPECT_EQ(copy.GetSelectedIndex(), 16);
    EXPECT_EQ(copy.GetChangeState(), NodeNew);
    // Renaming the copy must not reach the source, so the two may not share a text that is changed
    // in place.
    copy.SetAliasName("renamed");
    EXPECT_EQ(source.GetAliasName(), "edge-1");
}

// Texts are kept in place up to 15 characters and in a block of their own beyond: every length
// around that edge, replaced by a shorter or longer one, copied and moved, reads back whole.
TEST(CNodeTest, TextsOfEveryLengthSurviveCopiesMovesAndReplacement)
{
    // The length is given because the literal alone would end at its zero byte. The text must come
    // back with 3 characters, which fails if a length is taken from the terminator.
    const std::string nul("a\0b", 3);
    const std::vector<std::string> texts = {"",
                                            "x",
                                            std::string(14, 'a'),
                                            std::string(15, 'b'),
                                            std::string(16, 'c'),
                                            "1.3.6.1.4.1.32473.1",
                                            std::string(5000, 'd'),
                                            nul};
    for (const std::string& first : texts) {
        // Eight texts in each role give 64 pairs, so short replaces long, long replaces short and
        // equal replaces equal.
        for (const std::string& second : texts) {
            CNode node;
            node.SetSysObjectID(first);
            node.SetSysDescr(second);
            // The copy is made before the node's text is replaced; a block shared between them
            // would show the new text or be freed twice.
            CNode copy(node);
            node.SetSysObjectID(second); // the copy keeps its own text
            EXPECT_EQ(copy.GetSysObjectID(), first);
            EXPECT_EQ(node.GetSysObjectID(), second);
            // From here on copy is moved from and is not read again.
            CNode moved(std::move(copy));
            EXPECT_EQ(moved.GetSysObjectID(), first);
            EXPECT_EQ(moved.GetSysDescr(), second);
            // Assigns over a node that already holds texts, so its old blocks have to be released
            // or reused.
            moved = node;
            EXPECT_EQ(moved.GetSysObjectID(), second);
            // Assigning a node to itself must not release a text before it has been copied.
            moved.Assign(moved);
            EXPECT_EQ(moved.GetSysDescr(), second);
        }
    }
}

TEST(CNodeTest, ChangeStatesOfEditing)
{
    CNode saved;
    saved.MarkChanged();
    EXPECT_EQ(saved.GetChangeState(), NodeChanged);
    // A second edit changes nothing: NodeChanged is kept until something sets another state.
    saved.MarkChanged();
    EXPECT_EQ(saved.GetChangeState(), NodeChanged);

    CNode fresh;
    fresh.SetChangeState(NodeNew);
    fresh.MarkChanged(); // still unknown to the database: stays new
    EXPECT_EQ(fresh.GetChangeState(), NodeNew);

    CNode deleted;
    deleted.SetChangeState(NodeDeleted);
    // An edit does not bring a deleted node back; if it became NodeChanged, the deletion would be
    // lost.
    deleted.MarkChanged();
    EXPECT_EQ(deleted.GetChangeState(), NodeDeleted);
}

TEST(CNodeTest, RoleTexts)
{
    // The values sit on both sides of each change of text: 1 and 2, 3 and 4, 7 and 8, 63 and 64.
    // Zero and negative numbers have no role.
    const std::map<int, std::string> cases = {{-3, "Unknown"},
                                              {0, "Unknown"},
                                              {1, "Hub/Repeater"},
                                              {2, "Bridge/Switch"},
                                              {3, "Bridge/Switch"},
                                              {4, "Router/Switch"},
                                              {7, "Router/Switch"},
                                              {8, "Session Service"},
                                              {63, "Session Service"},
                                              {64, "Application Server"},
                                              {200, "Application Server"}};
    for (const auto& [services, text] : cases)
        EXPECT_EQ(GetRoleText(services), text) << services;
}

TEST(NetAddressTest, StoredNumbersAndClassfulNetworks)
{
    // The first byte is the highest: 192 * 16777216 + 168 * 65536 + 1 * 256 + 1 = 3232235777.
    EXPECT_EQ(ParseAddress("192.168.1.1"), 3232235777u);
    EXPECT_EQ(FormatAddress(3232235777u), "192.168.1.1");
    // 3355508993 is above 2147483647, so a path through a signed 32-bit number would turn it
    // negative.
    EXPECT_EQ(AddressToColumn(*ParseAddress("200.1.1.1")), 3355508993.0); // stays positive
    EXPECT_EQ(AddressFromColumn(4294967295.0), 0xFFFFFFFFu);
    // Four numbers from 0 to 255 with nothing around them are required: a missing or extra part,
    // an empty part, a blank at the end and a sign all fail.
    for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "a.b.c.d", "1.2.3.4 ", "-1.2.3.4"})
        EXPECT_FALSE(ParseAddress(bad)) << bad;
    // 4294967296 is one more than the largest address. NaN compares false with every number, so a
    // check that only asks whether a value is too small or too large would let it through.
    for (double bad : {-1.0, 4294967296.0, 1.5, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(AddressFromColumn(bad)) << bad;

    struct Case {
        const char* address;
        const char* network;
    };
    for (const Case& c :
         {Case{"10.1.2.3", "10.0.0.0"}, Case{"127.255.255.255", "127.0.0.0"}, Case{"128.0.0.1", "128.0.0.0"},
          Case{"172.16.5.9", "172.16.0.0"}, Case{"191.255.1.1", "191.255.0.0"}, Case{"192.168.1.77", "192.168.1.0"},
          Case{"223.1.2.3", "223.1.2.0"}, Case{"230.1.2.3", "230.1.2.3"}})
        EXPECT_EQ(FormatAddress(ClassfulNetwork(*ParseAddress(c.address))), c.network) << c.address;

    const std::uint32_t net10 = *ParseAddress("10.0.0.0");
    EXPECT_TRUE(InSubnet(net10, *ParseAddress("10.255.255.255")));
    EXPECT_FALSE(InSubnet(net10, *ParseAddress("11.0.0.0")));
    EXPECT_FALSE(InSubnet(*ParseAddress("172.16.0.0"), *ParseAddress("172.17.0.0")));
    EXPECT_FALSE(InSubnet(*ParseAddress("192.168.1.0"), *ParseAddress("192.168.2.0")));
    // The last network below 224 still contains its highest address.
    EXPECT_TRUE(InSubnet(*ParseAddress("223.255.255.0"), *ParseAddress("223.255.255.255")));

    EXPECT_FALSE(HasSubnet(0));
    // A first byte of 0 is enough to rule a subnet out, not just the number 0; at the upper end
    // 223 is the last that has one.
    EXPECT_FALSE(HasSubnet(*ParseAddress("0.1.2.3")));
    EXPECT_FALSE(HasSubnet(*ParseAddress("224.0.0.1")));
    EXPECT_TRUE(HasSubnet(*ParseAddress("223.255.255.254")));
}

TEST(ModuleRegistryTest, DescriptionTokens)
{
    using T = std::array<std::string, 4>;
    // Four tokens are kept and a fifth is dropped.
    EXPECT_EQ(SplitModuleDescription("Switch;vsm7421g;http://x;Corvane;extra"),
              (T{"Switch", "vsm7421g", "http://x", "Corvane"}));
    // A run of separators counts as one, so an empty field is not kept: b moves up to second place
    // and the missing tokens at the end are empty.
    EXPECT_EQ(SplitModuleDescription("a;;b"), (T{"a", "b", "", ""}));
    EXPECT_EQ(SplitModuleDescription(";;lead;x"), (T{"lead", "x", "", ""}));
    EXPECT_EQ(SplitModuleDescription(""), (T{"", "", "", ""}));
    EXPECT_EQ(plat::Trim(" \t x y\r\n"), "x y");
}

TEST(ModuleRegistryTest, MatchUpdatesAndNewRowsAppend)
{
    std::vector<ModuleRow> rows;
    rows.push_back({"1.3.6.1.4.1.32473.1", "Old", "OldIcon", "w", "", "m", "c"});

    // A name with a trailing blank matches the stored OID without it; ICON and OID are kept.
    EXPECT_EQ(ApplyModuleDescription(rows, "1.3.6.1.4.1.32473.1 ", " Switch;vsm7421g"), 0u);
    EXPECT_EQ(rows[0].OID, "1.3.6.1.4.1.32473.1");
    EXPECT_EQ(rows[0].ICON, "OldIcon");
    EXPECT_EQ(rows[0].DeviceRole, "Switch");
    EXPECT_EQ(rows[0].ModuleName, "vsm7421g");
    // The description has two tokens, so the other two columns take empty texts.
    EXPECT_EQ(rows[0].WebPath, "");
    EXPECT_EQ(rows[0].CompanyName, "");

    // A new row keeps the name and the data as read, blanks included.
    EXPECT_EQ(ApplyModuleDescription(rows, "1.3.6.1.4.1.32473.2 ", " AP;skylane;www;Corvane"), 1u);
    EXPECT_EQ(rows[1].OID, "1.3.6.1.4.1.32473.2 ");
    EXPECT_EQ(rows[1].DeviceRole, " AP");
    // A new row has no icon yet and takes the role text for it, leading blank included.
    EXPECT_EQ(rows[1].ICON, " AP");
    EXPECT_EQ(rows[1].CompanyName, "Corvane");
}

namespace {

// Serves pictures for a fixed set of paths and records every path asked for.
class FakeLoader : public PictureLoader {
public:
    std::set<std::string> present;
    std::vector<std::string> asked;
    NodePicture Load(const std::string& path) override
    {
        // Recorded before the check, so that paths without a picture show up too and the order of
        // the attempts can be tested.
        asked.push_back(path);
        if (!present.count(path))
            return nullptr;
        // One pixel will do: these tests ask whether a picture is there, not what it shows.
        return std::make_shared<const QImage>(1, 1, QImage::Format_RGB32);
    }
    void addBuiltIns(const std::string& dir)
    {
        // Each icon needs an .ico and a .bmp file; with one of them missing, loading ends in an
        // error.
        for (const BuiltInIcon& b : kBuiltInIcons) {
            present.insert(dir + b.FileStem + ".ico");
            present.insert(dir + b.FileStem + ".bmp");
        }
    }
    void add(const std::string& pathWithoutExtension)
    {
        present.insert(pathWithoutExtension + ".ico");
        present.insert(pathWithoutExtension + ".bmp");
    }
};

} // namespace

TEST(NodeIconsTest, BuiltInsCompaniesAndLookups)
{
    FakeLoader loader;
    loader.addBuiltIns("/b/");
    loader.add("/b/Corvane");
    loader.add("/b/Brantel");
    loader.add("/b/Switch");
    NodeIconRegistry icons;
    std::vector<ModuleRow> modules = {{" 1.3.6.1.4.1.32473.1 ", "", "Switch"}, {"1.3.6.1.4.1.32473.1", "", "Switch"}};
    // The lookup of registered icon files is left empty, so the modules go by their ICON column,
    // "Switch".
    icons.LoadNodeIcons("/b/", {"Corvane", "Brantel"}, modules, {}, loader);

    // 15 built-ins, 2 companies and 2 modules; the two rows with the same OID each get an icon.
    ASSERT_EQ(icons.Count(), 19);
    const char* names[] = {
        "Root", "Ethernet", "CompanyGroup", "Favorite", "Group", "NotSnmpDevice", "GenearlSnmpDevice", "Disconnect",
        "Map",  "Building", "Floor",        "Area",     "Box",   "Topology",      "IASDevice"};
    for (int i = 0; i < BuiltInIconCount; ++i) {
        EXPECT_EQ(icons.At(i)->GetName(), names[i]);
        EXPECT_EQ(icons.At(i)->GetImageIndex(), i);
        EXPECT_EQ(icons.At(i)->GetOID(), "0");
        EXPECT_TRUE(icons.At(i)->GetBitmap());
    }
    EXPECT_EQ(icons.At(15)->GetName(), "Corvane");
    EXPECT_EQ(icons.At(16)->GetName(), "Brantel");
    // The first row's OID has blanks around it, which loading removes; without that the lookup
    // below would find 18 instead of 17.
    EXPECT_EQ(icons.At(17)->GetOID(), "1.3.6.1.4.1.32473.1");

    EXPECT_EQ(icons.GetImageIndexForOID("1.3.6.1.4.1.32473.1 "), 17); // first of two equal rows
    // All built-ins carry the OID "0", so the first of them, Root, answers.
    EXPECT_EQ(icons.GetImageIndexForOID("0"), 0);
    // An empty or unknown OID gives the general device icon, while an unknown name gives the Group
    // icon.
    EXPECT_EQ(icons.GetImageIndexForOID(""), GeneralSnmpDeviceIcon);
    EXPECT_EQ(icons.GetImageIndexForOID("1.3.6.1.4.1.9.1"), GeneralSnmpDeviceIcon);
    EXPECT_EQ(icons.GetImageIndexByName("Corvane"), 15);
    // Names are compared to the letter, and neither this one nor the next is in the table.
    EXPECT_EQ(icons.GetImageIndexByName("root"), GroupIcon);
    EXPECT_EQ(icons.GetImageIndexByName("GeneralSnmpDevice"), GroupIcon);
    EXPECT_EQ(icons.GetIconName(13), "Topology");
    // An index outside the table gives a fixed name here and a null pointer from At, so callers of
    // At have to check.
    EXPECT_EQ(icons.GetIconName(99), "GeneralDevice");
    EXPECT_EQ(icons.At(99), nullptr);

    EXPECT_EQ(MapNodeImageIndex(icons, RootMapID, 0, "Root"), RootIcon);
    // A third argument that stands for an icon wins over the name: 3 gives Floor whatever the node
    // is called.
    EXPECT_EQ(MapNodeImageIndex(icons, 9, 3, "whatever"), FloorIcon);
    EXPECT_EQ(MapNodeImageIndex(icons, CompanyGroupMapID, 0, "CompanyGroup"), CompanyGroupIcon);
    // With 0 the name is looked up, so a company's domain gets the icon of that company.
    EXPECT_EQ(MapNodeImageIndex(icons, 12, 0, "Brantel"), 16);
    // Neither 9 nor the name leads to an icon, so Group is left.
    EXPECT_EQ(MapNodeImageIndex(icons, 12, 9, "10.0.0.0"), GroupIcon);
    EXPECT_EQ(DeviceImageIndex(icons, 1, "1.3.6.1.4.1.32473.1", 0), 17);
    EXPECT_EQ(DeviceImageIndex(icons, 1, "1.3.6.1.4.1.9.9", 0), GeneralSnmpDeviceIcon);
    // With 0 as the second argument a known OID no longer counts; the last argument then picks
    // between the two remaining icons.
    EXPECT_EQ(DeviceImageIndex(icons, 0, "1.3.6.1.4.1.32473.1", 0), NotSnmpDeviceIcon);
    EXPECT_EQ(DeviceImageIndex(icons, 0, "", 1), IASDeviceIcon);
}

TEST(NodeIconsTest, OnlyBuiltInsWithoutCompaniesOrModules)
{
    FakeLoader loader;
    loader.addBuiltIns("/b/");
    NodeIconRegistry icons;
    icons.LoadNodeIcons("/b/", {}, {}, {}, loader);
    EXPECT_EQ(icons.Count(), BuiltInIconCount);
}

TEST(NodeIconsTest, ModuleIconFallbacks)
{
    FakeLoader loader;
    loader.addBuiltIns("/b/");
    loader.add("/b/SnmpGeneralDevice");
    loader.add("/b/Switch");
    loader.present.insert("/opt/mod/Switch24.ico");
    loader.present.insert("/opt/mod/Switch24.bmp");
    loader.present.insert("/opt/ap/Ap11.ico"); // its bitmap lies in the bitmaps folder
    loader.present.insert("/b/Ap11.bmp");
    std::map<std::string, std::string> iconPaths = {
        {"1.1", "/opt/mod/Switch24.ico"}, {"1.2", "/opt/ap/Ap11.ico"}, {"1.3", "/missing/Gone.ico"}};
    // Each row takes another way: both files in the registered folder, the bitmap from the bitmaps
    // folder, a registered file that is missing, an empty ICON, and an ICON without pictures.
    std::vector<ModuleRow> modules = {{"1.1", "", "Switch"},
                                      {"1.2", "", "Switch"},
                                      {"1.3", "", "Switch"},
                                      {"1.4", "", ""},
                                      {"1.5", "", "NoSuchIcon"}};
    NodeIconRegistry icons;
    icons.LoadNodeIcons(
        "/b/", {}, modules, [&](const std::string& oid) { return iconPaths.count(oid) ? iconPaths[oid] : ""; }, loader);
    ASSERT_EQ(icons.Count(), 20);
    // The icon is named after the registered file, not after the ICON column, which says "Switch".
    EXPECT_EQ(icons.At(15)->GetName(), "Switch24");
    EXPECT_EQ(icons.At(16)->GetName(), "Ap11");
    EXPECT_EQ(icons.At(17)->GetName(), "Switch");     // registered file missing: the ICON column's pictures
    EXPECT_EQ(icons.At(18)->GetName(), "");           // empty ICON: general pictures, empty name
    EXPECT_EQ(icons.At(19)->GetName(), "NoSuchIcon"); // keeps its ICON name with the general pictures
    // An icon with an empty name is still found by its OID.
    EXPECT_EQ(icons.GetImageIndexForOID("1.4"), 18);

    // The folder of the registered file is tried before the bitmaps folder.
    auto pos = [&](const std::string& p) {
        // For a path that was not asked for, this gives the size of the list.
        return std::find(loader.asked.begin(), loader.asked.end(), p) - loader.asked.begin();
    };
    EXPECT_LT(pos("/opt/ap/Ap11.bmp"), pos("/b/Ap11.bmp"));
    // Needed beside the check above, which would also hold if the second path had not been asked
    // for at all.
    EXPECT_LT(pos("/b/Ap11.bmp"), std::ptrdiff_t(loader.asked.size()));
}

TEST(NodeIconsTest, MissingPicturesEndLoading)
{
    FakeLoader loader;
    loader.addBuiltIns("/b/");
    loader.present.erase("/b/Topology.bmp");
    NodeIconRegistry icons;
    try {
        icons.LoadNodeIcons("/b/", {}, {}, {}, loader);
        // Without this the test would pass when nothing is thrown.
        FAIL() << "no error";
    } catch (const IconLoadError& e) {
        EXPECT_EQ(e.path(), "/b/Topology.bmp");
    }
    // Topology has index 13, so the icons 0 to 12 were complete before the error.
    EXPECT_EQ(icons.Count(), 13); // the icons before stay

    loader.addBuiltIns("/b/");
    EXPECT_THROW(icons.LoadNodeIcons("/b/", {"Unknown Maker"}, {}, {}, loader), IconLoadError);
    // Loading starts with an empty table: 15 icons, not 13 and 15 more. The company that failed
    // has left no entry.
    EXPECT_EQ(icons.Count(), BuiltInIconCount);

    // A module whose every fallback is missing, the general pictures included.
    EXPECT_THROW(icons.LoadNodeIcons("/b/", {}, {{"1.1", "", "X"}}, {}, loader), IconLoadError);
}

TEST(NodeIconsTest, ReadsIconAndBitmapFiles)
{
    orvtest::TempDir dir;
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const std::string base = dir.path() + "/";
    for (const BuiltInIcon& b : kBuiltInIcons) {
        // Files installed with another case are found too.
        const std::string stem = std::string(b.FileStem) == "Root" ? "ROOT" : b.FileStem;
        // Stops here if Qt cannot write the format, so that this does not look like a failure to
        // load.
        ASSERT_TRUE(image.save(QString::fromStdString(base + stem + ".ico"), "ICO"));
        ASSERT_TRUE(image.save(QString::fromStdString(base + stem + ".bmp"), "BMP"));
    }
    // The files exist but hold no picture. They do no harm to the first load, which names no
    // company; the last one asks for them and must fail as if they were missing.
    dir.write("Corvane.ico", "not a picture");
    dir.write("Corvane.bmp", "not a picture");
    FilePictureLoader loader;
    NodeIconRegistry icons;
    icons.LoadNodeIcons(base, {}, {}, {}, loader);
    ASSERT_EQ(icons.Count(), BuiltInIconCount);
    EXPECT_EQ(icons.At(6)->GetIcon()->width(), 16);
    EXPECT_EQ(icons.At(6)->GetBitmap()->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_THROW(icons.LoadNodeIcons(base, {"Corvane"}, {}, {}, loader), IconLoadError);
}

TEST(NodeTreeTest, InUseRule)
{
    // Root / Ethernet / 10.0.0.0 / Lab / dev 7 ; Favorite / dev 7 (same device elsewhere) ; dev 8
    auto map = [](int mapID) {
        // A domain has the device number -1 and a device the map number -1, so one pair of numbers
        // can name either kind of node.
        CNode n;
        n.SetMapID(mapID);
        n.SetDeviceID(-1);
        return n;
    };
    auto dev = [](int deviceID, int parent) {
        CNode n;
        n.SetMapID(-1);
        n.SetDeviceID(deviceID);
        n.SetParentMapID(parent);
        n.SetNodeKind(DeviceNodeKind);
        return n;
    };
    // The tree keeps pointers into this vector, so it must not grow once they are taken.
    std::vector<CNode> nodes = {map(1), map(2), map(6), map(9), dev(7, 9), map(4), dev(7, 4), dev(8, 4)};
    // Entries stand in the order of a walk from the top, and a node's subtree is the run of deeper
    // levels after it: map 6 at level 2 covers map 9 and device 7 and ends at the next entry of
    // level 1.
    const int levels[] = {0, 1, 2, 3, 4, 1, 2, 2};
    std::vector<TreeEntry> tree;
    for (std::size_t i = 0; i < nodes.size(); ++i)
        tree.push_back({&nodes[i], levels[i]});

    // The device number comes before the map number, and -1 leaves one of them out.
    EXPECT_FALSE(IsNodeInUse(tree, -1, 6));
    EXPECT_FALSE(IsNodeInUse(tree, 99, -1)); // no such node

    SetNodeInUse(tree, 7, -1, true); // every occurrence of device 7
    EXPECT_TRUE(nodes[4].GetInUse());
    EXPECT_TRUE(nodes[6].GetInUse());
    EXPECT_FALSE(nodes[7].GetInUse());
    EXPECT_TRUE(IsNodeInUse(tree, 7, -1));
    EXPECT_TRUE(IsNodeInUse(tree, -1, 6)); // two levels above the device
    EXPECT_TRUE(IsNodeInUse(tree, -1, 1));
    EXPECT_FALSE(IsNodeInUse(tree, 8, -1));

    // Clearing the device is enough to free map 6 again, so a use below is not left behind as a
    // mark on the domains above.
    SetNodeInUse(tree, 7, -1, false);
    EXPECT_FALSE(IsNodeInUse(tree, -1, 6));
    SetNodeInUse(tree, -1, 9, true); // the domain's own mark
    EXPECT_TRUE(IsNodeInUse(tree, -1, 9));
    EXPECT_TRUE(IsNodeInUse(tree, -1, 2));
    // The mark on map 9 counts for the domains above it, not for the other branch, where device 7
    // is no longer marked.
    EXPECT_FALSE(IsNodeInUse(tree, -1, 4));
}

TEST(NodeIconsTest, IconFilesRegisteredPerModule)
{
    orvtest::TempDir dir;
    plat::Registry reg(plat::Hive::LocalMachine, dir.file("registry.reg"));
    // Made before the key exists, yet it returns the values written later, so the registry is read
    // at each call.
    auto lookup = IconPathsFromRegistry(reg);
    EXPECT_EQ(lookup("1.3.6.1.4.1.32473.1"), ""); // no key
    // The second argument lets the key be created, since it is not there yet.
    ASSERT_TRUE(reg.openKey(kModuleIconPathKey, true));
    reg.writeString("1.3.6.1.4.1.32473.1", "/opt/mod/Switch24.ico");
    // A value that is no text must give an empty path, just like a missing one, and not an error.
    reg.writeInteger("1.3.6.1.4.1.32473.2", 3);
    reg.closeKey();
    EXPECT_EQ(lookup("1.3.6.1.4.1.32473.1"), "/opt/mod/Switch24.ico");
    EXPECT_EQ(lookup("1.3.6.1.4.1.32473.2"), "");
    EXPECT_EQ(lookup("1.3.6.1.4.1.32473.3"), "");
}
