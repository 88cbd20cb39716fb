#pragma once
// The query window's ties to the program that opens it (QueryForm.h), which its set dialogs read
// too: the database, the tree selection, the stored histories, the SNMP layer, and the texts and
// looks that differ between the MIB compiler and the MIB browser.
#include "QueryAgent.h"
#include "QueryTable.h"

#include <plat/Color.h>
#include <plat/db/Database.h>

#include <functional>
#include <memory>
#include <string>

// What the window asks of the program around it.
namespace snmpquery {

struct QueryContext {
    plat::db::Database db;
    // The active tree window's module and selected node; false when there is none.
    std::function<bool(std::string& module, std::string& node)> selection;
    // The current value of a history ("Agent_IP", "Read Community String", "Write Community
    // String") and storing it.
    std::function<std::string(const std::string& key)> loadText;
    std::function<void(const std::string& key, const std::string& text)> saveText;
    // The stored time-out in seconds ("" when none).
    std::function<std::string()> timeoutText;
    // The stored retry count, which the configuration dialog shows ("" or none: the SNMP layer's
    // own).
    std::function<std::string()> retriesText;
    // Before each request the user asks for: the main window takes what the user typed in its
    // fields and it has not taken yet; false (after saying why) keeps the request from being sent.
    std::function<bool()> takeMainFields;
    // The main window's agent address and community fields (empty texts leave a field alone).
    std::function<void(const std::string& agent, const std::string& read, const std::string& write)> mainFields;
    // A new SNMP layer for the window and for each set dialog.
    std::function<std::unique_ptr<snmpquery::SnmpQueryAgent>()> newAgent;
    // Where Print leaves its text file.
    std::string printFolder;
    // What the MIB browser's window does its own way (the defaults are the MIB compiler's).
    const snmpquery::QueryDialect* dialect = &snmpquery::CompilerDialect();
    std::string caption = "Browser Result";
    std::string noSelectionText = "No selected object";
    std::string tableListingText = "Listing data..."; // a reply listed in Table View
    std::string getOkText = "Query OK!";              // a Get listed
    std::string interruptedText = "Query interrupped!";
    std::string setOkText = "Set OK";      // Set Value
    std::string setTableOkText = "Set OK"; // Set Table and Add Table Entry
    std::string emptyFieldsText = "Some checked fields are empty";
    // One status text in place of the count, access mode, port and message panels.
    bool singleStatus = false;
    // Usable up-downs beside the time-out and the poll interval (whose lengths are then free).
    bool upDowns = false;
    // The list's grid lines, else its colour.
    bool gridLines = true;
    plat::TColor listColor = 0;
    // CheckParameters also refuses empty communities.
    bool checkCommunities = false;
    // Set Value lets the write community be edited for its Set.
    bool editableWriteCommunity = false;
    // A Set that cannot be sent is told in the status bar (else in a message box).
    bool sendErrorsToStatus = false;
};

} // namespace snmpquery
