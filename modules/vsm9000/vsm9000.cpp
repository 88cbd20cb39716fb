// vsm9000: the device module of the VSM-9000 chassis switch, started by the network manager with
// the chassis's address and communities ("/I", "/N", "/R", "/W").
#include "Main.h"

#include <devlib/core/CvSnmpControl.h>
#include <modules/common/ModuleStart.h>

int main(int argc, char** argv)
{
    modules::ModuleProgram program;
    program.defaultName = "VSM9000";
    program.applicationTitle = "Vsm9000";
    program.createMainWindow = [](const modules::ModuleArguments& args, const std::string&) -> plat::Form* {
        return vsm9000::CreateMainForm(args);
    };
    const int status = modules::RunModule(argc, argv, program);
    devlib::DestroySnmpSession();
    return status;
}
