#pragma once
// Test support: temporary folders, child processes, and real protocol peers (Net-SNMP's snmpd and
// command-line tools, snmpsimd, an SMTP server) started by the test on loopback inside the private
// network namespace the test runs in (see netns-run). Every process is stopped by its owner's
// destructor, also when the test fails.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvtest {

// Folders of the source and build trees (set by CTest).
std::string sourceDir();
std::string binaryDir();
// The test material the project carries (tests/data).
std::string dataDir();
// The MIB modules the compiler is tested on: MIB_CORPUS, else tests/data/mibs.
std::string mibCorpusDir();

// The whole content of a file ("" when it cannot be read).
std::string fileText(const std::string& path);

// A file in the place of one the programs read back that must never be read as what it stands
// for. Kinds: "a link to a root-only file" (a link to a file that only its owner may read, holding
// kBadFileSecret, in the folder ".root-only" beside it), "a pipe", "/dev/zero" (the zero device's node when the test
// may make one, else a link to /dev/zero), "a 100 MB line" (one line without an end, sparse).
inline constexpr const char* kBadFileSecret = "root only: not for the programs";
std::vector<std::string> badFileKinds();
class BadFile {
public:
    BadFile(std::string kind, std::string path);
    const std::string& kind() const { return kind_; }
    const std::string& path() const { return path_; }
    // It is still what was made, and what it points at is as it was: nothing was written over,
    // removed or replaced.
    bool untouched() const;
    std::string describe() const { return kind_ + " at " + path_; }

private:
    std::string kind_, path_, target_;
};

// A fresh folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

// The private folders of the programs a test starts: the window directory (XDG_RUNTIME_DIR) and
// the per-user settings (ORV_USER_DIR) lie in a fresh folder while the object lives; programs
// run offscreen and report their start (ORV_START_REPORT).
class ProgramFolders {
public:
    ProgramFolders();
    // What process `pid`, once ended, left in these folders that it must not: files half written
    // (the "<name>.tmp<pid>..." a save writes before it replaces the file) and its window
    // registrations ("win-<pid>-*"). Their paths; empty when it ended cleanly.
    std::vector<std::string> leftBehind(int pid) const;

private:
    TempDir dir_;
};

struct RunResult {
    int exitCode = -1; // -1 when it was killed or could not start
    std::string out;   // stdout
    std::string err;   // stderr
};

// Runs a program with an argument list (no shell) and waits at most `timeout` for it: a limit that
// only catches a hang, however busy the machine. One that had not ended by then is killed; its
// exit code is -1 and its standard error ends with a line that says it was stopped, and after how
// long.
RunResult run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout = std::chrono::minutes(5),
              const std::string& input = {});

// How a process ended on a signal: its exit code (128 plus the signal that ended it; -1 when it
// had not ended in time and was stopped), the time from the signal to its end, the processor
// time (user and system) it used meanwhile, and that time from the signal to its end less what
// its main thread spent waiting for a processor (ThreadClock::unqueued), which a busy machine
// does not stretch.
struct SignalEnd {
    int status = -1;
    double seconds = 0;
    double cpuSeconds = 0;
    double unqueuedSeconds = 0;
};

// A child process that runs until stop() or destruction (SIGTERM, then SIGKILL).
class Process {
public:
    Process() = default;
    // `passFd`, when not -1, is open in the child as its descriptor 3.
    explicit Process(const std::vector<std::string>& argv, const std::string& logFile = {}, int passFd = -1);
    ~Process();
    Process(Process&& o) noexcept;
    Process& operator=(Process&& o) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    bool running() const;
    int pid() const { return pid_; }
    void stop();
    // Sends SIGTERM to the process alone and waits up to `wait` for it to end: its exit code, 128
    // plus the signal that ended it, or -1 when it did not end in time (it is then stopped).
    int terminate(std::chrono::milliseconds wait);
    // Sends `signal` to the process alone and waits up to `wait` for it to end.
    SignalEnd endBySignal(int signal, std::chrono::milliseconds wait);
    // Sends SIGSTOP / SIGCONT (a frozen agent receives but never answers). pause() returns once
    // every thread of the group has stopped.
    void pause();
    void resume();

private:
    int pid_ = -1;
};

