// Sealed settings texts from a store file: any text either opens under the key or is refused, and
// a sealed text opens to what was sealed.
#include <plat/Paths.h>
#include <plat/SecretBox.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const plat::PrivateTempDir scratch("orv-secretbox-fuzz");
    static const plat::SecretBox box(scratch.file("secret.key"));
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)box.open(text);
    if (box.open(box.seal(text)) != text)
        std::abort();
    return 0;
}
