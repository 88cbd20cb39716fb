// vsm7422: the device module of the VSM-7422 stackable switch, started by the network manager
// with the switch's address and communities ("/I", "/N", "/R", "/W"). Every start opens its own
// window.
#include "Vsm7422MainForm.h"

#include <devlib/core/CvSnmpControl.h>
#include <modules/common/ModuleStart.h>

#include <QApplication>

int main(int argc, char** argv)
{
    modules::ModuleProgram program;
    program.defaultName = "VSM-7422";
    program.singleInstance = false;
    program.createMainWindow = [](const modules::ModuleArguments& args, const std::string&) -> plat::Form* {
        vsm7422::TMain_Form* window = vsm7422::CreateMainForm(args);
        // The program ends with its main window, also while settings forms are open.
        if (window)
            window->hookClose(window, [](QObject*, plat::CloseAction& action) {
                if (action != plat::caNone)
                    qApp->quit();
            });
        return window;
    };
    const int status = modules::RunModule(argc, argv, program);
    devlib::DestroySnmpSession();
    return status;
}
