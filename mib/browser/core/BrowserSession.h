#pragma once
// The MIB browser's SNMPv1 session: the older session of the device library (the chassis switch's
// profile: its status codes and texts, its index decoding, no 64-bit display types, empty requests
// sent), as the browser runs it. Every window that sends makes its own session; none of them
// starts or stops the transport (the main window does, once), an answer that does not decode
// shows only the box of the step where it stopped, and closing a window waits for its requests no
// longer than the library's bound.
#include <devlib/core/CvSnmpControl.h>
#include <devlib/core/CvStatus.h>
#include <devlib/core/SnmpPdu.h>
#include <devlib/profile/OlderProfile.h>

#include <memory>

namespace maskell {

inline constexpr int32_t kBrowserUnexpected = devlib::kOlderUnexpected;

const devlib::CvSessionTraits& BrowserSessionTraits();
// A session of the browser (the older session class).
std::unique_ptr<devlib::CvSnmpControl> NewBrowserSession();

// The box the answer decoder shows where an answer from the agent stopped decoding (empty: none).
std::string DecodeFailureText(devlib::SnmpDecodeStep step);
// Shows that box (with no owner, an empty caption and OK).
void ReportDecodeFailure(devlib::SnmpDecodeStep step);

} // namespace maskell
