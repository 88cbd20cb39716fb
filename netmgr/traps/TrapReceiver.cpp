#include "TrapReceiver.h"

#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/Paths.h>
#include <plat/Privileges.h>
#include <plat/ProgramLog.h>
#include <plat/snmppp/Snmp.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <fmt/format.h>
#include <net-snmp/library/large_fd_set.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <unordered_map>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace netmgr {

namespace {

// A text Net-SNMP prints into a growing buffer.
template <typename Print>
std::string Printed(Print print)
{
    size_t length = 256, out = 0;
    auto* buffer = static_cast<u_char*>(std::calloc(length, 1));
    if (!buffer)
        return {};
    print(&buffer, &length, &out);
    std::string text(reinterpret_cast<const char*>(buffer), out);
    std::free(buffer);
    return text;
}

// Identifiers printed in full are looked up arc by arc in the loaded modules' tree; a flood names
// the same few identifiers over and over, so their texts are kept (the tree does not change while
// the program runs; the output format is part of the key). At most this many are kept at once.
constexpr std::size_t kMaxPrintedOids = 4096;

std::string PrintOid(const oid* name, size_t length)
{
    thread_local std::unordered_map<std::string, std::string> printed;
    std::string key(length * sizeof(oid) + 1, '\0');
    key[0] = static_cast<char>(netsnmp_ds_get_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_OID_OUTPUT_FORMAT));
    if (length > 0)
        std::memcpy(key.data() + 1, name, length * sizeof(oid));
    if (const auto it = printed.find(key); it != printed.end())
        return it->second;
    std::string text =
        Printed([&](u_char** b, size_t* l, size_t* o) { sprint_realloc_objid(b, l, o, 1, name, length); });
    if (printed.size() >= kMaxPrintedOids)
        printed.clear();
    printed.emplace(std::move(key), text);
    return text;
}

traps::PrintedVariable PrintVariable(const netsnmp_variable_list* v)
{
    traps::PrintedVariable p;
    p.Name = PrintOid(v->name, v->name_length);
    p.Value = Printed(
        [&](u_char** b, size_t* l, size_t* o) { sprint_realloc_value(b, l, o, 1, v->name, v->name_length, v); });
    return p;
}

std::vector<traps::PrintedVariable> PrintVariables(const netsnmp_pdu* pdu)
{
    std::vector<traps::PrintedVariable> vars;
    for (const netsnmp_variable_list* v = pdu->variables; v; v = v->next_variable)
        vars.push_back(PrintVariable(v));
    return vars;
}

std::string Dotted(const void* address4)
{
    char text[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, address4, text, sizeof text);
    return text;
}

// The datagram's source address (empty when the transport keeps no IPv4 address).
std::string SourceAddress(const netsnmp_pdu* pdu)
{
    if (!pdu->transport_data || pdu->transport_data_length < static_cast<int>(sizeof(sockaddr_in)))
        return {};
    sockaddr_in from{};
    std::memcpy(&from, pdu->transport_data, sizeof from);
    return from.sin_family == AF_INET ? Dotted(&from.sin_addr) : std::string();
}

int TrapSessionCallback(int operation, netsnmp_session* session, int, netsnmp_pdu* pdu, void* magic)
{
    static_cast<CTrapd*>(magic)->OnTrapInput(operation, session, pdu);
    return 1;
}

// The last few bytes of the file open for appending on `fd`, enough to tell a whole last log
// record from a torn one (empty when the file is empty or cannot be read).
std::string FileTail(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0)
        return {};
    const int reader = ::open(fmt::format("/proc/self/fd/{}", fd).c_str(), O_RDONLY | O_CLOEXEC);
    if (reader < 0)
        return {};
    char tail[4];
    const off_t at = std::max<off_t>(0, st.st_size - static_cast<off_t>(sizeof tail));
    ssize_t n = 0;
    do
        n = ::pread(reader, tail, static_cast<std::size_t>(st.st_size - at), at);
    while (n < 0 && errno == EINTR);
    ::close(reader);
    return n > 0 ? std::string(tail, static_cast<std::size_t>(n)) : std::string();
}

void ReportFileMessage(const std::string& message)
{
    plat::ShowMessage(message);
}

