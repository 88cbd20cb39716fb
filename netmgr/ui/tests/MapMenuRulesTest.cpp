// The map pop-up menu's rules without a window: what is marked, the background and the clipboards
// in; the map menu's and the main window's items out.
#include <netmgr/ui/logic/MapMenuRules.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

using namespace netmgr::ui;

namespace {

using Names = std::set<std::string>;

// One row of the table below: the facts go in, and the other fields are compared with what the
// rules return.
struct Case {
    const char* what;
    MapMenuFacts facts;
    // False in each row of the table; the second test covers the device menu.
    bool deviceMenu;
    Names shown;                      // the map menu's items shown
    // Holds only items explicitly set to disabled. One whose Enabled is unset doesn't belong here.
    Names disabled;                   // the map menu's items the rules disable
    // Compared as a whole map, so a main window item missing from the result, or one too many,
    // fails the row.
    std::map<std::string, bool> main; // the main window's items, enabled or not
};

// Takes the facts by value, as WithBackground does, so the shared starting facts stay unchanged
// and the calls can be nested.
MapMenuFacts Marked(MapMenuFacts f)
{
    f.Marked = true;
    return f;
}

// Having a background and showing it are separate facts: with shown false the map has a picture
// that is hidden.
MapMenuFacts WithBackground(MapMenuFacts f, bool shown)
{
    f.Background = true;
    f.BackgroundShown = shown;
    return f;
}

} // namespace

