#pragma once
// The SNMP session of a program: turns the selected rows of a descriptor table into one SNMPv1
// Get, GetNext or Set, sends it through the transport, matches the answer or the time-out with
// the request, writes the answered values into the rows and calls the requester back with a
// result record. Everything runs on the thread of the session's message window.
#include "CvExpression.h"
#include "CvStatus.h"
#include "OidDescriptor.h"
#include "SnmpPdu.h"

#include <plat/MessageWindow.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace devlib {

constexpr uint32_t CVM_SNMPRESULT = 33169; // 0x8191, sent by the session to itself
constexpr uint32_t kDefaultTimeout = 1000;
constexpr uint32_t kCloseWaitLimit = 30000;
constexpr int CV_CLOSE_NONE = 0; // the close action that keeps a form open

// The result of one request, valid during the callback only.
struct CvSnmpError {
    int32_t status = 0;
    int32_t row = 0;
    std::string message;
    uint8_t end = 0;
    uint32_t requestId = 0;
    uint16_t pduType = 0;
    int32_t tag = 0;
    std::string agent;
};

using CvResultCallback = std::function<void(const CvSnmpError& result, OidDescriptor* table)>;
using CvIndexDecoder = std::function<void(OidDescriptor& row, std::string& instance)>;
using CvStatusTextEvent = std::function<void(const CvSnmpError& result, const OidDescriptor* table, std::string& text)>;
using CvCloseHandler = std::function<void(int& action)>;

class CvSnmpControl;
struct CvSessionTraits;
// What the OID-bound controls of a variant do their own way (edit rules, row editors, expression
// results); defined with the controls, opaque here.
struct CvControlProfile;

// What tells the session variants of the suite apart: their status texts, the statuses their
// transport failures are reported as, their close wait, the display types they know, and whether
// the session starts and stops the transport itself.
struct CvSessionTraits {
    const StatusTextEntry* statusTexts = kLibraryStatusTexts;
    int32_t parseErrorStatus = CVSNMP_PARSE_ERROR;
    int32_t unexpectedStatus = CVSNMP_UNEXPECTED;
    int32_t badReceiveStatus = CVSNMP_BAD_RECEIVE;
    uint32_t closeWaitLimitMs = kCloseWaitLimit;
    DisplayTypeSupport types;
    bool startsTransport = true;
    // The status-line templates of the visual controls (entries 1 read, 2 Set, 3 request name,
    // 4 time); null: the library's.
    const MessageEntry* statusLines = nullptr;
    // A Set whose answer is stored is reported as a read (never with the "OK!" box).
    bool storeAnswerReportedAsRead = false;
    // The text of the box that confirms a Set; null: "OK!".
    const char* setOkText = nullptr;
    // A table with no row the request carries still goes out, with an empty varbind list.
    bool sendsEmptyRequests = false;
    // The session class of the variant (null: CvSnmpControl); CreateSnmpSession makes it.
    CvSnmpControl* (*create)(const CvSessionTraits& traits) = nullptr;
    // Told where an answer from the agent asked stopped decoding, before its request ends with
    // parseErrorStatus; it may show boxes (the request is no longer pending then).
    void (*reportDecodeFailure)(SnmpDecodeStep step) = nullptr;
    // The controls' variant; null: the library's.
    const CvControlProfile* controls = nullptr;
    // Results name the agent that answered (or was asked); false: their address stays empty.
    bool resultsCarryAgent = true;
    // An answer holding a value of a type SNMPv1 does not have: kept, so that only the row it
    // answers fails, or refused as undecodable (the transport's setting while the session lives).
    SnmpOtherValueTypes otherValueTypes = SnmpOtherValueTypes::Keep;
};

class CvSnmpControl {
public:
    explicit CvSnmpControl(const CvSessionTraits& traits = {});
    virtual ~CvSnmpControl();
    CvSnmpControl(const CvSnmpControl&) = delete;
    CvSnmpControl& operator=(const CvSnmpControl&) = delete;

    // The message text of a result (the status-text event replaces it when set).
    virtual void StatusText(const CvSnmpError& result, const OidDescriptor* table, std::string& text);
    // Decodes an index row's value from the front of an instance suffix and leaves the rest.
    virtual void IndexToValue(OidDescriptor& row, std::string& instance);

    // A dotted IPv4 address (exactly four numbers 0-255) and the two communities. Any other text
    // is refused: the session then has no agent and its requests fail until a valid one is set.
    bool SetAgent(const std::string& agent, const std::string& readCommunity, const std::string& writeCommunity);
    void SetTimeout(uint32_t ms) { timeout_ = ms; }
    uint32_t Timeout() const { return timeout_; }
    void SetBroadcast(uint8_t flag) { broadcast_ = flag; }
    uint8_t Broadcast() const { return broadcast_; }
    void SetStatusTextEvent(CvStatusTextEvent event) { statusTextEvent_ = std::move(event); }

