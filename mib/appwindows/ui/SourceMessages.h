#pragma once
// Messages a source window handles: select the error line it was given; go to the line in WParam
// (what the go-to-line dialog sends).
namespace appwindows {

inline constexpr unsigned SRC_SELECT_ERROR_LINE = 0x8191;
inline constexpr unsigned SRC_GOTO_LINE = 0x8193;

} // namespace appwindows
