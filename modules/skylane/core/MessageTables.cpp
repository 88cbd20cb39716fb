/*
 * Keeps three tables of user-visible texts that start with built-in wording and can be overridden
 * from text files. The tables are globals which other code indexes by fixed position, so loading
 * replaces entries in place and never adds or removes one. LoadMessageFiles runs LoadMessageTable
 * once per table, and ResetMessageTables brings back the built-in wording.
 */
#include "MessageTables.h"

#include <plat/Paths.h>

#include <cstdio>
#include <cstring>

namespace skylane {

namespace {

// The order follows the UtilityMessage enum. The array size comes from the header, so too many
// texts do not compile, while too few leave null pointers that builtIn would turn into strings;
// change count, enum and texts together.
const char* const kUtilityTexts[kUtilityMessageCount] = {
    "Warning : read community string inconsist!",
    "Warning : write community string inconsist!",
    "The length of the wep key is not enough!",
    "Warning : Fail to apply changes!",
    "No MAC address selected!",
    "Download OK!",
    "Are you sure to load the default configuration?",
    "Load default",
    "Retrieving data. Please Wait ...",
    "Retrieve data",
    "Reset OK. Retrieving data. Please Wait ...",
    "System reset",
    "Load default OK. Retrieving data. Please Wait ...",
    "Load default",
    "Retrieved data is not complete!",
    "You have changed some values! Do you want to apply the changes and reset the system now?",
    "Apply Change and Reset System",
};

// Neighbouring literals without a comma between them form one entry, as in the timeticks and MAC
// texts; a stray comma would shift the entries behind it.
const char* const kCommonTexts[kCommonMessageCount] = {
    "Please enter a string whose length is less than [MAXLEN].",
    "Please enter a string whose length is [LEN].",
    "Please enter a number between [MIN] and [MAX].",
    "Please enter correct IP address whose format is xxx.xxx.xxx.xxx\nHere,the value of xxx must be 0-255.",
    "Please enter correct timeticks whose format is xxxxxxdays, hh:mm:ss\nHere,xxxxxx is a integer and the "
    "value of hh,mm,ss must be 0-23,0-59,0-59.",
    "Please enter correct MAC address whose format is XXXXXXXXXXXX\nHere,X is an alphanumeric character which "
    "is 0-9 or A-F.",
    "Please enter correct hex string whose format is XX...\nHere,X is an alphanumeric character which is 0-9 "
    "or A-F.",
    "Please enter a hex string whose length is [LEN].",
};

// SessionTexts.cpp refers to these by number: 0 to 30 are status texts and 31 to 34 status line
// patterns. A text that ends in "(" is one the failing row's name completes.
const char* const kSnmpTexts[kSnmpMessageCount] = {
    "Ok!",
    "Packet is too big!",
    "No such OID in field(",
    "Bad value in field(",
    "Can't write read-only object in filed(",
    "General error!",
    "Can't access object in filed(",
    "Wrong value type in filed(",
    "Wrong value length in filed(",
    "Wrong encoding in filed(",
    "Wrong value in filed(",
    "Creation is not allowed in filed(",
    "Inconsistent value in filed(",
    "Resource is unavailable in filed(",
    "Fail to commit in filed(",
    "Fail to undo in filed(",
    "Wrong community string!",
    "Not writable in filed(",
    "Inconsistent oid in filed(",
    "More Variable Bindings!",
    "Bad value type in field(",
    "Timeout!",
    "Empty packet received!",
    "SNMP Parse error!",
    "Bad receiving procedure!",
    "Waiting SNMP response!",
    "No memory!",
    "No OID in request!",
    "Socket Error!\r\nPlease check if the network is ready and then restart the program.",
    "Too many items!",
    "Unexcept SNMP Error!",
    "Get:[ERROR].",
    "Set:[ERROR].",
    "Request:[OIDSNAME].",
    "Received at [TIME].",
};

// Deduces the entry count from the array and copies the texts, so the tables can be changed while
// the built-in wording stays intact.
template <size_t N>
std::vector<std::string> builtIn(const char* const (&texts)[N])
{
    return std::vector<std::string>(texts, texts + N);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

std::vector<std::string> UtilityMessageTable = builtIn(kUtilityTexts);
std::vector<std::string> CommonMessageTable = builtIn(kCommonTexts);
std::vector<std::string> SnmpMessageTable = builtIn(kSnmpTexts);

// Loading overwrites just the entries a file supplies, so call this first when texts from an
// earlier load must not remain.
void ResetMessageTables()
{
    UtilityMessageTable = builtIn(kUtilityTexts);
    CommonMessageTable = builtIn(kCommonTexts);
    SnmpMessageTable = builtIn(kSnmpTexts);
}

void LoadMessageTable(std::vector<std::string>& table, const std::string& path)
{
    // Read whole as files read back are (no link, no pipe, bounded), then taken line by line.
    std::string text;
    if (!plat::readFile(path, text) || text.empty())
        return;
    // The stream reads straight from text's buffer, so text must stay unchanged until fclose.
    std::FILE* f = ::fmemopen(text.data(), text.size(), "r");
    if (!f)
        return;
    // Room for 255 characters and the NUL. A line of 300 characters therefore arrives as pieces of
    // 255 and 45 and fills two entries, which moves each later line down by one.
    char buf[kMessageEntryMax + 1];
    size_t entry = 0;
    while (std::fgets(buf, sizeof buf, f)) {
        size_t len = std::strlen(buf); // a NUL inside the line ends it, as in a C text
        bool blank = true;
        for (size_t i = 0; i < len && blank; ++i)
            blank = isBlank(buf[i]);
        // Also catches a piece of length zero, so the buf[len - 1] below has a character to look
        // at.
        if (blank)
            continue;
        if (len >= 2 && buf[len - 2] == '\r')
            len -= 2;
        else if (buf[len - 1] == '\n')
            len -= 1;
        // The table keeps its size, so the fixed indexes stay valid whatever the file's length.
        if (entry < table.size())
            table[entry] = std::string(buf, len);
        ++entry;
    }
    std::fclose(f);
}

void LoadMessageFiles(const std::string& dir)
{
    LoadMessageTable(UtilityMessageTable, dir + "utility_err.txt");
    LoadMessageTable(CommonMessageTable, dir + "common_err.txt");
    LoadMessageTable(SnmpMessageTable, dir + "snmp_err.txt");
}

} // namespace skylane