TEST(MapMenuRules, ItemsFollowTheMarksTheBackgroundAndTheClipboards)
{
    // A map of four objects; a row of the list pane is on the clipboard.
    MapMenuFacts map;
    map.Objects = 4;
    map.ClipboardNodes = 1;
    MapMenuFacts text = Marked(map), link = Marked(map), shape = Marked(map), network = Marked(map),
                 device = Marked(map);
    // Each of these five sets marks one kind of object, so a row shows what that kind alone adds
    // to the menu.
    text.Texts = 1;
    link.Links = 1;
    shape.Shapes = 1;
    network.Networks = 1;
    device.Devices = 1;
    MapMenuFacts deviceAndShape = device;
    // The extra shape keeps this from being a single marked device, which would open the device
    // menu.
    deviceAndShape.Shapes = 1;
    MapMenuFacts empty = map;
    empty.ClipboardNodes = 0;
    MapMenuFacts copied = empty;
    // Built on the empty clipboard, so the objects copied on the map are the only reason Paste can
    // be shown.
    copied.CopiedObjects = true;
    MapMenuFacts domainCopied = map;
    domainCopied.ClipboardNodes = 2;
    // Two nodes are on the clipboard, yet one being a domain is enough for the rows to expect no
    // Paste.
    domainCopied.ClipboardHasDomain = true;
    MapMenuFacts lone = device;
    lone.Objects = 1;
    MapMenuFacts loneText = text;
    // With a single object there is nothing to restack against, so both restack items are expected
    // disabled in the menu and in the main window.
    loneText.Objects = 1;

    const Names background = {
        "Undo", "Paste", "NewBackgroundPicture", "ModifyBackgroundSize", "RemoveBackgroundPicture", "BackgroundColor",
        "Grid"};
    // Expected whenever no background is shown, even while a marked object hides these two items:
    // shown and enabled are checked apart.
    const Names backgroundOff = {"ModifyBackgroundSize", "RemoveBackgroundPicture"};
    const Names restack = {"BringToFront", "SendToBack"};
    const std::map<std::string, bool> allOn = {{"BringToFront1", true}, {"SendToBack1", true}, {"Grid1", true}};
    // Used where the background is shown, and also for a marked text over a hidden background;
    // with nothing marked, a hidden background leaves Grid1 enabled.
    const std::map<std::string, bool> gridOff = {{"BringToFront1", true}, {"SendToBack1", true}, {"Grid1", false}};
    const std::map<std::string, bool> lonely = {{"BringToFront1", false}, {"SendToBack1", false}, {"Grid1", true}};
    const Case cases[] = {
        {"nothing marked", map, false, background, backgroundOff, allOn},
        {"nothing marked, empty clipboards",
         empty,
         false,
         {"Undo", "NewBackgroundPicture", "ModifyBackgroundSize", "RemoveBackgroundPicture", "BackgroundColor", "Grid"},
         backgroundOff,
         allOn},
        {"nothing marked, objects copied on the map", copied, false, background, backgroundOff, allOn},
        {"nothing marked, a domain on the clipboard",
         domainCopied,
         false,
         {"Undo", "NewBackgroundPicture", "ModifyBackgroundSize", "RemoveBackgroundPicture", "BackgroundColor", "Grid"},
         backgroundOff,
         allOn},
        {"nothing marked, background shown",
         WithBackground(map, true),
         false,
         {"Undo", "Paste", "NewBackgroundPicture", "ModifyBackgroundSize", "RemoveBackgroundPicture",
          "BackgroundColor"},
         {},
         gridOff},
        {"nothing marked, background hidden", WithBackground(map, false), false, background, backgroundOff, allOn},
        {"a text",
         text,
         false,
         {"Copy", "Undo", "Delete", "BringToFront", "SendToBack", "Color", "FontSize"},
         backgroundOff,
         allOn},
        {"a text on a map of one object",
         loneText,
         false,
         {"Copy", "Undo", "Delete", "BringToFront", "SendToBack", "Color", "FontSize"},
         {"BringToFront", "SendToBack", "ModifyBackgroundSize", "RemoveBackgroundPicture"},
         lonely},
        {"a text, background hidden: Grid stays offered",
         WithBackground(text, false),
         false,
         {"Copy", "Undo", "Delete", "BringToFront", "SendToBack", "Color", "FontSize", "Grid"},
         backgroundOff,
         gridOff},
        {"a link",
         link,
         false,
         {"Copy", "Undo", "Delete", "BringToFront", "SendToBack", "Color", "LineStyle"},
         backgroundOff,
         allOn},
        {"a shape",
         shape,
         false,
         {"Copy", "Undo", "Delete", "BringToFront", "SendToBack", "ShapeStyle"},
         backgroundOff,
         allOn},
        {"a network", network, false, {"Copy", "Undo", "Delete", "BringToFront", "SendToBack"}, backgroundOff, allOn},
        {"a device and a shape, background shown",
         WithBackground(deviceAndShape, true),
         false,
         {"Undo", "Delete", "BringToFront", "SendToBack", "Color"},
         {},
         gridOff},
    };
    for (const Case& c : cases) {
        // Puts the row's description into each failure message, since all rows share the same
        // checks.
        SCOPED_TRACE(c.what);
        const MapMenuState state = ComputeMapMenuState(c.facts);
        EXPECT_EQ(state.DeviceMenu, c.deviceMenu);
        Names shown, disabled;
        // Each popup item must be given an explicit shown or hidden, so nothing carries over from
        // the previous opening. ASSERT ends the test before an unset value could be dereferenced.
        for (const std::string& name : MapPopupItemNames()) {
            ASSERT_TRUE(state.Popup.count(name) && state.Popup.at(name).Shown) << name << " left as it was";
            if (*state.Popup.at(name).Shown)
                shown.insert(name);
        }
        // The opposite direction: the rules may not set a popup item that MapPopupItemNames()
        // doesn't list.
        for (const auto& [name, item] : state.Popup) {
            EXPECT_TRUE(std::count(MapPopupItemNames().begin(), MapPopupItemNames().end(), name)) << name;
            if (item.Enabled && !*item.Enabled)
                disabled.insert(name);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(disabled, c.disabled);
        std::map<std::string, bool> main;
        // Main window items may only be enabled or disabled. Shown has to stay unset, so the
        // pop-up rules never hide anything there.
        for (const auto& [name, item] : state.Main) {
            ASSERT_TRUE(item.Enabled) << name;
            main[name] = *item.Enabled;
            EXPECT_FALSE(item.Shown) << name;
        }
        EXPECT_EQ(main, c.main);
    }
}

// A device marked on its own switches DeviceMenu on, whether or not it is the only object on the
// map; the object count affects just the restack items.
TEST(MapMenuRules, OneDeviceOpensTheDeviceMenuInstead)
{
    MapMenuFacts device;
    device.Objects = 4;
    device.Marked = true;
    device.Devices = 1;
    for (bool lone : {false, true}) {
        SCOPED_TRACE(lone ? "the only object" : "one of four");
        device.Objects = lone ? 1 : 4;
        const MapMenuState state = ComputeMapMenuState(device);
        EXPECT_TRUE(state.DeviceMenu);
        // Only the restack items change; every map item is shown again for the next opening.
        for (const std::string& name : MapPopupItemNames())
            EXPECT_EQ(state.Popup.at(name).Shown, true) << name;
        // Enabled is optional, and an unset one equals neither true nor false, so this also checks
        // that the rules set it.
        for (const char* name : {"BringToFront", "SendToBack"})
            EXPECT_EQ(state.Popup.at(name).Enabled, !lone) << name;
        EXPECT_EQ(state.Main.at("BringToFront1").Enabled, !lone);
        EXPECT_EQ(state.Main.at("SendToBack1").Enabled, !lone);
        EXPECT_EQ(state.Main.at("Grid1").Enabled, true);
    }
    // Two devices, or a device with a link, open the map menu.
    MapMenuFacts two = device;
    // Copied after the loop, so Objects is 1 here; the checks below look only at which menu opens
    // and at Copy and Delete.
    two.Devices = 2;
    MapMenuFacts withLink = device;
    withLink.Links = 1;
    for (const MapMenuFacts& f : {two, withLink}) {
        const MapMenuState state = ComputeMapMenuState(f);
        EXPECT_FALSE(state.DeviceMenu);
        // Copy is hidden as soon as a device is among the marked objects, while Delete stays.
        EXPECT_FALSE(*state.Popup.at("Copy").Shown);
        EXPECT_TRUE(*state.Popup.at("Delete").Shown);
    }
}
