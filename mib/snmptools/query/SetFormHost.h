#pragma once
// What a set dialog asks of the query window that opens it: the window's context and request
// settings, a new SNMP layer, the selected row with the record of its values, its status line and
// its write community.
#include "QueryAgent.h"
#include "QueryContext.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace snmpquery {

class SetFormHost {
public:
    virtual ~SetFormHost() = default;

    virtual const QueryContext& context() const = 0;
    // The settings of the window's requests and a new SNMP layer to send through.
    virtual QuerySettings Settings() const = 0;
    virtual std::unique_ptr<SnmpQueryAgent> NewAgent() const = 0;
    // The SNMP version of the window's requests (0 v1, 1 v2c, 3 v3).
    virtual int agentVersion() const = 0;
    // How long a reply to a request sent with these settings may take at most, in ms.
    virtual int ReplyWaitMs(const QuerySettings& sent) const = 0;
    // The cell texts of the selected row (column 0 is the caption), empty when none.
    virtual std::vector<std::string> SelectedCells() const = 0;
    // The record of the selected row's values, cell by cell (without the instance cell of a
    // Table View row), empty when none.
    virtual std::vector<QueryVar> SelectedRecord() const = 0;
    // A text in a panel of the window's status bar.
    virtual void ShowStatus(int panel, const std::string& text) = 0;
    // The write community the window shows (a Set Value changed it).
    virtual void SetWriteCommunity(const QString& text) = 0;
};

} // namespace snmpquery
