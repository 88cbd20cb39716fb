// Start of the network manager program up to the domain tree being shown: a private installation
// with the maps already built, then timed runs of orvanto51 as users run it, on an X server of the
// benchmark's own, watched from outside. The time runs from just before the program is started
// (exec, loading, start-up) to the moment its start is done as the screen shows it: the waiting
// window that creates the domains (it says "Creating Domain") has closed, and the main window
// then answers a ping (_NET_WM_PING), which it does once the start has given the program's event
// loop back. The program is then ended (SIGTERM, as a desktop's logout); the peak memory is the
// process's largest resident size, beside the wall time stands the process's processor time from
// start to exit. Goals: 100,000 devices in 2,000 subnets shown in under 2 s with under 400 MB.
#include <bench/support/GoalTable.h>
#include <netmgr/core/data/CompanyInfo.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <plat/Paths.h>
#include <plat/Registry.h>
#include <plat/XConnection.h>
#include <plat/db/Dataset.h>
#include <tests/support/TestSupport.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace netmgr;

namespace {

struct BenchInstallation {
    plat::PrivateTempDir root{"orv-startbench"};
    int treeNodes = 0; // the tree nodes of the network: every domain, and every device once per domain

    BenchInstallation(int devices, int subnets)
    {
        for (const char* d : {"bin", "conf/Resources", "conf/Bitmaps", "db", "var/log", "etc"})
            plat::makeDirs(root.file(d));
        setenv("ORV_ROOT", root.path().c_str(), 1);
        setenv("ORV_USER_DIR", root.file("user").c_str(), 1);
        setenv("ORV_RUNTIME_DIR", root.file("run").c_str(), 1);
        const std::string nm = "\\SOFTWARE\\Corvane\\Orvanto5.1\\";
        auto set = [](const std::string& key, const std::string& value) {
            plat::Registry r;
            r.openKey(key, true);
            r.writeString("Path", value);
        };
        set(nm + "DatabasePath", root.file("db/"));
        set(nm + "ResourcePath", root.file("conf/Resources/"));
        set(nm + "Bitmaps", root.file("conf/Bitmaps/"));
        set("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", root.file("bin") + ";");
        // Discovery's default communities, as the installation writes them (without them the
        // program says so in a box at its start, which waits for a user).
        plat::writeFileAtomic(CommunityFilePath(), "public\nprivate", nullptr, plat::kPrivateFile);

        plat::db::Database db = OpenNetworkDatabase(root.file("db/") + NetworkDatabaseFileName);
        db.startTransaction();
        plat::db::Query general(db);
        general.setSql("insert into GeneralInfoTab (DeviceID, IP, CompanyID, DeviceType, AliasName, OID) "
                       "values (:Id, :Ip, 0, 1, :Alias, '1.3.6.1.4.1.32473.1')");
        const int perSubnet = devices / subnets;
        int id = 1;
        for (int s = 0; s < subnets; ++s) {
            for (int d = 1; d <= perSubnet; ++d, ++id) {
                // Class C networks 192.168.0.0 .. 192.175.255.0
                const std::uint32_t net = (192u << 24) | (168u << 16) | (std::uint32_t(s) << 8);
                general.paramByName("Id").setAsInteger(id);
                general.paramByName("Ip").setAsFloat(AddressToColumn(net + std::uint32_t(d)));
                general.paramByName("Alias").setAsString("device-" + std::to_string(id));
                general.execute();
            }
        }
        db.commit();
        CCompanyInfo none;
        int next = 0;
        RebuildMaps(db, none, next);
        for (const char* table : {"MapTab", "DeviceMapRelationTab"}) {
            plat::db::Query count(db);
            count.setSql(std::string("select count(*) as N from ") + table);
            count.open();
            treeNodes += count.fieldByName("N").asInteger();
        }
        db.close();
    }
};

// How long a start, or the end after SIGTERM, may take before the run counts as hung.
constexpr auto kStartLimit = std::chrono::minutes(5);

struct StartResult {
    double ms = -1;     // exec to the tree shown
    double peakMB = -1; // largest resident size of the process
    double cpuMs = -1;  // the process's processor time (user and system), start to exit
    double faults = -1; // the process's minor page faults, start to exit
    std::string failure;
};

// The program's start as an X server sees it: the waiting window (a dialog that says "Discovering
// Device", then "Creating Domain") closes, then the main window answers a ping. Any other dialog
// (a message box) fails the start, as it would wait for a user. Woken by the server's events;
// every second it looks whether the program still runs.
class StartWatch {
public:
    explicit StartWatch(const std::string& display) : x_(display)
    {
        if (!x_.ok())
            return;
        root_ = plat::xserver::root(x_.get());
        // The windows mapped on the screen; and the answer to a ping, which a client sends to the
        // root for the clients that watch its structure.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x_.get(), root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(x_.get());
    }

