// vsm7421g: the device module of the VSM-7421G stackable switch, started by the network manager
// with the switch's address and communities ("/I", "/N", "/R", "/W").
#include "Main.h"

#include <devlib/core/CvSnmpControl.h>
#include <modules/common/ModuleStart.h>

int main(int argc, char** argv)
{
    modules::ModuleProgram program;
    program.defaultName = "VSM7421G";
    program.createMainWindow = [](const modules::ModuleArguments& args, const std::string&) -> plat::Form* {
        return vsm7421g::CreateMainForm(args);
    };
    const int status = modules::RunModule(argc, argv, program);
    devlib::DestroySnmpSession();
    return status;
}
