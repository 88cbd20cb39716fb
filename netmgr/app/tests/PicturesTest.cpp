// The network manager's pictures on an installation laid out as the install step lays it out: the
// tool bar's buttons and the node icons come from bin/Icons/, a picture the user replaced shows as
// replaced, an unreadable one as its letter picture with the message. The window is also grabbed
// in a real X server (Xvfb) when one is installed.
#include "TestInstallation.h"

#include <netmgr/app/MainForm.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <netmgr/ui/DrawToolForm.h>
#include <plat/Paths.h>
#include <plat/Pictures.h>
#include <plat/db/Database.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QAction>
#include <QImage>
#include <QToolBar>
#include <QToolButton>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace netmgr;
using plat::testing::ScriptedResponder;

namespace {

const std::string kTheme = "/usr/share/icons/Adwaita";

struct Hint {
    const char* button;
    const char* hint;
    int image;
};
const Hint kToolBarHints[] = {
    {"ToolButton3", "Orvanto  Home  Page", 8},    {"UpToolButton", "UP", 9},
    {"SaveToolButton", "Save To Database", 11},   {"ToolButtonRepolling", "Repolling Domain", 0},
    {"ToolButtonAddDomain", "New SubDomain", 1},  {"ToolButtonAddDevice", "Add Device", 2},
    {"ToolButtonRizOvaziler", "MIB Compiler", 7}, {"DiscoverToolButton", "Discover", 10},
    {"FinToolButton", "Find Object", 6},          {"TopoToolButton", "Add Topology", 4},
};

// Pictures compared pixel for pixel in the form pixmaps hold them.
QImage Argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// bin/ with the registry tool, the machine registry and the rendered pictures, and a network
// database with one device so that start-up asks nothing.
struct LaidOutInstallation {
    orvtest::TempDir root;
    plat::db::Database db;

    LaidOutInstallation()
    {
        plat::testing::ensureApplication();
        plat::makeDirs(root.file("bin"));
        EXPECT_EQ(orvtest::run({"cp", ORVREG_PATH, root.file("bin")}).exitCode, 0);
        EXPECT_EQ(orvtest::run({"cp", "-r", std::string(ORV_SOURCE_TREE) + "/install/conf", root.path()}).exitCode, 0);
        setenv("ORV_ROOT", root.path().c_str(), 1);
        setenv("ORV_USER_DIR", root.file("user").c_str(), 1);
        setenv("ORV_RUNTIME_DIR", root.file("run").c_str(), 1);
        auto layout = orvtest::run({"bash", std::string(ORV_SOURCE_TREE) + "/install/registry.sh", root.path()},
                                   std::chrono::minutes(3));
        EXPECT_EQ(layout.exitCode, 0) << layout.err;
        auto pictures = orvtest::run(
            {ORVPICTURES_PATH, std::string(ORV_SOURCE_TREE) + "/install/pictures.txt", kTheme, root.file("bin/Icons")},
            std::chrono::minutes(2));
        EXPECT_EQ(pictures.exitCode, 0) << pictures.err;
        db = OpenNetworkDatabase(root.file("db/NodeInfoDB.mdb"));
        db.execute("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) values "
                   "(1, 167772161, 0, 1, 'core', '1.3.6.1.4.1.32473.1')");
    }
    ~LaidOutInstallation()
    {
        for (const char* v : {"ORV_ROOT", "ORV_USER_DIR", "ORV_RUNTIME_DIR"})
            unsetenv(v);
    }
    std::string icons(const std::string& file) { return root.file("bin/Icons/" + file); }
};

struct Started : netmgrtest::StandInWindow {
    std::vector<std::string>& messages = startMessages;

    // `pictureMessage`: the one message start-up is expected to show.
    explicit Started(LaidOutInstallation& inst, const std::string& pictureMessage = {})
        : StandInWindow(inst.db, pictureMessage)
    {
        EXPECT_EQ(startUnexpected, std::vector<std::string>{});
        form->resize(900, 600);
        plat::testing::processEvents(50);
    }
};

// Share of pure black pixels in a grab.
double BlackShare(const QImage& grab)
{
    const QImage image = grab.convertToFormat(QImage::Format_RGB32);
    long black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            black += (image.pixel(x, y) & 0xFFFFFF) == 0;
    return double(black) / double(std::max(1, image.width() * image.height()));
}

} // namespace

