/*
 * Converts the SNMP value types between text, numbers and raw bytes, and carries them in variable
 * bindings and PDUs. Text input is parsed by hand: unsigned decimal fields go through
 * readUnsigned, and a text that does not parse leaves its object marked invalid instead of
 * throwing. A Vb holds a syntax code plus three stores (number, bytes, OID); the setters pick the
 * store, and the getters and the printer consult the syntax code before reading it. A Pdu keeps a
 * list of Vb copies and hands them in and out by checked index.
 */
#include "plat/snmppp/SnmpValues.h"

#include <plat/Text.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace snmppp {

namespace {

// Reads an unsigned decimal number of at most `max`; false on no digits, another character or overflow.
bool readUnsigned(std::string_view text, std::uint64_t max, std::uint64_t& out)
{
    // Without this check the loop would not run and an empty text would read as 0.
    if (text.empty())
        return false;
    // Every arc of every OID read goes through here: one division per number, not one per digit.
    const std::uint64_t limit = max / 10;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        unsigned d = unsigned(c - '0');
        // Checked before multiplying, so v * 10 cannot exceed max or wrap even when max is the
        // largest 64-bit value. With max 255 the limit is 25: "260" stops here because 26 > 25,
        // while "256" passes with 25 and fails below, as 6 > 255 - 250.
        if (v > limit)
            return false;
        v *= 10;
        // Testing d > max first keeps max - d from wrapping below zero when max is a single digit.
        if (d > max || v > max - d)
            return false;
        v += d;
    }
    // Written on success only, so a caller's preset value survives a failed read.
    out = v;
    return true;
}

// The white space a value text is trimmed of (C's isspace).
constexpr std::string_view kSpaces = " \t\n\v\f\r";

bool parseDottedQuad(const std::string& text, unsigned char out[4])
{
    std::string_view s = text;
    for (int i = 0; i < 4; ++i) {
        auto dot = s.find('.');
        // The fourth part takes all that is left, so in "1.2.3.4.5" it is "4.5" and fails on the
        // dot. Leading zeros are read as decimal ("010" is 10), but a part of more than three
        // characters is refused.
        std::string_view part = i < 3 ? s.substr(0, dot) : s;
        if (i < 3 && dot == std::string_view::npos)
            return false;
        std::uint64_t v = 0;
        if (part.size() > 3 || !readUnsigned(part, 255, v))
            return false;
        out[i] = static_cast<unsigned char>(v);
        if (i < 3)
            s.remove_prefix(dot + 1);
    }
    return true;
}

} // namespace

// ---- Oid ----

Oid::Oid(const char* dotted) : Oid(std::string(dotted ? dotted : "")) {}

Oid::Oid(const std::string& dotted)
{
    std::string_view s = dotted;
    // One leading dot is optional. An empty text or a lone dot gives an OID without arcs and does
    // not mark it invalid.
    if (!s.empty() && s.front() == '.')
        s.remove_prefix(1);
    if (s.empty())
        return;
    ids_.reserve(std::size_t(std::count(s.begin(), s.end(), '.')) + 1);
    while (true) {
        auto dot = s.find('.');
        std::uint64_t v = 0;
        // A missing arc fails too, so "1..3" and "1.3." are refused. Arcs already read are
        // dropped, so that an invalid OID never holds part of its text.
        if (!readUnsigned(s.substr(0, dot), 0xFFFFFFFFu, v)) {
            ids_.clear();
            valid_ = false;
            return;
        }
        ids_.push_back(std::uint32_t(v));
        if (dot == std::string_view::npos)
            break;
        s.remove_prefix(dot + 1);
    }
}

Oid::Oid(const std::uint32_t* ids, std::size_t count) : ids_(ids, ids + count) {}

std::string Oid::get_printable() const
{
    // Each reply's OIDs are printed: one buffer, no string per arc.
    std::string out(ids_.size() * 11, '\0');
    // Eleven characters per arc are enough for the ten digits of 4294967295 and a dot, so to_chars
    // cannot run out of room. The final resize cuts the unused rest: "1.3.6" keeps 5 of 33
    // characters.
    char* at = out.data();
    char* const end = at + out.size();
    for (std::size_t i = 0; i < ids_.size(); ++i) {
        if (i)
            *at++ = '.';
        at = std::to_chars(at, end, ids_[i]).ptr;
    }
    out.resize(std::size_t(at - out.data()));
    return out;
}

