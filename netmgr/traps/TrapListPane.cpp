// The trap list pane's commands: sorting, details, clearing, the trap log switch, the trap editor,
// the colour and filter dialogs and the trap view settings file.
#include "TrapForms.h"
#include "TrapReceiver.h"

#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/Paths.h>
#include <plat/Process.h>

#include <QAction>
#include <QHeaderView>
#include <QPalette>
#include <QTabWidget>
#include <QTreeView>

#include <cerrno>

namespace netmgr {

namespace {

std::string TrapIniPath()
{
    return traps::TrapFolderPath() + "/" + traps::kTrapIniName;
}

// Compares byte by byte after lower-casing and gives -1, 0 or 1. When one text is the start of the
// other, the shorter comes first: "Link" against "link up" gives -1.
int CompareText(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast matters: a plain char holding a byte of 0x80 or more can be negative, which
        // tolower does not accept.
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Rows in descending order of a column's text (case-insensitive for ASCII letters).
int CompareTrapRows(const plat::ListItem* a, const plat::ListItem* b, int column)
{
    // The first column is the row's caption and the others are subitems counted from 0, so column
    // 2 reads subItem(1).
    auto text = [column](const plat::ListItem* row) { return column == 0 ? row->caption() : row->subItem(column - 1); };
    // The negation makes the order descending: "10:05" against "09:40" compares as 1 and returns
    // -1, so the later time goes first. Numbers are ordered as text too, "9" above "10".
    return -CompareText(text(a), text(b));
}

} // namespace

void LayOutTrapList(plat::ListView& list)
{
    list.setViewStyle(plat::vsReport);
    list.setRowSelect(true);
    // The order of these calls fixes the column numbers that the sort commands pass: 0, 1 and 2.
    list.addColumn("Time", 150);
    list.addColumn("Receive From", 150);
    list.addColumn("Trap Messages", 400);
    list.reportView()->header()->setStretchLastSection(true);
}

// Call this once: a second call would connect the actions again, and one click would run its
// command twice.
void CTrapd::ConnectCommands()
{
    // The context of the action connections below. Deleting it disconnects them, which must happen
    // before this object goes, because their handlers capture it.
    commands_ = new QObject;
    // Connects one command to several items by name; a name the main window does not know is
    // skipped.
    auto on = [this](std::initializer_list<const char*> names, std::function<void()> run) {
        for (const char* name : names)
            if (QAction* a = main_.Item(name))
                QObject::connect(a, &QAction::triggered, commands_, run);
    };
    on({"TrapEditor1", "TrapEditor2"}, [this] { TrapEditorClick(); });
    on({"Clear1", "Clear2"}, [this] { ClearTrapList(); });
    on({"Time1", "Time2"}, [this] { SortTrapList(0); });
    on({"ReceiveFrom1", "ReceiveFrom2"}, [this] { SortTrapList(1); });
    on({"Messages1", "Messages2"}, [this] { SortTrapList(2); });
    on({"TrapViewProperties1", "TrapViewProperties2"}, [this] { TrapViewPropertiesClick(); });
    on({"TrapViewFilters1", "TrapViewFilters2"}, [this] { TrapViewFiltersClick(); });
    on({"LogOn1", "LogOn2"}, [this] { LogOnClick(); });
    on({"LogOff1", "LogOff2"}, [this] { LogOffClick(); });
    on({"Viewlog1", "ViewLog2"}, [this] { ViewLogClick(); });
    on({"TrapMailSMTPSetting1", "TrapMailSMTPSetting2"}, [this] { main_.TrapMailSMTPSetting1Click(); });
    on({"TrapMailSetting1", "TrapMailSetting2"}, [this] { main_.TrapMailSetting1Click(); });
    if (!ListView)
        return;
    ListView->OnColumnClick = [this](QObject*, int column) { SortTrapList(column); };
    ListView->OnDblClick = [this](QObject*) { TrapListViewDblClick(); };
    // Reads ViewSettings whenever a row asks for its colours, so a repaint is enough to show a
    // changed setting. False means that no colours were set for the row here.
    ListView->OnItemColors = [this](const plat::ListItem* row, plat::TColor& font, plat::TColor& brush) {
        const CTrapData* record = RecordOf(row);
        return record && traps::TrapRowColors(ViewSettings, record->TrapType, font, brush);
    };
}

void CTrapd::ReadTrapViewSettings()
{
    std::string content;
    std::string error;
    // The errno test below relies on this call's value, so nothing that could change errno may
    // come in between.
    const bool read = plat::readFile(TrapIniPath(), content, &error);
    ViewSettings = read ? traps::ParseTrapViewSettings(content) : traps::TrapViewSettings{};
    // A file there that may not be read is named (a missing one is not).
    if (!read && errno != ENOENT)
        plat::ShowMessage(error);
}

void CTrapd::WriteTrapViewSettings()
{
    // Not saved, without a message, when the file cannot be written; a file there that may not be
    // read (said at start) is left as it is.
    std::string content;
    // The read is only a probe and its content is dropped. ENOENT passes, so that the first save
    // can create the file.
    if (!plat::readFile(TrapIniPath(), content) && errno != ENOENT)
        return;
    plat::makeDirs(traps::TrapFolderPath());
    // The text is built from ViewSettings alone; nothing of the old file is merged in.
    plat::writeFileAtomic(TrapIniPath(), traps::FormatTrapViewSettings(ViewSettings));
}

// Sorting the same column again gives the same descending order; there is no toggle.
void CTrapd::SortTrapList(int column)
{
    ListView->customSort(
        [column](const plat::ListItem* a, const plat::ListItem* b) { return CompareTrapRows(a, b, column); });
}

void CTrapd::TrapListViewDblClick()
{
    const CTrapData* record = RecordOf(ListView->selected());
    if (!record)
        return;
    // Allocated on the heap because the window is not modal and outlives this call; DetailWindows
    // keeps the pointer.
    auto* details = new TTrapMessage(main_.Window());
    DetailWindows.push_back(details);
    details->ShowRecord(*record);
    details->showForm();
}

// Keeps the on and off items opposite in both menus. setChecked does not emit triggered, so the
// click handlers are not run again from here.
void CTrapd::ShowLogSwitch(bool on)
{
    for (const char* name : {"LogOn1", "LogOn2"})
        if (QAction* a = main_.Item(name))
            a->setChecked(on);
    for (const char* name : {"LogOff1", "LogOff2"})
        if (QAction* a = main_.Item(name))
            a->setChecked(!on);
}

void CTrapd::LogOnClick()
{
    ShowLogSwitch(true);
    SetLog(true);
}

void CTrapd::LogOffClick()
{
    ShowLogSwitch(false);
    SetLog(false);
}

void CTrapd::ViewLogClick()
{
    std::string error;
    const std::string log = plat::resolvePath(traps::kTrapLogFolder) + "/" + traps::kTrapLogName;
    if (plat::startCommand(plat::Command::TextEditor, log, &error) < 0)
        main_.AddMessage(error);
}

void CTrapd::FillTrapEditor(TtrapEditForm& editor)
{
    if (editor.Fill()) {
        editor.showModal();
        return;
    }
    // Nothing to edit: the editor is not shown, and the pane says why.
    main_.AddMessage("Trap Editor: no trap definitions to edit (no .trf file was loaded from " +
                     traps::TrapFolderPath() + ")");
}

void CTrapd::TrapEditorClick()
{
    // The editor works on TrapModules itself, not on a copy, and lives only until the modal call
    // returns.
    TtrapEditForm editor(main_.Window(), TrapModules,
                         [this](const traps::CTrapModule& m) { return WriteTrapModule(m); });
    FillTrapEditor(editor);
}

// Accepted colours go straight into ViewSettings, so the file is written however the dialog was
// closed. The inner block destroys the dialog before that.
void CTrapd::TrapViewPropertiesClick()
{
    {
        const QPalette& list = ListView->palette();
        TTrapProperties_Form dialog(
            main_.Window(), ViewSettings, [this] { ListView->repaintItems(); },
            plat::fromQColor(list.color(QPalette::Text)), plat::fromQColor(list.color(QPalette::Base)));
        dialog.showModal();
    }
    WriteTrapViewSettings();
}

void CTrapd::TrapViewFiltersClick()
{
    {
        TForm_Filter2 dialog(main_.Window());
        // The dialog keeps pointers to these two lists, so they must outlive it.
        dialog.SetIPList(ViewSettings.IpFilters);
        dialog.SetOIDList(ViewSettings.OidFilters);
        dialog.showModal();
    }
    WriteTrapViewSettings();
    if (QTabWidget* pages = main_.BottomPages(); pages && pages->count() > 1) {
        // Selecting the page already shown emits no change signal. Going through page 0 makes page
        // 1 signal a change even when it was current, and leaves the trap list in front.
        pages->setCurrentIndex(0);
        pages->setCurrentIndex(1);
    }
}

} // namespace netmgr
