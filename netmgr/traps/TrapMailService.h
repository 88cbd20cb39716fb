#pragma once
// The network manager's trap alarm mail, without widgets: the rules and times of TrapMailList.ini,
// the SMTP settings of Mail.ini, the pending body and its sender, the interval and schedule timers
// (window timers, so that tests drive them on the platform's manual clock), and the lines kept for
// the next start when the program ends before a send carried them. The main window shows what it
// reports and hands it its commands.
#include "TrapMail.h"
#include "TrapMailSpool.h"

#include <plat/MessageWindow.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace netmgr {

// Where the service reports: the window that shows it.
class TrapMailView {
public:
    virtual ~TrapMailView() = default;
    // A line at the top of the message pane.
    virtual void AddMessage(const std::string& text) = 0;
    virtual void SetStatusText(int panel, const std::string& text) = 0;
};

class TrapMailService : private trapmail::MailStore {
public:
    static constexpr std::uintptr_t IntervalTimerId = 1;
    static constexpr std::uintptr_t ScheduleTimerId = 2;

    // Both timers run from here on: the interval one at 3,600,000 ms, the schedule one at the start
    // of every minute.
    explicit TrapMailService(TrapMailView& view);
    // Abandons a running send (a second at most); keeps nothing itself.
    ~TrapMailService();
    TrapMailService(const TrapMailService&) = delete;
    TrapMailService& operator=(const TrapMailService&) = delete;

    // Mail.ini's settings, TrapMailList.ini's rules and times, and the send mode.
    trapmail::SmtpSettings Smtp;
    std::vector<TrapMailAlarmCondiction> TrapMailAlarmList;
    std::vector<TrapMailScheduleData> TrapMailScheduleList;
    bool ScheduleMailOn = false;
    bool IntervalMailOn = false;
    // The pending body and the one send.
    trapmail::TrapMailSender Sender;

    // Reads Mail.ini of the resource folder (its text ends with the separator); false on a file or
    // value that cannot be read.
    bool ReadSmtpSettings(const std::string& resourcePath);
    // Replaces the rules and times from TrapMailList.ini, sets the send mode and the interval; false
    // (rules and times empty, mode and interval as they were) when the file cannot be read.
    bool ReadTrapMailList(const std::string& resourcePath);
    // A trap the receiver took: one line per matching rule, naming the trap by `trapName` (its OID,
    // or its enterprise and numbers), else by `oidText`. The lines are appended to this program's
    // file by SyncUnsent, which makes them durable, once for the whole batch the receiver read (a send
    // appends and syncs them first too).
    void OnNewTrap(std::string_view oidText, std::string_view sourceIp, std::int32_t genericType,
                   std::string_view trapName = {});
    // The end of a batch of traps: the batch's lines are appended in one write and synced together, on a
    // thread of the service's own (a disk that is slow to sync does not hold up the receiver; a
    // send, and the program's end, wait for the sync).
    void SyncUnsent();
    // A line of its own, kept and synced at once.
    void AppendMailLine(const std::string& line);
    // The two timers' ticks.
    void IntervalTimerTimer();
    void ScheduleTimerTimer();
    // Sends the pending body with its closing line; reports in the message pane and the status bar.
    // With `queue`, a send that runs is waited for; `finished` runs when this send has ended or
    // could not start. With `onlyWithLines` (the timers') no mail goes without a pending line, and
    // a send that finds none when it starts (another hand emptied a kept file) says nothing.
    void SendTrapMail(const std::string& subjectSuffix, const std::string& bodySuffix, bool queue = false,
                      std::function<void()> finished = {}, bool onlyWithLines = false);
    void StopIntervalMail() { IntervalMailOn = false; }
    void StopScheduleMail() { ScheduleMailOn = false; }
    // The window that shows what the service reports.
    TrapMailView& View() { return view_; }

    // The interval timer: its length (ms) and whether it runs (a length of 0 stops it).
    unsigned IntervalMs() const { return intervalMs_; }
    bool IntervalTimerRunning() const;
    bool ScheduleTimerRunning() const;

