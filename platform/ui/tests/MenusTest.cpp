/*
 * Checks how buildMenu turns a flat table of rows into a menu tree: it builds small menus,
 * compares captions, names and states, and triggers actions to see the handlers run. The actions
 * come back in row order, and named ones also through a map. Tables that don't fit the widget or
 * their own levels must be refused with an exception.
 */
#include <plat/Menus.h>
#include <plat/testing/GuiTest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace plat::menu;
using plat::MenuEntry;

class MenusTest : public ::testing::Test {
protected:
    // QMenu and QMenuBar are widgets and need the application object first.
    void SetUp() override { plat::testing::ensureApplication(); }
};

// Takes a QWidget because actions() is defined there, so menu bars and menus both work. Hidden
// actions are listed as well, which is why "b.mib" is expected below.
QStringList captions(const QWidget* menu)
{
    QStringList out;
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QString("-") : a->text());
    return out;
}

// Rows go where their level says, back up to a shallower level after a submenu, and keep their
// names, shortcuts and states; the returned actions follow the rows.
TEST_F(MenusTest, RowsFormTheTreeTheirLevelsDescribe)
{
    QMenuBar bar;
    int clicks = 0;
    const MenuEntry rows[] = {
        {0, "File1", "&File", {}, kSubmenu},    {1, "Open1", "&Open...", [&] { ++clicks; }, 0, "Ctrl+O"},
        {1, "Recent1", "Recent", {}, kSubmenu}, {2, "A1", "a.mib"},
        {2, "B1", "b.mib", {}, kHidden},        {1, "N1", "-"},
        {1, nullptr, "Exit", {}, kDisabled},    {0, nullptr, "&View", {}, kSubmenu | kDisabled},
        {1, "Grid1", "Grid", {}, kChecked},     {1, "Ruler1", "Ruler", {}, kCheckable},
    };
    plat::MenuActions byName;
    const std::vector<QAction*> actions = plat::buildMenu(&bar, rows, &byName);

    // The tests below index actions by row number, so the counts must match first.
    ASSERT_EQ(actions.size(), std::size(rows));
    EXPECT_EQ(captions(&bar), QStringList({"&File", "&View"}));
    QMenu* file = actions[0]->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->objectName(), "File1");
    EXPECT_EQ(captions(file), QStringList({"&Open...", "Recent", "-", "Exit"}));
    EXPECT_EQ(captions(actions[2]->menu()), QStringList({"a.mib", "b.mib"}));
    EXPECT_FALSE(byName.at("B1")->isVisible());
    EXPECT_TRUE(byName.at("N1")->isSeparator());
    EXPECT_FALSE(actions[6]->isEnabled());
    EXPECT_TRUE(actions[6]->objectName().isEmpty());
    EXPECT_FALSE(actions[7]->isEnabled());
    EXPECT_EQ(byName.at("Open1")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(byName.at("Open1")->objectName(), "Open1");
    EXPECT_TRUE(byName.at("Grid1")->isChecked());
    EXPECT_TRUE(byName.at("Ruler1")->isCheckable());
    EXPECT_FALSE(byName.at("Ruler1")->isChecked());
    // Of the ten rows two have a null name and stay out of the map.
    EXPECT_EQ(byName.size(), 8u);

    byName.at("Open1")->trigger();
    EXPECT_EQ(clicks, 1);
}

// A checkable row toggles on its click, unless its handler is the one to set the mark.
TEST_F(MenusTest, CheckMarkIsQtsOrTheHandlers)
{
    for (plat::MenuChecks checks : {plat::MenuChecks::Toggle, plat::MenuChecks::ByHandler}) {
        QMenu popup;
        bool markSeen = false;
        QAction* item = nullptr;
        // The handler captures item by reference: it is still null here and gets its value from
        // buildMenu, before the trigger.
        const MenuEntry rows[] = {{0, "Log1", "Log", [&] { markSeen = item->isChecked(); }, kCheckable}};
        item = plat::buildMenu(&popup, rows, nullptr, checks).front();
        item->trigger();
        const bool toggled = checks == plat::MenuChecks::Toggle;
        EXPECT_EQ(item->isChecked(), toggled);
        // With Toggle the mark has already changed when the handler runs; with ByHandler it is
        // still as it was.
        EXPECT_EQ(markSeen, toggled);
    }
}

TEST_F(MenusTest, RowWithoutItsSubmenuIsRefused)
{
    QMenu popup;
    // Row B is one level deeper, but row A lacks kSubmenu, so there is no menu to hold it.
    const MenuEntry skips[] = {{0, "A", "A"}, {1, "B", "B"}};
    EXPECT_THROW(plat::buildMenu(&popup, skips), std::invalid_argument);
    QWidget notAMenu;
    const MenuEntry one[] = {{0, "A", "A"}};
    EXPECT_THROW(plat::buildMenu(&notAMenu, one), std::invalid_argument);
}

} // namespace
