#include "TrapMailService.h"

#include <netmgr/core/data/NetmgrSettings.h>
#include <plat/Rtl.h>
#include <plat/Settings.h>

#include <QMetaObject>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace netmgr {

namespace {

std::string TimeOfDay()
{
    // Each trap's line names the time: the text is made once a second.
    thread_local std::int64_t madeFor = -1;
    thread_local std::string text;
    const plat::TDateTime now = plat::Now();
    const std::int64_t second = std::llround(now * 86400000.0) / 1000; // as the text rounds it
    if (second != madeFor) {
        text = plat::FormatDateTime("hh:nn:ss", now);
        madeFor = second;
    }
    return text;
}

// Minutes since 30 Dec 1899, local time.
std::int64_t MinuteOf(plat::TDateTime t)
{
    return static_cast<std::int64_t>(std::floor(t * 1440.0 + 1e-7));
}

} // namespace

TrapMailService::TrapMailService(TrapMailView& view)
    : Sender(
          [this](std::function<void()> f) { QMetaObject::invokeMethod(&window_, std::move(f), Qt::QueuedConnection); }),
      view_(view)
{
    Sender.setStore(this);
    window_.setHandler([this](std::uint32_t msg, plat::WParam w, plat::LParam l) { return WindowProc(msg, w, l); });
    window_.setTimer(IntervalTimerId, intervalMs_);
    ArmScheduleTimer();
    syncer_ = std::thread([this] { RunSyncs(); });
}

TrapMailService::~TrapMailService()
{
    // Before the window goes: from here on the sender posts nothing to it.
    AbandonSend(std::chrono::seconds(1));
    {
        std::lock_guard lock(keepMutex_);
        syncStop_ = true;
    }
    syncWanted_.notify_one();
    syncer_.join();
}

plat::LResult TrapMailService::WindowProc(std::uint32_t msg, plat::WParam wParam, plat::LParam)
{
    if (msg != plat::WM_TIMER)
        return 0;
    if (wParam == IntervalTimerId)
        IntervalTimerTimer();
    else if (wParam == ScheduleTimerId)
        ScheduleTimerTimer();
    return 0;
}

bool TrapMailService::IntervalTimerRunning() const
{
    return window_.timerActive(IntervalTimerId);
}

bool TrapMailService::ScheduleTimerRunning() const
{
    return window_.timerActive(ScheduleTimerId);
}

bool TrapMailService::ReadSmtpSettings(const std::string& resourcePath)
{
    return trapmail::readSmtpSettings(resourcePath + trapmail::kMailIniName, Smtp, trapmail::SmtpSettings{});
}

bool TrapMailService::ReadTrapMailList(const std::string& resourcePath)
{
    TrapMailAlarmList.clear();
    TrapMailScheduleList.clear();
    auto list = trapmail::readTrapMailList(resourcePath + trapmail::kTrapMailListName);
    if (!list)
        return false;
    using trapmail::SendMode;
    if (list->mode != SendMode::Keep) {
        ScheduleMailOn = list->mode == SendMode::Both || list->mode == SendMode::Schedule;
        IntervalMailOn = list->mode == SendMode::Both || list->mode == SendMode::Interval;
    }
    TrapMailAlarmList = std::move(list->alarms);
    TrapMailScheduleList = std::move(list->schedule);
    if (list->intervalMs)
        SetInterval(*list->intervalMs);
    return true;
}

void TrapMailService::SetInterval(unsigned ms)
{
    if (ms == 0) {
        window_.killTimer(IntervalTimerId);
    } else if (ms != intervalMs_ || !IntervalTimerRunning()) {
        window_.setTimer(IntervalTimerId, ms); // a new length counts from now
    }
    intervalMs_ = ms;
}

