/*
 * Turns the colour file into one optional number per line and back. Reading marks a line that is
 * no number as bad and goes on; writing builds the whole text before the file is replaced.
 */
#include "ViewColors.h"

#include <plat/Paths.h>
#include <plat/Rtl.h>

#include <fmt/format.h>

#include <sstream>

namespace netmgr {

ViewColors ReadViewColors(const std::string& path)
{
    ViewColors colors;
    std::string text;
    if (!plat::readFile(path, text))
        return colors;
    std::istringstream in(text);
    colors.Found = true;
    std::string line;
    for (int i = 0; i < ViewColorLineCount && std::getline(in, line); ++i) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        try {
            colors.Lines[i] = plat::StrToInt64(line);
        } catch (const std::exception&) {
            colors.Bad[i] = true;
        }
    }
    return colors;
}

std::string ViewColorsText(const ViewColorLines& lines)
{
    std::string text;
    for (const auto& line : lines) {
        // A colour is known by its line alone: {1, none, 3} must give "1\n", since a 3 written
        // next would become the second line's colour.
        if (!line)
            break;
        text += fmt::format("{}\n", *line);
    }
    return text;
}

bool WriteViewColors(const std::string& path, const ViewColorLines& lines, std::string* error)
{
    return plat::writeFileAtomic(path, ViewColorsText(lines), error);
}

} // namespace netmgr
