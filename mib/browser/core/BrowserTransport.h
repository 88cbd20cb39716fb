#pragma once
// The MIB browser's use of the device library's transport: the main window starts it once when
// it is created and stops it when it closes; the browser's sessions never start or stop it.
#include <cstdint>

namespace maskell {

// The handle under which the browser's requests are sent and its pending requests are freed.
intptr_t BrowserModuleInstance();

void InitSnmpTransport();
void DoneSnmpTransport();
// Whether the transport runs (between the two calls above).
bool SnmpTransportRunning();

} // namespace maskell
