#pragma once
// The MIB browser's "Browse Result" window: the query window the MIB compiler shares with it,
// on the browser's SNMPv1 session and with the browser's texts, status bar, up-downs and rules.
#include <plat/db/Database.h>

#include <functional>
#include <string>

class QLineEdit;
namespace snmpquery {
class Tbrowser_form;
}

namespace maskell {

// What the window takes from the main window.
struct BrowseResultSource {
    plat::db::Database db;
    // The active tree window's module and selected node; false when there is none.
    std::function<bool(std::string& module, std::string& node)> selection;
    // The main window's agent address and community edits.
    QLineEdit* agentEdit = nullptr;
    QLineEdit* readEdit = nullptr;
    QLineEdit* writeEdit = nullptr;
    // Takes what the user typed in the main window's tool bar before a request the user asks for;
    // false when a typed address is not whole (it has said so).
    std::function<bool()> takeToolBar;
    // Where Print leaves its text file.
    std::string baseFolder;
};

// Creates the window for the selected node (view 0 Info, 1 Table View), shown and querying.
snmpquery::Tbrowser_form* OpenBrowseResult(const BrowseResultSource& source, int view);

} // namespace maskell