    // Empty once the start is done (`shown` is then its time); else why it is not.
    std::string Wait(pid_t pid, std::chrono::steady_clock::time_point& shown)
    {
        if (!x_.ok())
            return "no connection to the benchmark's X server";
        xcb_connection_t* c = x_.get();
        const xcb_atom_t type = plat::xserver::atom(c, "_NET_WM_WINDOW_TYPE");
        const xcb_atom_t dialog = plat::xserver::atom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
        const xcb_atom_t protocols = plat::xserver::atom(c, "WM_PROTOCOLS");
        const xcb_atom_t ping = plat::xserver::atom(c, "_NET_WM_PING");
        const auto until = std::chrono::steady_clock::now() + kStartLimit;
        const char* waitingFor = "the waiting window that creates the domains to close";
        while (std::chrono::steady_clock::now() < until) {
            if (!x_.ok())
                return "the connection to the benchmark's X server broke";
            siginfo_t ended{};
            if (::waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid)
                return std::string("orvanto51 ended while the benchmark waited for ") + waitingFor;
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, 1000);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
                const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(e, &std::free);
                switch (e->response_type & 0x7f) {
                case XCB_MAP_NOTIFY: {
                    const xcb_window_t w = reinterpret_cast<xcb_map_notify_event_t*>(e)->window;
                    if (plat::xserver::property32(c, w, type, XCB_ATOM_ATOM, 1) != std::vector<uint32_t>{dialog}) {
                        main_ = main_ ? main_ : w;
                        break;
                    }
                    // Any other dialog (a message box) waits for a user: the start is not the one
                    // measured.
                    const std::string title = Title(w);
                    if (waiting_ || (title.find("Discovering Device") == std::string::npos &&
                                     title.find("Creating Domain") == std::string::npos))
                        return "orvanto51 showed the dialog \"" + title + "\" during its start";
                    waiting_ = w;
                    break;
                }
                case XCB_UNMAP_NOTIFY:
                case XCB_DESTROY_NOTIFY: {
                    const xcb_window_t w = (e->response_type & 0x7f) == XCB_UNMAP_NOTIFY
                                               ? reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window
                                               : reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window;
                    if (w != waiting_ || pinged_)
                        break;
                    if (!main_)
                        return "the waiting window closed before a main window was shown";
                    xcb_client_message_event_t message{};
                    message.response_type = XCB_CLIENT_MESSAGE;
                    message.format = 32;
                    message.window = main_;
                    message.type = protocols;
                    message.data.data32[0] = ping;
                    message.data.data32[1] = XCB_CURRENT_TIME;
                    message.data.data32[2] = main_;
                    xcb_send_event(c, 0, main_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
                    xcb_flush(c);
                    pinged_ = true;
                    waitingFor = "the main window's answer to a ping";
                    break;
                }
                case XCB_CLIENT_MESSAGE: {
                    const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                    if (pinged_ && m->type == protocols && m->data.data32[0] == ping && m->data.data32[2] == main_) {
                        shown = std::chrono::steady_clock::now();
                        return {};
                    }
                    break;
                }
                default: break;
                }
            }
        }
        return std::string("waited ") +
               std::to_string(std::chrono::duration_cast<std::chrono::minutes>(kStartLimit).count()) + " minutes for " +
               waitingFor;
    }

private:
    // The window's title (_NET_WM_NAME, else WM_NAME).
    std::string Title(xcb_window_t w)
    {
        for (const xcb_atom_t name : {plat::xserver::atom(x_.get(), "_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                x_.get(), xcb_get_property(x_.get(), 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
            std::string title;
            if (r)
                title.assign(static_cast<const char*>(xcb_get_property_value(r)),
                             size_t(xcb_get_property_value_length(r)));
            std::free(r);
            if (!title.empty())
                return title;
        }
        return {};
    }

    plat::xserver::Connection x_;
    xcb_window_t root_ = 0;
    xcb_window_t main_ = 0;    // the first other window mapped: the main window
    xcb_window_t waiting_ = 0; // the waiting window
    bool pinged_ = false;
};

// The X server the program is started on, for the whole run; its problem where it did not come up.
orvtest::XServer& Display()
{
    static orvtest::TempDir logs;
    static orvtest::XServer server(logs.file("xvfb.log"));
    return server;
}

// Starts the program once on the benchmark's X server, waits for its start to be done, ends it
// and waits for its end.
StartResult TimedStart()
{
    StartResult result;
    if (!Display().ok()) {
        result.failure = "the benchmark's X server did not come up: " + Display().problem();
        return result;
    }
    setenv("DISPLAY", Display().display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    StartWatch watch(Display().display());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // What the program says goes with the benchmark's own messages.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(ORVANTO51_PATH), nullptr};
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, ORVANTO51_PATH, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        result.failure = std::string("orvanto51 did not start: ") + std::strerror(rc);
        return result;
    }
    auto shown = started;
    result.failure = watch.Wait(pid, shown);
    if (result.failure.empty())
        result.ms = std::chrono::duration<double, std::milli>(shown - started).count();
    ::kill(pid, SIGTERM);
    // The end after SIGTERM: the window and its databases close, as after the last window.
    int status = 0;
    rusage usage{};
    const auto until = std::chrono::steady_clock::now() + kStartLimit;
    while (::wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            if (result.failure.empty())
                result.failure = "orvanto51 did not end within 5 minutes of SIGTERM";
            break;
        }
        ::usleep(10000);
    }
    if (result.failure.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        result.failure = "orvanto51 ended with status " + std::to_string(status) + " after SIGTERM";
    result.peakMB = double(usage.ru_maxrss) / 1024.0;
    result.faults = double(usage.ru_minflt);
    result.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                   double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return result;
}

void BM_StartToTreeShown(benchmark::State& state)
{
    static std::map<int, std::unique_ptr<BenchInstallation>> installations;
    const int devices = int(state.range(0)), subnets = int(state.range(1));
    auto& installation = installations[devices];
    if (!installation) {
        installation = std::make_unique<BenchInstallation>(devices, subnets);
        TimedStart(); // the first start writes the default pictures and the module rows
    }
    setenv("ORV_ROOT", installation->root.path().c_str(), 1);
    setenv("ORV_USER_DIR", installation->root.file("user").c_str(), 1);
    setenv("ORV_RUNTIME_DIR", installation->root.file("run").c_str(), 1);
    double peak = 0, faults = 0;
    for (auto _ : state) {
        const StartResult run = TimedStart();
        if (!run.failure.empty()) {
            state.SkipWithError(run.failure.c_str());
            return;
        }
        peak = std::max(peak, run.peakMB);
        faults = std::max(faults, run.faults);
        state.SetIterationTime(run.ms / 1000.0);
        state.counters[orvbench::kCpuCounter] = run.cpuMs;
    }
    state.counters["devices"] = devices;
    state.counters["tree_nodes"] = installation->treeNodes;
    state.counters["peak_MB"] = peak;
    state.counters["page_faults"] = faults;
}
BENCHMARK(BM_StartToTreeShown)
    ->Args({10000, 200})
    ->Args({100000, 2000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

} // namespace

int main(int argc, char** argv)
{
    return orvbench::RunWithGoals(
        argc, argv,
        {{"BM_StartToTreeShown/10000/200", "start to tree shown, 10,000 devices", 0, "ms", ""},
         {"BM_StartToTreeShown/10000/200", "peak memory, 10,000 devices", 0, "MB", "peak_MB"},
         {"BM_StartToTreeShown/100000/2000", "start to tree shown, 100,000 devices", 2000, "ms", ""},
         {"BM_StartToTreeShown/100000/2000", "peak memory, 100,000 devices", 400, "MB", "peak_MB"},
         // The heap is made ready for the load with huge pages (plat::HeapReservation): about
         // 4,200 faults a start where that works, 38,600 where it does not (as when a compiler
         // dropped the allocation that grows the heap).
         {"BM_StartToTreeShown/100000/2000", "page faults, 100,000 devices", 15000, "", "page_faults"}});
}