TEST(Pictures, ToolBarAndNodeIconsComeFromTheInstalledPictures)
{
    LaidOutInstallation inst;
    // The user's own picture for a disconnected device, and a damaged favourites picture.
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(inst.icons("Disconnect.ico")), "PNG"));
    ASSERT_TRUE(plat::writeFileAtomic(inst.icons("Favorite.ico"), "not a picture"));

    const std::string message = "Can not load the picture file " + inst.icons("Favorite.ico");
    Started w(inst, message);
    EXPECT_EQ(w.messages, std::vector<std::string>{message});

    for (const Hint& h : kToolBarHints) {
        SCOPED_TRACE(h.button);
        auto* action = w.form->findChild<QAction*>(h.button);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->toolTip().toStdString(), h.hint);
        ASSERT_FALSE(action->icon().isNull());
        const QImage expected = plat::readPicture(inst.icons(fmt::format("ToolBar2-{:02}.png", h.image)));
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(Argb(action->icon().pixmap(20, 20).toImage()), Argb(expected));
        QToolButton* button = nullptr;
        for (auto* bar : w.form->findChildren<QToolBar*>())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                button = b;
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_EQ(button->size(), QSize(28, 26));
    }
    EXPECT_FALSE(w.form->findChild<QAction*>("ToolButtonMibEditor")->isVisible());

    // The drawing tool bar's buttons the same way.
    ASSERT_NE(w.form->DrawToolForm, nullptr);
    const std::pair<const char*, int> drawing[] = {
        {"LineToolButton", 0}, {"DomainToolButton", 1}, {"ToolButton1", 7}, {"MultiToolButton", 8}, {"MoveBtn", 9}};
    for (const auto& [name, image] : drawing) {
        SCOPED_TRACE(name);
        QAction* action = w.form->DrawToolForm->Buttons.at(name);
        const QImage expected = plat::readPicture(inst.icons(fmt::format("DrawTool-{:02}.png", image)));
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(Argb(action->icon().pixmap(20, 20).toImage()), Argb(expected));
        auto* button = qobject_cast<QToolButton*>(w.form->DrawToolForm->DrawToolBar->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_EQ(button->size(), QSize(28, 26));
    }

    ASSERT_GE(w.form->IconList.Count(), BuiltInIconCount);
    for (int i = 0; i < BuiltInIconCount; ++i) {
        const std::string stem = kBuiltInIcons[i].FileStem;
        SCOPED_TRACE(stem);
        const CImageItem* item = w.form->IconList.At(i);
        ASSERT_TRUE(item->GetIcon());
        ASSERT_TRUE(item->GetBitmap());
        if (stem == "Favorite") {
            EXPECT_EQ(Argb(*item->GetIcon()), Argb(plat::letterPicture("Favorite", 32)));
            continue;
        }
        EXPECT_EQ(Argb(*item->GetIcon()), Argb(plat::readPicture(inst.icons(stem + ".ico"))));
        EXPECT_EQ(Argb(*item->GetBitmap()), Argb(plat::readPicture(inst.icons(stem + ".bmp"))));
    }
    EXPECT_EQ(w.form->IconList.At(7)->GetIcon()->pixelColor(16, 16), QColor(Qt::red));

    const QImage grab = w.form->grab().toImage();
    EXPECT_TRUE(plat::testing::grabToPng(*w.form, plat::testing::outputDir() + "/netmgr-pictures-offscreen.png"));
    EXPECT_LT(BlackShare(grab), 0.05);
}

TEST(Pictures, MissingPicturesShowAsLetterPicturesWithoutAMessage)
{
    LaidOutInstallation inst;
    for (const char* file : {"Root.ico", "Root.bmp", "ToolBar2-09.png"})
        ::unlink(inst.icons(file).c_str());
    Started w(inst);
    EXPECT_EQ(w.messages, std::vector<std::string>{});
    EXPECT_EQ(Argb(*w.form->IconList.At(0)->GetIcon()), Argb(plat::letterPicture("Root", 32)));
    auto* up = w.form->findChild<QAction*>("UpToolButton");
    EXPECT_EQ(Argb(up->icon().pixmap(20, 20).toImage()), Argb(plat::letterPicture("UP", 20)));
}

