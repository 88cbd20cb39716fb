// DEFVAL values: parsed and checked against the object's syntax, then dropped.
#include "Compiler.h"

#include <fmt/format.h>

namespace mibc {

namespace {

// Takes a digit the caller knows to be hexadecimal: whatever fails the first two tests is treated
// as an uppercase letter, so 'F' gives 5 + 10 = 15 but any other character gives a meaningless
// number.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

} // namespace

// Reads the whole braced value, both braces included. Each case that reads a value must stop just
// before the closing brace, because the check after the switch takes it. The value itself goes
// nowhere: the parsing is there to report bad values and to leave the input at the token after the
// clause.
void Compiler::ParseDefval(SmiName* object, SmiType* syntax)
{
    SmiToken t = ExpectToken(tkLBrace, "left-brace");
    switch (syntax->code) {
    case synINTEGER: {
        t = GetToken();
        // A label is tried first. When the token is no name it is handed back below, so that
        // ParseInteger reads the number from its start.
        if (AcceptAsName(t, 16)) {
            if (!StartsLower(t.name))
                SmiError("expected an INTEGER value", "", "");
            bool found = false;
            for (const auto& nn : syntax->namedNumbers)
                if (nn.name == t.name)
                    found = true;
            if (!found)
                SmiError("invalid DEFVAL for", object->text, "");
            break;
        }
        UngetToken(t);
        const int32_t v = ParseInteger();
        bool ok = true;
        // Named numbers take precedence over ranges, and with neither any integer passes. Ranges
        // include both ends: with 1..10, 10 is accepted and 11 is an error.
        if (!syntax->namedNumbers.empty()) {
            ok = false;
            for (const auto& nn : syntax->namedNumbers)
                if (nn.value == v)
                    ok = true;
        } else if (!syntax->valueRanges.empty()) {
            ok = false;
            for (const auto& r : syntax->valueRanges)
                if (v >= r.low && v <= r.high)
                    ok = true;
        }
        if (!ok)
            SmiError("invalid DEFVAL for", object->text, "");
        break;
    }
    // The first token is read here and passed on. In the list form the helper also takes the inner
    // closing brace, leaving the outer one for the end of this method.
    case synBitString:
    case synBITS: ParseBitsDefval(object, syntax, GetToken()); break;
    case synOctetString:
    case synOpaque:
        t = GetToken();
        if (t.kind != tkQuotedString && t.kind != tkBinString && t.kind != tkHexString)
            SmiExpected("an OCTET STRING value", t);
        break;
    case synObjectIdentifier: {
        // Only peeked at, since ParseValueOrOid has to read the value from its first token. A
        // braced value draws a warning in an SMIv2 module but is still parsed.
        t = PeekToken();
        if (t.kind == tkLBrace) {
            if (currentModule->flags & mfSmiV2)
                SmiWarning({"The DEFVAL clause for an OBJECT IDENTIFIER valued object must specify a single ASN.1 "
                            "identifier, an not a collection of subidentifiers."});
        } else if (t.kind != tkIdentifier) {
            GetToken();
            SmiExpected("an OBJECT IDENTIFIER value", t);
        }
        SmiName* moduleName = nullptr;
        SmiName* valueName = nullptr;
        ParseValueOrOid(moduleName, valueName);
        break;
    }
    case synNetworkAddress: {
        t = GetToken();
        if (t.kind != tkIdentifier || t.name != wk.internet)
            SmiError("a Network Address value must begin", " with the identifier \"internet\".", "");
        bool negative = false;
        uint32_t v = 0;
        ParseNumber(false, negative, v);
        break;
    }
    case synCounter:
    case synIpAddress:
    case synGauge:
    case synTimeTicks:
    case synUInteger32: {
        // Only a warning: the number after it is still parsed, so the clause is read to its end.
        if (syntax->code == synCounter)
            SmiWarning({"An object with SYNTAX Counter or Counter32 may not have a", " DEFVAL clause."});
        bool negative = false;
        uint32_t v = 0;
        ParseNumber(false, negative, v);
        break;
    }
    case synNsapAddress: CheckNsapValue(GetToken()); break;
    case synCounter64:
        SmiWarning({"An object with SYNTAX Counter64 may not have a", " DEFVAL clause."});
        GetToken();
        break;
    default: break;
    }
    t = ExpectToken(tkRBrace, "right-brace");
}

// Accepts either one binary or hexadecimal string or a braced list of bit names. The string form
// is a single token, so it returns without reading further.
void Compiler::ParseBitsDefval(SmiName* object, SmiType* syntax, const SmiToken& first)
{
    if (first.kind == tkBinString || first.kind == tkHexString) {
        const bool hex = first.kind == tkHexString;
        const std::string& digits = first.text;
        // A hexadecimal digit carries four bits and a binary digit one: A0 in hexadecimal is 8
        // bits.
        const size_t bitCount = digits.size() * (hex ? 4 : 1);
        const char* suffix = hex ? "'H" : "'B";
        if (syntax->code == synBITS) {
            if (static_cast<size_t>(BitsOctetCount(syntax)) * 8 < bitCount)
                SmiWarning(
                    {"The BITS value '", digits, suffix, " is too long to be a value for \"", object->text, "\"."});
            for (size_t bit = 0; bit < bitCount; ++bit) {
                // Bit 0 is the leftmost bit, the high bit of the first digit. For hexadecimal A0,
                // digits[0] is 10 (1010), so bits 0 and 2 are set and the rest are clear.
                const int digit = hex ? HexValue(digits[bit / 4]) : digits[bit] - '0';
                const bool set = hex ? ((digit >> (3 - bit % 4)) & 1) != 0 : digit == 1;
                if (!set)
                    continue;
                bool named = false;
                // The sign is tested before the cast, which would turn a negative value into a
                // huge position.
                for (const auto& nb : syntax->namedNumbers)
                    if (nb.value >= 0 && static_cast<size_t>(nb.value) == bit)
                        named = true;
                if (!named)
                    SmiWarning({"Bit ", fmt::format("{}", bit), " of the BITS value '", digits,
                                hex ? "'H cannot be set for \"" : "'B cannot be set for \"", object->text, "\"."});
            }
        } else {
            if (syntax->namedNumbers.empty())
                SmiErrorHere({"Internal compiler error #4"});
            // The length is compared, not the bits set, so trailing zeros count too. With 5 as the
            // highest named bit, up to 6 bits fit and a two-digit hexadecimal string, 8 bits, is
            // an error.
            int highest = 0;
            for (const auto& nb : syntax->namedNumbers)
                highest = std::max(highest, nb.value);
            if (static_cast<size_t>(highest) + 1 < bitCount)
                SmiErrorHere({"The BIT STRING value '", digits, suffix, " contains more bits than are defined for \"",
                              object->text, "\"."});
        }
        return;
    }
    if (first.kind != tkLBrace)
        SmiExpected(syntax->code == synBitString ? "a BIT STRING value" : "a BITS value", first);
    SmiToken t = GetToken();
    // An empty list is valid and means that no bit is set.
    if (t.kind == tkRBrace)
        return;
    for (;;) {
        if (!AcceptAsName(t, 16))
            SmiExpected("a bit name", t);
        bool named = false;
        for (const auto& nb : syntax->namedNumbers)
            if (nb.name == t.name)
                named = true;
        if (!named)
            SmiErrorHere({"\"", t.name->text, "\" is not a named bit of \"", object->text, "\"."});
        t = GetToken();
        if (t.kind == tkComma) {
            // A comma must be followed by another name: the next pass checks this token as one, so
            // a closing brace right after a comma is reported.
            t = GetToken();
            continue;
        }
        if (t.kind != tkRBrace)
            SmiExpected("right-brace", t);
        break;
    }
}

void Compiler::CheckNsapValue(const SmiToken& token)
{
    if (token.kind != tkQuotedString && token.kind != tkBinString && token.kind != tkHexString)
        SmiExpected("an NsapAddress value", token);
    const std::string& s = token.text;
    size_t bits = s.size() * (token.kind == tkQuotedString ? 8 : token.kind == tkBinString ? 1 : 4);
    size_t octets = bits / 8;
    // Stays 0 for text shorter than one octet, which the octet count below refuses anyway.
    long first = 0;
    if (token.kind == tkQuotedString && !s.empty()) {
        first = static_cast<unsigned char>(s[0]) - '0';
    } else if (token.kind == tkBinString && s.size() >= 8) {
        for (size_t i = 0; i < 8; ++i)
            first = first * 2 + (s[i] - '0');
    } else if (token.kind == tkHexString && s.size() >= 2) {
        first = HexValue(s[0]) * 16 + HexValue(s[1]);
    }
    // The first octet must give the number of octets after it. Hexadecimal 03AABBCC has 4 octets
    // and starts with 3, so 3 + 1 = 4 passes, as does a lone 00. Lengths of 2 or 3 octets, above
    // 21, or not a whole number of octets fail whatever the first octet says.
    const bool ok =
        bits % 8 == 0 && (octets == 1 || (octets >= 4 && octets <= 21)) && first + 1 == static_cast<long>(octets);
    if (!ok)
        SmiErrorHere({"invalid NsapAddress value"});
}

} // namespace mibc
