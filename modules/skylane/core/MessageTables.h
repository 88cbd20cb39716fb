#pragma once
// The three replaceable message tables of the access point utility. Each entry holds at most 255
// characters; the built-in texts stay until a line of the table's file replaces them.
#include <string>
#include <vector>

namespace skylane {

constexpr int kUtilityMessageCount = 17;
constexpr int kCommonMessageCount = 8;
constexpr int kSnmpMessageCount = 35;
constexpr size_t kMessageEntryMax = 255;

// Entries of UtilityMessageTable used by the main window.
enum UtilityMessage {
    umReadCommunityInconsistent = 0,
    umWriteCommunityInconsistent = 1,
    umWepKeyTooShort = 2,
    umApplyFailed = 3,
    umNoMacSelected = 4,
    umDownloadOk = 5,
    umLoadDefaultQuestion = 6,
    umLoadDefaultCaption = 7,
    umRetrieving = 8,
    umRetrieveCaption = 9,
    umResetRetrieving = 10,
    umResetCaption = 11,
    umLoadDefaultRetrieving = 12,
    umLoadDefaultProgressCaption = 13,
    umNotComplete = 14,
    umApplyQuestion = 15,
    umApplyQuestionCaption = 16,
};

extern std::vector<std::string> UtilityMessageTable;
extern std::vector<std::string> CommonMessageTable;
extern std::vector<std::string> SnmpMessageTable;

// Puts the built-in texts back into all three tables.
void ResetMessageTables();

// Replaces entries of `table` from the lines of a text file, in order from entry 0: a line read in
// pieces of at most 255 characters, blank lines skipped, the line end (LF or CR LF) removed, other
// blanks kept. Lines beyond the table are ignored. A file that cannot be opened changes nothing.
void LoadMessageTable(std::vector<std::string>& table, const std::string& path);

// Loads the three tables from utility_err.txt, common_err.txt and snmp_err.txt in `dir`
// (which ends with a separator).
void LoadMessageFiles(const std::string& dir);

} // namespace skylane
