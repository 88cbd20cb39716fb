#pragma once
// The "Get Walk" window: walks the agent's objects below one MIB node with synchronous get-bulk
// requests (GetNext for SNMPv1) on a session of its own, listing each object's OID and value,
// until the subtree or the agent's MIB ends, the user presses Stop, or a request fails. The agent
// address comes from the program's agent box, everything else from the request settings the
// program hands it; the start OID is the node's row in the module's object table.
#include <mib/snmptools/snmpreq/CvSNMPSession.h>
#include <plat/Form.h>
#include <plat/ListView.h>
#include <plat/db/Database.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPushButton;
namespace plat {
class StatusBar;
}

namespace snmpwalk {

// What the walk asks of the program around it.
struct WalkContext {
    std::function<std::string()> agentText; // the agent address box
    cvsnmp::CvSNMPDefaults snmp;            // version, port, communities, SNMPv3 user and context
    // The active tree window's module and selected node; false when there is none.
    std::function<bool(std::string& module, std::string& node)> selection;
    plat::db::Database db;
};

class TWalk_Form : public plat::Form {
    Q_OBJECT
public:
    enum State { Finished = 0, Walking = 1, Failed = 2, Stopped = 3 };

    TWalk_Form(QWidget* owner, WalkContext context);
    ~TWalk_Form() override;

    plat::ListView* ListView1 = nullptr;
    plat::StatusBar* StatusBar1 = nullptr;
    QPushButton* BT_Stop = nullptr;
    QPushButton* BT_Close = nullptr;

    int walkState() const { return walkState_; }
    bool walkRunning() const { return walkRunning_; }
    // The walk has been started and has returned.
    bool walked() const { return activated_ && !inWalk_ && !walkPending_; }
    std::uint32_t ObjectLimit = 100000000;

    // The walk (run by the first activation).
    void RunWalk();
    // The window's owner goes away: the window is freed once its walk has returned.
    void OwnerClosing();

private:
    // Shows the text in the panel, then the row count in panel 0 (after the rows not yet listed).
    void ShowWalkStatus(int panel, const std::string& text);
    // Lists the rows received since the list last took some in, and their count.
    void ShowRows();
    // Widens the Value column to the longest value among the rows about to be listed, so each
    // is seen whole (the list scrolls sideways).
    void WidenValueColumn();
    bool LookupStartOid(const std::string& node, std::string& oid);
    void Fail();

    // The walk's steps: its start OID, its session, its SNMPv3 engine, then request after request
    // until it ends.
    struct Walk;
    bool ResolveStart(Walk& walk);
    bool OpenSession(Walk& walk);
    bool StartEngine(snmppp::Snmp& session, const cvsnmp::CvSNMPSecurity& sec);
    void WalkAnswers(Walk& walk);
    // One request and its answer; false when the walk ended (or the window is gone).
    bool WalkOn(Walk& walk);
    // Handles the window's pending messages when it is time to; false when the window is gone.
    bool HandleEvents(Walk& walk);
    // Lists the answer's objects; false when the walk ended with it.
    bool ListAnswer(Walk& walk);
    // The walk ended with a failed request (or one that the user stopped).
    void EndWithStatus(const Walk& walk, int status);
    void End(State state);

    WalkContext ctx_;
    int walkState_ = Finished;
    bool walkRunning_ = false;
    bool activated_ = false;
    bool inWalk_ = false;
    bool walkPending_ = false;
    bool freeAfterWalk_ = false;
    // Rows received that the list has not taken in yet: it takes them in a few at a time.
    std::vector<plat::NewListItem> pendingRows_;
};

} // namespace snmpwalk
