#pragma once
// Value classes of the SNMP request layer: object identifiers, octet strings, time ticks, 64-bit
// counters, addresses, variable bindings and PDUs. They hold values only; the session (Snmp.h)
// turns them into Net-SNMP PDUs and back.
//
// Text forms:
//   Oid          "1.3.6.1.2.1.1.1.0" (a leading "." is accepted when reading)
//   OctetStr     get_printable_hex(): upper-case hexadecimal digits, two per byte, no separators
//                ("0A1BFF"); from_hex_string() reads them back, blanks between the digits allowed
//   TimeTicks    "1 day 02h:03m:04s.05th", "3 days 00h:00m:00s.00th"; reading accepts that form, a
//                bare number of hundredths, and "[D day[s]] H:M:S[.hh]" with or without the unit letters
//   Counter64    unsigned decimal
//   IpAddress    dotted decimal "10.0.0.1"
//   UdpAddress   "10.0.0.1/161"
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace snmppp {

// ASN.1 tags of the value kinds.
constexpr int sNMP_SYNTAX_INT = 0x02;
constexpr int sNMP_SYNTAX_INT32 = 0x02;
constexpr int sNMP_SYNTAX_BITS = 0x03;
constexpr int sNMP_SYNTAX_OCTETS = 0x04;
constexpr int sNMP_SYNTAX_NULL = 0x05;
constexpr int sNMP_SYNTAX_OID = 0x06;
constexpr int sNMP_SYNTAX_IPADDR = 0x40;
constexpr int sNMP_SYNTAX_CNTR32 = 0x41;
constexpr int sNMP_SYNTAX_GAUGE32 = 0x42;
constexpr int sNMP_SYNTAX_TIMETICKS = 0x43;
constexpr int sNMP_SYNTAX_OPAQUE = 0x44;
constexpr int sNMP_SYNTAX_CNTR64 = 0x46;
constexpr int sNMP_SYNTAX_UINT32 = 0x47;
constexpr int sNMP_SYNTAX_NOSUCHOBJECT = 0x80;
constexpr int sNMP_SYNTAX_NOSUCHINSTANCE = 0x81;
constexpr int sNMP_SYNTAX_ENDOFMIBVIEW = 0x82;

// PDU types.
constexpr int sNMP_PDU_GET = 0xA0;
constexpr int sNMP_PDU_GETNEXT = 0xA1;
constexpr int sNMP_PDU_RESPONSE = 0xA2;
constexpr int sNMP_PDU_SET = 0xA3;
constexpr int sNMP_PDU_V1TRAP = 0xA4;
constexpr int sNMP_PDU_GETBULK = 0xA5;
constexpr int sNMP_PDU_INFORM = 0xA6;
constexpr int sNMP_PDU_TRAP = 0xA7;
constexpr int sNMP_PDU_REPORT = 0xA8;

class Oid {
public:
    Oid() = default;
    Oid(const char* dotted);
    Oid(const std::string& dotted);
    Oid(const std::uint32_t* ids, std::size_t count);
    explicit Oid(std::vector<std::uint32_t> ids) : ids_(std::move(ids)) {}

    // False after reading a text that is not a dotted list of 32-bit numbers.
    bool valid() const { return valid_; }
    std::size_t len() const { return ids_.size(); }
    std::uint32_t operator[](std::size_t i) const { return ids_[i]; }
    const std::vector<std::uint32_t>& ids() const { return ids_; }
    std::string get_printable() const;

    Oid& operator+=(std::uint32_t id);
    Oid& operator+=(const Oid& other);
    // Compares the first n sub-identifiers: <0, 0, >0.
    int nCompare(std::size_t n, const Oid& other) const;
    bool operator==(const Oid& o) const { return valid_ == o.valid_ && ids_ == o.ids_; }
    bool operator<(const Oid& o) const { return ids_ < o.ids_; }

private:
    std::vector<std::uint32_t> ids_;
    bool valid_ = true;
};

class OctetStr {
public:
    OctetStr() = default;
    OctetStr(const char* text) : bytes_(text ? text : "") {}
    OctetStr(std::string bytes) : bytes_(std::move(bytes)) {}
    OctetStr(const unsigned char* data, std::size_t len) : bytes_(reinterpret_cast<const char*>(data), len) {}

    bool valid() const { return valid_; }
    std::size_t len() const { return bytes_.size(); }
    const std::string& bytes() const { return bytes_; }
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(bytes_.data()); }
    unsigned char operator[](std::size_t i) const { return static_cast<unsigned char>(bytes_[i]); }

    // The bytes as text when every byte is printable (blanks, tabs and line ends included), else
    // the bytes as blank-separated hexadecimal pairs ("00 1A FF").
    std::string get_printable() const;
    std::string get_printable_hex() const;
    // Reads hexadecimal digits (either case, blanks ignored); an odd digit count or any other
    // character gives an invalid, empty string.
    static OctetStr from_hex_string(std::string_view hex);

    bool operator==(const OctetStr& o) const { return bytes_ == o.bytes_; }

private:
    std::string bytes_;
    bool valid_ = true;
};

