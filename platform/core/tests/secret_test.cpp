/*
 * Exercises SecretBox against real key files in temporary directories. Sealing creates the key
 * file, and opening needs that same key and the same label given when sealing. Refusals surface as
 * SecretError, both for bad text and for a key file that fails its checks.
 */
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "plat/SecretBox.h"

using namespace plat;

namespace {

TEST(SecretBoxTest, SealsUnderAPrivateKeyAndOpensOnlyWhatItSealed)
{
    orvtest::TempDir tmp;
    SecretBox box(tmp.file("secret.key"));
    const std::string sealed = box.seal("auth pass phrase", "T.Auth");
    EXPECT_TRUE(SecretBox::isSealed(sealed));
    EXPECT_EQ(sealed.find("auth pass phrase"), std::string::npos);
    EXPECT_NE(box.seal("auth pass phrase", "T.Auth"), sealed) << "a fresh nonce every time";
    EXPECT_EQ(box.open(sealed, "T.Auth"), "auth pass phrase");
    // The second box shares only the path, so the key must come from the file.
    EXPECT_EQ(SecretBox(tmp.file("secret.key")).open(box.seal(""), ""), "");
    struct stat st;
    ASSERT_EQ(::stat(tmp.file("secret.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    std::string flipped = sealed;
    // Swapping A and B guarantees a change; base64 ends in at most two padding signs, so the third
    // character from the end carries data.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"changed", flipped},
        {"cut", sealed.substr(0, 20)},
        {"not base64", "sealed1:@@@@"},
        {"not sealed", "plain text"},
    };
    for (const auto& [what, text] : refused)
        EXPECT_THROW(box.open(text, "T.Auth"), SecretError) << what;
    EXPECT_THROW(box.open(sealed, "T.Priv"), SecretError) << "sealed for another column";
    orvtest::TempDir other;
    // Must run before the seal below, which creates a key here and turns the cause into a wrong
    // key.
    EXPECT_THROW(SecretBox(other.file("secret.key")).open(sealed, "T.Auth"), SecretError) << "no key, no secret";
    SecretBox(other.file("secret.key")).seal("x");
    EXPECT_THROW(SecretBox(other.file("secret.key")).open(sealed, "T.Auth"), SecretError) << "another user's key";
}

TEST(SecretBoxTest, KeyFileOpenToOthersOrDamagedIsRefusedAndKept)
{
    orvtest::TempDir tmp;
    SecretBox box(tmp.file("secret.key"));
    const std::string sealed = box.seal("x");
    ::chmod(tmp.file("secret.key").c_str(), 0644);
    // The box has already sealed once, so the mode is checked again on later calls.
    EXPECT_THROW(box.open(sealed), SecretError);
    EXPECT_THROW(box.seal("y"), SecretError);
    ::chmod(tmp.file("secret.key").c_str(), 0600);
    EXPECT_EQ(box.open(sealed), "x") << "the key was kept";

    tmp.write("short.key", "0123456789");
    ::chmod(tmp.file("short.key").c_str(), 0600);
    // Ten bytes instead of 32; mode 0600 leaves length as the cause.
    EXPECT_THROW(SecretBox(tmp.file("short.key")).seal("y"), SecretError);
    ::symlink(tmp.file("secret.key").c_str(), tmp.file("link.key").c_str());
    EXPECT_THROW(SecretBox(tmp.file("link.key")).open(sealed), SecretError);
}

} // namespace