void TrapMailService::OnNewTrap(std::string_view oidText, std::string_view sourceIp, std::int32_t genericType,
                                std::string_view trapName)
{
    std::vector<std::string> lines =
        trapmail::matchTrap(TrapMailAlarmList, oidText, sourceIp, genericType, TimeOfDay(), trapName);
    if (lines.empty())
        return;
    // Appended to the file with the rest of the batch, by SyncUnsent.
    taking_.insert(taking_.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

void TrapMailService::AppendMailLine(const std::string& line)
{
    taking_.push_back(line);
    KeepOwnLines(KeepHow::Append);
    SyncNow();
}

void TrapMailService::SyncUnsent()
{
    KeepOwnLines(KeepHow::Append);
    std::unique_lock lock(keepMutex_);
    if (syncFailed_) {
        // Not known to be on disk: written anew, in the first place that takes it.
        syncFailed_ = false;
        lock.unlock();
        KeepOwnLines(KeepHow::Whole);
        return;
    }
    syncAsked_ = true;
    lock.unlock();
    syncWanted_.notify_one();
}

void TrapMailService::SyncNow()
{
    KeepOwnLines(KeepHow::Append);
    std::unique_lock lock(keepMutex_);
    std::string error;
    if (spool_.Sync(error) && !syncFailed_)
        return;
    syncFailed_ = false;
    lock.unlock();
    KeepOwnLines(KeepHow::Whole);
}

void TrapMailService::RunSyncs()
{
    std::unique_lock lock(keepMutex_);
    for (;;) {
        syncWanted_.wait(lock, [this] { return syncAsked_ || syncStop_; });
        if (syncStop_)
            return;
        syncAsked_ = false;
        // The sync runs without the lock: lines are appended meanwhile (and synced by the next).
        std::uint64_t upTo = 0;
        const int fd = spool_.SyncTarget(upTo);
        if (fd < 0)
            continue;
        lock.unlock();
        const bool ok = ::fdatasync(fd) == 0;
        ::close(fd);
        lock.lock();
        spool_.Synced(upTo, ok);
        syncFailed_ = syncFailed_ || !ok;
    }
}

std::uint64_t TrapMailService::UnsentSyncs()
{
    std::lock_guard lock(keepMutex_);
    return spool_.Syncs();
}

void TrapMailService::IntervalTimerTimer()
{
    // Lines kept by a program of the user that ended meanwhile go with this program's mail.
    if (IntervalMailOn)
        ReadKeptFiles(nullptr);
    if (IntervalMailOn && Sender.pending() > 0)
        SendTrapMail(" ", " Trap Message End", false, {}, true);
}

void TrapMailService::ArmScheduleTimer()
{
    const plat::TDateTime now = plat::Now();
    const double msIntoMinute = (now * 1440.0 - std::floor(now * 1440.0)) * 60000.0;
    window_.setTimer(ScheduleTimerId,
                     static_cast<unsigned>(std::clamp(static_cast<int>(60000.0 - msIntoMinute) + 5, 5, 60005)));
}

void TrapMailService::ScheduleTimerTimer()
{
    ArmScheduleTimer();
    const std::int64_t minute = MinuteOf(plat::Now());
    // Each minute is handled once: an early tick finds its minute done, a late one still handles it
    // (and any minute it came too late for, up to an hour back).
    const std::int64_t from = lastScheduleMinute_ < 0 ? minute : std::max(lastScheduleMinute_ + 1, minute - 59);
    if (minute <= lastScheduleMinute_)
        return;
    lastScheduleMinute_ = minute;
    if (!ScheduleMailOn)
        return;
    ReadKeptFiles(nullptr);
    for (std::int64_t m = from; m <= minute; ++m) {
        const int ofDay = static_cast<int>(((m % 1440) + 1440) % 1440);
        if (trapmail::scheduleDue(TrapMailScheduleList, ofDay / 60, ofDay % 60, Sender.pending())) {
            SendTrapMail(" ", "Trap Message End", false, {}, true);
            return;
        }
    }
}

void TrapMailService::SendTrapMail(const std::string& subjectSuffix, const std::string& bodySuffix, bool queue,
                                   std::function<void()> finished, bool onlyWithLines)
{
    // A line goes out only once it is on disk.
    SyncNow();
    const bool verify = plat::readSettingInteger(kOrvantoKey, kVerifyCertificateValue, 1) != 0;
    Sender.setTimeLimit(
        plat::readSettingInteger(kOrvantoKey, kTrapMailTimeLimitValue, trapmail::kDefaultTimeLimitSeconds));
    const bool started = Sender.send(
        Smtp, verify, subjectSuffix, bodySuffix, TimeOfDay,
        [this, finished](const trapmail::SendResult& r) {
            auto report = [this](const std::string& text) {
                view_.AddMessage(text);
                view_.SetStatusText(1, text);
            };
            SettleKeptFiles();
            if (r.nothing) {
                // The lines counted went before the send began: nothing was sent, nothing is said.
                if (finished)
                    finished();
                return;
            }
            if (r.connectFailed)
                report("Connect to SMTP server failed " + TimeOfDay());
            else if (!r.ok)
                view_.AddMessage("SMTP: " + r.reason);
            report(r.ok ? "Send trap mail completed at " + TimeOfDay() : "Send trap mail failed at " + TimeOfDay());
            if (finished)
                finished();
        },
        queue, [this](std::size_t, const trapmail::MailPosition& at) { MarkSent(at); }, onlyWithLines);
    if (!started && finished)
        finished();
    ShowNotes();
}

// ---- the lines kept between runs ---------------------------------------------------------------

namespace {

// Shows what the store said once the lock is let go of (declared before the lock).
struct NotesShown {
    std::function<void()> show;
    ~NotesShown() { show(); }
};

} // namespace

void TrapMailService::ShowNotes()
{
    std::vector<std::string> notes;
    {
        std::lock_guard lock(keepMutex_);
        notes.swap(notes_);
    }
    for (const std::string& note : notes)
        view_.AddMessage(note);
}

std::size_t TrapMailService::count()
{
    // What the kept files hold now: another hand may have changed them.
    const NotesShown shown{[this] { ShowNotes(); }};
    std::lock_guard lock(keepMutex_);
    spool_.Check(sending_.has_value(), notes_);
    return spool_.Lines() + fresh_.size() + taking_.size();
}

std::unique_ptr<trapmail::MailSource> TrapMailService::open(bool forSend)
{
    const NotesShown shown{[this] { ShowNotes(); }};
    std::lock_guard lock(keepMutex_);
    spool_.Check(sending_.has_value(), notes_);
    if (!forSend) {
        std::vector<std::string> memory = fresh_;
        memory.insert(memory.end(), taking_.begin(), taking_.end());
        return spool_.Open(std::move(memory), nullptr);
    }
    // A send starts once the lines are on disk: only those no place could take are in memory.
    sending_.emplace();
    return spool_.Open(fresh_, &*sending_);
}

std::size_t TrapMailService::ReadKeptFiles(std::vector<std::string>* problems)
{
    // While a send runs the lines it carries stay as they are: files are taken between sends.
    if (Sender.busy())
        return 0;
    const NotesShown shown{[this] { ShowNotes(); }};
    std::lock_guard lock(keepMutex_);
    const std::size_t lines = spool_.Take(problems);
    spool_.Check(false, notes_);
    return lines;
}

std::size_t TrapMailService::RestoreUnsent(std::vector<std::string>& problems)
{
    return ReadKeptFiles(&problems);
}

void TrapMailService::KeepOwnLines(KeepHow how)
{
    const NotesShown shown{[this] { ShowNotes(); }};
    std::lock_guard lock(keepMutex_);
    // What another hand did to the kept files is taken in first (only looked at during a send).
    spool_.Check(sending_.has_value(), notes_);
    fresh_.insert(fresh_.end(), std::make_move_iterator(taking_.begin()), std::make_move_iterator(taking_.end()));
    taking_.clear();
    const bool displaced = kept_.Lost() || !kept_.Failures.empty();
    // The running send reads this program's file as it is: it is appended to, never written anew,
    // until the send has ended; nor do lines the send carries from memory move meanwhile.
    const bool sending = sending_.has_value();
    if (sending && sending_->MemoryLines > 0)
        return;
    bool whole = how == KeepHow::Whole || (how == KeepHow::Retry && displaced) || !spool_.HasOwn();
    if (sending && spool_.HasOwn()) {
        moveAfterSend_ = moveAfterSend_ || how == KeepHow::Whole;
        whole = false;
    }
    if (!whole) {
        if (fresh_.empty())
            return;
        // A file another hand changed during the send takes them once it has ended.
        if (sending && !spool_.OwnAppendable())
            return;
        std::string error;
        if (spool_.Append(trapmail::unsentMailText(fresh_), fresh_.size(), error)) {
            fresh_.clear();
            kept_.Lines = spool_.OwnLines();
            return;
        }
        if (sending) {
            // In memory until the send has ended, then written anew.
            moveAfterSend_ = true;
            return;
        }
    }
    if (!spool_.HasOwn() && fresh_.empty() && kept_.Failures.empty() && !kept_.Lost() && how != KeepHow::Whole)
        return;
    TrapMailKept kept = spool_.Keep(trapmail::unsentMailText(fresh_), fresh_.size(), true, !sending);
    if (!kept.Lost())
        fresh_.clear();
    kept.Stuck.insert(kept.Stuck.begin(), stuck_.begin(), stuck_.end());
    // Said once per place and cause, when the lines go somewhere else than last time.
    if (!kept.Failures.empty() && kept.Lines > 0) {
        std::string reasons;
        for (const std::string& failure : kept.Failures)
            reasons += (reasons.empty() ? "" : "; ") + failure;
        const std::string text = kept.Lost()
                                     ? fmt::format("Trap mail not sent yet cannot be kept on disk: {}", reasons)
                                     : fmt::format("Trap mail not sent yet is kept in {}: {}", kept.File, reasons);
        if (text != said_) {
            view_.AddMessage(text);
            said_ = text;
        }
    } else {
        said_.clear();
    }
    kept_ = std::move(kept);
}

TrapMailKept TrapMailService::KeepUnsent()
{
    KeepOwnLines(KeepHow::Retry);
    SyncNow();
    std::lock_guard lock(keepMutex_);
    return kept_;
}

void TrapMailService::MarkSent(const trapmail::MailPosition& at)
{
    // On the sender's worker thread, right after the server's reply: the lines the mails carried
    // so far leave their files (a taken file all of whose lines are sent goes); lines the send
    // carried from memory leave it. Lines made meanwhile stay where they are.
    std::vector<int> toSync;
    {
        std::lock_guard lock(keepMutex_);
        if (!sending_)
            return;
        const std::size_t fromMemory = spool_.Sent(*sending_, at, stuck_, toSync);
        fresh_.erase(fresh_.begin(), fresh_.begin() + static_cast<std::ptrdiff_t>(std::min(fromMemory, fresh_.size())));
        kept_.Lines = spool_.OwnLines() + fresh_.size();
    }
    // The holes reach the disk without holding up the traps taken meanwhile.
    for (const int fd : toSync) {
        ::fdatasync(fd);
        ::close(fd);
    }
}

void TrapMailService::SettleKeptFiles()
{
    bool whole = false;
    {
        std::lock_guard lock(keepMutex_);
        sending_.reset();
        spool_.Check(false, notes_);
        whole = spool_.Settle() || moveAfterSend_;
        moveAfterSend_ = false;
    }
    KeepOwnLines(whole ? KeepHow::Whole : KeepHow::Retry);
}

bool TrapMailService::AbandonSend(std::chrono::milliseconds wait)
{
    bool unanswered = false;
    Sender.abandon(wait, &unanswered);
    // The mails the server took before it was stopped were marked sent then; nothing of the send
    // runs from here on.
    std::lock_guard lock(keepMutex_);
    sending_.reset();
    return unanswered;
}

} // namespace netmgr
