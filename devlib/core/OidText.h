#pragma once

#include <cstddef>

namespace devlib {

// A piece of OID text usable as a template argument: OidJoin<kPrefix, ".1.2">() is the two pieces
// joined at compile time, in static storage, so descriptor tables can name a subtree once.
template <std::size_t N>
struct OidPiece {
    char text[N]{};
    constexpr OidPiece(const char (&s)[N])
    {
        for (std::size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
};

template <OidPiece Prefix, OidPiece Tail>
struct OidJoined {
    static constexpr std::size_t kPrefixLength = sizeof(Prefix.text) - 1;
    static constexpr auto kText = [] {
        struct {
            char chars[kPrefixLength + sizeof(Tail.text)]{};
        } out;
        for (std::size_t i = 0; i < kPrefixLength; ++i)
            out.chars[i] = Prefix.text[i];
        for (std::size_t i = 0; i < sizeof(Tail.text); ++i)
            out.chars[kPrefixLength + i] = Tail.text[i];
        return out;
    }();
};

template <OidPiece Prefix, OidPiece Tail>
constexpr const char* OidJoin()
{
    return OidJoined<Prefix, Tail>::kText.chars;
}

} // namespace devlib
