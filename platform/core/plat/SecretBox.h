#pragma once
// Secrets kept in settings files (SNMPv3 passwords): sealed with AES-256-GCM under a random key of
// the user's own, held in the file userDir()/secret.key (mode 0600, created on first use). A
// sealed text is printable ("gcm1:" and base64 of nonce, cipher text and tag), so it can stand in
// a registry string value. A text that does not open (another user's key, a changed file, a value
// written in the clear) opens as nothing; the caller treats it as empty.
#include <optional>
#include <string>
#include <string_view>

namespace plat {

class SecretBox {
public:
    // The key of the current user (userDir()/secret.key), or of the given key file.
    SecretBox();
    explicit SecretBox(std::string keyFile);

    // Seals a secret; throws std::runtime_error when the key file cannot be read or made.
    std::string seal(std::string_view plain) const;
    // The secret of a sealed text; nullopt when it does not open under this key.
    std::optional<std::string> open(std::string_view sealed) const;

    const std::string& keyFile() const { return keyFile_; }

private:
    // Reads the key, making it first when `create` and the file does not exist.
    std::optional<std::string> key(bool create) const;

    std::string keyFile_;
};

// Convenience for settings: the sealed text of `plain` (empty for an empty secret), and the secret
// of a stored text (empty when it does not open).
std::string sealSecret(std::string_view plain);
std::string openSecret(std::string_view stored);

} // namespace plat
