/*
 * Starts and stops the process-wide SNMP transport behind one flag, so a repeated start or stop
 * does nothing and the teardown runs only after a completed start.
 */
#include "BrowserTransport.h"

#include <devlib/core/SnmpTransport.h>

namespace maskell {

namespace {

// Only its address matters: unique within the process, it serves as the handle.
const char kInstanceTag = 0;
bool g_running = false;

} // namespace

intptr_t BrowserModuleInstance()
{
    return reinterpret_cast<intptr_t>(&kInstanceTag);
}

void InitSnmpTransport()
{
    if (g_running)
        return;
    devlib::_InitSNMPModule(BrowserModuleInstance());
    devlib::SnmpSetModuleInstance(BrowserModuleInstance());
    devlib::_OVSnmpInit(BrowserModuleInstance(), "");
    g_running = true;
}

void DoneSnmpTransport()
{
    if (!g_running)
        return;
    g_running = false;
    devlib::_OVSnmpDone(BrowserModuleInstance());
    devlib::SnmpIdTableFree();
    devlib::_FinalSNMPModule();
}

bool SnmpTransportRunning()
{
    return g_running;
}

} // namespace maskell
