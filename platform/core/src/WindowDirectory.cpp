/*
 * Lets the programs of one user find each other's windows and send them requests. A registered
 * window keeps a title file and a local socket in the runtime folder, both named after its process
 * id and a counter; listing reads those names back, and the socket path it returns is what a
 * sender connects to. The sending side uses plain sockets and blocks until a reply or a deadline,
 * while the receiving side lives on Qt signals, so a registered window answers only while its
 * thread runs an event loop. One connection carries one request and one reply. SingleInstance
 * builds on the same calls: it holds a file lock and hands its arguments to the window of the
 * instance that has it.
 */
#include "plat/WindowDirectory.h"

#include "SessionWake.h"

#include <plat/MessageWindow.h>
#include <plat/Paths.h>

#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaObject>
#include <QPointer>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat {

namespace {

// Wire format (little-endian):
//   request: u32 length of the rest | u32 magic | u32 op | u32 msg | u64 wParam | i64 lParam |
//            u32 argc | argc x (u32 length | bytes)
//   reply:   u32 magic | u32 status | i64 result [| u32 length | text], the text there when the
//            status carries kStatusText
constexpr std::uint32_t kMagic = 0x5756524Fu; // "ORVW"
// Bounds the length a request may announce as well as the text a reply carries: a longer request
// is turned down, a longer text is cut.
constexpr std::uint32_t kMaxFrame = 1u << 20;

// These numbers travel between processes, so changing one breaks talk with a program built before
// the change. OpPost is answered before the window handles the message, OpSend after.
enum Op : std::uint32_t { OpRaise = 1, OpPost = 2, OpSend = 3, OpArgs = 4 };
enum Status : std::uint32_t { StatusOk = 0, StatusRefused = 1, StatusBadRequest = 2 };
// A flag above the range of the Status values, so it can be or-ed into one and masked out again:
// StatusOk with a text goes out as 0x10000.
constexpr std::uint32_t kStatusText = 0x10000;

// Shifts rather than copying memory, so the bytes come out low first on any machine: 0x01020304 is
// appended as 04 03 02 01.
void put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put64(std::string& out, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A cursor over bytes that someone else owns and must keep alive. Failure sticks: callers can read
// several fields in a row and look at `ok` once at the end.
struct Reader {
    const char* p;
    std::size_t left;
    bool ok = true;
    std::uint64_t get(int bytes)
    {
        // Clearing `left` makes later reads fail too, so a short message cannot resume in the
        // middle of a field.
        if (left < static_cast<std::size_t>(bytes)) {
            ok = false;
            left = 0;
            return 0;
        }
        std::uint64_t v = 0;
        // The cast to unsigned char comes first because plain char may be signed: a byte 0xFF
        // would otherwise widen to all ones and overwrite the higher bytes.
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
        p += bytes;
        left -= static_cast<std::size_t>(bytes);
        return v;
    }
};

// One layout serves all four operations; fields an operation does not use stay zero or empty and
// are sent all the same.
struct Request {
    std::uint32_t op = 0;
    std::uint32_t msg = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::vector<std::string> args;
};

// The length in front counts the body without its own four bytes. With no arguments the body is
// 4+4+4+8+8+4 = 32 bytes and the frame 36; an argument "ab" adds 4+2.
std::string encode(const Request& r)
{
    std::string body;
    put32(body, kMagic);
    put32(body, r.op);
    put32(body, r.msg);
    put64(body, r.wParam);
    put64(body, static_cast<std::uint64_t>(r.lParam));
    put32(body, static_cast<std::uint32_t>(r.args.size()));
    for (const auto& a : r.args) {
        put32(body, static_cast<std::uint32_t>(a.size()));
        body += a;
    }
    std::string frame;
    put32(frame, static_cast<std::uint32_t>(body.size()));
    return frame + body;
}

// Takes the body after the length prefix. Anything but an exact fit gives nullopt: wrong magic, a
// field cut short, or bytes left over.
std::optional<Request> decode(const char* data, std::size_t size)
{
    Reader rd{data, size};
    Request r;
    if (rd.get(4) != kMagic)
        return std::nullopt;
    r.op = static_cast<std::uint32_t>(rd.get(4));
    r.msg = static_cast<std::uint32_t>(rd.get(4));
    r.wParam = static_cast<WParam>(rd.get(8));
    r.lParam = static_cast<LParam>(rd.get(8));
    std::uint64_t argc = rd.get(4);
    // The count comes from the peer, so nothing is reserved for it; a count larger than the data
    // ends the loop at the first length that cannot be read.
    for (std::uint64_t i = 0; rd.ok && i < argc; ++i) {
        std::uint64_t n = rd.get(4);
        // Compared with what is left instead of adding to the pointer, so a huge length cannot
        // wrap around.
        if (n > rd.left)
            return std::nullopt;
        r.args.emplace_back(rd.p, static_cast<std::size_t>(n));
        rd.p += n;
        rd.left -= static_cast<std::size_t>(n);
    }
    if (!rd.ok || rd.left != 0)
        return std::nullopt;
    return r;
}

// An empty text and no text look the same on the wire: 16 bytes without the flag. A text "abc"
// makes 16+4+3 = 23 bytes.
std::string encodeReply(std::uint32_t status, LResult result, const std::string& text)
{
    std::string out;
    put32(out, kMagic);
    put32(out, text.empty() ? status : status | kStatusText);
    put64(out, static_cast<std::uint64_t>(result));
    if (!text.empty()) {
        // The announced length and the append below are cut at the same bound, so they agree for a
        // text of any size.
        put32(out, static_cast<std::uint32_t>(std::min<std::size_t>(text.size(), kMaxFrame)));
        out.append(text, 0, kMaxFrame);
    }
    return out;
}

// The kernel supplies the peer's user id, so it does not depend on anything the peer writes. Both
// ends of a connection compare it with their own.
bool peerUid(int fd, uid_t& uid)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    uid = cred.uid;
    return true;
}

// Signal 0 delivers nothing and just tests whether the process exists; EPERM means it exists under
// another user. The test for pid > 0 matters because kill() takes zero and negative numbers as
// process groups.
bool processAlive(long pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Keeps the file names of several windows in one process apart; atomic so that two threads
// registering at once get different numbers.
std::atomic<int> nextId{1};

// One registered window: a local server answering requests on the window's thread.
class Registration : public QObject, public WindowRegistration {
public:
    // Listens before the title file is written: a window is found by that file, so whoever finds
    // it can already connect. Throws when either step fails. The endpoint is kept by reference and
    // must outlive the registration.
    Registration(const std::string& title, WindowEndpoint& endpoint) : endpoint_(endpoint)
    {
        std::string dir = runtimeDir();
        base_ = fmt::format("{}/win-{}-{}", dir, ::getpid(), nextId++);
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        QString sock = QString::fromStdString(base_ + ".sock");
        // A process that died may have had the same id and left its socket file behind, which
        // would make listen() fail.
        QLocalServer::removeServer(sock);
        if (!server_.listen(sock))
            throw std::runtime_error(
                fmt::format("cannot listen on {}: {}", base_ + ".sock", server_.errorString().toStdString()));
        QObject::connect(&server_, &QLocalServer::newConnection, this, [this] { accept(); });
        setTitle(title);
    }

    ~Registration() override
    {
        // Connections still open end here (their senders see the window gone), before the
        // buffers their handlers use are destroyed.
        for (QLocalSocket* s : server_.findChildren<QLocalSocket*>()) {
            // Deleting a connection emits signals whose handlers use awaited_ and buffers_, so
            // they are cut off first.
            QObject::disconnect(s, nullptr, this, nullptr);
            delete s;
        }
        awaited_.clear();
        server_.close();
        ::unlink((base_ + ".title").c_str());
        ::unlink((base_ + ".sock").c_str());
    }

    // The file is replaced in one step, so another process listing windows reads the old title or
    // the new one, not a part.
    void setTitle(const std::string& title) override
    {
        title_ = title;
        std::string error;
        if (!writeFileAtomic(base_ + ".title", title, &error))
            throw std::runtime_error(error);
    }

    std::string title() const override { return title_; }
    std::string socketPath() const override { return base_ + ".sock"; }

private:
    void accept()
    {
        // One signal may stand for several waiting connections, hence the loop until none is left.
        while (QLocalSocket* s = server_.nextPendingConnection()) {
            // A connection whose sent message waits for its answer stays until the answer has been
            // given, whenever its sender goes: the answer is its owner.
            QObject::connect(s, &QLocalSocket::disconnected, this, [this, s] {
                if (!isAwaited(s))
                    s->deleteLater();
            });
            // By now the socket is mostly destroyed; the pointer serves as a map key and is not
            // followed.
            QObject::connect(s, &QObject::destroyed, this, [this, s] { buffers_.erase(s); });
            uid_t uid = 0;
            // A connection from another user gets its refusal without readyRead being connected,
            // so none of its bytes are read here.
            if (!peerUid(static_cast<int>(s->socketDescriptor()), uid) || uid != ::getuid()) {
                reply(s, StatusRefused, 0);
                continue;
            }
            QObject::connect(s, &QLocalSocket::readyRead, this, [this, s] { readFrom(s); });
            // Bytes may have arrived before readyRead was connected, and no further signal need
            // come for them.
            readFrom(s);
        }
    }

    bool isAwaited(QLocalSocket* s) const
    {
        return std::any_of(awaited_.begin(), awaited_.end(), [s](const auto& a) { return a.second == s; });
    }

    // The answer to sent message `id`: to its sender when it still waits; either way its
    // connection goes. A second answer to the same message finds nothing to do.
    void answer(std::uint64_t id, LResult result, const std::string& text)
    {
        const auto it = awaited_.find(id);
        if (it == awaited_.end())
            return;
        QLocalSocket* s = it->second;
        // The entry goes before the reply: replying may disconnect at once, and the disconnected
        // handler deletes the socket only if it is no longer awaited.
        awaited_.erase(it);
        if (s->state() == QLocalSocket::ConnectedState)
            reply(s, StatusOk, result, text);
        else
            s->deleteLater();
    }

    // Ends the connection along with the answer, so it is called once per connection. The
    // disconnected handler deletes the socket later; if it is already unconnected, that signal may
    // not come again and the deletion is asked for here. Asking twice does no harm.
    void reply(QLocalSocket* s, std::uint32_t status, LResult result, const std::string& text = {})
    {
        std::string r = encodeReply(status, result, text);
        s->write(r.data(), static_cast<qint64>(r.size()));
        s->flush();
        s->disconnectFromServer();
        if (s->state() == QLocalSocket::UnconnectedState)
            s->deleteLater();
    }

    // A stream may deliver a request in pieces, so the bytes gather per connection until the frame
    // is whole.
    void readFrom(QLocalSocket* s)
    {
        QByteArray& buf = buffers_[s];
        buf += s->readAll();
        if (buf.size() < 4)
            return;
        Reader rd{buf.constData(), 4};
        std::uint64_t len = rd.get(4);
        // Looked at as soon as the four length bytes are there, before waiting for a body that
        // will be refused anyway.
        if (len > kMaxFrame) {
            buffers_.erase(s);
            reply(s, StatusBadRequest, 0);
            return;
        }
        // With a length of 32 the frame takes 36 bytes; after 20 of them this returns and the next
        // readyRead carries on.
        if (static_cast<std::uint64_t>(buf.size()) < 4 + len)
            return;
        auto req = decode(buf.constData() + 4, static_cast<std::size_t>(len));
        // `buf` refers into the map and is invalid from here on; `req` holds copies. Any bytes
        // after the frame go with it.
        buffers_.erase(s);
        if (!req) {
            reply(s, StatusBadRequest, 0);
            return;
        }
        handle(s, *req);
    }

    void handle(QLocalSocket* s, const Request& r)
    {
        if (r.op == OpSend) {
            // The sender waits until the window answers, which may be long after this returns (a
            // box the user answers). The connection is the answer's from now on: nothing more is
            // read from it, and it stays, whether the sender still waits or not, until the answer
            // has been given once. The window handles the message from the event loop, never inside
            // the connection's own notification, so that no box opens on a connection's stack.
            QObject::disconnect(s, &QLocalSocket::readyRead, this, nullptr);
            // An answer is matched by number, not by socket address, since a new socket may get
            // the address of a deleted one.
            const std::uint64_t id = nextAnswer_++;
            awaited_.emplace(id, s);
            QPointer<Registration> self(this);
            // `r` belongs to the caller's stack frame, which is gone when the queued call runs.
            Request copy = r;
            QMetaObject::invokeMethod(
                this,
                [self, id, copy] {
                    if (!self)
                        return;
                    if (copy.msg == WM_CLOSE) {
                        // The close may ask the user first; the sender hears once it has run.
                        self->endpoint_.close();
                        // Checked again because closing the window may destroy this registration.
                        if (self)
                            self->answer(id, 0, {});
                        return;
                    }
                    // The answer object holds the number and a guarded pointer instead of the
                    // socket, so it can be kept and called after this returns, even once the
                    // registration is gone.
                    self->endpoint_.sentMessage(copy.msg, copy.wParam, copy.lParam, copy.args,
                                                WindowAnswer([self, id](LResult result, const std::string& text) {
                                                    if (self)
                                                        self->answer(id, result, text);
                                                }));
                },
                Qt::QueuedConnection);
            return;
        }
        // An unknown operation is answered as bad and nothing is queued for the window.
        if (r.op != OpRaise && r.op != OpPost && r.op != OpArgs) {
            reply(s, StatusBadRequest, 0);
            return;
        }
        reply(s, StatusOk, 0);
        // Posted: handled after the sender has its answer, from the event loop.
        QPointer<Registration> self(this);
        Request copy = r;
        QMetaObject::invokeMethod(
            this,
            [self, copy] {
                if (!self)
                    return;
                WindowEndpoint& ep = self->endpoint_;
                // WM_CLOSE goes to close() here as it does when sent, so an endpoint does not
                // receive it through message().
                if (copy.op == OpRaise)
                    ep.raise();
                else if (copy.op == OpArgs)
                    ep.takeArguments(copy.args);
                else if (copy.msg == WM_CLOSE)
                    ep.close();
                else
                    ep.message(copy.msg, copy.wParam, copy.lParam);
            },
            Qt::QueuedConnection);
    }

    WindowEndpoint& endpoint_;
    // Parent of the accepted sockets, which is how the destructor finds those still open.
    QLocalServer server_;
    // Folder and name without ending; ".title" and ".sock" are added to it.
    std::string base_;
    std::string title_;
    std::map<QLocalSocket*, QByteArray> buffers_;
    // The connections of sent messages that wait for the window's answer, by message.
    std::map<std::uint64_t, QLocalSocket*> awaited_;
    std::uint64_t nextAnswer_ = 1;
};

// Sends one request to a window's socket and reads the answer (plain sockets: no event loop needed).
std::optional<LResult> request(const RemoteWindow& w, const Request& r, int timeoutMs, std::string* error,
                               std::string* answerText = nullptr, SendEnd* end = nullptr)
{
    // Tells the caller how far a failed request got: NotDelivered until the whole frame is sent,
    // Closed while the answer is awaited, then TimedOut or Ended for those two cases. Written to
    // `end` on failure alone, so a caller reads it after nullopt.
    SendEnd how = SendEnd::NotDelivered;
    auto fail = [&](const std::string& what) -> std::optional<LResult> {
        if (error)
            *error = what;
        if (end)
            *end = how;
        return std::nullopt;
    };
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // Equal size is refused too, since the terminating zero must fit; the copy below includes it.
    if (w.socketPath.size() >= sizeof addr.sun_path)
        return fail("socket path too long");
    std::memcpy(addr.sun_path, w.socketPath.c_str(), w.socketPath.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(fmt::format("socket: {}", std::strerror(errno)));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return fail(fmt::format("cannot reach \"{}\": {}", w.title, std::strerror(errno)));
    // Checked before sending, so the message and its arguments do not reach another user's
    // process.
    uid_t uid = 0;
    if (!peerUid(fd, uid) || uid != ::getuid())
        return fail(fmt::format("\"{}\" belongs to another user", w.title));
    std::string frame = encode(r);
    std::size_t sent = 0;
    while (sent < frame.size()) {
        // Without MSG_NOSIGNAL a window that closes meanwhile would raise SIGPIPE, which by
        // default ends this program. A partial send is normal and the loop sends the rest.
        ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(fmt::format("cannot send to \"{}\": {}", w.title, std::strerror(errno)));
        sent += static_cast<std::size_t>(n);
    }
    how = SendEnd::Closed;
    // 16 bytes, then the text with its length when the status says so.
    std::string answer;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // True once the reply is whole: 16 bytes without a text, otherwise 20 plus the text length, so
    // "ok" needs 22. The status lies behind the magic, at offset 4.
    auto complete = [&answer] {
        if (answer.size() < 16)
            return false;
        Reader head{answer.data() + 4, 4};
        if ((head.get(4) & kStatusText) == 0)
            return true;
        if (answer.size() < 20)
            return false;
        Reader length{answer.data() + 16, 4};
        return answer.size() >= 20 + length.get(4);
    };
    // A signal that asks the program to end ends the wait, whichever thread of the process took it;
    // a program already ending (one that closes its companions on its way out) waits as it must.
    const int ending = sessionEnding() ? -1 : sessionEndingFd();
    while (!complete()) {
        if (ending >= 0 && sessionEnding()) {
            how = SendEnd::Ended;
            return fail(fmt::format("the program was asked to end while \"{}\" had the request", w.title));
        }
        // Cut to whole milliseconds, so less than one millisecond left counts as timed out.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            how = SendEnd::TimedOut;
            return fail(fmt::format("\"{}\" did not answer", w.title));
        }
        pollfd p[2] = {{fd, POLLIN, 0}, {ending, POLLIN, 0}};
        int rc = ::poll(p, ending >= 0 ? 2 : 1, static_cast<int>(left.count()));
        // A timeout, an interrupted poll or a wake by the ending descriptor all go back to the
        // top, where the flag and the deadline decide.
        if (rc <= 0 || (p[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        char buf[64];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // End of stream or an error; whether the answer was whole by then is decided after the
        // loop.
        if (n <= 0)
            break;
        answer.append(buf, static_cast<std::size_t>(n));
    }
    if (!complete())
        return fail(fmt::format("\"{}\" closed the connection without an answer", w.title));
    // An answer that is not a result says the message was not taken.
    how = SendEnd::NotDelivered;
    Reader rd{answer.data(), 16};
    if (rd.get(4) != kMagic)
        return fail("unexpected answer");
    std::uint32_t status = static_cast<std::uint32_t>(rd.get(4));
    LResult result = static_cast<LResult>(rd.get(8));
    if ((status & kStatusText) != 0) {
        // The flag must go before the comparisons below, or an accepted message with a text would
        // count as rejected.
        status &= ~kStatusText;
        Reader length{answer.data() + 16, 4};
        // Left as the caller had it when the reply carries no text.
        if (answerText)
            *answerText = answer.substr(20, static_cast<std::size_t>(length.get(4)));
    }
    if (status == StatusRefused)
        return fail(fmt::format("\"{}\" refused the request", w.title));
    if (status != StatusOk)
        return fail(fmt::format("\"{}\" rejected the request", w.title));
    return result;
}

// Hashing gives a file name of fixed length whatever characters the title has. Titles that differ
// only in ASCII case share a lock, in line with findWindow() ignoring case.
std::string lockName(const std::string& title)
{
    std::uint64_t h = 1469598103934665603ull; // FNV-1a of the lower-case title
    for (char c : title) {
        char l = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        h = (h ^ static_cast<unsigned char>(l)) * 1099511628211ull;
    }
    return fmt::format("single-{:016x}.lock", h);
}

} // namespace

// The caller owns the result, and destroying it takes the window out of the directory. Call it on
// the thread whose event loop should serve the requests.
std::unique_ptr<WindowRegistration> registerWindow(const std::string& title, WindowEndpoint& endpoint)
{
    return std::make_unique<Registration>(title, endpoint);
}

// Returns an empty list when the runtime folder cannot be had or opened. Names are collected and
// sorted before any file is read or removed; the order is that of text, so win-10-1 comes before
// win-9-1.
std::vector<RemoteWindow> listWindows()
{
    std::vector<RemoteWindow> out;
    std::string dir;
    try {
        dir = runtimeDir();
    } catch (const std::exception&) {
        return out;
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return out;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
        std::string n = e->d_name;
        // "win-812-3.title" is kept as "win-812-3"; other files in the folder, such as locks, are
        // passed over.
        if (n.rfind("win-", 0) == 0 && n.size() > 6 && n.compare(n.size() - 6, 6, ".title") == 0)
            names.push_back(n.substr(0, n.size() - 6));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        // Skips "win-" and stops at the next dash: "win-812-3" gives 812. A name without a number
        // gives 0, which counts as not alive.
        long pid = std::strtol(n.c_str() + 4, nullptr, 10);
        std::string base = dir + "/" + n;
        // A process that ended without running its destructors leaves its files behind; whoever
        // lists next removes them.
        if (!processAlive(pid)) {
            ::unlink((base + ".title").c_str());
            ::unlink((base + ".sock").c_str());
            continue;
        }
        RemoteWindow w;
        // The window may have closed since the folder was read.
        if (!readFile(base + ".title", w.title))
            continue;
        w.socketPath = base + ".sock";
        w.pid = pid;
        out.push_back(std::move(w));
    }
    return out;
}

std::optional<RemoteWindow> findWindow(const std::string& title, std::string* error)
{
    // strcasecmp stops at a zero byte, so the sizes are compared as well. With several windows of
    // one title the first in list order is taken.
    for (auto& w : listWindows())
        if (::strcasecmp(w.title.c_str(), title.c_str()) == 0 && w.title.size() == title.size())
            return w;
    if (error)
        *error = fmt::format("no window \"{}\"", title);
    return std::nullopt;
}

// True means that the window accepted the request; the raising itself follows from its event loop.
bool raiseWindow(const RemoteWindow& w, std::string* error)
{
    Request r;
    r.op = OpRaise;
    return request(w, r, 3000, error).has_value();
}

// Goes out as a posted message, so true does not say that the window has closed: it may still ask
// its user.
bool closeWindow(const RemoteWindow& w, std::string* error)
{
    return postWindowMessage(w, WM_CLOSE, 0, 0, error);
}

// The arguments travel in one frame; if they exceed kMaxFrame together, the window rejects them
// and this returns false.
bool sendArguments(const RemoteWindow& w, const std::vector<std::string>& args, std::string* error)
{
    Request r;
    r.op = OpArgs;
    r.args = args;
    return request(w, r, 3000, error).has_value();
}

bool postWindowMessage(const RemoteWindow& w, std::uint32_t msg, WParam wParam, LParam lParam, std::string* error)
{
    Request r;
    r.op = OpPost;
    r.msg = msg;
    r.wParam = wParam;
    r.lParam = lParam;
    return request(w, r, 3000, error).has_value();
}

// Waits for the window's own result, so nullopt and a result of 0 differ. Giving up after
// `timeoutMs` does not withdraw the message.
std::optional<LResult> sendWindowMessage(const RemoteWindow& w, std::uint32_t msg, WParam wParam, LParam lParam,
                                         int timeoutMs, std::string* error)
{
    Request r;
    r.op = OpSend;
    r.msg = msg;
    r.wParam = wParam;
    r.lParam = lParam;
    return request(w, r, timeoutMs, error);
}

// Carries strings in place of the two numbers, and can bring back a text and the way a failed wait
// ended.
std::optional<LResult> sendWindowMessage(const RemoteWindow& w, std::uint32_t msg, const std::vector<std::string>& args,
                                         int timeoutMs, std::string* error, std::string* answerText, SendEnd* end)
{
    Request r;
    r.op = OpSend;
    r.msg = msg;
    r.args = args;
    return request(w, r, timeoutMs, error, answerText, end);
}

bool raiseWindow(const std::string& title)
{
    auto w = findWindow(title);
    return w && raiseWindow(*w);
}

bool closeWindow(const std::string& title)
{
    auto w = findWindow(title);
    return w && closeWindow(*w);
}

SingleInstance::SingleInstance(std::string title) : title_(std::move(title)) {}

// Closing the descriptor releases the lock. The lock file stays, so later starts lock the same
// file.
SingleInstance::~SingleInstance()
{
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

// True means go on as the first instance, also when called again after success. False means
// another instance should take over and the caller should end, even if no window was found to pass
// the arguments to.
bool SingleInstance::acquire(const std::vector<std::string>& args)
{
    if (lockFd_ >= 0)
        return true;
    std::string dir;
    try {
        dir = runtimeDir();
    } catch (const std::exception&) {
        return true; // without a runtime folder every start is a first instance
    }
    // O_CLOEXEC keeps the lock out of programs started later: an inherited descriptor would hold
    // it after this process has ended.
    int fd = ::open((dir + "/" + lockName(title_)).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The kernel drops the lock when its holder ends, even by a crash, so a leftover file does not
    // block the next start.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lockFd_ = fd;
        return true;
    }
    if (fd >= 0)
        ::close(fd);
    // Another instance holds the lock; its window may still be coming up.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::optional<RemoteWindow> w;
    // Looks at least once, then about every 50 ms for up to five seconds.
    while (!(w = findWindow(title_)) && std::chrono::steady_clock::now() < deadline && !sessionEnding())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (w) {
        // Each call waits for its reply, so the window has queued the arguments before the raise
        // reaches it.
        if (!args.empty())
            sendArguments(*w, args);
        raiseWindow(*w);
    }
    return false;
}

} // namespace plat
