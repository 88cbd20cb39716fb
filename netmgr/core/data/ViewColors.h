#pragma once
// ViewColor.ini: the background colours of the panes, one colour number (0x00BBGGRR, as decimal
// text) per line: the tree pane, the message page, the trap page and the list pane. The main
// window owns all four; the list pane reads its own line when it is activated.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace netmgr {

inline constexpr const char* kViewColorFileName = "ViewColor.ini";

enum ViewColorLine : int { TreeColorLine, MessagesColorLine, TrapsColorLine, ListColorLine, ViewColorLineCount };

using ViewColorLines = std::array<std::optional<std::int64_t>, ViewColorLineCount>;

struct ViewColors {
    bool Found = false;                         // the file could be read
    ViewColorLines Lines;                       // a line's colour; nothing when the line is missing or bad
    std::array<bool, ViewColorLineCount> Bad{}; // the line is there but is not a number
};

// Lines end with LF or CR LF; the last line needs no line end.
ViewColors ReadViewColors(const std::string& path);
// The file's text: the colours in line order up to the first one that is not set.
std::string ViewColorsText(const ViewColorLines& lines);
// Replaces the file as a whole; false with the reason in `error` when it cannot be written.
bool WriteViewColors(const std::string& path, const ViewColorLines& lines, std::string* error = nullptr);

} // namespace netmgr
