#include "TrapMailService.h"

#include <netmgr/core/data/NetmgrSettings.h>
#include <plat/Paths.h>
#include <plat/Rtl.h>
#include <plat/Settings.h>

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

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

std::string FallbackFolder()
{
    return plat::rootDir() + "/var/spool/trapmail/" + std::to_string(::getuid());
}

constexpr const char* kFallbackFolderName = "folder for unsent trap mail";

// The kept files in the order their lines stand in the body: the per-user file's, then the
// fallback's. A file whose folder cannot be used is left out, with the reason in `problems`; the
// fallback's folder is not made for reading.
std::vector<std::string> KeptFiles(std::vector<std::string>* problems)
{
    std::vector<std::string> files;
    try {
        files.push_back(TrapMailService::UnsentFile());
    } catch (const std::exception& e) {
        if (problems)
            problems->push_back(e.what());
    }
    const std::string folder = FallbackFolder();
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0) {
        try {
            plat::makePrivateDir(folder, kFallbackFolderName);
            files.push_back(folder + "/" + trapmail::kUnsentMailName);
        } catch (const std::exception& e) {
            if (problems)
                problems->push_back(e.what());
        }
    }
    return files;
}

bool RemoveFile(const std::string& path, std::vector<std::string>* failures)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec && failures)
        failures->push_back(path + ": " + ec.message());
    return !ec;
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

void TrapMailService::OnNewTrap(std::string_view oidText, std::string_view sourceIp, std::int32_t genericType)
{
    for (auto& line : trapmail::matchTrap(TrapMailAlarmList, oidText, sourceIp, genericType, TimeOfDay()))
        AppendMailLine(line);
}

void TrapMailService::AppendMailLine(const std::string& line)
{
    Sender.appendLine(line);
}

void TrapMailService::IntervalTimerTimer()
{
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

std::string TrapMailService::UnsentFile()
{
    return plat::userDir() + "/" + trapmail::kUnsentMailName;
}

std::string TrapMailService::FallbackUnsentFile()
{
    const std::string folder = FallbackFolder();
    plat::makePrivateDir(folder, kFallbackFolderName);
    return folder + "/" + trapmail::kUnsentMailName;
}

void TrapMailService::ReadKeptFiles(std::vector<std::string>* problems)
{
    std::vector<std::string> lines;
    for (const std::string& file : KeptFiles(problems)) {
        if (readFiles_.count(file) != 0 || unreadable_.count(file) != 0)
            continue;
        auto kept = trapmail::readUnsentMail(file);
        if (!kept) {
            unreadable_.insert(file);
            if (problems)
                problems->push_back(file + " cannot be read, and is left as it is");
            continue;
        }
        readFiles_.insert(file);
        if (plat::fileExists(file))
            heldFiles_.push_back(file);
        lines.insert(lines.end(), kept->begin(), kept->end());
    }
    Sender.insertFront(lines);
}

std::size_t TrapMailService::RestoreUnsent(std::vector<std::string>& problems)
{
    const std::size_t before = Sender.body().size();
    ReadKeptFiles(&problems);
    return Sender.body().size() - before;
}

TrapMailKept TrapMailService::KeepUnsent(bool mayUseFallback)
{
    TrapMailKept kept;
    ReadKeptFiles(nullptr);
    const std::vector<std::string>& body = Sender.body();
    kept.Lines = body.size();
    if (body.empty()) {
        // Nothing pending: what the files held has been sent.
        std::erase_if(heldFiles_, [&](const std::string& f) { return RemoveFile(f, &kept.Failures); });
        return kept;
    }
    for (int place = 0; place < (mayUseFallback ? 2 : 1) && kept.File.empty(); ++place) {
        std::string file;
        std::string error;
        try {
            file = place == 0 ? UnsentFile() : FallbackUnsentFile();
        } catch (const std::exception& e) {
            kept.Failures.push_back(e.what());
            continue;
        }
        if (unreadable_.count(file) != 0)
            kept.Failures.push_back(file + " cannot be read, and is left as it is");
        else if (!trapmail::writeUnsentMail(file, body, &error))
            kept.Failures.push_back(error);
        else
            kept.File = file;
    }
    if (kept.File.empty())
        return kept;
    // What the file holds is the body: it is not read again.
    readFiles_.insert(kept.File);
    // The lines of the other file are in this one now.
    std::erase_if(heldFiles_, [&](const std::string& f) { return f != kept.File && RemoveFile(f, nullptr); });
    if (std::find(heldFiles_.begin(), heldFiles_.end(), kept.File) == heldFiles_.end())
        heldFiles_.push_back(kept.File);
    return kept;
}

void TrapMailService::SettleKeptFiles()
{
    if (heldFiles_.empty())
        return;
    const std::vector<std::string>& body = Sender.body();
    if (body.empty()) {
        std::erase_if(heldFiles_, [](const std::string& f) { return RemoveFile(f, nullptr); });
        return;
    }
    // The first file that takes what is still pending keeps it; the others go.
    auto taken = std::find_if(heldFiles_.begin(), heldFiles_.end(),
                              [&](const std::string& f) { return trapmail::writeUnsentMail(f, body); });
    if (taken == heldFiles_.end())
        return;
    const std::string file = *taken;
    std::erase_if(heldFiles_, [&](const std::string& f) { return f != file && RemoveFile(f, nullptr); });
}

void TrapMailService::AbandonSend(std::chrono::milliseconds wait)
{
    Sender.abandon(wait);
}

} // namespace netmgr
