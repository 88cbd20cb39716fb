// A minimal switch module on the shared start-up: it probes the agent's system description and
// shows it in its window; a failed probe ends the program with exit status 1.
#include <devlib/controls/CvSnmpOIDsControl.h>
#include <modules/common/ModuleStart.h>
#include <plat/Dialogs.h>
#include <plat/Form.h>

#include <QLabel>

namespace {

devlib::OidDescriptor g_probe[] = {
    {"1.3.6.1.2.1.1.1", "System Description", devlib::CV_TYPE_OCTETS, devlib::CV_ACCESS_READ}, {}};

plat::Form* createMainWindow(const modules::ModuleArguments& args, const std::string& title)
{
    devlib::CreateSnmpSession(args.address, args.readCommunity, args.writeCommunity);
    auto* window = new plat::Form;
    window->setCaption(title);
    window->setClientSize(360, 80);
    auto* probe = new devlib::CvSnmpOIDsControl(window, window);
    probe->Bind(g_probe, devlib::CV_MODE_SCALAR, 0);
    probe->SetFlags(devlib::CV_FLAG_SCALAR0);
    probe->Refresh(1);
    if (probe->Wait(1, 1) != devlib::CV_STATE_DONE) {
        plat::ShowMessage("Error when getting the device information!\r\nPlease check if the device has been "
                          "connected to the network.");
        delete window;
        return nullptr;
    }
    auto* label = new QLabel(QString::fromStdString(*g_probe[0].value), window->client());
    label->setObjectName("ST_Description");
    label->setGeometry(8, 8, 340, 24);
    window->showForm();
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    modules::ModuleProgram program;
    program.defaultName = "DEMO";
    program.createMainWindow = createMainWindow;
    return modules::RunModule(argc, argv, program);
}