Oid& Oid::operator+=(std::uint32_t id)
{
    ids_.push_back(id);
    return *this;
}

Oid& Oid::operator+=(const Oid& other)
{
    ids_.insert(ids_.end(), other.ids_.begin(), other.ids_.end());
    // Appending an invalid OID adds no arcs when its text failed to parse, so the flag is what
    // carries the failure into the result.
    valid_ = valid_ && other.valid_;
    return *this;
}

// Compares at most the first n arcs and returns -1, 0 or 1. If one OID ends before a difference is
// found, the shorter one sorts first: 1.3.6 against 1.3 gives 1 for n = 3 but 0 for n = 2. If both
// end together they are equal, however large n is.
int Oid::nCompare(std::size_t n, const Oid& other) const
{
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= ids_.size() || i >= other.ids_.size()) {
            if (ids_.size() == other.ids_.size())
                return 0;
            return i >= ids_.size() ? -1 : 1;
        }
        if (ids_[i] != other.ids_[i])
            return ids_[i] < other.ids_[i] ? -1 : 1;
    }
    return 0;
}

// ---- OctetStr ----

std::string OctetStr::get_printable() const
{
    // One byte outside printable ASCII, tab, CR and LF turns the whole value into spaced hex, so
    // "A" followed by a zero byte prints as "41 00". Bytes from 0x80 up count as unprintable,
    // which includes UTF-8 letters.
    bool printable = true;
    for (unsigned char c : bytes_)
        if (!(c >= 0x20 && c < 0x7F) && c != '\t' && c != '\r' && c != '\n') {
            printable = false;
            break;
        }
    if (printable)
        return bytes_;
    std::string out;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (i)
            out += ' ';
        out += fmt::format("{:02X}", static_cast<unsigned char>(bytes_[i]));
    }
    return out;
}

std::string OctetStr::get_printable_hex() const
{
    std::string out;
    out.reserve(bytes_.size() * 2);
    for (unsigned char c : bytes_)
        out += fmt::format("{:02X}", c);
    return out;
}

OctetStr OctetStr::from_hex_string(std::string_view hex)
{
    OctetStr out;
    // Holds the first digit of a pair until the second arrives; -1 means none is waiting. White
    // space is skipped even inside a pair, so "4 1" gives the one byte 0x41.
    int high = -1;
    for (char c : hex) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        int d = plat::hexDigit(c);
        if (d < 0) {
            out.bytes_.clear();
            out.valid_ = false;
            return out;
        }
        if (high < 0) {
            high = d;
        } else {
            out.bytes_ += static_cast<char>(high * 16 + d);
            high = -1;
        }
    }
    // A digit still waiting means an odd number of digits; the whole value is refused rather than
    // padded.
    if (high >= 0) {
        out.bytes_.clear();
        out.valid_ = false;
    }
    return out;
}

// ---- TimeTicks ----

