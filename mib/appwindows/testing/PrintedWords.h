#pragma once
// The words of a printed PDF with their boxes as poppler's pdftotext -bbox gives them, in points:
// the height of a word's box is its font's size times the font's line height (ascent + descent),
// so tests see how large the text is on paper.
#include <tests/support/TestSupport.h>

#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace appwindows::testing {

struct PrintedWord {
    std::string text;
    double height = 0;
    double right = 0; // the right edge of its box
};

inline std::vector<PrintedWord> PrintedWords(const std::string& pdf, int page = 1)
{
    const std::string p = std::to_string(page);
    const std::string boxes = orvtest::run({"pdftotext", "-bbox", "-f", p, "-l", p, pdf, "-"}).out;
    const std::regex word(
        R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PrintedWord> words;
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it)
        words.push_back({(*it)[4], std::stod((*it)[3]) - std::stod((*it)[1]), std::stod((*it)[2])});
    return words;
}

// The width of the printed page (0 when the file has no page `page`).
inline double PrintedPageWidth(const std::string& pdf, int page = 1)
{
    const std::string p = std::to_string(page);
    const std::string boxes = orvtest::run({"pdftotext", "-bbox", "-f", p, "-l", p, pdf, "-"}).out;
    std::smatch m;
    if (!std::regex_search(boxes, m, std::regex(R"re(<page width="([0-9.]+)")re")))
        return 0;
    return std::stod(m[1]);
}

// The height of the printed word `text` (0 when it is not on the page).
inline double PrintedHeight(const std::string& pdf, const std::string& text, int page = 1)
{
    for (const PrintedWord& w : PrintedWords(pdf, page))
        if (w.text == text)
            return w.height;
    return 0;
}

// The height pdftotext gives a word of `font`'s family printed at `points` on its own, straight
// through Qt's PDF writer: what a word of that size measures on paper.
inline double ReferenceHeight(const QFont& font, double points, const std::string& folder)
{
    const std::string pdf = folder + "/reference.pdf";
    {
        QPdfWriter writer(QString::fromStdString(pdf));
        QPainter p(&writer);
        QFont f = font;
        f.setPointSizeF(points);
        p.setFont(f);
        p.drawText(100, 1000, "Reference");
    }
    return PrintedHeight(pdf, "Reference");
}

} // namespace appwindows::testing
