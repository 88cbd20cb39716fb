#pragma once
// The MIB browser's SNMPv1 session: the device library's session in its older form. Every window
// that sends makes its own session with these traits; none of them starts or stops the transport
// (the main window does, once), the status texts are the SNMPv1 set, an undecodable answer and
// every other transport failure end as 6006, and the 64-bit display types are not known.
#include <CvSnmpControl.h>
#include <CvStatus.h>
#include <SnmpPdu.h>

namespace maskell {

inline constexpr int32_t kBrowserBadReceive = 6005;
inline constexpr int32_t kBrowserUnexpected = 6006;
inline constexpr int32_t kBrowserWaiting = 6007;

extern const devlib::StatusTextEntry kBrowserStatusTexts[];

const devlib::CvSessionTraits& BrowserSessionTraits();

// The box the answer decoder shows where an answer from the agent stopped decoding (null: none).
const char* DecodeFailureText(devlib::SnmpDecodeStep step);
// Shows that box (with no owner, an empty caption and OK).
void ReportDecodeFailure(devlib::SnmpDecodeStep step);

} // namespace maskell