TimeTicks::TimeTicks(std::string_view text)
{
    // Cleared first so that each early return below leaves the object invalid; only the two
    // complete parses set it again.
    valid_ = false;
    std::string_view s = plat::trimmed(text, kSpaces);
    std::uint64_t v = 0;
    // A bare number is taken as the tick count itself, in hundredths of a second.
    if (readUnsigned(s, 0xFFFFFFFFu, v)) {
        ticks_ = std::uint32_t(v);
        valid_ = true;
        return;
    }
    // [D day[s][,]] H[h]:M[m]:S[s][.hh[th]]
    std::uint64_t days = 0;
    // A space left after trimming must follow a day count. The cap of 100000 days only keeps the
    // 64-bit sum small; the real bound is the 32-bit check at the end, which refuses 498 days.
    auto space = s.find(' ');
    if (space != std::string_view::npos) {
        if (!readUnsigned(s.substr(0, space), 100000, days))
            return;
        s = plat::trimmed(s.substr(space + 1), kSpaces);
        // "days" has to be tried before "day", or its "s" would be left over and fail as the
        // hours.
        if (s.starts_with("days"))
            s.remove_prefix(4);
        else if (s.starts_with("day"))
            s.remove_prefix(3);
        else
            return;
        if (!s.empty() && s.front() == ',')
            s.remove_prefix(1);
        s = plat::trimmed(s, kSpaces);
    }
    std::uint64_t parts[4] = {0, 0, 0, 0};
    const char* units[4] = {"h", "m", "s", "th"};
    const std::uint64_t limits[4] = {23, 59, 59, 99};
    for (int i = 0; i < 4; ++i) {
        std::size_t n = 0;
        while (n < s.size() && s[n] >= '0' && s[n] <= '9')
            ++n;
        // Reached with nothing left when the text ends in the dot after the seconds; the
        // hundredths then stay 0.
        if (i == 3 && n == 0 && s.empty())
            break; // no hundredths
        if (!readUnsigned(s.substr(0, n), limits[i], parts[i]))
            return;
        s.remove_prefix(n);
        // The unit is optional after each number, so "2:03:04" and "02h:03m:04s" read alike.
        if (s.starts_with(units[i]))
            s.remove_prefix(std::strlen(units[i]));
        if (i < 2) {
            if (s.empty() || s.front() != ':')
                return;
            s.remove_prefix(1);
        } else if (i == 2) {
            if (s.empty())
                break;
            if (s.front() != '.')
                return;
            s.remove_prefix(1);
        }
    }
    if (!s.empty())
        return;
    // "1 day 02h:03m:04s.05th" gives 8640000 + 720000 + 18000 + 400 + 5 = 9378405. The sum is made
    // in 64 bits so that the range check sees the true total.
    std::uint64_t total = days * 8640000 + parts[0] * 360000 + parts[1] * 6000 + parts[2] * 100 + parts[3];
    if (total > 0xFFFFFFFFu)
        return;
    ticks_ = std::uint32_t(total);
    valid_ = true;
}

std::string TimeTicks::get_printable() const
{
    // Peels off days, hours and minutes by remainder, leaving hundredths below one minute. The
    // result is a form the text constructor reads back to the same ticks.
    std::uint32_t t = ticks_;
    std::uint32_t days = t / 8640000;
    t %= 8640000;
    std::uint32_t hours = t / 360000;
    t %= 360000;
    std::uint32_t minutes = t / 6000;
    t %= 6000;
    return fmt::format("{} {} {:02}h:{:02}m:{:02}s.{:02}th", days, days == 1 ? "day" : "days", hours, minutes, t / 100,
                       t % 100);
}

// ---- Counter64 ----

Counter64 Counter64::from_long_double(long double v)
{
    // Clamps instead of failing: NaN and negatives become 0, and values at or above the 64-bit
    // maximum become that maximum. Converting an out-of-range floating value to an integer would
    // be undefined.
    if (std::isnan(v) || v <= 0)
        return Counter64(std::uint64_t(0));
    if (v >= 18446744073709551615.0L)
        return Counter64(~std::uint64_t(0));
    return Counter64(static_cast<std::uint64_t>(v));
}

Counter64 Counter64::from_string(std::string_view text)
{
    std::uint64_t v = 0;
    if (!readUnsigned(plat::trimmed(text, kSpaces), ~std::uint64_t(0), v)) {
        Counter64 bad;
        bad.valid_ = false;
        return bad;
    }
    return Counter64(v);
}

std::string Counter64::get_printable() const
{
    return std::to_string(value_);
}

// ---- IpAddress ----

IpAddress::IpAddress(const std::string& text)
{
    if (text.empty())
        return;
    if (parseDottedQuad(text, bytes_)) {
        valid_ = true;
        return;
    }
    // Only something that can be a host name goes to the resolver; digits and dots alone that are
    // not four numbers are no address (the resolver would read "10.0.0" as 10.0.0.0).
    bool letters = false;
    for (char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_'))
            return;
        letters = letters || std::isalpha(static_cast<unsigned char>(c));
    }
    if (!letters)
        return;
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below right. The lookup
    // can block the calling thread while the name is resolved.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(text.c_str(), nullptr, &hints, &res) != 0 || !res)
        return;
    auto* sin = reinterpret_cast<sockaddr_in*>(res->ai_addr);
    // Takes the first result. The address is in network byte order, which is the order the dotted
    // form is stored and printed in. It must be copied before freeaddrinfo releases the list.
    std::memcpy(bytes_, &sin->sin_addr, 4);
    valid_ = true;
    freeaddrinfo(res);
}