// An X server of the test's own (Xvfb, 24 bits, no TCP) on a display the server itself chose free
// (-displayfd) and this object then reached, stopped with the object. With a window manager,
// openbox runs on it and has announced itself (its _NET_SUPPORTING_WM_CHECK window is set) before
// the constructor returns, so the first window a test maps is managed. ok() is false, and
// problem() says why, when either did not come up within five minutes (a limit that only catches
// one that never comes up, however busy the machine): a fault of the test's environment, not of
// the program under test.
class XServer {
public:
    struct Options {
        int width = 1024;
        int height = 768;
        // Runs openbox on it, as a desktop has a window manager: windows get frames and are placed
        // by it.
        bool windowManager = false;
    };
    // True when Xvfb (and, for a window manager, openbox) is installed.
    static bool available(bool windowManager = false);
    explicit XServer(const std::string& logFile) : XServer(logFile, Options{}) {}
    XServer(const std::string& logFile, const Options& options);
    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    const std::string& display() const { return display_; }
    // The window manager's process id (-1 without one): a test may stop it for a while to play a
    // window manager that is slow to frame a window.
    int windowManagerPid() const { return windowManager_.pid(); }
    // True once a window of the dialog type (a message box, a dialog) is shown on the server, woken
    // by the server's notifications; false when none was within `limit`.
    bool waitForDialog(std::chrono::milliseconds limit) const;

private:
    std::string display_;
    std::string problem_;
    Process proc_;
    Process windowManager_;
    TempDir home_;
};

// Runs `program` (a test program) again with only the tests of `filter`, on an X server of its own
// with openbox as its window manager (by default of a desktop's size, 1280 x 1000), the Qt platform
// xcb and `env` ("NAME=value") more; the child finds the window manager's process id in
// ORV_WINDOW_MANAGER_PID. The X libraries keep a few allocations to the end of the process: the
// child runs without a leak check. A server or window manager that did not start gives exit code
// -1 and says so.
struct DesktopSize {
    int width = 1280;
    int height = 1000;
};
RunResult runOnDesktop(const std::string& logFile, const std::string& program, const std::string& filter,
                       const std::vector<std::string>& env = {}, DesktopSize size = {});

// A stand-in program at `path` (made executable) that, when started, writes the arguments it was
// started with to `path`.args, one a line. The file appears whole (written aside, then renamed), so
// that a reader that sees it reads all of it.
void writeArgumentRecorder(const std::string& path);
// The arguments the recorder at `path` was started with (waits up to `timeout` for them, a limit
// that only a hang reaches), or one line saying that it was not started within it. The record is
// taken: the recorder's next start writes a new one.
std::vector<std::string> recordedArguments(const std::string& path,
                                           std::chrono::milliseconds timeout = std::chrono::minutes(2));
// A stand-in program at `path` (made executable) that, when started, writes the descriptors it
// was started with to `path`.fds: one line each, "N -> what it is" (its own script's aside).
void writeDescriptorLister(const std::string& path);
// What the lister at `path` wrote (waits up to `timeout` for it, a limit that only a hang
// reaches): the lines, or one line saying that it was not started within it.
std::vector<std::string> listedDescriptors(const std::string& path,
                                           std::chrono::milliseconds timeout = std::chrono::minutes(2));
// The lines a started program holding only its standard streams lists: their numbers.
std::vector<std::string> descriptorNumbers(const std::vector<std::string>& lines);
// Leaves descriptors of every kind the issue of leaks named open without close-on-exec while it
// lives (a UDP socket bound to an ephemeral port, a pipe, /dev/null twice): a started program
// must hold none of them.
class InheritableDescriptors {
public:
    InheritableDescriptors();
    ~InheritableDescriptors();
    InheritableDescriptors(const InheritableDescriptors&) = delete;
    InheritableDescriptors& operator=(const InheritableDescriptors&) = delete;

private:
    std::vector<int> fds_;
};

// True when something listens on the UDP (or TCP) port of this network namespace.
bool udpPortBound(int port);
// Sends `count` copies of a datagram on the connected socket `socket` as fast as the system takes
// them, 256 a call; how many went.
int sendCopies(int socket, const std::string& datagram, int count);
bool tcpPortListening(int port);
// Polls `pred` every 20 ms until it holds or the time is up.
bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

