#pragma once
// What the query window and its set dialogs ask of an SNMP layer: a Get of scalars or listed
// OIDs, a GetNext walk of table columns one row per reply, and a Set. The MIB compiler answers
// with its request layer (CvSNMPQueryAgent below); the MIB browser with its own session.
#include "QueryTable.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace snmpquery {

// Where a variable's value comes from. A Set carries only values read whole in a type their
// syntax shows or typed by the user: an unknown value is never sent, nor a text in its place.
enum class ValueOrigin : std::uint8_t {
    Unknown = 0, // not read, or the agent answered another type or no value
    Read = 1,
    Typed = 2,
};

// A variable of a request: the entry it stands for, and its value text (a Set's value to send, a
// reply's value received) with the OID received, and where the value comes from.
struct QueryVar {
    QueryEntry entry;
    std::string value;
    std::string receivedOid;
    std::string instance; // what follows the entry's OID in the OID received
    ValueOrigin origin = ValueOrigin::Unknown;
    // Why an unknown value is unknown: what the agent answered in its place ("INTEGER answered",
    // "noSuchInstance answered"), "no value in this row", "not read".
    std::string unknown = "not read";
};

// Whether a Set may carry the variable's value.
inline bool Carried(const QueryVar& v)
{
    return v.origin != ValueOrigin::Unknown;
}

// How a request treats its variables.
enum class ItemKind : std::uint8_t {
    Scalars = 0,  // OID + ".0"
    AsListed = 1, // the OIDs as they are
    Columns = 2,  // table columns: walked with GetNext; a Set builds the instance from the index values
};

struct QuerySettings {
    std::string agent;
    std::string readCommunity;
    std::string writeCommunity;
    int timeout = 200; // hundredths of a second
    int retries = -1;  // times a request is sent again after a time-out; -1: the SNMP layer's own
};

struct QueryReply {
    int code = 0;
    std::string text;     // the error text when code is not 0
    bool finished = true; // a walk has left the table
    std::vector<QueryVar> vars;
};

// The reply is the handler's: a window keeps its values without copying them.
using QueryDone = std::function<void(QueryReply)>;

class SnmpQueryAgent {
public:
    virtual ~SnmpQueryAgent() = default;
    // Starts a Get (scalars, listed OIDs) or the first step of a walk (columns) of the readable
    // variables; `Next` continues a walk from the OIDs last received. `done` follows once per
    // reply, from the event loop. Errors before sending are raised as std::exception, with the
    // text to show.
    virtual void Get(const std::vector<QueryVar>& vars, ItemKind kind, int keyCount, const QuerySettings& settings,
                     QueryDone done) = 0;
    virtual void Next(QueryDone done) = 0;
    // Sends a Set of the writable variables not marked invalid whose values are known (Carried):
    // an unknown one is left out whatever its flags say.
    virtual void Set(const std::vector<QueryVar>& vars, ItemKind kind, int keyCount, const QuerySettings& settings,
                     QueryDone done) = 0;
    // How many times a request is sent before it times out.
    virtual int attempts() const = 0;
    // The version and port the window reports ("SNMP V1", "SNMP V2c", "SNMP V3").
    virtual int version() const = 0;
    virtual int port() const = 0;
};

// The MIB compiler's request layer: every request starts from the settings `defaults` gives when
// it is made (the program's settings of the moment), then takes the agent address, communities
// and time-out given.
class CvSNMPQueryAgent : public QObject, public SnmpQueryAgent {
    Q_OBJECT
public:
    explicit CvSNMPQueryAgent(std::function<cvsnmp::CvSNMPDefaults()> defaults);
    ~CvSNMPQueryAgent() override;
    void Get(const std::vector<QueryVar>& vars, ItemKind kind, int keyCount, const QuerySettings& settings,
             QueryDone done) override;
    void Next(QueryDone done) override;
    void Set(const std::vector<QueryVar>& vars, ItemKind kind, int keyCount, const QuerySettings& settings,
             QueryDone done) override;
    int attempts() const override;
    int version() const override;
    int port() const override;

private:
    void Prepare(const std::vector<QueryVar>& vars, ItemKind kind, int keyCount, const QuerySettings& settings,
                 bool set);
    static void Completion(QObject* owner, cvsnmp::CvSNMPError* error, cvsnmp::CvSNMPVarList* list);

    std::function<cvsnmp::CvSNMPDefaults()> defaults_;
    std::unique_ptr<cvsnmp::CvSNMPRequest> request_;
    std::vector<QueryEntry> entries_;
    QueryDone done_;
};

} // namespace snmpquery