IpAddress::IpAddress(const unsigned char bytes[4])
{
    std::memcpy(bytes_, bytes, 4);
    valid_ = true;
}

std::string IpAddress::get_printable() const
{
    if (!valid_)
        return {};
    // Printed for every request and answer: into one buffer, without formatting.
    std::string out;
    out.reserve(15);
    for (int i = 0; i < 4; ++i) {
        char digits[4];
        if (i)
            out += '.';
        // Three digits fit the buffer, and to_chars writes no terminator, so the text is appended
        // up to the end pointer it returns.
        out.append(digits, std::to_chars(digits, digits + sizeof digits, unsigned(bytes_[i])).ptr);
    }
    return out;
}

bool IpAddress::operator==(const IpAddress& o) const
{
    return valid_ == o.valid_ && std::memcmp(bytes_, o.bytes_, 4) == 0;
}

// ---- UdpAddress ----

UdpAddress::UdpAddress(const std::string& text)
{
    std::string host = text;
    auto sep = text.find_last_of("/:");
    if (sep != std::string::npos) {
        std::uint64_t port = 0;
        if (!readUnsigned(std::string_view(text).substr(sep + 1), 65535, port))
            return; // invalid
        port_ = std::uint16_t(port);
        host = text.substr(0, sep);
    }
    ip_ = IpAddress(host);
}

std::string UdpAddress::get_printable() const
{
    if (!valid())
        return {};
    return ip_.get_printable() + "/" + std::to_string(port_);
}

// ---- Vb ----

void Vb::set_null()
{
    // Empties all three stores. The other setters start from here, so nothing of an earlier value
    // stays behind under a new syntax.
    syntax_ = sNMP_SYNTAX_NULL;
    number_ = 0;
    octets_.clear();
    oidValue_ = Oid();
}

void Vb::set_value(std::int32_t v)
{
    set_null();
    syntax_ = sNMP_SYNTAX_INT32;
    // Sign-extended into the 64-bit store: -1 becomes all ones. Readers of 32-bit syntaxes
    // therefore cut the number to its low 32 bits first.
    number_ = std::uint64_t(std::int64_t(v));
}

void Vb::set_unsigned(std::uint32_t v, int syntax)
{
    set_null();
    syntax_ = syntax;
    number_ = v;
}

void Vb::set_value(const TimeTicks& v)
{
    set_unsigned(v.value(), sNMP_SYNTAX_TIMETICKS);
}

void Vb::set_value(const Counter64& v)
{
    set_null();
    syntax_ = sNMP_SYNTAX_CNTR64;
    number_ = v.value();
}

void Vb::set_value(const OctetStr& v)
{
    set_null();
    syntax_ = sNMP_SYNTAX_OCTETS;
    octets_ = v.bytes();
}

void Vb::set_opaque(const OctetStr& v)
{
    set_value(v);
    // Has to follow set_value, which sets the syntax to plain octets.
    syntax_ = sNMP_SYNTAX_OPAQUE;
}

void Vb::set_value(const Oid& v)
{
    set_null();
    syntax_ = sNMP_SYNTAX_OID;
    oidValue_ = v;
}

void Vb::set_value(const IpAddress& v)
{
    set_null();
    syntax_ = sNMP_SYNTAX_IPADDR;
    octets_.assign(reinterpret_cast<const char*>(v.bytes()), 4);
}

namespace {
bool integerLike(int s)
{
    // The 64-bit counter is left out on purpose of the 32-bit getters: they refuse it rather than
    // cut it short.
    return s == sNMP_SYNTAX_INT32 || s == sNMP_SYNTAX_CNTR32 || s == sNMP_SYNTAX_GAUGE32 ||
           s == sNMP_SYNTAX_TIMETICKS || s == sNMP_SYNTAX_UINT32;
}
bool octetLike(int s)
{
    // Addresses count as octets, so one can be read as its four raw bytes; plain octets cannot be
    // read as an address.
    return s == sNMP_SYNTAX_OCTETS || s == sNMP_SYNTAX_OPAQUE || s == sNMP_SYNTAX_BITS || s == sNMP_SYNTAX_IPADDR;
}
// Returned by the getters when the stored syntax does not fit the requested type; the caller's
// variable is then left unchanged. Success is 0.
constexpr int kInvalid = -10;
} // namespace

