/*
 * Turns a request table into a request datagram, and a reply datagram back into the table's value
 * texts. The encoder writes a 36-byte header, appends the entries whose flag fits the request
 * type, sets the total length, and only then puts in the digest, which covers all of that plus the
 * password. On the reply side the header check compares the length field with the datagram's size,
 * and the attribute decoder walks a table of the same kind, expecting the attributes in its order.
 * A table entry's type byte picks the conversion between text and wire bytes in both directions.
 */
#include "VadraWire.h"

#include <openssl/evp.h>

#include <cstring>

namespace netmgr::discovery {

namespace {

// Writes the low 16 bits of `v`, high byte first: 0x1234 becomes 0x12, 0x34. Both bytes must
// already exist in `out`.
void PutBe16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v);
}

bool Md5(const std::vector<uint8_t>& data, uint8_t digest[16])
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned int len = 0;
    // A null context makes `ok` false before any call uses it, and EVP_MD_CTX_free accepts null,
    // so one exit serves success and failure.
    const bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1 &&
                    EVP_DigestUpdate(ctx, data.data(), data.size()) == 1 &&
                    EVP_DigestFinal_ex(ctx, digest, &len) == 1 && len == 16;
    EVP_MD_CTX_free(ctx);
    return ok;
}

// The encoded value of an entry of a set request; false when the type or the text can't be encoded.
bool EncodeValue(uint8_t type, const devlib::OidLabel* labels, const std::string& text, std::vector<uint8_t>& out)
{
    switch (type) {
    // Only the low byte is kept: -1 goes out as 0xFF, which DecodeValue sign-extends back to -1.
    case kVadraByte: out.push_back(static_cast<uint8_t>(devlib::ValueOfLabel(labels, text))); return true;
    case kVadraInt32: {
        const uint32_t v = static_cast<uint32_t>(devlib::ValueOfLabel(labels, text));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(v >> shift));
        return true;
    }
    // No terminator is written; the attribute's length tells where the text ends.
    case kVadraString: {
        const std::string key = devlib::KeyOfLabel(labels, text);
        out.insert(out.end(), key.begin(), key.end());
        return true;
    }
    case kVadraIpAddress: {
        uint8_t ip[4];
        if (!devlib::IsDottedQuad(text, ip))
            return false;
        out.insert(out.end(), ip, ip + 4);
        return true;
    }
    case kVadraMac: {
        uint8_t mac[6];
        if (!devlib::MacFromText(text, mac))
            return false;
        out.insert(out.end(), mac, mac + 6);
        return true;
    }
    case kVadraBytes: {
        devlib::CvBinaryString bytes;
        if (text.size() % 2 != 0 || !devlib::CvBinaryString::FromHexText(text, bytes))
            return false;
        out.insert(out.end(), bytes.Bytes().begin(), bytes.Bytes().end());
        return true;
    }
    default: return false;
    }
}

// The reverse of EncodeValue. The fixed-size types demand their exact length, so no byte past `n`
// is read; on false `text` is unchanged.
bool DecodeValue(uint8_t type, const devlib::OidLabel* labels, const uint8_t* v, size_t n, std::string& text)
{
    switch (type) {
    case kVadraByte:
        if (n != 1)
            return false;
        text = devlib::LabelOfValue(labels, static_cast<int8_t>(v[0]));
        return true;
    case kVadraInt32:
        if (n != 4)
            return false;
        // The first byte is widened to unsigned before its shift by 24, since from 0x80 up the
        // result would not fit a signed int. FF FF FF FE comes out as -2.
        text = devlib::LabelOfValue(
            labels, static_cast<int32_t>(static_cast<uint32_t>(v[0]) << 24 | v[1] << 16 | v[2] << 8 | v[3]));
        return true;
    case kVadraString: text = devlib::LabelOfKey(labels, std::string(reinterpret_cast<const char*>(v), n)); return true;
    case kVadraIpAddress:
        if (n != 4)
            return false;
        text = devlib::IpBytesToText(v);
        return true;
    case kVadraMac:
        if (n != 6)
            return false;
        text = devlib::MacToText(v);
        return true;
    case kVadraBytes: text = devlib::BinaryToHexText(v, n); return true;
    default: return true; // an unknown type leaves the text as it is
    }
}

} // namespace

std::string VadraErrorText(int code)
{
    switch (code) {
    case kVadraOk: return "Ok!";
    case kVadraNoMemory: return "No Memory!";
    case kVadraBadTimeout: return "Bad timeout value.It should be more than " + std::to_string(30) + " !";
    case kVadraPasswordError: return "Password Error!";
    case kVadraNotDone: return "Not Done!";
    case kVadraBadRequestType: return "Bad Request Type!";
    case kVadraBadValueType: return "Bad Attribute Value Type!";
    case kVadraSocketNotReady: return "Socket Not Ready! Please check if the network is ready.";
    case kVadraSocketError: return "Socket: Read/Write Error!";
    case kVadraTimeout: return "Timeout!";
    case kVadraBadPacket: return "Bad Packet!";
    default: return "Unknown Error!";
    }
}

