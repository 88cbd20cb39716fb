/*
 * Works out a topology map's pop-up menu in one pass over the facts: every item starts shown, and
 * the steps then hide, show, enable or disable items by name. Later steps override earlier ones,
 * so their order is part of the rules. The main window's matching items are set alongside, and a
 * single marked device ends the pass early.
 */
#include "MapMenuRules.h"

#include <initializer_list>

namespace netmgr::ui {

const std::vector<std::string>& MapPopupItemNames()
{
    static const std::vector<std::string> names = {
        "Copy",
        "Paste",
        "Undo",
        "Delete",
        "BringToFront",
        "SendToBack",
        "Color",
        "FontSize",
        "LineStyle",
        "ShapeStyle",
        "Shape",
        "NewBackgroundPicture",
        "ModifyBackgroundSize",
        "RemoveBackgroundPicture",
        "BackgroundColor",
        "Grid",
    };
    return names;
}

MapMenuState ComputeMapMenuState(const MapMenuFacts& f)
{
    MapMenuState out;
    auto show = [&](const char* name, bool on) { out.Popup[name].Shown = on; };
    auto enable = [&](const char* name, bool on) { out.Popup[name].Enabled = on; };
    auto mainItem = [&](const char* name, bool on) { out.Main[name].Enabled = on; };

    for (const std::string& name : MapPopupItemNames())
        out.Popup[name].Shown = true;
    enable("BringToFront", true);
    enable("SendToBack", true);
    mainItem("BringToFront1", true);
    mainItem("SendToBack1", true);
    mainItem("Grid1", true);

    // The number of marked objects of all kinds. "Exactly one text and nothing else" is thus Texts
    // == 1 && n == 1; a text and a link give n = 2 and neither FontSize nor LineStyle.
    const int n = f.Texts + f.Links + f.Shapes + f.Networks + f.Devices;
    const bool backgroundShown = f.Background && f.BackgroundShown;
    // Nothing to restack on a map of one object.
    if (f.Objects <= 1) {
        enable("BringToFront", false);
        enable("SendToBack", false);
        mainItem("BringToFront1", false);
        mainItem("SendToBack1", false);
    }
    if (f.Devices == 1 && n == 1) {
        out.DeviceMenu = true;
        return out;
    }
    // Also true with nothing marked, as 0 == 0. Two shapes give 2 == 2 and hide Color; two shapes
    // and a text give 2 against 3 and keep it.
    if (f.Shapes == n || f.Networks > 0)
        show("Color", false);
    show("FontSize", f.Texts == 1 && n == 1);
    show("LineStyle", f.Links == 1 && n == 1);
    show("ShapeStyle", f.Shapes == 1 && n == 1);
    show("Shape", false);
    // A copied domain rules pasting out even when the map's own clipboard holds objects.
    if ((!f.CopiedObjects && f.ClipboardNodes == 0) || f.ClipboardHasDomain)
        show("Paste", false);
    if (f.Background && !backgroundShown) {
        enable("RemoveBackgroundPicture", false);
        enable("ModifyBackgroundSize", false);
        show("Grid", n == 0);
    }
    if (!f.Marked) {
        for (const char* name :
             {"Copy", "Delete", "BringToFront", "SendToBack", "FontSize", "Color", "LineStyle", "ShapeStyle"})
            show(name, false);
        for (const char* name :
             {"NewBackgroundPicture", "RemoveBackgroundPicture", "ModifyBackgroundSize", "BackgroundColor", "Grid"})
            show(name, true);
        // Only enabled here; whether Paste is shown was settled above by the clipboards.
        enable("Paste", true);
    } else {
        for (const char* name : {"NewBackgroundPicture", "BackgroundColor", "Grid", "Paste", "RemoveBackgroundPicture",
                                 "ModifyBackgroundSize"})
            show(name, false);
        mainItem("Grid1", false);
    }
    if (f.Devices > 0)
        show("Copy", false);
    if (backgroundShown) {
        show("Grid", false);
        // Reading Shown is valid because the loop at the start has set it for each pop-up item.
        mainItem("Grid1", false);
    } else if (*out.Popup["Grid"].Shown) {
        mainItem("Grid1", true);
    }
    if (!f.Background) {
        enable("RemoveBackgroundPicture", false);
        enable("ModifyBackgroundSize", false);
        // Without a picture this overrides the Grid1 setting made for marked objects: one marked
        // text turns it off above, and it is on again here.
        mainItem("Grid1", true);
    } else if (backgroundShown) {
        enable("RemoveBackgroundPicture", true);
        enable("ModifyBackgroundSize", true);
    } else {
        enable("RemoveBackgroundPicture", false);
        enable("ModifyBackgroundSize", false);
        show("Grid", true);
    }
    return out;
}

} // namespace netmgr::ui
