#pragma once
// The hidden main window of Brantel: it opens the session for the switch of the command line,
// learns the switch's ports and the members of its enabled trunks, and shows the one settings
// form the command line names, modally; the program ends when that form closes. The window is
// findable by its title "CorvaneCreatorForm": asked to close, it ends the open form and the program.
#include "SwitchPorts.h"

#include <devlib/core/CvConvert.h>
#include <modules/common/ModuleCommandLine.h>
#include <plat/Form.h>

#include <memory>
#include <string>

namespace plat {
class ListView;
class WindowRegistration;
} // namespace plat

namespace devlib {
class CvSnmpOIDsListviewControl;
} // namespace devlib

namespace brantel {

class TMain_Form : public plat::Form, public TSwitchPorts {
public:
    // Steps 1 to 3 of the start: command line, session, port lists.
    explicit TMain_Form(const modules::ModuleArguments& args);
    ~TMain_Form() override;

    // Step 4: shows the form of TableParameter modally and frees it; false (after the message
    // "The Table Parameter is wrong !") when no form has that name.
    bool Dispatch();
    // The window directory's WM_CLOSE: ends the open form's modal loop and the program.
    void FormClose();

    std::string ReadCommunity;
    std::string WriteCommunity;
    std::string TableParameter;
    devlib::CvSnmpOIDsListviewControl* EntityReader = nullptr;
    devlib::CvSnmpOIDsListviewControl* TrunkReader = nullptr;
    plat::ListView* LV_PortInfo = nullptr;
    plat::ListView* LV_PortTrunk = nullptr;
    bool CloseRequested = false;

    static constexpr const char* kWindowTitle = "CorvaneCreatorForm";

private:
    void buildPortLists();

    plat::Form* open_ = nullptr;
    std::unique_ptr<plat::WindowRegistration> registration_;
};

extern TMain_Form* Main_Form;

// The ports of a trunk's port list (hexadecimal text): "Port n" for front ports 1 to 24, "S1P1"
// and "S1P2" for the slot ports; missing bytes count as 0.
std::vector<std::string> TrunkMemberNames(const std::string& portListHex);

} // namespace brantel
