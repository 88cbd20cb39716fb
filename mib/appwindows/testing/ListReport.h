#pragma once
// What a query window's list shows. The report it saves and prints, as the user sees it in its
// list: an empty first line, the column captions each followed by a tab, then per row the caption
// and every sub-item each followed by a tab. The values of an index column it lists, in order.
// What the list has drawn of itself.
#include <plat/ListView.h>

#include <QEvent>
#include <QHeaderView>
#include <QObject>
#include <QTreeView>

#include <algorithm>
#include <string>
#include <vector>

namespace appwindows::testing {

inline std::string ListReport(const plat::ListView& list)
{
    std::string report = "\n";
    for (int c = 0; c < list.columnCount(); ++c)
        report += list.columnCaption(c) + "\t";
    report += "\n";
    for (int i = 0; i < list.items().count(); ++i) {
        plat::ListItem* row = list.items().item(i);
        report += row->caption() + "\t";
        for (const std::string& s : row->subItems())
            report += s + "\t";
        report += "\n";
    }
    return report;
}

// The values of the index column `index` a query window lists, in order: the caption of each line
// in Table View, the Value cell of each line of that name in Info (one line a variable).
inline std::vector<std::string> ListedIndexes(const plat::ListView& list, bool tableView, const std::string& index)
{
    std::vector<std::string> values;
    for (int i = 0; i < list.items().count(); ++i) {
        const plat::ListItem* row = list.items().item(i);
        if (tableView)
            values.push_back(row->caption());
        else if (row->caption() == index)
            values.push_back(row->subItem(3));
    }
    return values;
}

// Counts what the window system draws of a report list: its header, and its page (the rows'
// area) with the most rows the list held when the page was drawn.
class ListPaints : public QObject {
public:
    explicit ListPaints(const plat::ListView& list) : list_(list)
    {
        list.reportView()->header()->viewport()->installEventFilter(this);
        list.reportView()->viewport()->installEventFilter(this);
    }
    int headerPaints() const { return headerPaints_; }
    // -1 while the page was never drawn.
    int rowsDrawn() const { return rowsDrawn_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (watched == list_.reportView()->viewport())
                rowsDrawn_ = std::max(rowsDrawn_, list_.items().count());
            else
                ++headerPaints_;
        }
        return false;
    }

private:
    const plat::ListView& list_;
    int headerPaints_ = 0;
    int rowsDrawn_ = -1;
};

} // namespace appwindows::testing
