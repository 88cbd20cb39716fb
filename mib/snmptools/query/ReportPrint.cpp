#include "ReportPrint.h"

#include <plat/Printer.h>
#include <plat/QtText.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace snmpquery {

namespace {

using Row = std::vector<QString>;

// The report's lines, each cut into its fields (the tab after the last field ends it).
std::vector<Row> SplitReport(const std::string& text)
{
    std::vector<Row> rows;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        Row row;
        std::size_t at = from;
        while (at < end) {
            std::size_t tab = text.find('\t', at);
            if (tab == std::string::npos || tab > end)
                tab = end;
            row.push_back(plat::toQ(text.substr(at, tab - at)));
            at = tab + 1;
        }
        rows.push_back(std::move(row));
        from = end + 1;
    }
    return rows;
}

// Per column the room its widest text takes, and the room its longest word takes; both with the
// blank kept between two columns.
struct ColumnRoom {
    std::vector<qreal> whole, word;
    qreal gap = 0;
};

ColumnRoom Measure(const std::vector<Row>& rows, const QFont& font, QPaintDevice* device)
{
    const QFontMetricsF fm(font, device);
    ColumnRoom room;
    room.gap = fm.averageCharWidth() * 1.5;
    for (const Row& row : rows) {
        if (room.whole.size() < row.size()) {
            room.whole.resize(row.size(), room.gap);
            room.word.resize(row.size(), room.gap);
        }
        for (std::size_t c = 0; c < row.size(); ++c) {
            room.whole[c] = std::max(room.whole[c], fm.horizontalAdvance(row[c]) + room.gap);
            for (const QString& w : row[c].split(QLatin1Char(' '), Qt::SkipEmptyParts))
                room.word[c] = std::max(room.word[c], fm.horizontalAdvance(w) + room.gap);
        }
    }
    return room;
}

qreal Sum(const std::vector<qreal>& v)
{
    return std::accumulate(v.begin(), v.end(), qreal(0));
}

// The columns' widths on a page `page` wide: each its widest text when all fit; else the widest
// columns share what the others leave, none narrower than its longest word; where even the words
// do not fit, each column its longest word's share of the page.
std::vector<qreal> FitWidths(const ColumnRoom& room, qreal page)
{
    if (Sum(room.whole) <= page)
        return room.whole;
    const qreal words = Sum(room.word);
    std::vector<qreal> widths(room.whole.size());
    if (words >= page) {
        for (std::size_t c = 0; c < widths.size(); ++c)
            widths[c] = room.word[c] * page / words;
        return widths;
    }
    // The largest cap on a column's width under which the columns fill no more than the page.
    auto total = [&](qreal cap) {
        qreal sum = 0;
        for (std::size_t c = 0; c < room.whole.size(); ++c)
            sum += std::max(room.word[c], std::min(room.whole[c], cap));
        return sum;
    };
    qreal low = 0, high = *std::max_element(room.whole.begin(), room.whole.end());
    for (int i = 0; i < 50; ++i) {
        const qreal mid = (low + high) / 2;
        (total(mid) <= page ? low : high) = mid;
    }
    for (std::size_t c = 0; c < widths.size(); ++c)
        widths[c] = std::max(room.word[c], std::min(room.whole[c], low));
    return widths;
}

} // namespace

void PrintReportTable(plat::Printer& printer, const QFont& windowFont, const std::string& text)
{
    QPainter& p = printer.canvas();
    QPaintDevice* device = p.device();
    const qreal page = printer.pageWidth();
    std::vector<Row> rows = SplitReport(text);
    // The page shows the columns that have a caption: a Table View row's closing instance, which
    // the text keeps for whoever reads it back, repeats its index columns and is left off.
    const auto captions = std::find_if(rows.begin(), rows.end(),
                                       [](const Row& r) { return !(r.empty() || (r.size() == 1 && r[0].isEmpty())); });
    if (captions != rows.end()) {
        const std::size_t columns = captions->size();
        for (Row& row : rows)
            if (row.size() > columns)
                row.resize(columns);
    }

    // The window's size on paper, unless the columns' longest words need a smaller one: then the
    // largest that fits them (not below a quarter of it, where a word too long is broken instead).
    QFont font = plat::Printer::pageFont(windowFont);
    const qreal least = font.pointSizeF() / 4;
    ColumnRoom room = Measure(rows, font, device);
    for (int i = 0; i < 8 && Sum(room.word) > page && font.pointSizeF() > least; ++i) {
        font.setPointSizeF(std::max(least, font.pointSizeF() * page / Sum(room.word) * 0.99));
        room = Measure(rows, font, device);
    }
    p.setFont(font);
    const std::vector<qreal> widths = FitWidths(room, page);
    const qreal lineHeight = QFontMetricsF(font, device).height();

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal y = 0;
    for (const Row& row : rows) {
        std::vector<std::unique_ptr<QTextLayout>> cells;
        qreal height = lineHeight;
        for (std::size_t c = 0; c < row.size(); ++c) {
            auto layout = std::make_unique<QTextLayout>(row[c], font, device);
            layout->setTextOption(option);
            layout->beginLayout();
            qreal h = 0;
            for (QTextLine l = layout->createLine(); l.isValid(); l = layout->createLine()) {
                l.setLineWidth(std::max<qreal>(1, widths[c] - room.gap));
                l.setPosition(QPointF(0, h));
                h += l.height();
            }
            layout->endLayout();
            height = std::max(height, h);
            cells.push_back(std::move(layout));
        }
        if (y > 0 && y + height > printer.pageHeight()) {
            printer.newPage();
            y = 0;
        }
        qreal x = 0;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            cells[c]->draw(&p, QPointF(x, y));
            x += widths[c];
        }
        y += height;
    }
}

} // namespace snmpquery
