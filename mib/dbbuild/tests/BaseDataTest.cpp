// The locale table, the stored form of the base modules' multi-line descriptions and the status
// a stored textual convention shows.
#include <mib/dbbuild/BaseModules.h>
#include <mib/dbbuild/DaoLocale.h>
#include <mib/dbbuild/MibCodes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace mibdb;

// Compares the whole locale text for each language id. 0x0C0A shares its low byte 0x0A with 0x040A
// and gives the same text, while the ids with low byte 0x04 split in two: 0x0804 and 0x1004 give
// one Chinese text, 0x0404, 0x0C04 and 0x1404 the other. An id without a text of its own, 0x0000
// included, gives the text of 0x0409.
TEST(DaoLocale, TextByLanguageId)
{
    const struct {
        std::uint16_t id;
        const char* text;
    } cases[] = {
        {0x0804, ";LANGID=0x0804;CP=936;COUNTRY=0;"},  // Chinese PRC
        {0x1004, ";LANGID=0x0804;CP=936;COUNTRY=0;"},  // Chinese Singapore
        {0x0404, ";LANGID=0x0404;CP=950;COUNTRY=0;"},  // Chinese Taiwan
        {0x0C04, ";LANGID=0x0404;CP=950;COUNTRY=0;"},  // Hong Kong
        {0x1404, ";LANGID=0x0404;CP=950;COUNTRY=0;"},  // Macao
        {0x040A, ";LANGID=0x040A;CP=1252;COUNTRY=0;"}, // Spanish
        {0x0C0A, ";LANGID=0x040A;CP=1252;COUNTRY=0;"}, // Spanish, modern sort: low byte decides
        {0x0419, ";LANGID=0x0419;CP=1251;COUNTRY=0;"}, // Russian
        {0x0411, ";LANGID=0x0411;CP=932;COUNTRY=0;"},  // Japanese
        {0x041E, ";LANGID=0x041E;CP=874;COUNTRY=0;"},  // Thai
        {0x0424, ";LANGID=0x0424;CP=1250;COUNTRY=0"},  // Slovenian, no closing ';'
        {0x0407, ";LANGID=0x0409;CP=1252;COUNTRY=0;"}, // German: general
        {0x040C, ";LANGID=0x0409;CP=1252;COUNTRY=0;"}, // French: general
        {0x0409, ";LANGID=0x0409;CP=1252;COUNTRY=0;"}, {0x0000, ";LANGID=0x0409;CP=1252;COUNTRY=0;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localeTextForLanguage(c.id), c.text) << std::hex << c.id;
}

// The code set after the dot and the modifier after the @ do not change the result in these cases.
// The names C and POSIX and an empty name fall back to 0x0409, the id that carries the general
// text.
TEST(DaoLocale, LanguageIdFromPosixLocale)
{
    EXPECT_EQ(languageIdForLocaleName("zh_CN.UTF-8"), 0x0804);
    EXPECT_EQ(languageIdForLocaleName("zh_SG"), 0x1004);
    EXPECT_EQ(languageIdForLocaleName("zh_TW.Big5"), 0x0404);
    EXPECT_EQ(languageIdForLocaleName("es_ES.UTF-8@euro"), 0x040A);
    EXPECT_EQ(languageIdForLocaleName("sl_SI"), 0x0424);
    EXPECT_EQ(languageIdForLocaleName("C"), 0x0409);
    EXPECT_EQ(languageIdForLocaleName("POSIX"), 0x0409);
    EXPECT_EQ(languageIdForLocaleName(""), 0x0409);
}

namespace {

// Finds a row by its exact name and returns a reference into the table passed in, so the result is
// valid as long as that table is. An unknown name throws, which fails the calling test instead of
// dereferencing the end iterator.
const BaseConventionRow& convention(const BaseDefinitionTable& t, const std::string& name)
{
    auto it = std::find_if(t.rows.begin(), t.rows.end(), [&](const BaseConventionRow& r) { return name == r.name; });
    if (it == t.rows.end())
        throw std::runtime_error("no convention " + name);
    return *it;
}

// Cuts a text into lines without their CR LF. For a, CR LF, b, CR LF the start moves from 0 to 3
// to 6; 6 is the size, so the final check holds and two lines come back. Text after the last CR LF
// is not returned, and it fails the running test through the EXPECT.
std::vector<std::string> splitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    EXPECT_EQ(start, text.size()) << "text does not end with CR LF";
    return lines;
}

} // namespace

// The first line is stored as it stands; a later line gets a blank and a tab in front, except for
// the bare empty lines of the two address texts. A multi-line text closes with CR LF, and so must
// pass splitCrLf().
TEST(BaseDescriptions, LineRule)
{
    EXPECT_EQ(storedDescription(convention(kSnmpv2TcDefinitions, "VariablePointer")),
              "A pointer to a specific object instance.  For example,\r\n"
              " \tsysContact.0 or ifInOctets.3.\r\n");
    // A blank line of the text becomes a blank and a tab.
    std::vector<std::string> ip = splitCrLf(storedDescription(convention(kSnmpv2TcDefinitions, "InstancePointer")));
    // ASSERT ends the test on a wrong count, so the fixed indexes below stay inside the vector.
    ASSERT_EQ(ip.size(), 8u);
    EXPECT_EQ(ip[5], " \t");
    EXPECT_EQ(ip[6], " \tThe two uses of this textual convention are replaced by");
    // Deeper indentation than the text's own is kept after the blank and the tab.
    std::vector<std::string> ds = splitCrLf(storedDescription(convention(kSnmpv2TcDefinitions, "DisplayString")));
    EXPECT_EQ(ds[5], " \t  - the use of character codes 0-127 (decimal)");
    // Only the OSI address text ends with an empty line; the IPX address text is four empty lines.
    std::vector<std::string> osi = splitCrLf(storedDescription(convention(kSnmpv2TmDefinitions, "SnmpOSIAddress")));
    ASSERT_EQ(osi.size(), 8u);
    EXPECT_EQ(osi.front(), "Represents an OSI transport-address:");
    EXPECT_EQ(osi[1], " \t");
    EXPECT_EQ(osi.back(), "");
    EXPECT_EQ(storedDescription(convention(kSnmpv2TmDefinitions, "SnmpIPXAddress")), "\r\n\r\n\r\n\r\n");
    // One-line texts carry no line end.
    EXPECT_EQ(storedDescription(convention(kSnmpv2TcDefinitions, "TimeInterval")),
              "A period of time, measured in units of 0.01 second");
}

TEST(BaseDescriptions, LineCountsAndFirstLines)
{
    // Each entry gives the number of lines and the first line, without its line end.
    const std::map<std::string, std::pair<size_t, std::string>> expected = {
        {"AutonomousType", {4, "Represents an independently extensible type identification"}},
        {"DisplayString", {28, "Represents textual information taken from the NVT ASCII"}},
        {"InstancePointer", {8, "A pointer to either a specific instance of a MIB object or"}},
        {"MacAddress", {5, "Represents an 802 MAC address represented in the"}},
        {"RowPointer", {7, "Represents a pointer to a conceptual row.  The value is the"}},
        {"RowStatus", {222, "The RowStatus textual convention is used to manage the"}},
        {"StorageType", {16, "Describes the memory realization of a conceptual row.  A"}},
        {"TAddress", {8, "Denotes a transport service address."}},
        {"TDomain", {5, "Denotes a kind of transport service."}},
        {"TestAndIncr", {25, "Represents integer-valued information used for atomic"}},
        {"TimeStamp", {4, "The value of the sysUpTime object at which a specific"}},
        {"VariablePointer", {2, "A pointer to a specific object instance.  For example,"}},
        {"SnmpNBPAddress", {12, "Represents an NBP name:"}},
        {"SnmpOSIAddress", {8, "Represents an OSI transport-address:"}},
        {"SnmpUDPAddress", {5, "Represents a UDP address:"}},
        {"SnmpIPXAddress", {4, ""}},
    };
    // Counts the rows that met an entry of the map. The comparison with the map's size at the end
    // catches an entry whose name is in neither table, which the loop alone would pass over.
    size_t seen = 0;
    for (const BaseDefinitionTable* t : {&kSnmpv2TcDefinitions, &kSnmpv2TmDefinitions}) {
        for (const BaseConventionRow& r : t->rows) {
            auto it = expected.find(r.name);
            // A row without an entry must be a one-line text, so a new multi-line row also needs
            // its line in the map above.
            if (it == expected.end()) {
                EXPECT_EQ(r.form, DescriptionForm::OneLine) << r.name;
                EXPECT_EQ(storedDescription(r).find('\n'), std::string::npos) << r.name;
                continue;
            }
            ++seen;
            std::vector<std::string> lines = splitCrLf(storedDescription(r));
            ASSERT_EQ(lines.size(), it->second.first) << r.name;
            EXPECT_EQ(lines.front(), it->second.second) << r.name;
            // Starts at the second line, because the first carries no blank and tab.
            for (size_t i = 1; i < lines.size(); ++i) {
                if (lines[i].empty())
                    continue; // the empty lines of the two TM address texts
                EXPECT_EQ(lines[i].substr(0, 2), " \t") << r.name << " line " << i + 1;
                // The search begins at 2, just past the blank and the tab, so a second tab or a
                // stray CR or LF inside the line is found.
                EXPECT_EQ(lines[i].find_first_of("\r\n\t", 2), std::string::npos) << r.name << " line " << i + 1;
            }
        }
    }
    EXPECT_EQ(seen, expected.size());
}

// Databases already written hold the compiler's codes 0..2 and the base modules' 1 and 3 as text.
TEST(ConventionStatus, StoredTextReadsAsItsWord)
{
    // The same digit reads differently by origin: "1" is deprecated for a compiled module but
    // current for a base module, so the stored text means nothing without the base flag. An empty
    // word means that no status is shown.
    const struct {
        const char* stored;
        bool base;
        const char* shown;
    } cases[] = {
        {"0", false, ""}, // compiled current: no status line
        {"1", false, "deprecated"},
        {"2", false, "obsolete"},
        {"3", false, ""},
        {"", false, ""},
        {"1", true, "current"},
        {"2", true, ""},
        {"3", true, ""}, // base obsolete: no status line
        {"0", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConventionStatusText(c.stored, c.base), c.shown) << c.stored << " base " << c.base;
    // Runs the real base rows through the same rule, turning the number into text first as it is
    // stored. A row with a status other than obsolete must read as current, so a code that
    // ConventionStatusText() does not know for base modules fails here.
    for (const BaseConventionRow& r : kSnmpv2TcDefinitions.rows)
        EXPECT_EQ(ConventionStatusText(std::to_string(r.status), true),
                  r.status == kBaseConventionObsolete ? "" : "current")
            << r.name;
}
