// Test helper: a small program of the suite as other processes see it.
//   winpeer serve TITLE          registers a window and prints what it is asked to do; a sent
//                                message 2000 is answered half a second after it came, not at once;
//                                a sent message with texts is answered with their number; a sent
//                                message 2001 is answered after a nested event loop of 1.5 s (a
//                                box the user answers late)
//   winpeer single TITLE [ARGS]  single instance: serves when first, else hands ARGS over
//   winpeer raw SOCKET           asks the window behind SOCKET to raise, skipping every check of
//                                the caller's own side (exit 0 answered, 3 refused or no answer)
//   winpeer args FILE [ARGS]     writes its arguments to FILE, one per line
#include <plat/WindowDirectory.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class PrintingWindow : public plat::WindowEndpoint {
public:
    void raise() override { say("RAISED"); }
    void close() override
    {
        say("CLOSED");
        QCoreApplication::quit();
    }
    void takeArguments(const std::vector<std::string>& args) override
    {
        std::string line = "ARGS";
        for (const auto& a : args)
            line += "|" + a;
        say(line);
    }
    plat::LResult message(std::uint32_t msg, plat::WParam w, plat::LParam l) override
    {
        say("MSG " + std::to_string(msg) + " " + std::to_string(w) + " " + std::to_string(l));
        return static_cast<plat::LResult>(msg) + static_cast<plat::LResult>(w) + l;
    }
    void sentMessage(std::uint32_t msg, plat::WParam w, plat::LParam l, const std::vector<std::string>& args,
                     Answer answer) override
    {
        if (!args.empty()) {
            std::string line = "SENT " + std::to_string(msg);
            for (const auto& a : args)
                line += "|" + a;
            say(line);
            // A request it cannot carry out is answered with the reason.
            if (args.back() == "-x")
                answer(-1, "cannot do " + args.front());
            else
                answer(static_cast<plat::LResult>(args.size()));
            return;
        }
        if (msg == kNestedMessage) {
            say("NESTED");
            QEventLoop loop;
            QTimer::singleShot(1500, &loop, &QEventLoop::quit);
            loop.exec();
            say("NESTED ANSWERED");
            answer(l);
            return;
        }
        if (msg != kLateMessage) {
            answer(message(msg, w, l));
            return;
        }
        say("LATE");
        QTimer::singleShot(500, [answer, l] {
            say("ANSWERED LATE");
            answer(l);
        });
    }
    static constexpr std::uint32_t kLateMessage = 2000;
    static constexpr std::uint32_t kNestedMessage = 2001;
    static void say(const std::string& s)
    {
        std::printf("%s\n", s.c_str());
        std::fflush(stdout);
    }
};

int serve(int argc, char** argv, const std::string& title)
{
    QCoreApplication app(argc, argv);
    PrintingWindow window;
    auto reg = plat::registerWindow(title, window);
    PrintingWindow::say("READY");
    return app.exec();
}

int raw(const std::string& path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        std::perror("connect");
        return 4;
    }
    // A well-formed raise request: length, magic "ORVW", op 1, msg, wParam, lParam, no arguments.
    unsigned char frame[4 + 32] = {32, 0, 0, 0, 'O', 'R', 'V', 'W', 1};
    ::send(fd, frame, sizeof frame, MSG_NOSIGNAL);
    unsigned char reply[16];
    ssize_t n = ::recv(fd, reply, sizeof reply, MSG_WAITALL);
    if (n == 16 && reply[4] == 0) {
        std::printf("ANSWERED\n");
        return 0;
    }
    std::printf("REFUSED\n");
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    std::string mode = argv[1];
    if (mode == "serve")
        return serve(argc, argv, argv[2]);
    if (mode == "single") {
        plat::SingleInstance single(argv[2]);
        std::vector<std::string> args(argv + 3, argv + argc);
        if (!single.acquire(args)) {
            PrintingWindow::say("HANDED");
            return 0;
        }
        return serve(argc, argv, argv[2]);
    }
    if (mode == "raw")
        return raw(argv[2]);
    if (mode == "args") {
        std::ofstream out(argv[2]);
        for (int i = 3; i < argc; ++i)
            out << argv[i] << '\n';
        return out ? 0 : 1;
    }
    return 2;
}