    // ---- the lines kept between runs (TrapMailSpool.h) ----------------------------------------
    // Every pending line is on disk from the moment it is pending, and memory holds only those of
    // the batch of traps being taken: the lines of this program in a journal of its own, each new
    // line appended to it (the lines of one batch of traps synced together, before any of them can
    // be sent); the lines kept by programs that ended, in their files. A send reads them from there
    // a piece at a time, and the lines of each mail the server takes leave their file at once. A
    // program killed at any moment thus loses no line, and the next start sends each once. Ending
    // needs no keeping of its own.
    //
    // Takes the lines kept by programs that ended (those no running program holds) and puts them
    // before the pending ones; returns how many. A file that cannot be read is left as it is and
    // named in `problems`.
    std::size_t RestoreUnsent(std::vector<std::string>& problems);
    // Where the pending lines of this program are now (written again when the last write failed):
    // lines that could be kept nowhere are Lost().
    TrapMailKept KeepUnsent();
    // Stops a running send, waiting at most `wait` (an answer to a mail's end that comes meanwhile
    // counts): its lines stay pending. True when a mail was handed over whole and its answer never
    // came: the server may have taken it, and it may arrive again.
    bool AbandonSend(std::chrono::milliseconds wait);
    // How many times the kept files were synced since the start (files and folders).
    std::uint64_t UnsentSyncs();

private:
    plat::LResult WindowProc(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam);
    void ArmScheduleTimer();
    void SetInterval(unsigned ms);
    // The pending lines as the sender reads them (TrapMail.h).
    std::size_t count() override;
    std::unique_ptr<trapmail::MailSource> open(bool forSend) override;
    // Puts the lines of the kept files taken now before the pending ones; how many.
    std::size_t ReadKeptFiles(std::vector<std::string>* problems);
    // The moment the server took a mail (on the sender's worker thread): the lines the send carried
    // up to `at` are marked sent on disk before anything else.
    void MarkSent(const trapmail::MailPosition& at);
    // After a send: this program's file holds what is still pending, written anew when it must be.
    void SettleKeptFiles();
    // Shows in the message pane what the store said of the kept files another hand changed.
    void ShowNotes();
    // Syncs what was appended, before it returns.
    void SyncNow();
    // The thread that syncs what SyncUnsent asks for.
    void RunSyncs();
    // How this program's pending lines reach its own file: the lines not in it yet appended;
    // written anew when the last write went elsewhere than the first place; written anew.
    enum class KeepHow { Append, Retry, Whole };
    // Puts this program's pending lines into its own file; says where they are when that is not
    // where they belong, once.
    void KeepOwnLines(KeepHow how);

    TrapMailView& view_;
    plat::MessageWindow window_;
    unsigned intervalMs_ = trapmail::kDefaultIntervalMs;
    std::int64_t lastScheduleMinute_ = -1;
    // The kept files, and what says which lines they hold: the window's thread and the sender's
    // worker (marking lines sent the moment the server takes them) both change them.
    std::mutex keepMutex_;
    TrapMailSpool spool_;
    // The lines of the batch of traps being taken (the window's thread alone), and lines not in a
    // file yet: those of a batch on their way, or those no place could take.
    std::vector<std::string> taking_;
    std::vector<std::string> fresh_;
    // What the running send carries.
    std::optional<TrapMailSpool::SendTable> sending_;
    // This program's file is to be written anew once the send that reads it has ended.
    bool moveAfterSend_ = false;
    TrapMailKept kept_;
    std::vector<std::string> stuck_; // files taken that could not be let go of
    std::vector<std::string> notes_; // what the store said of kept files, not shown yet
    std::string said_;               // the last report of where the lines are
    // The sync thread's orders (under keepMutex_): a sync wanted, the end; a sync that failed.
    std::condition_variable syncWanted_;
    bool syncAsked_ = false;
    bool syncStop_ = false;
    bool syncFailed_ = false;
    std::thread syncer_;
};

} // namespace netmgr