class TimeTicks {
public:
    TimeTicks() = default;
    TimeTicks(std::uint32_t hundredths) : ticks_(hundredths) {}
    // Reads a text as described at the top of this file; an unreadable text gives 0 and valid() false.
    TimeTicks(std::string_view text);
    TimeTicks& operator=(std::string_view text) { return *this = TimeTicks(text); }
    TimeTicks& operator=(std::uint32_t hundredths)
    {
        ticks_ = hundredths;
        valid_ = true;
        return *this;
    }

    bool valid() const { return valid_; }
    std::uint32_t value() const { return ticks_; }
    operator std::uint32_t() const { return ticks_; }
    std::string get_printable() const;

private:
    std::uint32_t ticks_ = 0;
    bool valid_ = true;
};

class Counter64 {
public:
    Counter64() = default;
    Counter64(std::uint64_t v) : value_(v) {}
    Counter64(std::uint32_t high, std::uint32_t low) : value_((std::uint64_t(high) << 32) | low) {}
    // From a real number: truncated toward zero, clamped to 0 .. 2^64-1.
    static Counter64 from_long_double(long double v);
    // Unsigned decimal; anything else gives 0 and valid() false.
    static Counter64 from_string(std::string_view text);

    bool valid() const { return valid_; }
    std::uint64_t value() const { return value_; }
    std::uint32_t high() const { return std::uint32_t(value_ >> 32); }
    std::uint32_t low() const { return std::uint32_t(value_); }
    std::string get_printable() const;

private:
    std::uint64_t value_ = 0;
    bool valid_ = true;
};

class IpAddress {
public:
    IpAddress() = default;
    // Dotted IPv4 text, or a host name resolved to its first IPv4 address.
    IpAddress(const char* text) : IpAddress(std::string(text ? text : "")) {}
    IpAddress(const std::string& text);
    IpAddress(const unsigned char bytes[4]);

    bool valid() const { return valid_; }
    const unsigned char* bytes() const { return bytes_; }
    std::string get_printable() const;
    bool operator==(const IpAddress& o) const;

private:
    unsigned char bytes_[4] = {0, 0, 0, 0};
    bool valid_ = false;
};

class UdpAddress {
public:
    UdpAddress() = default;
    // "host", "host/port" or "host:port"; without a port the port is 0.
    UdpAddress(const char* text) : UdpAddress(std::string(text ? text : "")) {}
    UdpAddress(const std::string& text);
    UdpAddress(const IpAddress& ip, std::uint16_t port) : ip_(ip), port_(port) {}

    bool valid() const { return ip_.valid(); }
    const IpAddress& ip() const { return ip_; }
    std::uint16_t get_port() const { return port_; }
    void set_port(std::uint16_t port) { port_ = port; }
    std::string get_printable() const;

private:
    IpAddress ip_;
    std::uint16_t port_ = 0;
};

// An address of any kind the layer knows; here always a UDP address.
class GenAddress {
public:
    GenAddress() = default;
    GenAddress(const char* text) : udp_(text) {}
    GenAddress(const std::string& text) : udp_(text) {}
    GenAddress(const UdpAddress& udp) : udp_(udp) {}
    bool valid() const { return udp_.valid(); }
    const UdpAddress& udp() const { return udp_; }
    std::string get_printable() const { return udp_.get_printable(); }

private:
    UdpAddress udp_;
};

// A variable binding: an OID and a value of one syntax.
class Vb {
public:
    Vb() = default;
    explicit Vb(const Oid& oid) : oid_(oid) {}

