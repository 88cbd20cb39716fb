#include "TrapMailService.h"

#include <netmgr/core/data/NetmgrSettings.h>
#include <plat/Rtl.h>
#include <plat/Settings.h>

#include <QMetaObject>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <span>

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
    const std::vector<std::string> lines =
        trapmail::matchTrap(TrapMailAlarmList, oidText, sourceIp, genericType, TimeOfDay(), trapName);
    if (lines.empty())
        return;
    // Appended to the file with the rest of the batch, by SyncUnsent.
    for (const std::string& line : lines)
        Sender.appendLine(line);
}

void TrapMailService::AppendMailLine(const std::string& line)
{
    Sender.appendLine(line);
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
    if (IntervalMailOn && !Sender.body().empty())
        SendTrapMail(" ", " Trap Message End");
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
        if (trapmail::scheduleDue(TrapMailScheduleList, ofDay / 60, ofDay % 60, Sender.body().size())) {
            SendTrapMail(" ", "Trap Message End");
            return;
        }
    }
}

void TrapMailService::SendTrapMail(const std::string& subjectSuffix, const std::string& bodySuffix, bool queue,
                                   std::function<void()> finished)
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
            if (r.ok || r.sentLines > 0)
                SettleKeptFiles(r.sentLines);
            else
                KeepOwnLines(KeepHow::Retry); // kept already: said again only when the place changed
            if (r.connectFailed)
                report("Connect to SMTP server failed " + TimeOfDay());
            else if (!r.ok)
                view_.AddMessage("SMTP: " + r.reason);
            report(r.ok ? "Send trap mail completed at " + TimeOfDay() : "Send trap mail failed at " + TimeOfDay());
            if (finished)
                finished();
        },
        queue, [this](std::size_t lines, std::span<const std::string> carried) { MarkSent(lines, carried); });
    if (!started && finished)
        finished();
}

// ---- the lines kept between runs ---------------------------------------------------------------

void TrapMailService::ReadKeptFiles(std::vector<std::string>* problems)
{
    // While a send runs the body it carries stays as it is: files are taken between sends, so
    // that a send that succeeds has carried every line of the files taken.
    if (Sender.busy())
        return;
    std::lock_guard lock(keepMutex_);
    std::vector<std::string> lines = spool_.Take(problems);
    // A closing line kept by an earlier version of the program ends a mail; it is no body line.
    std::erase_if(lines, trapmail::isClosingLine);
    takenLines_ += lines.size();
    Sender.insertFront(lines);
}

std::size_t TrapMailService::RestoreUnsent(std::vector<std::string>& problems)
{
    const std::size_t before = Sender.body().size();
    ReadKeptFiles(&problems);
    return Sender.body().size() - before;
}

void TrapMailService::KeepOwnLines(KeepHow how)
{
    std::lock_guard lock(keepMutex_);
    const std::vector<std::string>& body = Sender.body();
    // Lines the server took already (marked sent, still in the body until the send reports) are
    // no lines of the file any more; the files taken hold the next.
    const std::size_t taken = std::min(acceptedLines_ + takenLines_, body.size());
    const std::size_t own = body.size() - taken;
    const bool displaced = kept_.Lost() || !kept_.Failures.empty();
    if (how == KeepHow::Append || (how == KeepHow::Retry && !displaced)) {
        // The file holds the first of this program's lines (new lines only ever come at the end):
        // those after them are appended, whatever it holds before them.
        if (own == keptLines_.size() && !kept_.Lost())
            return;
        if (own > keptLines_.size() && !kept_.File.empty()) {
            const auto first = body.begin() + static_cast<std::ptrdiff_t>(taken + keptLines_.size());
            std::string error;
            if (spool_.Append(trapmail::unsentMailText(std::span(first, body.end())), error)) {
                keptLines_.insert(keptLines_.end(), first, body.end());
                kept_.Lines = own;
                return;
            }
        }
    }
    std::vector<std::string> ownLines(body.begin() + static_cast<std::ptrdiff_t>(taken), body.end());
    TrapMailKept kept = spool_.Keep(ownLines, true);
    keptLines_ = std::move(ownLines);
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

void TrapMailService::MarkSent(std::size_t lines, std::span<const std::string> carried)
{
    // On the sender's worker thread, right after the server's reply: the mails so far carried the
    // first `lines` of the body as the send took it (`carried`): the lines of the files taken (the
    // front of the body: none is taken while a send runs), then the first of this program's own,
    // whose file is the first to lose them (one rename); the files taken go once none of their
    // lines is pending in them. Lines made meanwhile stay in the file.
    std::lock_guard lock(keepMutex_);
    std::size_t newly = lines > acceptedLines_ ? lines - acceptedLines_ : 0;
    acceptedLines_ = std::max(acceptedLines_, lines);
    if (takenLines_ > 0) {
        if (newly >= takenLines_) {
            newly -= takenLines_;
        } else {
            // Part of the files taken was carried: the rest of their lines go before this
            // program's own in its file, and the files go.
            const std::size_t rest = takenLines_ - newly;
            const auto from = carried.begin() + static_cast<std::ptrdiff_t>(std::min(lines, carried.size()));
            keptLines_.insert(keptLines_.begin(), from,
                              from + static_cast<std::ptrdiff_t>(std::min(rest, carried.size() - lines)));
            newly = 0;
        }
        takenLines_ = 0;
    }
    std::vector<std::string> left(keptLines_.begin() + static_cast<std::ptrdiff_t>(std::min(newly, keptLines_.size())),
                                  keptLines_.end());
    kept_ = spool_.Keep(left, true);
    keptLines_ = std::move(left);
    if (spool_.HoldsTaken() && !kept_.Lost())
        for (std::string& stuck : spool_.LetGoTaken())
            stuck_.push_back(std::move(stuck));
}

void TrapMailService::SettleKeptFiles(std::size_t sentLines)
{
    bool seen = true;
    {
        // The sent lines are out of the body now; the files were settled when the server took
        // them, unless the send succeeded without that moment being seen.
        std::lock_guard lock(keepMutex_);
        seen = acceptedLines_ >= sentLines;
        if (!seen) {
            takenLines_ -= std::min(takenLines_, sentLines);
            if (takenLines_ == 0 && spool_.HoldsTaken())
                for (std::string& stuck : spool_.LetGoTaken())
                    stuck_.push_back(std::move(stuck));
        }
        acceptedLines_ = 0;
    }
    // Unseen, the file still holds the lines sent: it is written anew with those still pending.
    KeepOwnLines(seen ? KeepHow::Retry : KeepHow::Whole);
}

void TrapMailService::AbandonSend(std::chrono::milliseconds wait)
{
    const bool stopped = Sender.abandon(wait);
    // A mail the server took before it was stopped left the body there (its report never comes):
    // the files were settled when it was taken. A send that had ended still reports.
    std::lock_guard lock(keepMutex_);
    if (stopped)
        acceptedLines_ = 0;
}

} // namespace netmgr