int EncodeVadraRequest(uint8_t type, uint8_t sequence, const uint8_t mac[6], const VadraEntry* table,
                       const std::string& password, std::vector<uint8_t>& out)
{
    if (type != kVadraDiscovery && type != kVadraSet && type != kVadraGet)
        return kVadraBadRequestType;
    out.assign(kVadraHeaderSize, 0);
    std::memcpy(out.data(), kVadraMagic, 4);
    out[4] = type;
    out[5] = sequence;
    out[10] = 0x10;
    std::memcpy(out.data() + 28, mac, 6);
    out[34] = 1;
    // A discovery request is the bare header, so its table may be null.
    for (const VadraEntry* e = table; type != kVadraDiscovery && e && e->name; ++e) {
        if (type == kVadraGet && (e->flags & kVadraAsked)) {
            // An asked-for attribute is its id and the length 3, which is the attribute header
            // alone.
            out.push_back(e->id);
            out.push_back(0);
            out.push_back(3);
        } else if (type == kVadraSet && (e->flags & kVadraWritten)) {
            // The value's size is known only after encoding, so the length goes in as zero and is
            // patched below. It counts the three header bytes too: an IP address gives 3 + 4 = 7.
            const size_t at = out.size();
            out.push_back(e->id);
            out.push_back(0);
            out.push_back(0);
            if (!EncodeValue(e->type, e->labels, e->value, out))
                return kVadraBadValueType;
            if (out.size() - at > 0xFFFF)
                return kVadraBadValueType;
            PutBe16(out, at + 1, static_cast<uint32_t>(out.size() - at));
        }
        // The password counts towards the limit although it is never put into `out`: with 12
        // characters of password the request may have 8180 bytes.
        if (out.size() + password.size() > kVadraRequestBuffer)
            return kVadraNoMemory;
    }
    // Has to precede the digest, which covers this field. Two asked-for attributes make 36 + 2 * 3
    // = 42.
    PutBe16(out, 6, static_cast<uint32_t>(out.size()));
    // The digest is computed while its own field, bytes 12 to 27, is still zero. The password is
    // appended to this copy only, so it does not travel in the request.
    std::vector<uint8_t> digested = out;
    digested.insert(digested.end(), password.begin(), password.end());
    uint8_t digest[16];
    if (!Md5(digested, digest))
        return kVadraNoMemory;
    std::memcpy(out.data() + 12, digest, 16);
    return kVadraOk;
}

bool ParseVadraReplyHeader(const uint8_t* data, size_t length, VadraReplyHeader& header)
{
    if (length < kVadraHeaderSize || std::memcmp(data, kVadraMagic, 4) != 0)
        return false;
    if (static_cast<size_t>(data[6] << 8 | data[7]) != length)
        return false;
    header.type = data[4];
    header.sequence = data[5];
    header.status = data[10] & 0x0F;
    std::memcpy(header.mac, data + 28, 6);
    return true;
}

int DecodeVadraAttributes(const uint8_t* data, size_t length, VadraEntry* table)
{
    size_t at = kVadraHeaderSize;
    // Decodes the attribute at `at` and steps over it. `at` moves only on success, and a
    // mismatched id fails at once instead of searching further on.
    auto next = [&](uint8_t id, uint8_t type, const devlib::OidLabel* labels, std::string& value) {
        if (at + 3 > length || data[at] != id)
            return false;
        const size_t attrLength = static_cast<size_t>(data[at + 1] << 8 | data[at + 2]);
        // A length below 3 would make the value size `attrLength - 3` wrap around.
        if (attrLength < 3 || attrLength > length - at)
            return false;
        if (!DecodeValue(type, labels, data + at + 3, attrLength - 3, value))
            return false;
        at += attrLength;
        return true;
    };
    for (VadraEntry* e = table; e && e->name; ++e) {
        // The parent's own id and flags play no part here: a get request asks by the parent's id,
        // and the reply is expected to hold the sub-entries' ids instead.
        if (e->subs) {
            for (VadraSubEntry* s = e->subs; s->name; ++s)
                if (!next(s->id, s->type, s->labels, s->value))
                    return kVadraBadPacket;
        } else if (e->flags & kVadraAsked) {
            if (!next(e->id, e->type, e->labels, e->value))
                return kVadraBadPacket;
        }
    }
    return kVadraOk;
}

} // namespace netmgr::discovery