    void set_oid(const Oid& oid) { oid_ = oid; }
    void get_oid(Oid& oid) const { oid = oid_; }
    const Oid& get_oid() const { return oid_; }
    std::string get_printable_oid() const { return oid_.get_printable(); }

    // Changes the syntax tag alone (the value stays as it is).
    void set_syntax(int syntax) { syntax_ = syntax; }
    int get_syntax() const { return syntax_; }

    void set_null();
    void set_value(std::int32_t v);                                      // INTEGER
    void set_unsigned(std::uint32_t v, int syntax = sNMP_SYNTAX_UINT32); // Counter32, Gauge32, UInteger32
    void set_value(const TimeTicks& v);
    void set_value(const Counter64& v);
    void set_value(const OctetStr& v);
    void set_opaque(const OctetStr& v);
    void set_value(const Oid& v);
    void set_value(const IpAddress& v);

    // Each returns 0 when the value is of a fitting syntax, else -10 (SNMP_CLASS_INVALID) and
    // leaves the argument alone. The integer readers accept every integer-like syntax.
    int get_value(std::int32_t& v) const;
    int get_value(std::uint32_t& v) const;
    int get_value(TimeTicks& v) const;
    int get_value(Counter64& v) const;
    int get_value(OctetStr& v) const; // OCTET STRING, Opaque, BITS, IpAddress bytes
    int get_value(Oid& v) const;
    int get_value(IpAddress& v) const;

    // The value as text: numbers in decimal, OIDs dotted, octets as OctetStr::get_printable,
    // time ticks as TimeTicks::get_printable, addresses dotted; NULL and the exceptions give
    // "", "noSuchObject", "noSuchInstance", "endOfMibView".
    std::string get_printable_value() const;

    // Raw access for the session.
    std::uint64_t number() const { return number_; }
    const std::string& octets() const { return octets_; }
    const Oid& oidValue() const { return oidValue_; }

private:
    Oid oid_;
    int syntax_ = sNMP_SYNTAX_NULL;
    std::uint64_t number_ = 0; // every integer kind, as its unsigned 64-bit pattern
    std::string octets_;       // octet strings, Opaque, BITS, IpAddress
    Oid oidValue_;
};

class Pdu {
public:
    Pdu() = default;
    Pdu(const Vb* vbs, int count);

    Pdu& operator+=(const Vb& vb)
    {
        vbs_.push_back(vb);
        return *this;
    }
    Pdu& operator+=(Vb&& vb)
    {
        vbs_.push_back(std::move(vb));
        return *this;
    }
    // Room for `count` bindings, so that adding them one by one moves none.
    void reserve_vbs(int count) { vbs_.reserve(count > 0 ? std::size_t(count) : 0); }
    int get_vb_count() const { return int(vbs_.size()); }
    // Copies binding i; false when out of range.
    bool get_vb(Vb& vb, int i) const;
    const Vb& vb(int i) const { return vbs_[std::size_t(i)]; }
    bool set_vb(const Vb& vb, int i);
    void set_vblist(const Vb* vbs, int count);
    const std::vector<Vb>& vbs() const { return vbs_; }
    void clear_vbs() { vbs_.clear(); }

    int get_type() const { return type_; }
    void set_type(int type) { type_ = type; }
    int get_error_status() const { return errorStatus_; }
    void set_error_status(int s) { errorStatus_ = s; }
    int get_error_index() const { return errorIndex_; }
    void set_error_index(int i) { errorIndex_ = i; }
    long get_request_id() const { return requestId_; }
    void set_request_id(long id) { requestId_ = id; }

    // SNMPv3 fields: security level 1 noAuthNoPriv, 2 authNoPriv, 3 authPriv.
    void set_security_level(int level) { securityLevel_ = level; }
    int get_security_level() const { return securityLevel_; }
    void set_context_name(const OctetStr& name) { contextName_ = name; }
    const OctetStr& get_context_name() const { return contextName_; }
    void set_context_engine_id(const OctetStr& id) { contextEngineId_ = id; }
    const OctetStr& get_context_engine_id() const { return contextEngineId_; }

private:
    std::vector<Vb> vbs_;
    int type_ = 0;
    int errorStatus_ = 0;
    int errorIndex_ = 0;
    long requestId_ = 0;
    int securityLevel_ = 1;
    OctetStr contextName_;
    OctetStr contextEngineId_;
};

} // namespace snmppp
