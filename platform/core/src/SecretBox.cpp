/*
 * Encrypts short texts with AES-256-GCM under a key file of the user and turns them into printable
 * strings, and back. seal() asks key(true), which makes the file when it is missing, and yields
 * the prefix plus the base64 of nonce, ciphertext and tag. open() takes that layout apart and asks
 * key(false), so reading never creates a key. Failures differ by direction: seal() throws, open()
 * returns nothing.
 */
#include "plat/SecretBox.h"

#include <plat/Paths.h>

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

constexpr std::string_view kPrefix = "gcm1:";
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

std::string base64(const std::string& bytes)
{
    // Four characters for every three bytes, rounded up, and one more for the NUL that
    // EVP_EncodeBlock appends: 28 bytes need 4 * 10 + 1 = 41. The resize drops the NUL again.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> unbase64(std::string_view text)
{
    if (text.empty() || text.size() % 4 != 0)
        return std::nullopt;
    std::string out(text.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return std::nullopt;
    // For "QQ==" n is 3, and the loop takes off two, leaving the single byte "A".
    size_t len = static_cast<size_t>(n);
    // EVP_DecodeBlock counts the padding as bytes; base64 has at most two padding characters.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '=' && text.size() - i < 2 && len > 0; --i)
        --len;
    out.resize(len);
    return out;
}

// Frees the context on each way out, exceptions included. p is null when the allocation failed, so
// it is tested before use.
struct CipherCtx {
    EVP_CIPHER_CTX* p = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(p); }
};

} // namespace

SecretBox::SecretBox() : keyFile_(userDir() + "/secret.key") {}

SecretBox::SecretBox(std::string keyFile) : keyFile_(std::move(keyFile)) {}

std::optional<std::string> SecretBox::key(bool create) const
{
    // The first round may find no file and link a new one; the second reads back what is on disk,
    // so the key returned is the stored one even if another process linked first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A link, a pipe or a device in its place is no key (openReadBack refuses it).
        struct stat st {};
        int fd = openReadBack(keyFile_, st, nullptr, kKeyBytes);
        // Only a missing file leads on to making a key. Any other failure throws, since a
        // replacement key could not open what was sealed before.
        if (fd >= 0 || errno != ENOENT) {
            std::string k(kKeyBytes, '\0');
            // Mode 0600 passes, as 0600 & 077 is 0; 0640 leaves 040 and is refused. A file shorter
            // than the key fails at the read.
            const bool ok = fd >= 0 && st.st_uid == ::getuid() && (st.st_mode & 077) == 0 &&
                            ::read(fd, k.data(), k.size()) == kKeyBytes;
            if (fd >= 0)
                ::close(fd);
            if (!ok)
                throw std::runtime_error(fmt::format("The key file {} is not a private key of this user", keyFile_));
            return k;
        }
        if (!create)
            return std::nullopt;
        // Made under a temporary name and linked into place, so a reader never sees half a key and
        // two programs making it at once agree on one.
        std::string k(kKeyBytes, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(k.data()), kKeyBytes) != 1)
            throw std::runtime_error("No random bytes for a new key");
        const std::string tmp = fmt::format("{}.new{}", keyFile_, ::getpid());
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw std::runtime_error(fmt::format("Cannot create {}: {}", tmp, std::strerror(errno)));
        // The bytes are flushed before the file gets its final name, so a crash does not leave
        // that name on an unwritten key.
        const bool written = ::write(fd, k.data(), k.size()) == kKeyBytes && ::fsync(fd) == 0;
        ::close(fd);
        // link() fails on an existing target where rename() would replace it, so a key already in
        // place survives. EEXIST therefore counts as success and the next round reads that key.
        const bool linked = written && (::link(tmp.c_str(), keyFile_.c_str()) == 0 || errno == EEXIST);
        ::unlink(tmp.c_str());
        if (!linked)
            throw std::runtime_error(fmt::format("Cannot write {}", keyFile_));
    }
    return std::nullopt;
}

std::string SecretBox::seal(std::string_view plain) const
{
    const std::optional<std::string> k = key(true);
    if (!k)
        throw std::runtime_error(fmt::format("Cannot read {}", keyFile_));
    std::string nonce(kNonceBytes, '\0');
    // Each call draws a new nonce, because GCM breaks down when one repeats under the same key.
    // Sealing the same text twice thus gives different strings.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceBytes) != 1)
        throw std::runtime_error("No random bytes for a nonce");
    CipherCtx ctx;
    std::string cipher(plain.size() + kTagBytes, '\0');
    int len = 0;
    int fin = 0;
    auto* out = reinterpret_cast<unsigned char*>(cipher.data());
    // The order matters: cipher, nonce length, then key and nonce, and the tag only after the
    // final step. It lands right behind the ciphertext.
    if (!ctx.p || EVP_EncryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.p, nullptr, nullptr, reinterpret_cast<const unsigned char*>(k->data()),
                           reinterpret_cast<const unsigned char*>(nonce.data())) != 1 ||
        EVP_EncryptUpdate(ctx.p, out, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.p, out + len, &fin) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_GET_TAG, kTagBytes, out + len + fin) != 1)
        throw std::runtime_error("Encryption failed");
    // Five bytes of text make 12 + 5 + 16 = 33 bytes, so 44 base64 characters and 49 with the
    // prefix.
    cipher.resize(static_cast<size_t>(len + fin + kTagBytes));
    return std::string(kPrefix) + base64(nonce + cipher);
}

std::optional<std::string> SecretBox::open(std::string_view sealed) const
{
    if (sealed.substr(0, kPrefix.size()) != kPrefix)
        return std::nullopt;
    const std::optional<std::string> raw = unbase64(sealed.substr(kPrefix.size()));
    // Exactly 28 bytes is a sealed empty text, so cipherLen may be 0 but not negative.
    if (!raw || raw->size() < static_cast<size_t>(kNonceBytes + kTagBytes))
        return std::nullopt;
    std::optional<std::string> k;
    try {
        k = key(false);
    } catch (const std::exception&) {
        // An unusable key file gives the same answer as a missing one.
        return std::nullopt;
    }
    if (!k)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(raw->data());
    const int cipherLen = static_cast<int>(raw->size()) - kNonceBytes - kTagBytes;
    std::string plain(static_cast<size_t>(cipherLen), '\0');
    CipherCtx ctx;
    int len = 0;
    int fin = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    std::string tag(raw->end() - kTagBytes, raw->end());
    // The final step checks the tag, which must be set before it. Until then plain holds
    // unverified bytes, so a wrong key or a changed byte returns nothing.
    if (!ctx.p || EVP_DecryptInit_ex(ctx.p, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.p, nullptr, nullptr, reinterpret_cast<const unsigned char*>(k->data()), bytes) != 1 ||
        EVP_DecryptUpdate(ctx.p, out, &len, bytes + kNonceBytes, cipherLen) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.p, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.p, out + len, &fin) != 1)
        return std::nullopt;
    plain.resize(static_cast<size_t>(len + fin));
    return plain;
}

std::string sealSecret(std::string_view plain)
{
    // Empty text stays empty and creates no key file.
    return plain.empty() ? std::string() : SecretBox().seal(plain);
}

std::string openSecret(std::string_view stored)
{
    if (stored.empty())
        return {};
    // A text that cannot be opened comes back empty, just like one never stored; SecretBox::open()
    // tells the two apart.
    return SecretBox().open(stored).value_or(std::string());
}

} // namespace plat