// A fresh installation: its company table names the maker of the suite's modules under their
// enterprise prefix, so their devices go to the maker's company domain; the default communities
// are the owner's alone; the maker's switches, its company domain, the generic SNMP device and
// every other kind of node each show a picture of their own.
TEST(Pictures, FreshInstallationKnowsTheMakerAndTellsItsDevicesApart)
{
    LaidOutInstallation inst;
    const std::string resources = inst.root.file("conf/Resources/");
    CCompanyChain chain;
    chain.ReadCompanyTable(resources + "CompanyIDTab.ini");
    std::ifstream modules(std::string(ORV_SOURCE_TREE) + "/install/modules.txt");
    int listed = 0;
    for (std::string line; std::getline(modules, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::string oid = line.substr(0, line.find('|'));
        const std::string info = line.substr(line.find('|', oid.size() + 1) + 1);
        const std::string maker = info.substr(0, info.find('|')).substr(info.rfind(';', info.find('|')) + 1);
        EXPECT_EQ(chain.FindCompanyName(oid), maker) << oid;
        EXPECT_GT(chain.FindCompanyID(oid), 0) << oid;
        inst.db.execute("insert into DeviceUtilitiesMapTab (OID, DeviceRole, ICON, ModuleName, CompanyName) values "
                        "(:O, 'Switch', :I, :I, :C)",
                        {{"O", oid}, {"I", info.substr(0, info.find(';'))}, {"C", maker}});
        ++listed;
    }
    EXPECT_EQ(listed, 3);
    EXPECT_EQ(chain.FindCompanyName("1.3.6.1.4.1.8072.3.2.10"), "General");
    struct stat st {};
    ASSERT_EQ(::stat((resources + "commstring.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string communities;
    EXPECT_TRUE(plat::readFile(resources + "commstring.ini", communities));
    EXPECT_EQ(communities, "kestro\ntamsone");

    Started w(inst);
    EXPECT_EQ(w.messages, std::vector<std::string>{});
    const auto& names = w.form->CompanyInfo.GetCompanyNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "Corvane"), names.end());
    const NodeIconRegistry& icons = w.form->IconList;
    ASSERT_EQ(icons.Count(), BuiltInIconCount + 1 + listed);
    for (int i = 0; i < icons.Count(); ++i) {
        ASSERT_TRUE(icons.At(i)->GetIcon());
        EXPECT_NE(Argb(*icons.At(i)->GetIcon()), Argb(plat::letterPicture(icons.At(i)->GetName(), 32)))
            << icons.At(i)->GetName();
        for (int j = 0; j < i; ++j)
            EXPECT_NE(Argb(*icons.At(i)->GetIcon()), Argb(*icons.At(j)->GetIcon()))
                << icons.At(i)->GetName() << " and " << icons.At(j)->GetName();
    }
}

// Run in a child process by the next test, with the X platform on an Xvfb display.
TEST(Pictures, GrabbedInARealXServer)
{
    const char* out = std::getenv("ORV_XSERVER_GRAB");
    if (!out)
        GTEST_SKIP() << "runs inside the Xvfb test";
    LaidOutInstallation inst;
    Started w(inst);
    plat::testing::processEvents(300);
    ASSERT_TRUE(plat::testing::grabToPng(*w.form, out));
    EXPECT_LT(BlackShare(w.form->grab().toImage()), 0.05);
}

TEST(Pictures, RealXServer)
{
    if (std::getenv("ORV_XSERVER_GRAB"))
        GTEST_SKIP();
    if (!orvtest::XServer::available())
        GTEST_SKIP() << "Xvfb is not installed";
    orvtest::XServer x(plat::testing::outputDir() + "/netmgr-pictures-xvfb.log");
    ASSERT_TRUE(x.ok()) << x.problem();
    const std::string png = plat::testing::outputDir() + "/netmgr-pictures-xvfb.png";
    ::unlink(png.c_str());
    // The X libraries keep a few allocations to the end of the process: no leak check in the child.
    auto child =
        orvtest::run({"env", "QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display(), "ASAN_OPTIONS=detect_leaks=0",
                      "ORV_XSERVER_GRAB=" + png, plat::programPath(), "--gtest_filter=Pictures.GrabbedInARealXServer"},
                     std::chrono::minutes(2));
    EXPECT_EQ(child.exitCode, 0) << child.out << child.err;
    EXPECT_TRUE(plat::fileExists(png));
}