constexpr std::uintptr_t kDropNoticeTimer = 1;

// The receivers' counts of dropped datagrams, by their transport.
std::unordered_map<const netsnmp_transport*, std::uint32_t*>& DropCounters()
{
    static std::unordered_map<const netsnmp_transport*, std::uint32_t*> counters;
    return counters;
}

// Set by a read that found no datagram waiting (or the socket in error): the receiver's reading
// ends there, without asking the system first whether one waits.
thread_local bool tReadFoundNone = false;

// Reads one datagram as Net-SNMP's own UDP transport does (its source and the local address it was
// sent to go with it), and takes the system's count of datagrams it dropped for want of room
// (SO_RXQ_OVFL) from the same read.
int ReceiveCountingDrops(netsnmp_transport* t, void* buf, int size, void** opaque, int* olength)
{
    *opaque = nullptr;
    *olength = 0;
    if (!t || t->sock < 0)
        return -1;
    auto* pair = static_cast<netsnmp_indexed_addr_pair*>(std::calloc(1, sizeof(netsnmp_indexed_addr_pair)));
    if (!pair)
        return -1;
    iovec iov{buf, static_cast<std::size_t>(size)};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(std::uint32_t))];
    msghdr msg{};
    msg.msg_name = &pair->remote_addr;
    msg.msg_namelen = sizeof pair->remote_addr;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    ssize_t n;
    do
        n = ::recvmsg(t->sock, &msg, MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    tReadFoundNone = n < 0;
    if (n >= 0) {
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                pair->local_addr.sin.sin_family = AF_INET;
                pair->local_addr.sin.sin_addr = info.ipi_addr;
                pair->if_index = info.ipi_ifindex;
            } else if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
                std::uint32_t dropped = 0;
                std::memcpy(&dropped, CMSG_DATA(c), sizeof dropped);
                if (auto it = DropCounters().find(t); it != DropCounters().end())
                    *it->second = dropped;
            }
        }
    }
    *opaque = pair;
    *olength = sizeof(netsnmp_indexed_addr_pair);
    return static_cast<int>(n);
}

// The system's count of datagrams the socket dropped, up to now (0 when it cannot be read).
std::uint32_t SocketDrops(int fd)
{
    std::uint32_t info[SK_MEMINFO_VARS] = {};
    socklen_t len = sizeof info;
    if (::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, info, &len) != 0 || len <= SK_MEMINFO_DROPS * sizeof info[0])
        return 0;
    return info[SK_MEMINFO_DROPS];
}

} // namespace

std::string PrintedOid(const std::vector<std::uint32_t>& ids)
{
    std::vector<oid> full(ids.begin(), ids.end());
    return PrintOid(full.data(), full.size());
}

CTrapd::CTrapd(TrapReceiverHost& main, int localPort)
    : main_(main), window_([this](std::uint32_t msg, plat::WParam w, plat::LParam l) { return WindowProc(msg, w, l); })
{
    ListView = main.TrapList();
    LoadTrapModules();
    ReadTrapViewSettings();
    ConnectCommands();
    ShowLogSwitch(false);
    OpenSession(localPort);
}

CTrapd::~CTrapd()
{
    delete commands_;
    if (ListView) {
        ListView->OnColumnClick = nullptr;
        ListView->OnDblClick = nullptr;
        ListView->OnItemColors = nullptr;
        for (int i = 0; i < ListView->items().count(); ++i)
            ListView->items().item(i)->setData(nullptr);
    }
    if (socket_ >= 0)
        window_.asyncSelect(socket_, TrapSocketNotify, 0);
    window_.killTimer(kDropNoticeTimer);
    if (session_) {
        DropCounters().erase(snmp_sess_transport(snmp_sess_pointer(session_)));
        snmp_close(session_);
    }
    if (logFd_ >= 0) {
        FlushLog();
        ::close(logFd_);
    }
    for (const QPointer<QWidget>& w : DetailWindows)
        delete w.data();
}

void CTrapd::LoadTrapModules()
{
    traps::CTrapInfoParser parser(ReportFileMessage);
    parser.ParseFiles("trapInfo.cfg", TrapModules);
}

