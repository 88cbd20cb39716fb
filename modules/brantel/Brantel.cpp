// Brantel: shows one settings form of a switch's common settings, named by "/T", for the switch
// of "/I", "/R" and "/W"; started by the switch modules. Exit status 1 when "/T" names no form
// (0 when it was asked to end while saying so).
#include "Mainform.h"

#include <devlib/core/CvSnmpControl.h>
#include <modules/common/ModuleCommandLine.h>
#include <modules/common/ModuleStart.h>

int main(int argc, char** argv)
{
    const int status = plat::runProgram(argc, argv, modules::ModuleProgramStart(), [](std::vector<std::string>& list) {
        brantel::TMain_Form main(modules::ReadModuleArguments(list));
        return main.Dispatch() ? 0 : plat::stoppedStatus();
    });
    devlib::DestroySnmpSession();
    return status;
}
