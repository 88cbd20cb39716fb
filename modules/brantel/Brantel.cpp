// Brantel: shows one settings form of a switch's common settings, named by "/T", for the switch
// of "/I", "/R" and "/W"; started by the switch modules. Exit status 1 when "/T" names no form.
#include "Mainform.h"

#include <devlib/core/CvSnmpControl.h>
#include <modules/common/ModuleCommandLine.h>
#include <plat/CaretRest.h>
#include <plat/Fonts.h>
#include <plat/Pictures.h>
#include <plat/Session.h>

#include <QApplication>

int main(int argc, char** argv)
{
    std::vector<std::string> list;
    for (int i = 1; i < argc; ++i)
        list.emplace_back(argv[i]);
    const modules::ModuleArguments args = modules::ReadModuleArguments(list);
    modules::HideCommunities(argc, argv);
    for (std::string& s : list)
        std::fill(s.begin(), s.end(), '\0');
    QApplication app(argc, argv);
    plat::useFormFonts();
    plat::restCaretWhenIdle();
    plat::handleSessionEnd();
    plat::useProgramIcon();
    int status = 0;
    {
        brantel::TMain_Form main(args);
        status = main.Dispatch() ? 0 : 1;
    }
    devlib::DestroySnmpSession();
    return status;
}
