// orvanto51: the network manager. One instance per user; the main window builds the domain tree
// from the network database named by the registry's DatabasePath folder.
#include <devlib/core/SnmpPdu.h>
#include <netmgr/app/Defaults.h>
#include <netmgr/app/MainForm.h>
#include <netmgr/traps/TrapTexts.h>
#include <plat/Dialogs.h>
#include <plat/Paths.h>
#include <plat/Privileges.h>
#include <plat/ProgramStart.h>
#include <plat/Registry.h>
#include <plat/Session.h>
#include <plat/Settings.h>
#include <plat/TestHooks.h>
#include <plat/WindowDirectory.h>

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The main window as the window directory reaches it: raise for a second start, close for the
// companions' close.
class MainWindowEndpoint : public plat::WindowEndpoint {
public:
    explicit MainWindowEndpoint(netmgr::TmainForm& w) : w_(w) {}
    void raise() override
    {
        w_.showNormal();
        w_.raise();
        w_.activateWindow();
        if (plat::testHook("ORV_START_REPORT")) {
            std::printf("raised by another start\n");
            std::fflush(stdout);
        }
    }
    void close() override { w_.closeForm(); }

private:
    netmgr::TmainForm& w_;
};

// The database folder (DatabasePath\Path); empty when the key is missing. A value of the wrong
// kind is reported once and start-up goes on; a store that cannot be read has been reported by
// the registry itself (its file and line), and the default folder is used.
std::string ReadDatabaseFolder()
{
    try {
        plat::Registry registry;
        if (!registry.openKeyReadOnly(netmgr::DatabasePathKey))
            return {};
        auto value = registry.readValue("Path");
        if (!value)
            return {};
        if (value->type != plat::RegValue::Type::String) {
            plat::ShowMessage("Read Database Path Error");
            return {};
        }
        return value->text;
    } catch (const plat::RegistryError&) {
        return {};
    } catch (const std::exception&) {
        plat::ShowMessage("Read Database Path Error");
        return {};
    }
}

// The start of the network manager after the suite's: one instance, the network database, the
// main window.
int Run(std::chrono::steady_clock::time_point started)
{
    plat::SingleInstance instance(netmgr::ApplicationTitle);
    if (!instance.acquire())
        return 0;

    // The network database: a missing or unreadable file ends the start.
    std::string folder = ReadDatabaseFolder();
    std::string path = folder.empty() ? plat::rootDir() + "/db/" + netmgr::NetworkDatabaseFileName
                                      : netmgr::InFolder(plat::resolvePath(folder), netmgr::NetworkDatabaseFileName);
    plat::db::Database database;
    try {
        // The cause as the system gives it: a missing file is not a folder closed to the user.
        if (const std::string problem = netmgr::NetworkDatabaseOpenProblem(path); !problem.empty())
            throw std::runtime_error(problem);
        database = netmgr::OpenNetworkDatabase(path);
    } catch (const std::exception& e) {
        // The start ends here: the trap port is free again while the box waits for its answer.
        plat::releaseReservedUdpPorts();
        plat::messageBox(e.what(), netmgr::ApplicationTitle, plat::MsgIcon::Error);
        std::fprintf(stderr, "orvanto51: %s\n", e.what());
        return plat::stoppedStatus();
    }

    const std::string resources = plat::readSetting(netmgr::ResourcePathKey, netmgr::PathValue);
    netmgr::WriteMissingDefaults(resources);
    // The SNMP codec reads no settings: it gets the installation's default read community here.
    devlib::SnmpSetDefaultReadCommunity(netmgr::DefaultReadCommunity());

    // A database that can be read but not changed is said at the start, not at the first Save.
    const std::string readOnly = netmgr::NetworkDatabaseWriteProblem(path);
    if (!readOnly.empty())
        std::fprintf(stderr, "orvanto51: %s\n", readOnly.c_str());
    auto* window = new netmgr::TmainForm(std::move(database));
    // SIGINT, SIGHUP, SIGTERM and the end of the desktop session: the window and its databases close
    // as after the last window (what is not saved stays unsaved). The pending trap mail needs no
    // keeping then: every line of it is on disk from the moment it is pending.
    plat::handleSessionEnd();
    MainWindowEndpoint endpoint(*window);
    std::unique_ptr<plat::WindowRegistration> registration;
    try {
        registration = plat::registerWindow(netmgr::ApplicationTitle, endpoint);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvanto51: %s\n", e.what());
    }
    QObject::connect(window, &QObject::destroyed, qApp, &QApplication::quit);
    window->setAttribute(Qt::WA_QuitOnClose, true);
    window->showForm();
    QTimer::singleShot(0, window, [window, started, readOnly] {
        window->FormActivate();
        if (!readOnly.empty())
            window->AddMessage(readOnly);
        // ORV_START_REPORT: print the start-up time (tree shown) and, with ORV_START_PNG, grab the
        // window; ORV_QUIT_AFTER_START ends the run there (timed runs and screenshots).
        if (plat::testHook("ORV_START_REPORT")) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
            std::printf("tree shown after %lld ms, %d tree nodes\n", static_cast<long long>(ms.count()),
                        int(window->TreeEntries().size()));
            std::fflush(stdout);
        }
        if (const char* png = plat::testHook("ORV_START_PNG"))
            window->grab().save(QString::fromLocal8Bit(png), "PNG");
        if (plat::testHook("ORV_QUIT_AFTER_START"))
            QTimer::singleShot(0, qApp, [] { qApp->exit(0); });
    });
    plat::execMainLoop();
    registration.reset();
    // Trap mail lines that could be kept nowhere make the status 1.
    const bool mailKept = window->EndTrapMail();
    delete window;
    return mailKept ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const auto started = std::chrono::steady_clock::now();
    plat::ProgramStart start;
    start.title = netmgr::ApplicationTitle;
    start.storeProblemCaption = netmgr::ApplicationTitle;
    // The trap port needs cap_net_bind_service: it is bound before every capability is given up,
    // and the trap receiver takes the socket.
    start.privileged = [] { plat::reserveUdpPort(netmgr::traps::kTrapPort); };
    return plat::runProgram(argc, argv, start, [started](std::vector<std::string>&) { return Run(started); });
}
