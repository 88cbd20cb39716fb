/*
 * Stores manager passwords as salted PBKDF2 hashes and checks a given password against them. A
 * stored value is one text of four parts joined by "$": scheme, iteration count, salt and hash,
 * the last two in lowercase hex. SetManagerPassword has HashManagerPassword build it and writes it
 * to ManagerInfoTab; CheckManagerPassword reads it back and hands it to VerifyManagerPassword.
 * Since count and salt travel with the hash, the default count can change while older values still
 * verify.
 */
#include "ManagerPassword.h"

#include <plat/db/Dataset.h>

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace netmgr {

namespace {

constexpr std::size_t kSaltLength = 16;
constexpr std::size_t kHashLength = 32;
constexpr const char* kScheme = "pbkdf2-sha256";

std::string ToHex(const unsigned char* data, std::size_t n)
{
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i)
        out += fmt::format("{:02x}", data[i]);
    return out;
}

// Takes the lowercase digits ToHex writes and refuses uppercase ones; "3f" becomes 3 * 16 + 15 =
// 63. Empty text succeeds with no bytes, so the caller has to rule that out.
bool FromHex(const std::string& text, std::vector<unsigned char>& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = text[i + std::size_t(k)];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else
                return false;
            value = value * 16 + d;
        }
        out.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

bool Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations, std::size_t length,
            std::vector<unsigned char>& out)
{
    out.assign(length, 0);
    return PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), iterations,
                             EVP_sha256(), int(length), out.data()) == 1;
}

} // namespace

std::string HashManagerPassword(const std::string& password, int iterations)
{
    if (iterations < 1)
        throw std::invalid_argument("The password hash needs at least one iteration");
    std::vector<unsigned char> salt(kSaltLength);
    if (RAND_bytes(salt.data(), int(salt.size())) != 1)
        throw std::runtime_error("No random data for the password salt");
    std::vector<unsigned char> hash;
    if (!Derive(password, salt, iterations, kHashLength, hash))
        throw std::runtime_error("The password hash could not be computed");
    // With 1000 iterations the text has 13 + 1 + 4 + 1 + 32 + 1 + 64 = 116 characters, which the
    // PassWord column must be able to hold.
    return fmt::format("{}${}${}${}", kScheme, iterations, ToHex(salt.data(), salt.size()),
                       ToHex(hash.data(), hash.size()));
}

bool VerifyManagerPassword(const std::string& password, const std::string& stored)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t dollar = stored.find('$', start);
        // For the last part dollar is npos, and substr cuts the oversized length at the end of the
        // text.
        parts.push_back(stored.substr(start, dollar - start));
        if (dollar == std::string::npos)
            break;
        start = dollar + 1;
    }
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    int iterations = 0;
    for (char c : parts[1]) {
        // Testing the bound before each digit is added keeps the count at 100000009 or less, so
        // the int can't overflow.
        if (c < '0' || c > '9' || iterations > 10000000)
            return false;
        iterations = iterations * 10 + (c - '0');
    }
    std::vector<unsigned char> salt, expected, actual;
    if (iterations < 1 || !FromHex(parts[2], salt) || !FromHex(parts[3], expected) || salt.empty() ||
        expected.empty() || expected.size() > 64)
        return false;
    // The new hash is made as long as the stored one, so the comparison below reads buffers of
    // equal size.
    if (!Derive(password, salt, iterations, expected.size(), actual))
        return false;
    // CRYPTO_memcmp takes the same time wherever the bytes differ, unlike memcmp.
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

bool SetManagerPassword(plat::db::Database& db, int managerID, const std::string& password)
{
    plat::db::Query row(db);
    row.setSql("select ManagerID from ManagerInfoTab where ManagerID=:Id");
    row.paramByName("Id").setAsInteger(managerID);
    row.open();
    if (row.isEmpty())
        return false;
    // HashManagerPassword throws on failure, which happens before the update, so the old password
    // then stays in place.
    const std::string hash = HashManagerPassword(password);
    return db.execute("update ManagerInfoTab set PassWord=:Hash where ManagerID=:Id",
                      {{"Hash", plat::db::Value(plat::db::Bytes(hash.begin(), hash.end()))}, {"Id", managerID}}) > 0;
}

bool CheckManagerPassword(plat::db::Database& db, int managerID, const std::string& password)
{
    plat::db::Query q(db);
    q.setSql("select PassWord from ManagerInfoTab where ManagerID=:Id");
    q.paramByName("Id").setAsInteger(managerID);
    q.open();
    if (q.isEmpty())
        return false;
    return VerifyManagerPassword(password, q.fieldByName("PassWord").asString());
}

} // namespace netmgr
