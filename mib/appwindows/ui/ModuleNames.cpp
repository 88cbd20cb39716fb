#include "ModuleNames.h"

#include <plat/ListView.h>

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

namespace appwindows {

namespace {

// Lives as a child of the list it keeps.
class ModuleNamesKeeper : public QObject {
public:
    explicit ModuleNamesKeeper(plat::ListView& list) : QObject(&list), list_(list), view_(list.reportView())
    {
        QAbstractItemModel* m = view_->model();
        connect(m, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { Measure(first, last); });
        connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
            if (from.column() == 0)
                Measure(from.row(), to.row());
        });
        connect(m, &QAbstractItemModel::modelReset, this, [this] { MeasureAll(); });
        connect(m, &QAbstractItemModel::layoutChanged, this, [this] { MeasureAll(); });
        // A layout that makes the column narrower than the names gets them back whole.
        connect(view_->header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            if (section == 0 && size < needed_)
                view_->header()->resizeSection(0, needed_);
        });
        view_->installEventFilter(this);
        MeasureAll();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange)
            MeasureAll();
        return false;
    }

private:
    void MeasureAll()
    {
        for (int c = 1; c < list_.columnCount(); ++c)
            list_.fitCaption(c);
        needed_ = view_->header()->sectionSizeHint(0);
        Measure(0, view_->model()->rowCount() - 1);
    }
    // The names of rows first to last take their room; the column widens to the widest.
    void Measure(int first, int last)
    {
        const QAbstractItemModel* m = view_->model();
        for (int r = std::max(0, first); r <= last && r < m->rowCount(); ++r)
            needed_ = std::max(needed_, view_->sizeHintForIndex(m->index(r, 0)).width());
        if (view_->header()->sectionSize(0) < needed_)
            view_->header()->resizeSection(0, needed_);
    }

    plat::ListView& list_;
    QTreeView* view_;
    int needed_ = 0; // the first column's caption or widest name
};

} // namespace

void KeepModuleNamesWhole(plat::ListView& list)
{
    new ModuleNamesKeeper(list);
}

} // namespace appwindows
