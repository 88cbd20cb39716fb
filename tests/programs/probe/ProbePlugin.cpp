// A Qt plugin a local user could name in the environment of a program of the suite (with
// QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS): when it is loaded, and again when the application
// makes it, it writes down what it finds itself holding inside that program: the effective and
// permitted capability sets, and whether it can open a raw ICMP socket and a packet socket (which
// sees every frame on the host). One line each time into the file $ORV_PROBE_REPORT.
//
// With $ORV_PROBE_HOLD (a folder holding a pipe "release"), the application's making of the plugin
// holds the program inside the making of its application object: the plugin writes the file
// "held" there, then waits until the test opens the pipe and closes it again.
#include <QGenericPlugin>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_ether.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string StatusLine(const char* field)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return line.substr(line.find_first_not_of(" \t", std::strlen(field)));
    return "?";
}

std::string TryOpen(int domain, int type, int protocol)
{
    const int fd = ::socket(domain, type, protocol);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return "opened";
}

void Probe(const char* when)
{
    const char* report = std::getenv("ORV_PROBE_REPORT");
    if (!report)
        return;
    const std::string line = std::string(when) + " CapEff=" + StatusLine("CapEff:") +
                             " CapPrm=" + StatusLine("CapPrm:") + " raw=" + TryOpen(AF_INET, SOCK_RAW, IPPROTO_ICMP) +
                             " packet=" + TryOpen(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL)) + "\n";
    if (std::FILE* f = std::fopen(report, "a")) {
        std::fputs(line.c_str(), f);
        std::fclose(f);
    }
}

__attribute__((constructor)) void OnLoad()
{
    Probe("load");
}

} // namespace

class ProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "probe.json")
public:
    QObject* create(const QString&, const QString&) override
    {
        Probe("create");
        Hold();
        return nullptr;
    }

private:
    static void Hold()
    {
        const char* folder = std::getenv("ORV_PROBE_HOLD");
        if (!folder)
            return;
        std::ofstream(std::string(folder) + "/held") << "held\n";
        // Opening a pipe for reading waits for its writer; reading it, for the writer to close it.
        const int fd = ::open((std::string(folder) + "/release").c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        char byte;
        while (::read(fd, &byte, 1) > 0) {}
        ::close(fd);
    }
};

#include "ProbePlugin.moc"
