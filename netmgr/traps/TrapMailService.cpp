#include "TrapMailService.h"

#include <netmgr/core/data/NetmgrSettings.h>
#include <plat/Rtl.h>
#include <plat/Settings.h>

#include <QMetaObject>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace netmgr {

namespace {

std::string TimeOfDay()
{
    return plat::FormatDateTime("hh:nn:ss", plat::Now());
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
}

TrapMailService::~TrapMailService()
{
    // Before the window goes: from here on the sender posts nothing to it.
    AbandonSend(std::chrono::seconds(1));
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
    for (const std::string& line : lines)
        Sender.appendLine(line);
    KeepOwnLines();
}

void TrapMailService::AppendMailLine(const std::string& line)
{
    Sender.appendLine(line);
    KeepOwnLines();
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
            if (r.ok)
                SettleKeptFiles();
            else
                KeepOwnLines(); // kept already: said again only when the place changed
            if (r.connectFailed)
                report("Connect to SMTP server failed " + TimeOfDay());
            else if (!r.ok)
                view_.AddMessage("SMTP: " + r.reason);
            report(r.ok ? "Send trap mail completed at " + TimeOfDay() : "Send trap mail failed at " + TimeOfDay());
            if (finished)
                finished();
        },
        queue);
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

void TrapMailService::KeepOwnLines()
{
    const std::vector<std::string>& body = Sender.body();
    const std::size_t taken = std::min(takenLines_, body.size());
    std::vector<std::string> own(body.begin() + static_cast<std::ptrdiff_t>(taken), body.end());
    // Written already as they stand: nothing to do (a file is rewritten only when its lines change,
    // or when they could not be written last time).
    if (own == keptLines_ && !kept_.Lost() && kept_.Failures.empty())
        return;
    TrapMailKept kept = spool_.Keep(own, true);
    keptLines_ = std::move(own);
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
    KeepOwnLines();
    return kept_;
}

void TrapMailService::SettleKeptFiles()
{
    // The send carried every line of the files taken (none is taken while a send runs).
    if (spool_.HoldsTaken()) {
        for (std::string& stuck : spool_.LetGoTaken())
            stuck_.push_back(std::move(stuck));
    }
    takenLines_ = 0;
    KeepOwnLines();
}

void TrapMailService::AbandonSend(std::chrono::milliseconds wait)
{
    Sender.abandon(wait);
}

} // namespace netmgr