bool CTrapd::WriteTrapModule(const traps::CTrapModule& module)
{
    return traps::WriteTrapModuleFile(module, TrapModules, ReportFileMessage);
}

void CTrapd::OpenSession(int localPort)
{
    if (!snmppp::initNetSnmp("snmpTrapd")) {
        plat::ShowMessage("Warning: The trap port has bind by other server");
        return;
    }
    // Object identifiers print in full: .iso.3.6.1.4.1.99
    netsnmp_ds_set_int(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_OID_OUTPUT_FORMAT, NETSNMP_OID_OUTPUT_FULL);
    netsnmp_session settings;
    snmp_sess_init(&settings);
    settings.peername = nullptr;
    settings.version = SNMP_DEFAULT_VERSION;
    settings.community_len = SNMP_DEFAULT_COMMUNITY_LEN;
    settings.callback = TrapSessionCallback;
    settings.callback_magic = this;
    settings.authenticator = nullptr;
    settings.isAuthoritative = SNMP_SESS_UNKNOWNAUTH;
    netsnmp_transport* transport = nullptr;
    if (const int reserved = plat::takeReservedUdpSocket(localPort); reserved >= 0) {
        // The port was bound at the program's start, while it held the capability the port needs:
        // a transport made on a port of loopback's takes that socket in place of its own.
        transport = netsnmp_transport_open_server("snmptrap", "udp:127.0.0.1:0");
        if (transport && ::dup3(reserved, transport->sock, O_CLOEXEC) < 0) {
            netsnmp_transport_free(transport);
            transport = nullptr;
        }
        ::close(reserved);
    } else {
        const std::string address = fmt::format("udp:0.0.0.0:{}", localPort);
        transport = netsnmp_transport_open_server("snmptrap", address.c_str());
    }
    if (transport)
        session_ = snmp_add(&settings, transport, nullptr, nullptr);
    if (!session_) {
        snmp_sess_perror("snmptrapd", &settings);
        plat::ShowMessage("Warning: The trap port has bind by other server");
        return;
    }
    socket_ = transport->sock;
    // Net-SNMP opens its own socket without close-on-exec: a program started from the menus must not
    // inherit the trap port.
    ::fcntl(socket_, F_SETFD, FD_CLOEXEC);
    // Datagrams are read with the system's count of those it dropped (the pane says it), and with
    // the address each was sent to (an inform is answered from it).
    const int on = 1;
    setsockopt(socket_, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
    setsockopt(socket_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    dropped_ = droppedSaid_ = dropsSeen_ = SocketDrops(socket_);
    DropCounters()[transport] = &dropped_;
    transport->f_recv = ReceiveCountingDrops;
    // Room for bursts while the window is busy.
    int size = kReceiveBufferBytes;
    setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    int granted = 0;
    socklen_t len = sizeof granted;
    if (getsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &granted, &len) == 0 && granted < kReceiveBufferBytes)
        setsockopt(socket_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
    if (!window_.asyncSelect(socket_, TrapSocketNotify, plat::FD_READ))
        plat::ShowMessage("Async Select Error");
}

plat::LResult CTrapd::WindowProc(std::uint32_t msg, plat::WParam wParam, plat::LParam)
{
    if (msg == TrapSocketNotify) {
        ReadTraps();
    } else if (msg == plat::WM_TIMER && wParam == kDropNoticeTimer) {
        window_.killTimer(kDropNoticeTimer);
        NoteDroppedDatagrams();
    }
    return 0;
}

void CTrapd::ReadTraps()
{
    if (!session_ || socket_ < 0)
        return;
    // Every datagram queued is read before the traps are told of: what telling does (the alarm
    // mail's lines) waits for the batch, and the queue is emptied as fast as without it.
    // Each read is one system call: a read that finds the queue empty ends the loop.
    const auto until = std::chrono::steady_clock::now() + kMaxReadPerNotice;
    reading_ = true;
    netsnmp_large_fd_set set;
    netsnmp_large_fd_set_init(&set, socket_ + 1);
    for (int i = 0; (i & 63) != 0 || std::chrono::steady_clock::now() < until; ++i) {
        // A read takes the socket out of the set.
        NETSNMP_LARGE_FD_SET(socket_, &set);
        tReadFoundNone = true;
        snmp_read2(&set);
        if (tReadFoundNone)
            break;
    }
    netsnmp_large_fd_set_cleanup(&set);
    reading_ = false;
    EndOfRead();
}

void CTrapd::EndOfRead()
{
    FlushLog();
    ShowNewRows();
    NoteDroppedDatagrams();
    TellNewTraps();
}

void CTrapd::TellNewTraps()
{
    // One at a time off the queue: what a notice does may read again and note more.
    while (!notices_.empty()) {
        const std::shared_ptr<CTrapData> record = std::move(notices_.front());
        notices_.pop_front();
        if (OnNewTrap)
            OnNewTrap(*record);
    }
    if (OnNewTrapsTold)
        OnNewTrapsTold();
}

void CTrapd::NoteDroppedDatagrams()
{
    if (socket_ < 0)
        return;
    // Drops after the last datagram read show in the socket's own count only.
    const std::uint32_t now = SocketDrops(socket_);
    const std::uint64_t tick = plat::tickCount64();
    if (now != dropsSeen_) {
        dropsSeen_ = now;
        dropsRoseAt_ = tick;
    }
    if (static_cast<std::int32_t>(now - dropped_) > 0)
        dropped_ = now;
    const std::uint32_t unsaid = dropped_ - droppedSaid_;
    if (unsaid == 0)
        return;
    if (unsaidSince_ == 0)
        unsaidSince_ = tick;
    // A notice said while the flood still ran would leave its last drops to the next one, a minute
    // later: the count is said once it has stopped rising (a flood that goes on is said each minute).
    std::uint64_t due = std::min(dropsRoseAt_ + kDropQuietMs, unsaidSince_ + kDropNoticeIntervalMs);
    if (dropNoticeAt_ != 0)
        due = std::max(due, dropNoticeAt_ + kDropNoticeIntervalMs);
    if (tick < due) {
        window_.setTimer(kDropNoticeTimer, static_cast<unsigned>(due - tick));
        return;
    }
    main_.AddMessage(fmt::format("{} trap datagram{} dropped by the system: traps came faster than they could be read",
                                 unsaid, unsaid == 1 ? " was" : "s were"));
    droppedSaid_ = dropped_;
    dropNoticeAt_ = tick;
    unsaidSince_ = 0;
}

void CTrapd::OnTrapInput(int operation, snmp_session* session, snmp_pdu* pdu)
{
    if (operation == NETSNMP_CALLBACK_OP_TIMED_OUT) {
        plat::writeProgramLog("Timeout: This shouldn't happen!");
        return;
    }
    if (operation != NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE || !pdu || !ListView)
        return;
    if (pdu->command == SNMP_MSG_TRAP)
        V1Trap(session, pdu);
    else if (pdu->command == SNMP_MSG_TRAP2 || pdu->command == SNMP_MSG_INFORM)
        V2Trap(session, pdu);
    if (!reading_)
        EndOfRead();
}

void CTrapd::V1Trap(snmp_session*, snmp_pdu* pdu)
{
    const bool enterpriseSpecific = pdu->trap_type == SNMP_TRAP_ENTERPRISESPECIFIC;
    std::vector<std::uint32_t> trapOid(pdu->enterprise, pdu->enterprise + pdu->enterprise_length);
    if (enterpriseSpecific) {
        if (!trapOid.empty() && trapOid.back() != 0)
            trapOid.push_back(0);
        trapOid.push_back(static_cast<std::uint32_t>(pdu->specific_type));
    }
    const std::vector<traps::PrintedVariable> vars = PrintVariables(pdu);
    const std::string oidText = traps::TrapOidText(trapOid);
    const std::string ip = Dotted(pdu->agent_addr);
    const std::string enterprise = PrintOid(pdu->enterprise, pdu->enterprise_length);
    if (traps::IsFiltered(ip, 0, ViewSettings.IpFilters, ViewSettings.OidFilters) ||
        traps::IsFiltered(oidText, 1, ViewSettings.IpFilters, ViewSettings.OidFilters))
        return;
    const std::string uptime = traps::UptimeText(pdu->time);
    auto record = std::make_shared<CTrapData>();
    record->SourceIp = ip;
    record->ModuleName = traps::kGeneralModuleName;
    if (enterpriseSpecific) {
        const std::string specificText = traps::AfterLastDot(PrintedOid(trapOid));
        const std::int32_t specific = static_cast<std::int32_t>(std::strtol(specificText.c_str(), nullptr, 10));
        if (logOn_) {
            traps::LogRecordPieces pieces;
            pieces.Time = traps::NowText();
            const std::string source = SourceAddress(pdu);
            if (!source.empty() && source != ip)
                pieces.Via = ip;
            pieces.Enterprise = enterprise;
            pieces.TrapType = pdu->trap_type;
            pieces.Specific = specificText;
            pieces.Uptime = uptime;
            for (const auto& v : vars)
                pieces.Variables.push_back(v.Printed());
            AppendLog(traps::FormatLogRecord(pieces));
        }
        record->OidText = oidText;
        record->TrapName = PrintedOid(trapOid);
        record->SpecificText = specificText;
        record->TrapType = 6;
        // Naming: the first module whose identifier begins the trap's.
        const std::string prefix =
            fmt::format("{} [{}] Uptime:{}{}: ", traps::TrapTypeName(6), specificText, uptime, "");
        const traps::CTrapModule* module = traps::FindTrapModule(TrapModules, trapOid);
        const traps::CTrapItem* item = nullptr;
        if (module) {
            record->OidText = PrintedOid(module->EnterpriseOid);
            item = module->FindItem(specific);
            if (item) {
                record->ModuleName = module->Name;
                record->Description = item->Description;
            }
        } else {
            record->OidText.clear();
        }
        std::vector<traps::CTrapCell> cells;
        const std::string text = traps::NameEnterpriseTrap(vars, prefix, module, item, cells);
        if (!vars.empty())
            record->Cells = std::make_unique<std::vector<traps::CTrapCell>>(std::move(cells));
        AddRow(ip, text, std::move(record));
        return;
    }
    std::string varsText;
    for (const auto& v : vars)
        varsText += ", " + v.Printed();
    const std::string text = fmt::format("{} Trap ({}) Uptime: {}{}", traps::TrapTypeName(pdu->trap_type),
                                         pdu->specific_type, uptime, varsText);
    record->Description = text;
    record->SpecificText = std::to_string(pdu->specific_type);
    record->OidText = enterprise;
    record->TrapName = fmt::format("{} generic {} specific {}", enterprise, pdu->trap_type, pdu->specific_type);
    record->TrapType = static_cast<std::int32_t>(pdu->trap_type);
    AddRow(ip, text, std::move(record));
}

void CTrapd::V2Trap(snmp_session* session, snmp_pdu* pdu)
{
    std::string varsText;
    for (const auto& v : PrintVariables(pdu))
        varsText += (varsText.empty() ? "" : ", ") + v.Printed();
    const std::string ip = SourceAddress(pdu);
    const std::string text = fmt::format("Snmp v2x(v3) Traps[{}]: {}", ip, varsText);
    auto record = std::make_shared<CTrapData>();
    record->SourceIp = ip;
    record->ModuleName = traps::kV2ModuleName;
    record->Description = text;
    record->TrapType = 0;
    // snmpTrapOID.0 names the trap.
    static const oid kSnmpTrapOid[] = {1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};
    for (const netsnmp_variable_list* v = pdu->variables; v; v = v->next_variable)
        if (v->type == ASN_OBJECT_ID && v->val.objid &&
            snmp_oid_compare(v->name, v->name_length, kSnmpTrapOid, std::size(kSnmpTrapOid)) == 0) {
            record->TrapName = PrintOid(v->val.objid, v->val_len / sizeof(oid));
            break;
        }
    AddRow(ip, text, std::move(record));
    if (pdu->command != SNMP_MSG_INFORM)
        return;
    netsnmp_pdu* reply = snmp_clone_pdu(pdu);
    if (!reply) {
        plat::writeProgramLog("Couldn't clone PDU for response");
        return;
    }
    reply->command = SNMP_MSG_RESPONSE;
    reply->errstat = 0;
    reply->errindex = 0;
    if (!snmp_send(session, reply)) {
        snmp_sess_perror("snmptrapd: Couldn't respond to inform pdu", session);
        snmp_free_pdu(reply);
    }
}

void CTrapd::AddRow(const std::string& ip, const std::string& text, std::shared_ptr<CTrapData> record)
{
    notices_.push_back(record);
    newRows_.push_back({traps::NowText(), ip, text, std::move(record)});
}

void CTrapd::ShowNewRows()
{
    if (newRows_.empty())
        return;
    // Only the newest rows can stay in the list: those older are told of, never shown. The rows
    // go in, newest on top, and the oldest out, each in one change of the list.
    const std::size_t shown = std::min<std::size_t>(newRows_.size(), traps::kMaxTrapRows);
    std::vector<plat::NewListItem> rows;
    rows.reserve(shown);
    for (auto it = newRows_.rbegin(); it != newRows_.rbegin() + static_cast<std::ptrdiff_t>(shown); ++it) {
        CTrapData* record = it->Record.get();
        rows.push_back({std::move(it->Time), {std::move(it->Ip), std::move(it->Text)}, record->TrapType, record});
        rows_[record] = std::move(it->Record);
    }
    newRows_.clear();
    plat::ListItems& items = ListView->items();
    items.insertItems(0, std::move(rows));
    for (int i = traps::kMaxTrapRows; i < items.count(); ++i)
        rows_.erase(static_cast<const CTrapData*>(items.item(i)->data()));
    items.removeFrom(traps::kMaxTrapRows);
}

CTrapData* CTrapd::RecordOf(const plat::ListItem* item) const
{
    if (!item)
        return nullptr;
    auto it = rows_.find(static_cast<const CTrapData*>(item->data()));
    return it == rows_.end() ? nullptr : it->second.get();
}

void CTrapd::ClearTrapList()
{
    ListView->items().clear();
    rows_.clear();
}

void CTrapd::SetLog(bool on)
{
    if (!on) {
        FlushLog();
        if (logFd_ >= 0)
            ::close(logFd_);
        logFd_ = -1;
        logOn_ = false;
        return;
    }
    if (logFd_ < 0) {
        logPath_ = plat::resolvePath(traps::kTrapLogFolder) + "/" + traps::kTrapLogName;
        // The log is for the suite's operators only (0660, the group the installation gave the
        // folder); a link, a pipe or another kind of file in its place is refused.
        std::string error;
        logFd_ = plat::openLogFile(logPath_, &error, 0660);
        if (logFd_ < 0) {
            main_.AddMessage(error);
            plat::ShowMessage("Error: log file open fail!");
            return;
        }
        logWriteFailed_ = false;
    }
    logOn_ = true;
}

void CTrapd::AppendLog(const std::string& record)
{
    if (logFd_ < 0)
        return;
    // A text file with CR LF line ends; the records of one read go in one write.
    logPending_.reserve(logPending_.size() + record.size() + 16);
    for (char c : record) {
        if (c == '\n')
            logPending_ += '\r';
        logPending_ += c;
    }
    logPending_ += "\r\n";
    if (!reading_ || logPending_.size() >= kLogWriteBytes)
        FlushLog();
}

void CTrapd::FlushLog()
{
    if (logPending_.empty() || logFd_ < 0) {
        logPending_.clear();
        return;
    }
    // A record torn by an earlier end (a full disk, a power cut, here or in another copy writing
    // the same log) is closed first.
    if (const std::string opening = traps::LogRecordOpening(FileTail(logFd_)); !opening.empty())
        logPending_.insert(0, opening);
    std::size_t written = 0;
    int error = 0;
    while (written < logPending_.size()) {
        const ssize_t n = ::write(logFd_, logPending_.data() + written, logPending_.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    logPending_.clear();
    if (error == 0) {
        logWriteFailed_ = false;
        return;
    }
    if (logWriteFailed_)
        return;
    logWriteFailed_ = true;
    main_.AddMessage(fmt::format("The trap log {} cannot be written ({}): traps are not logged until it can", logPath_,
                                 std::strerror(error)));
}

} // namespace netmgr
