#pragma once
// The MIB browser's SNMP layer under the shared query window and set dialogs: its SNMPv1 session
// (the device library's older session) sending the window's rows as descriptor rows. A query
// window makes one session; the set dialogs it opens send through the same one.
#include <devlib/core/CvSnmpControl.h>
#include <mib/snmptools/query/QueryAgent.h>

#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace maskell {

// One session and the descriptor tables registered with it (which outlive it: the session frees
// their value texts when it goes).
class BrowserSessionShare {
public:
    BrowserSessionShare();
    ~BrowserSessionShare();
    devlib::CvSnmpControl& session() { return *session_; }

    // The rows of one requester, rebuilt for each request.
    struct Rows {
        std::deque<std::string> texts;
        std::vector<std::vector<devlib::OidLabel>> labels;
        std::vector<devlib::OidDescriptor> table; // ends with the end row
    };
    // Rows with room for `n` entries: `reuse` when it has that many, else new ones.
    Rows* RowsFor(Rows* reuse, std::size_t n);

private:
    std::list<std::unique_ptr<Rows>> rows_;
    std::unique_ptr<devlib::CvSnmpControl> session_;
};

class BrowserQueryAgent : public snmpquery::SnmpQueryAgent {
public:
    explicit BrowserQueryAgent(std::shared_ptr<BrowserSessionShare> share);
    ~BrowserQueryAgent() override;

    void Get(const std::vector<snmpquery::QueryVar>& vars, snmpquery::ItemKind kind, int keyCount,
             const snmpquery::QuerySettings& settings, snmpquery::QueryDone done) override;
    void Next(snmpquery::QueryDone done) override;
    void Set(const std::vector<snmpquery::QueryVar>& vars, snmpquery::ItemKind kind, int keyCount,
             const snmpquery::QuerySettings& settings, snmpquery::QueryDone done) override;
    int attempts() const override { return 1; }
    int version() const override { return 0; }
    int port() const override { return 161; }

private:
    void Prepare(const std::vector<snmpquery::QueryVar>& vars, const std::string& suffix,
                 const snmpquery::QuerySettings& settings, bool set);
    void Send(std::uint16_t pduType, const std::string& index, const std::string& subIndex, snmpquery::QueryDone done);
    // Asks a walk's next step of the columns that have not ended, from the row listed last.
    void SendStep(snmpquery::QueryDone done);
    void OnResult(const devlib::CvSnmpError& result, std::int32_t tag);
    // Takes a walk step's answer (plat::TableWalkStep): false when the walk ends with it, its
    // code and text in `reply`; else `row_` is the step's row and `cells_` where each column
    // stands.
    bool TakeStep(snmpquery::QueryReply& reply);

    std::shared_ptr<BrowserSessionShare> share_;
    std::shared_ptr<int> alive_;
    BrowserSessionShare::Rows* rows_ = nullptr;
    std::vector<snmpquery::QueryEntry> entries_;
    snmpquery::ItemKind kind_ = snmpquery::ItemKind::Scalars;
    std::uint16_t pduType_ = 0;
    std::int32_t tag_ = 0;   // the request whose result is awaited
    bool firstReply_ = true; // no reply of this query has been listed yet
    // A walk of table columns: the columns it asks (readable and chosen), those that have ended,
    // the row listed last (empty before the first), and after each step where every column stands
    // (plat::TableWalkStep::Cell) with the object it answered.
    std::vector<char> walked_, ended_;
    std::string row_;
    std::vector<std::uint8_t> cells_;
    std::vector<std::string> answered_;
    snmpquery::QueryDone done_;
};

} // namespace maskell
