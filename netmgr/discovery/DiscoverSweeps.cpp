// The engine's sweeps: the Vadra broadcast, ICMP echoes and SNMP GetNexts to the limited and the
// classful directed broadcasts, the SNMP probes of the echo answerers, the first-run discovery and
// the poll of one device.
#include "DiscoverEngine.h"
#include "PingControl.h"

#include <netmgr/core/data/NetAddress.h>
#include <netmgr/discovery/probe/CvVadraControl.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/MessageWindow.h>
#include <plat/Rtl.h>
#include <plat/TreeView.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include <strings.h>

namespace netmgr::discovery {

namespace {

bool SameAddress(const std::string& a, const std::string& b)
{
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

bool WholeAnswer(const devlib::OidDescriptor* table)
{
    if (!table || !table->oid)
        return false;
    for (const devlib::OidDescriptor* r = table; r->oid; ++r)
        if (!RowAnswered(*r) || !devlib::AnsweredInType(*r))
            return false;
    return true;
}

bool RowAnswered(const devlib::OidDescriptor& row)
{
    return row.oid && row.matched && row.value && *row.matched == row.oid;
}

namespace {

// A dotted OID as numbers; empty when a part is no number.
std::vector<uint32_t> OidNumbers(const std::string& text)
{
    std::vector<uint32_t> out;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t dot = std::min(text.find('.', at), text.size());
        const std::string part = text.substr(at, dot - at);
        if (part.empty() || part.size() > 10 || part.find_first_not_of("0123456789") != std::string::npos)
            return {};
        const unsigned long long n = std::stoull(part);
        if (n > 0xFFFFFFFFULL)
            return {};
        out.push_back(static_cast<uint32_t>(n));
        at = dot + 1;
    }
    return out;
}

// The object a row was last answered with, as the agent named it.
std::string AnsweredName(const devlib::OidDescriptor& row)
{
    return (row.matched ? *row.matched : std::string()) +
           (row.instance && !row.instance->empty() ? "." + *row.instance : std::string());
}

std::string RowName(const devlib::OidDescriptor& row)
{
    return row.name ? row.name : row.oid;
}

// "1.3.6.1.2.1.1.1.0 as INTEGER for System Description": the row holds its object, of another type.
std::string WrongType(const devlib::OidDescriptor& row)
{
    return AnsweredName(row) + " as " + devlib::ValueTagName(row.answeredType) + " for " + RowName(row);
}

} // namespace

std::string RefusedSystemAnswer(const devlib::CvSnmpError& result, const devlib::OidDescriptor* table)
{
    if (result.status == devlib::CVSNMP_PARSE_ERROR)
        return "malformed answer";
    if (result.status != 0) {
        // A value its row could not show: of another type, or of its type and a size it never has.
        if (result.status == devlib::CVSNMP_BAD_VALUE_TYPE && table && result.row >= 0 &&
            result.row < devlib::CountDescriptors(table)) {
            const devlib::OidDescriptor& row = table[result.row];
            if (RowAnswered(row) && row.answeredType != 0 && !devlib::AnsweredInType(row))
                return WrongType(row);
        }
        return result.message.empty() ? "status " + std::to_string(result.status) : result.message;
    }
    if (!table || !table->oid)
        return "no rows";
    const bool getNext = result.pduType == devlib::SNMP_PDU_GETNEXT;
    auto fits = [&](const devlib::OidDescriptor& row) {
        // The system group's objects are scalars: a GetNext of one answers its instance 0.
        const bool scalar = std::string_view(row.oid).starts_with("1.3.6.1.2.1.1.");
        return RowAnswered(row) && devlib::AnsweredInType(row) &&
               (!getNext || !scalar || (row.instance && *row.instance == "0"));
    };
    const devlib::OidDescriptor* r = table;
    while (r->oid && fits(*r))
        ++r;
    if (!r->oid)
        return {};
    // The row the answer stopped at: later rows may hold what an earlier answer left there.
    const std::string named = AnsweredName(*r);
    if (RowAnswered(*r) && !devlib::AnsweredInType(*r))
        return WrongType(*r);
    // The last row, sysServices, is one an agent need not serve: a GetNext then answers the object
    // after it.
    const bool last = !r[1].oid;
    if (last && getNext && !RowAnswered(*r)) {
        const std::vector<uint32_t> asked = OidNumbers(r->oid), answered = OidNumbers(named);
        if (!answered.empty() &&
            std::lexicographical_compare(asked.begin(), asked.end(), answered.begin(), answered.end()))
            return {};
    }
    return (named.empty() ? std::string("nothing") : named) + " for " + RowName(*r);
}

bool FaultyAnswer(int32_t status)
{
    return status == devlib::CVSNMP_BAD_VALUE_TYPE || status == devlib::CVSNMP_EMPTY_PACKET ||
           status == devlib::CVSNMP_PARSE_ERROR;
}

std::vector<std::string> AnswerValues(const devlib::OidDescriptor* table)
{
    std::vector<std::string> values;
    for (const devlib::OidDescriptor* r = table; r && r->oid; ++r)
        values.push_back(RowAnswered(*r) ? *r->value : "0");
    return values;
}

std::string TF_DiscoverEngine::GetDirectedBroadcast(int n) const
{
    return DirectedBroadcast(LocalIPv4Addresses(), n);
}

void TF_DiscoverEngine::Message(const std::string& pane, const std::string& logged)
{
    AddPaneLine(pane);
    if (MessageLogOn && !logged.empty())
        WriteMessageLog(logged);
}

void TF_DiscoverEngine::PumpWhile(const std::function<bool()>& busy)
{
    // The engine's one-second timer wakes the loop, so no wait outlasts its condition by more. A
    // program asked to end waits no longer.
    while (busy() && !plat::sessionEnding()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents();
    }
}

void TF_DiscoverEngine::AddFound(DataList record)
{
    if (!FoundDevices)
        FoundDevices = std::make_unique<std::vector<DataList>>();
    FoundDevices->push_back(std::move(record));
}

bool TF_DiscoverEngine::RecordFromTable(const devlib::OidDescriptor* rows, uint32_t address, DataList& record)
{
    auto value = [&](int i) { return rows[i].value ? *rows[i].value : std::string(); };
    record = DataList(FoundBySnmp);
    // Every row holds its object, of its type; sysServices may be absent, or not asked (the table
    // ends before it).
    for (int i = 0; i < 7; ++i) {
        if (!rows[i].oid) {
            if (i < 6)
                return false;
            break;
        }
        if (RowAnswered(rows[i]) ? !devlib::AnsweredInType(rows[i]) : i < 6)
            return false;
    }
    record.IP = address;
    record.SysDescr = value(0);
    record.SysObjectID = value(1);
    record.SysUpTime = value(2);
    record.SysContact = value(3) == " " ? "Unknown" : value(3);
    record.SysName = value(4);
    record.SysLocation = value(5) == " " ? "Unknown" : value(5);
    // An agent that serves no sysServices has the value 0.
    const std::string services = RowAnswered(rows[6]) ? value(6) : std::string();
    if (!services.empty()) {
        char* end = nullptr;
        const long long n = std::strtoll(services.c_str(), &end, 10);
        if (*end != '\0' || n < 0 || n > 0xFFFFFFFFLL)
            return false;
        record.SysServices = static_cast<uint32_t>(n);
    }
    record.Version = 1;
    return true;
}

void TF_DiscoverEngine::RunFirstDiscovery()
{
    ActivePage = DiscoverPage::Vadra;
    BT_DiscoverClick();
    // The Vadra answers are written once the request has ended: without a special search to wait
    // through, none would have come in yet.
    PumpWhile([this] { return vadra_->PendingCount() > 0; });
    BT_InsertClick();
    ActivePage = DiscoverPage::ICMP;
    BT_DiscoverClick();
    BT_InsertClick();
    ActivePage = DiscoverPage::Snmp;
    BT_DiscoverClick();
}

void TF_DiscoverEngine::WaitForDiscovery()
{
    const uint64_t deadline = plat::tickCount64() + kDiscoveryWaitMs;
    while ((SweepState < kSweepDone || SweepRunning) && !plat::sessionEnding()) {
        if (plat::tickCount64() >= deadline) {
            plat::messageBox("Discover is too long to repsond, please check your network link");
            return;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents();
    }
}

void TF_DiscoverEngine::BT_DiscoverClick()
{
    switch (ActivePage) {
    case DiscoverPage::Vadra: VadraSweep(); break;
    case DiscoverPage::ICMP: IcmpSweep(); break;
    case DiscoverPage::Snmp: SnmpSweep(); break;
    }
}

// ---- Vadra ---------------------------------------------------------------------------------------

void TF_DiscoverEngine::VadraSweep()
{
    DeviceListView.clear();
    vadra_->SetTimeout(kVadraSweepTimeoutMs);
    vadra_->SetTarget("000000000000", "");
    const int sent = vadra_->SendRequest(vadraTable_, kVadraDiscovery,
                                         [this](const CvVadraError& r, VadraEntry* t) { OnVadraAnswer(r, t); });
    if (sent < 0)
        AddPaneLine("Vadra : " + VadraErrorText(sent));
    SpecialSearch();
}

void TF_DiscoverEngine::OnVadraAnswer(const CvVadraError& result, VadraEntry* table)
{
    if (result.code != 0 || !table || !table->subs)
        return;
    const VadraSubEntry* s = table->subs;
    VadraRow row{s[1].value, s[0].value, s[2].value, s[3].value};
    for (const VadraRow& r : DeviceListView)
        if (r.Mac == row.Mac)
            return;
    DeviceListView.insert(DeviceListView.begin(), std::move(row));
}

// ---- ICMP ----------------------------------------------------------------------------------------

std::vector<std::string> TF_DiscoverEngine::IcmpAddresses() const
{
    std::vector<std::string> out;
    for (int i = 0; listView1_ && i < listView1_->items().count(); ++i)
        out.push_back(listView1_->items().item(i)->subItem(0));
    return out;
}

void TF_DiscoverEngine::IcmpSweep()
{
    PingResultMode = 0;
    // The sweep takes the control over: the repolling batch in flight is dropped and the next
    // tick starts a new one once the sweep is done.
    BatchPosition = 0;
    RepollTimeouts = 0;
    const bool repolling = RepollingEnabled;
    RepollingEnabled = false;
    Edit1 = kLimitedBroadcast;
    listView1_->items().clear();
    ListView2.clear();
    snmpRowNumber_ = 0;
    sweepPing_->SetOptions(kPingProgressOption);
    auto echo = [this] {
        sweepPing_->SetTarget(Edit1);
        sweepPing_->Send();
        sweepPing_->Wait();
    };
    echo();
    int n = 0;
    for (Edit1 = GetDirectedBroadcast(n); Edit1 != "0" && !plat::sessionEnding(); Edit1 = GetDirectedBroadcast(++n))
        echo();
    sweepPing_->ClearOptions(kPingProgressOption);
    RepollingEnabled = repolling;
    ProbeIcmpResults();
}

void TF_DiscoverEngine::ProbeIcmpResults()
{
    if (probeRunActive_)
        return;
    probeRunActive_ = true;
    probesOutstanding_ = 0;
    for (const std::string& address : IcmpAddresses()) {
        // A program asked to end sends nothing more.
        if (plat::sessionEnding())
            break;
        bool answered = false;
        for (const SnmpRow& r : ListView2)
            answered = answered || SameAddress(r.IP, address);
        if (answered || !AcceptableDeviceAddress(address))
            continue;
        probeSnmp_->SetAgent(address, ReadComm, WriteComm);
        probeTargets_.push_back({address, 0});
        pendingProbes_.push_back({address, plat::tickCount64() + kProbeTimeoutMs});
        // The expiry pass runs only while a probe waits.
        if (!timer_->timerActive(kProbeTimer))
            timer_->setTimer(kProbeTimer, 1000);
        ++probesOutstanding_;
        uint32_t id = 0;
        const int32_t sent = probeSnmp_->SendRequest(
            probeTable_, "", "", "", devlib::SNMP_PDU_GETNEXT,
            [this](const devlib::CvSnmpError& r, devlib::OidDescriptor* t) { OnProbeAnswer(r, t); }, -1, &id);
        if (sent < 0) {
            // Not sent: it ends here as its time-out would.
            probeTargets_.pop_back();
            --probesOutstanding_;
        } else {
            probeTargets_.back().RequestId = id;
        }
        AddPaneLine("SNMP Ping : " + address + " at " + TimeOfDay());
        if (pendingProbes_.size() > 20)
            PumpWhile([this] { return !pendingProbes_.empty(); });
    }
    probeRunActive_ = false;
    if (probesOutstanding_ == 0)
        probeTargets_.clear();
}

std::string TF_DiscoverEngine::FindProbeTarget(uint32_t requestId) const
{
    for (const ProbeTarget& t : probeTargets_)
        if (t.RequestId == requestId)
            return t.Address;
    return "0";
}

void TF_DiscoverEngine::OnProbeAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table)
{
    // A refused answer ends its probe as an answer does: nothing of it is stored.
    const bool faulty = FaultyAnswer(result.status);
    if (faulty)
        RefuseAnswer(result.agent, RefusedSystemAnswer(result, table));
    else if (result.status != 0 && result.status != devlib::CVSNMP_TIMEOUT)
        return;
    if (!faulty && result.status == 0) {
        const std::string address = FindProbeTarget(result.requestId);
        bool listed = false;
        for (const SnmpRow& r : ListView2)
            listed = listed || SameAddress(r.IP, address);
        uint32_t ip = 0;
        DataList record(FoundBySnmp);
        const std::string refused = RefusedSystemAnswer(result, table);
        if (!refused.empty())
            RefuseAnswer(result.agent, refused);
        else if (address != "0" && !listed && netmgr::ParseAddress(address)) {
            ip = *netmgr::ParseAddress(address);
            if (RecordFromTable(table, ip, record)) {
                record.ReadComm = ReadComm;
                record.WriteComm = WriteComm;
                ListView2.push_back(SnmpRow{++snmpRowNumber_, address, AnswerValues(table)});
                AddFound(std::move(record));
                AddPaneLine("Find Device! IP = " + address + " at " + TimeOfDay());
            }
        }
    }
    // With broadcast mode off a probe ends with its answer or its time-out, once.
    if (--probesOutstanding_ <= 0) {
        probesOutstanding_ = 0;
        if (!probeRunActive_)
            probeTargets_.clear();
    }
}

void TF_DiscoverEngine::Timer1Timer()
{
    const uint64_t now = plat::tickCount64();
    pendingProbes_.remove_if([now](const PendingProbe& p) { return p.Deadline < now; });
    if (pendingProbes_.empty())
        timer_->killTimer(kProbeTimer);
}

// ---- SNMP ----------------------------------------------------------------------------------------

void TF_DiscoverEngine::SnmpSweep()
{
    TargetAnswers = 0;
    InsertSuppressed = false;
    PingResultMode = 0;
    SweepRunning = true;
    auto callback = [this](const devlib::CvSnmpError& r, devlib::OidDescriptor* t) { OnSnmpAnswer(r, t); };
    auto send = [&](const std::string& target) {
        Message("SNMP Ping : " + target + "  at " + TimeOfDay(), "SNMP Ping : " + target);
        sweepSnmp_->SetAgent(target, ReadComm, WriteComm);
        return sweepSnmp_->SendRequest(sweepTable_, "", "", "", devlib::SNMP_PDU_GETNEXT, callback, -1);
    };
    if (send(kLimitedBroadcast) < 0) {
        HandOnFound();
        SweepState = kSweepNotSent;
        SweepRunning = false;
        return;
    }
    SweepState = kSweepLimited;
    PumpWhile([this] { return SweepState == kSweepLimited; });
    int n = 0;
    for (std::string target = GetDirectedBroadcast(n); target != "0" && !plat::sessionEnding();
         target = GetDirectedBroadcast(++n)) {
        TargetAnswers = 0;
        if (send(target) < 0) {
            // Not sent: the step ends as its time-out would.
            devlib::CvSnmpError timeout;
            timeout.status = devlib::CVSNMP_TIMEOUT;
            timeout.agent = target;
            OnSnmpAnswer(timeout, sweepTable_);
        }
        PumpWhile([this] { return SweepState == kSweepDirected; });
        SweepState = kSweepDirected;
    }
    HandOnFound();
    SweepState = kSweepDone;
    SweepRunning = false;
}

void TF_DiscoverEngine::HandOnFound()
{
    // Records that no answer of the sweep's own handed on: the special search's devices and the
    // echo sweep's probe answers when no agent answered the sweep, an answer after the last
    // time-out. Each is an agent that answered and goes where the sweep's answers go.
    if (!FoundDevices || std::none_of(FoundDevices->begin(), FoundDevices->end(),
                                      [](const DataList& r) { return r.Kind == FoundBySnmp; }))
        return;
    if (main_.InventoryInDatabase()) {
        SNMP_InsertClick();
        return;
    }
    InsertAnswersIntoTree();
    FoundDevices.reset();
}

bool TF_DiscoverEngine::AnswerAddress(const devlib::CvSnmpError& result, const std::string& claimed,
                                      std::string& address, uint32_t& ip)
{
    if (!AcceptableDeviceAddress(result.agent, &ip))
        return false;
    address = result.agent;
    if (claimed != address) {
        auto [reported, first] = reportedClaims_.try_emplace(address, claimed);
        if (first || reported->second != claimed) {
            reported->second = claimed;
            AddPaneLine("answer from " + address + " claims " + claimed);
        }
    }
    return true;
}

void TF_DiscoverEngine::RefuseAnswer(const std::string& sender, const std::string& why)
{
    auto [reported, first] = reportedRefusals_.try_emplace(sender, why);
    if (!first && reported->second == why)
        return;
    reported->second = why;
    const std::string line = "answer from " + sender + " refused: " + why;
    Message(line, line);
}

void TF_DiscoverEngine::OnSnmpAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table)
{
    // A refused answer of the device polled is told with the poll's end; any other once per sender
    // and reason until that sender's answer is taken again.
    const auto refuse = [&](const std::string& why) {
        if (!pollTarget_.empty() && result.agent == pollTarget_)
            pollRefusal_ = why;
        else
            RefuseAnswer(result.agent, why);
    };
    if (FaultyAnswer(result.status)) {
        refuse(RefusedSystemAnswer(result, table));
        return;
    }
    if (result.status == 0) {
        if (const std::string refused = RefusedSystemAnswer(result, table); !refused.empty()) {
            refuse(refused);
            return;
        }
        std::string address;
        uint32_t ip = 0;
        if (!AnswerAddress(result, *table[0].value, address, ip))
            return;
        DataList record(FoundBySnmp);
        if (!RecordFromTable(table + 1, ip, record))
            return;
        reportedRefusals_.erase(result.agent);
        if (result.agent == pollTarget_)
            pollRefusal_.clear();
        Message("Find Device! IP = " + address + " at " + TimeOfDay(), "SNMP : Find Device! IP = " + address);
        ++TargetAnswers;
        record.ReadComm = ReadComm;
        record.WriteComm = WriteComm;
        ListView2.push_back(SnmpRow{++snmpRowNumber_, address, AnswerValues(table + 1)});
        AddFound(std::move(record));
        return;
    }
    if (result.status != devlib::CVSNMP_TIMEOUT)
        return;
    // The end of a poll: its device is no longer the one polled.
    const std::string polled = std::exchange(pollTarget_, {});
    const std::string refusal = std::exchange(pollRefusal_, {});
    if (TargetAnswers == 0 && !refusal.empty()) {
        // The device answered, so it is there, but nothing of its answer is taken: the node stays
        // as it was, and the pane says why.
        SetAliveByIP(polled, true);
        Message("Discover : " + polled + " answer refused: " + refusal + " at " + TimeOfDay(),
                "SNMP Discover : " + polled + " answer refused: " + refusal);
    } else if (TargetAnswers == 0 && !polled.empty()) {
        // A polled device that gave no SNMP answer is not made anything from the silence: its node
        // stays as it was. Whether it is there at all an echo tells, and the pane says both.
        Message("Discover : " + polled + " no SNMP answer at " + TimeOfDay(),
                "SNMP Discover : " + polled + " no SNMP answer");
        PingAddressNow(polled);
    } else if (TargetAnswers == 0) {
        SetAliveByIP(Edit1, false);
        if (PingResultMode == 0)
            Message("SNMP Ping : TimeOut", "SNMP Ping : TimeOut");
    } else if (main_.InventoryInDatabase()) {
        SNMP_InsertClick();
    } else {
        InsertAnswersIntoTree();
        FoundDevices.reset();
    }
    ++SweepState;
}

int TF_DiscoverEngine::PollAddress(const std::string& address, const std::string& readComm,
                                   const std::string& writeComm)
{
    InsertSuppressed = true;
    TargetAnswers = 0;
    Edit1 = address;
    pollTarget_ = address;
    pollRefusal_.clear();
    sweepSnmp_->SetAgent(address, readComm, writeComm);
    Message("Discover : " + address + " at " + TimeOfDay(), "SNMP Discover : " + address);
    sweepSnmp_->SendRequest(
        sweepTable_, "", "", "", devlib::SNMP_PDU_GETNEXT,
        [this](const devlib::CvSnmpError& r, devlib::OidDescriptor* t) { OnSnmpAnswer(r, t); }, -1);
    return 1;
}

} // namespace netmgr::discovery