int Vb::get_value(std::int32_t& v) const
{
    if (!integerLike(syntax_))
        return kInvalid;
    // Keeps the bits, not the value: a gauge of 4294967295 comes out as -1.
    v = std::int32_t(std::uint32_t(number_));
    return 0;
}

int Vb::get_value(std::uint32_t& v) const
{
    if (!integerLike(syntax_))
        return kInvalid;
    v = std::uint32_t(number_);
    return 0;
}

int Vb::get_value(TimeTicks& v) const
{
    if (!integerLike(syntax_))
        return kInvalid;
    v = TimeTicks(std::uint32_t(number_));
    return 0;
}

int Vb::get_value(Counter64& v) const
{
    if (syntax_ != sNMP_SYNTAX_CNTR64 && !integerLike(syntax_))
        return kInvalid;
    // A 32-bit syntax is cut before widening, so a stored INT32 of -1 gives 4294967295 and not the
    // 64-bit maximum.
    v = Counter64(syntax_ == sNMP_SYNTAX_CNTR64 ? number_ : std::uint32_t(number_));
    return 0;
}

int Vb::get_value(OctetStr& v) const
{
    if (!octetLike(syntax_))
        return kInvalid;
    v = OctetStr(octets_);
    return 0;
}

int Vb::get_value(Oid& v) const
{
    if (syntax_ != sNMP_SYNTAX_OID)
        return kInvalid;
    v = oidValue_;
    return 0;
}

int Vb::get_value(IpAddress& v) const
{
    // The length check protects the IpAddress constructor, which copies four bytes without knowing
    // how many there are.
    if (syntax_ != sNMP_SYNTAX_IPADDR || octets_.size() != 4)
        return kInvalid;
    v = IpAddress(reinterpret_cast<const unsigned char*>(octets_.data()));
    return 0;
}

std::string Vb::get_printable_value() const
{
    switch (syntax_) {
    case sNMP_SYNTAX_INT32: return std::to_string(std::int32_t(std::uint32_t(number_)));
    case sNMP_SYNTAX_CNTR32:
    case sNMP_SYNTAX_GAUGE32:
    case sNMP_SYNTAX_UINT32: return std::to_string(std::uint32_t(number_));
    case sNMP_SYNTAX_TIMETICKS: return TimeTicks(std::uint32_t(number_)).get_printable();
    case sNMP_SYNTAX_CNTR64: return std::to_string(number_);
    case sNMP_SYNTAX_OCTETS:
    case sNMP_SYNTAX_BITS: return OctetStr(octets_).get_printable();
    case sNMP_SYNTAX_OPAQUE: return OctetStr(octets_).get_printable_hex();
    case sNMP_SYNTAX_OID: return oidValue_.get_printable();
    case sNMP_SYNTAX_IPADDR:
        if (octets_.size() == 4)
            return IpAddress(reinterpret_cast<const unsigned char*>(octets_.data())).get_printable();
        return OctetStr(octets_).get_printable_hex();
    // These three syntaxes stand for the lack of a value, so their names are printed in its place.
    // Null and unlisted syntaxes print as an empty text.
    case sNMP_SYNTAX_NOSUCHOBJECT: return "noSuchObject";
    case sNMP_SYNTAX_NOSUCHINSTANCE: return "noSuchInstance";
    case sNMP_SYNTAX_ENDOFMIBVIEW: return "endOfMibView";
    default: return {};
    }
}

// ---- Pdu ----

Pdu::Pdu(const Vb* vbs, int count)
{
    set_vblist(vbs, count);
}

bool Pdu::get_vb(Vb& vb, int i) const
{
    if (i < 0 || std::size_t(i) >= vbs_.size())
        return false;
    vb = vbs_[std::size_t(i)];
    return true;
}

bool Pdu::set_vb(const Vb& vb, int i)
{
    // Only replaces an existing entry; an index equal to the size is refused, not appended.
    if (i < 0 || std::size_t(i) >= vbs_.size())
        return false;
    vbs_[std::size_t(i)] = vb;
    return true;
}

void Pdu::set_vblist(const Vb* vbs, int count)
{
    // Cleared before copying, so vbs must not point into this list. A count of zero or less leaves
    // it empty without reading vbs.
    vbs_.clear();
    for (int i = 0; i < count; ++i)
        vbs_.push_back(vbs[i]);
}

} // namespace snmppp
