#pragma once
// The network manager's trap receiver: one Net-SNMP session on UDP port 162 for the whole run.
// SNMPv1 traps pass the view filters, enterprise-specific ones are named from the trap definition
// modules and optionally logged; every trap tops the trap list (50 rows at most) and reaches the
// new-trap callback once; informs are answered. The trap list's commands (sort, details, clear,
// log, editor, colours, filters) are the receiver's too.
#include "TrapHost.h"
#include "TrapModules.h"
#include "TrapTexts.h"

#include <netmgr/ui/Panes.h>
#include <plat/MessageWindow.h>

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct snmp_session;
struct snmp_pdu;

namespace plat {
class ListItem;
class ListView;
} // namespace plat

namespace netmgr {

class TtrapEditForm;

// An object identifier as Net-SNMP prints it in full (".iso.3.6.1.4.1.99").
std::string PrintedOid(const std::vector<std::uint32_t>& oid);

class CTrapd : public TTrapReceiver {
public:
    // Window messages of the receiver's own window.
    static constexpr std::uint32_t TrapSocketNotify = 1025;
    // The longest one socket notice reads before the traps read are told of and the window serves
    // its other events (a signal to end among them): a flood is read in slices of this length.
    static constexpr auto kMaxReadPerNotice = std::chrono::milliseconds(100);
    static constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
    static constexpr std::size_t kLogWriteBytes = 256 * 1024;
    // Datagrams the system dropped for want of room are said in the message pane at most this often,
    // and once they have stopped for this long: a flood is said whole, with the system's count at
    // its end.
    static constexpr unsigned kDropNoticeIntervalMs = 60000;
    static constexpr unsigned kDropQuietMs = 1000;

    explicit CTrapd(TrapReceiverHost& main, int localPort = traps::kTrapPort);
    ~CTrapd() override;
    CTrapd(const CTrapd&) = delete;
    CTrapd& operator=(const CTrapd&) = delete;

    void SetLog(bool on) override;
    // Reads the datagrams waiting on the trap socket until none waits (for kMaxReadPerNotice at
    // most), then tells of the new traps, and then that they are all told (OnNewTrapsTold).
    void ReadTraps();

    bool HasSession() const { return session_ != nullptr; }
    // Trap datagrams the system dropped since the socket was opened (its receive queue was full).
    std::uint32_t DroppedDatagrams() const { return dropped_; }
    bool LogOn() const { return logOn_; }
    plat::MessageWindow& Window() { return window_; }

    // Loaded trap definition modules, in load order (the editor changes them in place).
    traps::TrapModuleList TrapModules;
    // TrapColors, TrapIpFilters and TrapOidFilters.
    traps::TrapViewSettings ViewSettings;
    plat::ListView* ListView = nullptr;

    void LoadTrapModules();
    bool WriteTrapModule(const traps::CTrapModule& module);
    // Fills a new editor and shows it modally (nothing without modules).
    void FillTrapEditor(TtrapEditForm& editor);

    // One Net-SNMP event (operation, session, PDU).
    void OnTrapInput(int operation, snmp_session* session, snmp_pdu* pdu);

    // ---- the trap list pane -------------------------------------------------------------------
    void ReadTrapViewSettings();
    void WriteTrapViewSettings();
    void SortTrapList(int column);
    void TrapListViewDblClick();
    void ClearTrapList();
    // The trap log switch of both menus (the log starts off).
    void LogOnClick();
    void LogOffClick();
    void ViewLogClick();
    void TrapEditorClick();
    void TrapViewPropertiesClick();
    void TrapViewFiltersClick();
    // The record of a row (null for another row).
    CTrapData* RecordOf(const plat::ListItem* item) const;
    // Details windows opened so far (they stay until the main window goes).
    std::vector<QPointer<QWidget>> DetailWindows;

private:
    void OpenSession(int localPort);
    void ConnectCommands();
    // Checks "Log On" or "Log Off" in both menus.
    void ShowLogSwitch(bool on);
    plat::LResult WindowProc(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam);
    void V1Trap(snmp_session* session, snmp_pdu* pdu);
    void V2Trap(snmp_session* session, snmp_pdu* pdu);
    // A new trap: its record to be told of, and its row to be shown, once the read is over.
    void AddRow(const std::string& ip, const std::string& text, std::shared_ptr<CTrapData> record);
    // Puts the rows of the read on top of the list, and keeps the list to its most rows.
    void ShowNewRows();
    // The end of a read: the log written, the rows shown, the drops said, the traps told of.
    void EndOfRead();
    // Tells OnNewTrap of the records noted so far, in the order they came.
    void TellNewTraps();
    // Appends a record to the trap log; the first write that fails is said once in the message
    // pane (again only after a write has succeeded or the log was switched on anew).
    // The records of one read are written together, at its end (or once kLogWriteBytes wait).
    void AppendLog(const std::string& record);
    void FlushLog();
    // Says in the message pane how many datagrams the system dropped since the last notice, once
    // the drops have stopped for kDropQuietMs (or have gone on for a minute) and at most once a
    // minute (a count that must wait is said when the minute is over).
    void NoteDroppedDatagrams();

    TrapReceiverHost& main_;
    plat::MessageWindow window_;
    snmp_session* session_ = nullptr;
    int socket_ = -1;
    std::uint32_t dropped_ = 0;      // the system's count of dropped datagrams, as last read
    std::uint32_t droppedSaid_ = 0;  // the count the last notice went up to
    std::uint64_t dropNoticeAt_ = 0; // tick count of the last notice (0: none yet)
    std::uint32_t dropsSeen_ = 0;    // the socket's count when it was last read here
    std::uint64_t dropsRoseAt_ = 0;  // tick count when that count last rose
    std::uint64_t unsaidSince_ = 0;  // tick count of the first drop not said yet (0: none)
    bool logOn_ = false;
    int logFd_ = -1; // the trap log, open for appending while the log is on
    std::string logPath_;
    bool logWriteFailed_ = false; // the last write failed and was said
    std::unordered_map<const CTrapData*, std::shared_ptr<CTrapData>> rows_;
    std::deque<std::shared_ptr<CTrapData>> notices_; // new records not yet told of
    struct NewRow {
        std::string Time, Ip, Text;
        std::shared_ptr<CTrapData> Record;
    };
    std::vector<NewRow> newRows_; // rows of the read not yet shown, oldest first
    std::string logPending_;      // log records of the read not yet written
    bool reading_ = false;        // inside ReadTraps: rows, log and notices wait for its end
    QObject* commands_ = nullptr; // context of the menu connections
};

} // namespace netmgr