    // Returns the tag used; -1 no request list, -2 no table or no row the type carries, -3 the
    // request couldn't be encoded or sent. A negative tag asks for an automatic one.
    // A GetNext answer in which a row's object lies past its column ends a walk there, unless
    // `columnsApart`: then that row alone gets no value (its `matched` names what was answered)
    // and the others are taken; the answer ends the walk only when every row lies past its column.
    int32_t SendRequest(OidDescriptor* table, const std::string& index, const std::string& subIndex,
                        const std::string& selection, uint16_t pduType, CvResultCallback callback, int32_t tag,
                        uint32_t* requestId = nullptr, CvIndexDecoder decoder = {}, bool keepSelection = false,
                        bool columnsApart = false);
    // One request per data row (with the index rows before it); one result at the end.
    int32_t SendRequestInChunks(OidDescriptor* table, const std::string& index, const std::string& subIndex,
                                const std::string& selection, uint16_t pduType, CvResultCallback callback, int32_t tag,
                                CvIndexDecoder decoder = {}, bool columnsApart = false);
    void RegisterTable(OidDescriptor* table);

    // The parent form's close hook: calls the handler that was there before, then, unless the
    // action keeps the form open, processes messages until no request is outstanding or the
    // close wait has passed.
    void SetSavedCloseHandler(CvCloseHandler handler) { savedClose_ = std::move(handler); }
    void FormClose(int& action);
    // Processes messages until nothing is outstanding or `limitMs` (0: no limit) has passed.
    bool WaitIdle(uint32_t limitMs);

    int Outstanding() const { return outstanding_; }
    plat::WindowHandle Handle() const { return window_->handle(); }
    std::string AgentText() const;
    const CvSessionTraits& Traits() const { return traits_; }

private:
    struct RequestData;
    struct RequestDataEx;
    bool AskWithoutEndedColumn(const RequestData& rd, int errorIndex, bool countDown);
    // The record of a request: what it asks and to whom, and how its answer is handed back.
    static RequestData NewRequestRecord(uint32_t requestId, int32_t tag, uint16_t pduType, OidDescriptor* table,
                                        const std::string& index, const std::string& subIndex, std::string selection,
                                        std::string agent, CvResultCallback callback, CvIndexDecoder decoder,
                                        std::string savedSelection, bool restore);

    plat::LResult Dispatch(uint32_t msg, plat::WParam wParam, plat::LParam lParam);
    void OnSnmpResponse(plat::WParam wParam, plat::LParam lParam);
    void OnSnmpStatus(plat::WParam wParam, plat::LParam lParam);
    void OnChunkResult(const CvSnmpError& result, OidDescriptor* table);
    void Deliver(const RequestData& rd, CvSnmpError& result, OidDescriptor* table);
    void Finish(const RequestData& rd, bool countDown);
    std::string MessageFor(const CvSnmpError& result, const OidDescriptor* table);
    static void RestoreSelection(OidDescriptor* table, const std::string& saved);

    CvSessionTraits traits_;
    std::unique_ptr<plat::MessageWindow> window_;
    CvStatusTextEvent statusTextEvent_;
    CvCloseHandler savedClose_;
    uint8_t agent_[4] = {0, 0, 0, 0};
    std::string agentText_ = "0.0.0.0"; // agent_ as text, made when it is set
    bool agentValid_ = true;
    std::string readCommunity_;
    std::string writeCommunity_;
    uint32_t timeout_ = kDefaultTimeout;
    int32_t tagCounter_ = 0;
    std::list<RequestData> requests_;
    std::list<RequestDataEx> chunks_;
    std::vector<OidDescriptor*> tables_;
    SnmpPduBuilder builder_;
    int outstanding_ = 0;
    uint8_t broadcast_ = 0;
    std::string malformedSender_; // while a malformed answer is reported: who sent it
};

// The program's session and the defaults of its OID-bound controls.
CvSnmpControl* CreateSnmpSession(const std::string& agent, const std::string& readCommunity,
                                 const std::string& writeCommunity, const CvSessionTraits& traits = {});
CvSnmpControl* SnmpSession();
void DestroySnmpSession();
void SetSessionAgent(const std::string& agent);
// The communities later requests of controls without their own use.
void SetSessionCommunities(const std::string& readCommunity, const std::string& writeCommunity);
const std::string& SessionDefaultAgent();
const std::string& SessionDefaultReadCommunity();
const std::string& SessionDefaultWriteCommunity();

} // namespace devlib