// Where one thread's time went since the clock was started: running, waiting in the run queue for
// a processor, and the rest, which is the time it waited of its own accord (a timer, a socket,
// another thread). A busy machine stretches the queued part (the waited one only by waits for
// others' work), so "did not wait for its time-out" and "took no longer than a second of its own"
// are checked on `waited()` and `unqueued()`, where the wall time would fail on a loaded machine.
// Read from the kernel's schedstat of the thread, readable for an ended process until reaped.
class ThreadClock {
public:
    // The calling thread.
    ThreadClock();
    // Thread `tid` of process `pid` (the main thread when tid is pid).
    ThreadClock(int pid, int tid);
    void restart();
    std::chrono::milliseconds wall() const;
    std::chrono::milliseconds waited() const;   // wall less running and queued
    std::chrono::milliseconds unqueued() const; // wall less queued: running and waited
    // The calling thread's id, for a clock started on another thread.
    static int currentThread();

private:
    struct Sample {
        std::chrono::steady_clock::time_point at;
        std::chrono::nanoseconds running{0}, queued{0};
    };
    Sample sample() const;
    std::string path_;
    Sample start_;
};

// For programs run by hand (benchmarks): unless already inside a private network namespace, runs
// the program again inside one through `netnsRun` (tests/support/netns-run) and does not return;
// false when that could not be started.
bool enterPrivateNetns(const char* netnsRun, int argc, char** argv);

// Net-SNMP's agent with a generated configuration.
struct SnmpdConfig {
    std::string listen = "udp:127.0.0.1:161"; // agentaddress; several separated by commas
    std::string roCommunity = "public";
    std::string rwCommunity = "private";
    struct User {
        std::string name, authProto, authPass, privProto, privPass;
        bool rw = true;
    };
    std::vector<User> users;             // SNMPv3 USM users (authProto "MD5"/"SHA", privProto "DES"/"AES" or empty)
    std::string engineId;                // hex text for -e / engineID, empty: snmpd's own
    std::vector<std::string> extraLines; // more snmpd.conf lines (sysContact, pass scripts ...)
};

class Snmpd {
public:
    explicit Snmpd(const SnmpdConfig& cfg = {}, const std::string& netns = {});
    ~Snmpd();
    const std::string& logFile() const { return log_; }
    std::string log() const;
    void stop() { proc_.stop(); }
    void pause() { proc_.pause(); }
    void resume() { proc_.resume(); }

private:
    TempDir dir_;
    std::string log_;
    Process proc_;
};

// Net-SNMP command-line tools (snmpget, snmpset, snmptrap, snmpinform ...) with -M/-m switched off
// so they read no MIB files: numeric OIDs only. A request waits a minute for its answer (sent again
// every 5 s), unless `args` give their own -t and -r: a busy machine does not time out an agent
// that answers.
RunResult snmpTool(const std::string& tool, const std::vector<std::string>& args,
                   std::chrono::milliseconds timeout = std::chrono::minutes(5));
// The value of one object as `snmpget -v1 -Oqv` prints it, without its line end and the quotes
// of a string.
std::string snmpGetValue(const std::string& oid, const std::string& agent = "127.0.0.1",
                         const std::string& community = "public");

// snmpsimd serving the .snmprec files of `dataDir` on `endpoint` (community = file name without .snmprec).
class SnmpSim {
public:
    // With `netns`, it runs in that network namespace (see TestNetwork).
    SnmpSim(const std::string& dataDir, const std::string& endpoint = "127.0.0.1:161", const std::string& netns = {});
    ~SnmpSim();
    void stop() { proc_.stop(); }

private:
    TempDir dir_;
    Process proc_;
};

// simswitch, the simulated switch of the switch modules, serving a model's data and rules from
// tests/support/simswitch/data (model "vsm7421g", "vsm7421g-base", "vsm9000", "brantel", or "simap",
// the access point, whose communities are its User and Admin Password objects).
struct SimSwitchOptions {
    std::string listen = "udp:127.0.0.1:161";
    std::string readCommunity = "public";
    std::string writeCommunity = "private";
    int restartSeconds = 6;
};

