#pragma once
// The Vadra client: broadcasts discovery, get and set requests to UDP port 64512 and turns the
// replies and time-outs into results for the requester. A discovery request stays pending until
// its time-out, so every device's reply is reported; get and set requests end with their first
// acceptable reply. Everything runs on the thread of the control's message window.
#include "VadraWire.h"

#include <plat/MessageWindow.h>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace netmgr::discovery {

constexpr uint32_t kWmVadraReadable = 33179;
constexpr uint32_t kVadraMinTimeout = 30;
constexpr uint32_t kVadraCloseWaitMs = 30000;

// The result record handed to a result handler (valid during the call).
struct CvVadraError {
    int code = 0;
    std::string text;
    uint8_t sequence = 0;
    uint8_t requestType = 0;
    std::string mac; // the request's target MAC, 12 upper-case hex digits
};

// (result, the request's table); the decoded values are in the table's value texts for code 0.
using CvVadraHandler = std::function<void(const CvVadraError& result, VadraEntry* table)>;
// Replaces GetErrorText when installed: (result, text to fill).
using CvVadraErrorTextHandler = std::function<void(const CvVadraError& result, std::string& text)>;

class CvVadraControl {
public:
    CvVadraControl();
    virtual ~CvVadraControl();
    CvVadraControl(const CvVadraControl&) = delete;
    CvVadraControl& operator=(const CvVadraControl&) = delete;

    virtual std::string GetErrorText(const CvVadraError& result);
    CvVadraErrorTextHandler OnErrorText;

    // Below 30 ms: kVadraBadTimeout and the time-out stays; else 0.
    int SetTimeout(uint32_t ms);
    uint32_t Timeout() const { return timeout_; }
    // Empties the value texts of the table's entries and sub-entries and registers it.
    void AddRequestTable(VadraEntry* table);
    // Target MAC (12 hex digits; another text leaves it) and the password of the next requests.
    void SetTarget(const std::string& mac, const std::string& password);
    // Broadcasts one request; the sequence number used (0..255) or a negative result code.
    int SendRequest(VadraEntry* table, uint8_t type, CvVadraHandler handler);

    // The owner form's close: waits, processing messages, until no get or set request is
    // outstanding or the close wait has passed, then stops the timer. False when time ran out.
    bool CloseWait(uint32_t limitMs = kVadraCloseWaitMs);

    int Outstanding() const { return outstanding_; }
    size_t PendingCount() const { return pending_.size(); }
    bool HasSocket() const { return fd_ >= 0; }
    // The message window (a close hook's guard: hooks end with the control).
    QObject* Window() const;
    // The bytes of the latest request as sent (for diagnostics and tests).
    const std::vector<uint8_t>& LastRequest() const { return lastRequest_; }

private:
    struct Request {
        uint8_t sequence = 0;
        uint8_t mac[6] = {};
        std::string password;
        uint8_t type = 0;
        VadraEntry* table = nullptr;
        CvVadraHandler handler;
        uint64_t deadline = 0;
        uint8_t expired = 0;
        bool answered = false;
    };

    plat::LResult Dispatch(uint32_t msg, plat::WParam wParam, plat::LParam lParam);
    void ReadReply();
    void OnTimer();
    void Report(int code, std::list<Request>::iterator request);

    std::unique_ptr<plat::MessageWindow> window_;
    std::string password_;
    uint8_t mac_[6] = {};
    uint32_t timeout_ = 1000;
    uint8_t sequence_ = 0;
    std::vector<VadraEntry*> tables_;
    std::list<Request> pending_;
    int fd_ = -1;
    int outstanding_ = 0;
    std::vector<uint8_t> lastRequest_;
};

} // namespace netmgr::discovery
