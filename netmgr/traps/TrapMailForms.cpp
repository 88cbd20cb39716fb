// The main window's side of trap alarm mail that needs the trap record: matching new traps.
#include "TrapTexts.h"

#include <MainForm.h>

#include <plat/Rtl.h>

namespace netmgr {

void TmainForm::OnNewTrap(const CTrapData& record)
{
    const std::string time = plat::FormatDateTime("hh:nn:ss", plat::Now());
    for (auto& line : trapmail::matchTrap(TrapMailAlarmList, record.OidText, record.SourceIp, record.TrapType, time))
        AppendMailLine(line);
}

} // namespace netmgr