// An agent of the test's own making: simswitch serving the .snmprec lines and rules a test
// wrote (a table whose walk loops back, repeats, jumps or never ends; see simswitch.cpp). It
// answers at once from its start on.
struct AgentData {
    std::string snmprec; // "OID|TAG|VALUE" lines
    std::string rules;   // rule lines, may be empty
};

// One request PDU an agent received, as its log shows it.
struct AgentVarbind {
    std::string oid;
    int type = 0;
    std::string value;
};
struct AgentPdu {
    long reqid = 0;
    std::string type; // "get", "getnext", "getbulk", "set"
    std::vector<AgentVarbind> varbinds;
};

class SimSwitch {
public:
    explicit SimSwitch(const std::string& model, const SimSwitchOptions& options = {});
    SimSwitch(const AgentData& data, const SimSwitchOptions& options);
    ~SimSwitch();
    // The data file of a model.
    static std::string dataFile(const std::string& model);
    // A command on the control socket ("silent on", "error PREFIX STATUS", "reboot 5", "delay 200",
    // "set OID TAG VALUE", "counter PREFIX RATE", "awake"); the agent's answer ("ok" or "error: ...",
    // "silent" for "awake" while the agent does not answer).
    std::string control(const std::string& command) const;
    // Waits until the agent answers again after a restart or reboot; false when it is still silent
    // after `limit`.
    bool waitAwake(std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    // The request PDUs received so far, one JSON line each. Each call reads on from where the
    // last one ended (a long run's log grows to many megabytes); a later call may move the lines.
    const std::vector<std::string>& log() const;
    // Those of one type ("get", "getnext", "set") that carry an OID starting with `oid`.
    std::vector<std::string> requests(const std::string& type, const std::string& oid) const;
    // The request PDUs received so far, read from the log.
    std::vector<AgentPdu> pdus() const;
    // How many requests among `pdus` of one of `types` asked about `oid` or an object below it,
    // counted by request id: a retry of a request counts once.
    static int requestCount(const std::vector<AgentPdu>& pdus, const std::vector<std::string>& types,
                            const std::string& oid);
    void stop() { proc_.stop(); }
    bool running() const { return proc_.running(); }

private:
    void start(std::vector<std::string> argv, const SimSwitchOptions& options);
    TempDir dir_;
    Process proc_;
    mutable std::vector<std::string> log_; // the log's whole lines read so far
    mutable std::size_t logRead_ = 0;      // the bytes of the log they take
};

// An installation of the switch modules laid out as scripts/install.sh lays it out (bin/ conf/
// var/log/ db/ etc/, the machine registry written by install/registry.sh), holding copies of the
// built module programs, Brantel and orvreg. start() opens a switch's module as the network manager does:
// it reads the agent's sysObjectID, looks up the program registered for it ("ExePath" under
// \SOFTWARE\Corvane\Modules) and runs it with "/I<address>", "/R<read>", "/W<write>".
class ModuleInstall {
public:
    ModuleInstall();
    const std::string& root() const { return dir_.path(); }
    // The program registered for a sysObjectID (empty when none).
    std::string exePathFor(const std::string& sysObjectId) const;
    // The agent's sysObjectID as dotted numbers (empty when it does not answer).
    static std::string sysObjectIdOf(const std::string& address, const std::string& readCommunity);
    // The command line the network manager runs for the agent (empty when no program is registered).
    std::vector<std::string> commandFor(const std::string& address, const std::string& readCommunity,
                                        const std::string& writeCommunity, const std::string& name = {}) const;
    Process start(const std::string& address, const std::string& readCommunity, const std::string& writeCommunity,
                  const std::string& logFile = {}) const;
    RunResult run(const std::string& address, const std::string& readCommunity, const std::string& writeCommunity,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

private:
    TempDir dir_;
};

// A module started twice by the network manager's start for the agent on 127.0.0.1 (communities
// "public" and "private"): what the first window reported and showed in the process table, and
// what the second start did. The first process ends when this returns.
struct TwoStarts {
    bool shown = false;       // the first window showed within 3 minutes
    std::string firstReport;  // its start-up report
    std::string firstCmdline; // its /proc/PID/cmdline
    int secondStatus = -1;
    std::string secondErr;
    bool raised = false;       // the second start raised the first window
    bool firstRunning = false; // the first was still running after that
    int terminatedStatus = -1; // the first's exit status when SIGTERM ended it at last
};
TwoStarts startTwice(const ModuleInstall& install);

// What an SmtpServer asks of its clients.
struct SmtpOptions {
    std::string login, password;       // AUTH LOGIN with these when login is not empty
    bool starttls = false;             // offers STARTTLS with a self-signed certificate for "localhost"
    bool trickle = false;              // instead of aiosmtpd: replies after EHLO one byte every 2 s, never ended
    bool refuseStarttls = false;       // offers STARTTLS and answers it "454 4.7.0 ..."
    std::string address = "127.0.0.1"; // where it listens (not for `trickle`)
    double holdQuitSeconds = 0;        // a QUIT is answered this long after it came (not for `trickle`)
    bool silent = false;               // like `trickle`, but after EHLO it answers nothing
    // The largest message it takes: announced as SIZE in its EHLO answer and held (a larger one is
    // answered "552"); 0 takes any size and announces none. -1 is aiosmtpd's own (32 MiB).
    long long sizeLimit = -1;
    // Announces no size, but answers a message larger than this "552 5.3.4" (0: none).
    long long hiddenSizeLimit = 0;
    // The end of each message is answered this long after it came; a client that is gone by then
    // had its message refused (RFC 5321: the transaction is complete when it is answered).
    double holdEndSeconds = 0;
    // With holdEndSeconds: the ends of the first this many messages are answered at once.
    long long holdEndAfter = 0;
    // Takes this many messages, then answers each further one "552 5.2.2 Mailbox full" (0: no bound).
    long long takeMessages = 0;
    // Answers the end of each message by closing the connection, taking nothing.
    bool dropAtEnd = false;
    // The end of each message is answered only once release() has been called (with
    // holdEndSeconds: once both have passed); ends() counts each as its hold begins.
    bool holdEnds = false;
};

// An SMTP server (aiosmtpd) that writes what it receives to a mail folder.
class SmtpServer {
public:
    explicit SmtpServer(int port = 25, const SmtpOptions& options = {});
    ~SmtpServer();
    // Every message received so far, as raw text.
    std::vector<std::string> messages() const;
    // How many there are, none of them read (for a wait that asks often while large ones come).
    std::size_t messageCount() const;
    // How many QUIT commands came so far (each after its session's mails were taken).
    std::size_t quits() const;
    // How many message ends came so far (with holdEndSeconds: each as its hold begins).
    std::size_t ends() const;
    // Answers the ends held for it (holdEnds), and every later one at once.
    void release();
    // The server's own log, with every command it was sent (after STARTTLS, as decrypted); the
    // lines of a message are in messages().
    std::string log() const;
    void stop();
    // Freezes the server (SIGSTOP): connections are accepted by the kernel but never answered.
    // Returns once every thread of the server has stopped.
    void pause();
    void resume();

private:
    TempDir dir_;
    Process proc_;
};

// Several test hosts on one bridge: each host is a named network namespace with one veth leg on
// the bridge "orvbr0" of the test's own namespace, addressed <subnet>.<n>/24 (the test itself is
// <subnet>.1; the subnet is "10.77.0" unless given). Processes run in a host through run()/Process
// with the argv from wrap().
struct TestHostOptions {
    bool answerBroadcastEcho = false; // the host answers echoes sent to a broadcast address
    bool noLoopbackAddress = false;   // loopback is up without 127.0.0.1 (an agent's first address is its own)
};

class TestNetwork {
public:
    explicit TestNetwork(const std::string& subnet = "10.77.0");
    ~TestNetwork();
    // Adds host n (2..254) and returns its namespace name.
    std::string addHost(int n, const TestHostOptions& options = {});
    std::string address(int n) const { return subnet_ + "." + std::to_string(n); }
    std::string broadcast() const { return subnet_ + ".255"; }
    // argv prefixed so the command runs inside the host's namespace.
    std::vector<std::string> wrap(const std::string& ns, std::vector<std::string> argv) const;

private:
    std::vector<std::string> hosts_;
    std::vector<std::string> legs_;
    std::string prefix_;
    std::string subnet_;
};

} // namespace orvtest
