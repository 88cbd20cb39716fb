#include "BrowserSession.h"

#include <plat/Dialogs.h>

namespace maskell {

std::string DecodeFailureText(devlib::SnmpDecodeStep step)
{
    return devlib::OlderDecodeStepText(step);
}

void ReportDecodeFailure(devlib::SnmpDecodeStep step)
{
    const std::string text = DecodeFailureText(step);
    if (!text.empty())
        plat::messageBox(text, "", plat::MsgIcon::None, plat::MsgButtons::Ok);
}

const devlib::CvSessionTraits& BrowserSessionTraits()
{
    static const devlib::CvSessionTraits traits = [] {
        devlib::CvSessionTraits t = devlib::OlderSessionTraits();
        t.startsTransport = false;
        t.badReceiveStatus = kBrowserUnexpected; // every transport failure but the time-out
        t.closeWaitLimitMs = devlib::kCloseWaitLimit;
        t.reportDecodeFailure = &ReportDecodeFailure;
        t.resultsCarryAgent = false;
        // The browser shows whatever an agent answers: a value of a type SNMPv1 does not have is
        // an undecodable answer, said in its box.
        t.otherValueTypes = devlib::SnmpOtherValueTypes::Refuse;
        return t;
    }();
    return traits;
}

std::unique_ptr<devlib::CvSnmpControl> NewBrowserSession()
{
    const devlib::CvSessionTraits& t = BrowserSessionTraits();
    return std::unique_ptr<devlib::CvSnmpControl>(t.create ? t.create(t) : new devlib::CvSnmpControl(t));
}

} // namespace maskell
