/*
 * Shows one set of items either as a report with columns or as icons and plain lists, through two
 * Qt views stacked on top of each other. Both views read the items through a single table model
 * that holds no copy of them, and they share one selection model, so a change of style keeps the
 * chosen lines. The item container brackets its inserts and removals with the model's begin and
 * end calls, while a setter on an item reports its row as changed. Events of both views pass
 * through one event filter, which turns them into the On... callbacks. While painting is held,
 * changes merely mark the report's page, and a later call draws it at once.
 */
#include "plat/ListView.h"

#include "DragSource.h"

#include <plat/ImageList.h>
#include <plat/QtText.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>

#include <algorithm>
#include <set>

namespace plat {

namespace {

// A view whose keys go where they say while no line is current (after the lines were read again,
// or before any was chosen), as a desktop list's do: End to the last line, PageDown a page down
// from the top, the other keys to the first line. Qt's own views take the first line for every
// key then.
template <typename View>
class KeyedView : public View {
public:
    using View::View;

protected:
    // The focus arriving makes no line current (Qt's views make the first one current, unselected,
    // so that Home or Down then chooses nothing).
    void focusInEvent(QFocusEvent* event) override
    {
        // Read before the base call, which may itself make the first line current.
        const bool none = !this->currentIndex().isValid();
        View::focusInEvent(event);
        // A current line that comes with a selection stays; without one it is dropped again, so
        // moveLine still sees that no line has been chosen.
        if (none && this->selectionModel() && !this->selectionModel()->hasSelection())
            this->selectionModel()->clearCurrentIndex();
    }

    // Qt calls this for the navigation keys and moves to the index returned. moveLine chooses the
    // row, then shownCell exchanges a hidden column for a shown one in the same row.
    QModelIndex moveCursor(QAbstractItemView::CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        return shownCell(moveLine(action, modifiers));
    }

private:
    QModelIndex moveLine(QAbstractItemView::CursorAction action, Qt::KeyboardModifiers modifiers)
    {
        const QAbstractItemModel* m = this->model();
        // With a current line, or with no rows to go to, Qt's own movement is right.
        if (this->currentIndex().isValid() || !m || m->rowCount() == 0)
            return View::moveCursor(action, modifiers);
        // Rows just added may still wait for their layout, and the row height measured below needs
        // it done.
        this->executeDelayedItemsLayout();
        const QModelIndex last = m->index(m->rowCount() - 1, 0);
        switch (action) {
        case QAbstractItemView::MoveEnd: return last;
        case QAbstractItemView::MovePageDown: {
            // A page down from the first line: the last line of the first page.
            const int line = this->visualRect(m->index(0, 0)).height();
            // A viewport 200 pixels high with lines of 18 gives a page of 11, so row 10 is
            // returned, or row 4 when there are just five rows. At least one line counts as a
            // page, and a height of 0 leads to the last row.
            const int page = line > 0 ? std::max(1, this->viewport()->height() / line) : m->rowCount();
            return m->index(std::min(page, m->rowCount()) - 1, 0);
        }
        default: return m->index(0, 0);
        }
    }

    // The line's cell in a column the view shows: a move into a hidden column (a list whose first
    // column has no width) would select the line under the hidden cell's empty place, the top one,
    // and leave only the focus frame on the line moved to.
    QModelIndex shownCell(const QModelIndex& cell) const
    {
        if (!cell.isValid() || !this->isIndexHidden(cell))
            return cell;
        // Takes the first shown column in model order. If none is shown, the cell goes back as it
        // came.
        for (int c = 0; c < this->model()->columnCount(cell.parent()); ++c) {
            const QModelIndex other = cell.siblingAtColumn(c);
            if (!this->isIndexHidden(other))
                return other;
        }
        return cell;
    }
};

} // namespace

// Adapts the items of a list view to Qt's views.
class ListItemModel : public QAbstractTableModel {
public:
    explicit ListItemModel(ListView* view) : QAbstractTableModel(view), view_(view) {}

    // Items have no children: a valid parent must answer 0, or the tree view would look for rows
    // below each line.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : view_->items_.count(); }
    int columnCount(const QModelIndex& parent) const override
    {
        // Column 0 exists even before a report column is added, because the icon styles show the
        // captions from it. addColumn relies on this count being 1 both with no column and with
        // one.
        return parent.isValid() ? 0 : std::max(1, view_->columnCount());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Row -1 of an invalid index, like a row past the end, gives no item here and so an empty
        // value.
        const ListItem* item = view_->items_.item(index.row());
        if (!item)
            return {};
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
            // The model offers no tip text; GridDelegate::helpEvent decides when a report cell
            // shows one.
            if (role == Qt::ToolTipRole)
                return {};
            // Column 0 is the caption and column n is sub item n - 1. An item with fewer sub items
            // than the list has columns shows empty cells.
            return toQ(index.column() == 0 ? item->caption() : item->subItem(index.column() - 1));
        }
        if (role == Qt::DecorationRole && index.column() == 0)
            return decoration(*item);
        if ((role == Qt::ForegroundRole || role == Qt::BackgroundRole) && view_->OnItemColors) {
            // The handler is asked separately for each of the two roles and starts from the
            // window's default colours. When it returns false, the empty value below leaves the
            // view's own colours in place.
            TColor font = clWindowText, brush = clWindow;
            if (view_->OnItemColors(item, font, brush))
                return role == Qt::ForegroundRole ? toQColor(font) : toQColor(brush);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The test uses the list's own columns, not the model's count: with no columns added,
        // section 0 still exists and falls through to Qt's default heading.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < view_->columnCount())
            return toQ(view_->columnCaption(section));
        if (orientation == Qt::Horizontal && role == Qt::DecorationRole && section < view_->columnCount()) {
            const int image = view_->columnImage(section);
            ImageList* images = view_->smallImages();
            if (image >= 0 && images && image < images->count())
                return images->pixmap(image);
            return {};
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (dragEnabled_)
            f |= Qt::ItemIsDragEnabled;
        return index.isValid() ? f : Qt::ItemFlags();
    }
    QStringList mimeTypes() const override { return {detail::dragMimeType()}; }
    // The drag data is made from the list as a whole, whichever indexes are dragged.
    QMimeData* mimeData(const QModelIndexList&) const override { return detail::makeDragMime(view_); }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    void rowChanged(int row)
    {
        // An item that is not in the list has index -1, and there is then nothing to report.
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount({}) - 1));
    }
    // Every cell may show something else (images, style); rows and selection stay.
    void allChanged()
    {
        if (rowCount({}) > 0)
            emit dataChanged(index(0, 0), index(rowCount({}) - 1, columnCount({}) - 1));
    }
    // Must run before the new column joins the list's columns, and endAddColumn after it, since
    // views read the column count in between.
    void beginAddColumn(int column) { beginInsertColumns({}, column, column); }
    void endAddColumn() { endInsertColumns(); }
    void beginInsert(int first, int last)
    {
        // Runs before Qt is told, while the item count and the row positions are still those from
        // before the insert, which noteInsert compares with.
        view_->noteInsert(first);
        beginInsertRows({}, first, last);
    }
    void endInsert() { endInsertRows(); }
    void beginRemove(int first, int last) { beginRemoveRows({}, first, last); }
    void endRemove() { endRemoveRows(); }
    void columnsReset()
    {
        // A reset also makes the selection model forget the selected lines and the current one.
        beginResetModel();
        endResetModel();
    }
    // Reorders the rows by `order` (order[newRow] = oldRow), keeping selection and focus.
    void reorder(const std::vector<int>& order)
    {
        // At this signal the selection model stores its ranges as persistent indexes, so it has to
        // come before persistentIndexList is read. The items themselves have already been moved by
        // customSort.
        emit layoutAboutToBeChanged();
        // Turns the order round: {2, 0, 1} means old row 2 comes first, so newOf becomes {1, 2, 0}
        // and an index on old row 0 moves to row 1. It works only if each old row occurs exactly
        // once in the order.
        std::vector<int> newOf(order.size());
        for (size_t n = 0; n < order.size(); ++n)
            newOf[static_cast<size_t>(order[n])] = static_cast<int>(n);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        for (const QModelIndex& i : from)
            to << index(newOf[static_cast<size_t>(i.row())], i.column());
        changePersistentIndexList(from, to);
        emit layoutChanged();
    }

    // Set by ListView::setAutoDrag and read by flags().
    bool dragEnabled_ = false;

private:
    QVariant decoration(const ListItem& item) const
    {
        // The icon style takes the large images and the other three styles the small ones, so a
        // change of style has to refresh the decorations.
        const ImageList* images = view_->viewStyle() == vsIcon ? view_->largeImages() : view_->smallImages();
        const QPixmap icon = images ? images->pixmap(item.imageIndex()) : QPixmap();
        const ImageList* states = view_->stateImages();
        const QPixmap state = states ? states->pixmap(item.stateIndex()) : QPixmap();
        if (state.isNull())
            return icon.isNull() ? QVariant() : QVariant(icon);
        if (icon.isNull())
            return state;
        // With both pictures present they stand side by side, state first, aligned at the top: a
        // state of 16 by 16 and an icon of 32 by 32 make a pixmap of 48 by 32. A single picture is
        // returned by itself, and none gives an empty value.
        QPixmap both(state.width() + icon.width(), std::max(state.height(), icon.height()));
        both.fill(Qt::transparent);
        QPainter p(&both);
        p.drawPixmap(0, 0, state);
        p.drawPixmap(state.width(), 0, icon);
        return both;
    }

    ListView* view_;
};

namespace {

// The text with break opportunities inside each word wider than `room`.
QString BreakWideWords(const QString& text, const QFontMetrics& metrics, int room)
{
    // Splitting and joining at the same character keeps runs of blanks: the empty words between
    // them have no width and pass unchanged.
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (metrics.horizontalAdvance(word) <= room)
            continue;
        QString breakable;
        for (int i = 0; i < word.size(); ++i) {
            // No break goes before the second half of a surrogate pair or before a combining mark,
            // which would tear a character apart. "abc" gets two breaks, one before b and one
            // before c.
            if (i > 0 && !word[i].isLowSurrogate() && !word[i].isMark())
                breakable += QChar(0x200B); // a break opportunity of no width
            breakable += word[i];
        }
        word = breakable;
    }
    return words.join(QLatin1Char(' '));
}

// Room for a caption in a cell of `width` pixels.
int CaptionRoom(const QWidget* view, int width)
{
    // Takes off the margin that Qt's item drawing leaves on both sides of a text: with a focus
    // margin of 2, a cell of 100 pixels has room for 94. fitIconGrid and the delegate both measure
    // with this, so they agree on where lines break.
    const QStyle* style = view ? view->style() : QApplication::style();
    return width - 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
}

// Captions under large icons break at blanks; the cells are made wide enough for every word of
// them ("CompanyGroup" stays whole), and only a word wider than the widest cell goes on over a
// second line inside it. None is cut short with an ellipsis.
class IconCaptionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills in text, font and features first. Only the option's text is changed
        // afterwards; the item's caption stays as it is.
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->features & QStyleOptionViewItem::WrapText) ||
            option->decorationPosition != QStyleOptionViewItem::Top || option->text.isEmpty())
            return;
        const int room = CaptionRoom(option->widget, option->rect.width());
        // With no room at all, every word would count as too wide and be broken at each character.
        if (room <= 0)
            return;
        option->text = BreakWideWords(option->text, QFontMetrics(option->font), room);
    }
};

// Draws the cell borders of the report style when grid lines are on.
// Draws the report's cells (with grid lines when on) and shows a cut cell's whole text as its tip.
class GridDelegate : public QStyledItemDelegate {
public:
    // Keeps a pointer to the list's flag rather than a copy, so a switch of the grid lines shows
    // at the next paint. The flag has to outlive the delegate, which is deleted along with the
    // report view.
    GridDelegate(const bool* on, QObject* parent) : QStyledItemDelegate(parent), on_(on) {}
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        // sizeHint is the width the whole cell wants: 140 pixels in a column of 100 shows the tip,
        // 90 hides one left over from another cell. The cell's rectangle goes along so that the
        // tip closes when the mouse leaves it.
        if (sizeHint(option, index).width() > option.rect.width())
            QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(),
                               option.rect);
        else
            QToolTip::hideText();
        return true;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The cell is painted first, since its selection background would otherwise cover the
        // lines.
        QStyledItemDelegate::paint(painter, option, index);
        if (!*on_)
            return;
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        // Each cell draws just its right and bottom edges; the neighbours to the left and above
        // supply the other two, so no line is drawn twice.
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

private:
    const bool* on_;
};

// A scroll bar that is drawn again only when a change of its range or steps shows: while a long
// list fills, every batch of rows moves the range, but once the slider is at its least length
// (or the rows land below a slider that stays put) nothing it shows changes.
class SteadyScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override
    {
        // The new range is already stored when this is called, so skipping the base call saves
        // only the redraw. A change of value or orientation goes through, as does any change
        // before the first paint, when there is no look to compare with.
        if ((change == SliderRangeChange || change == SliderStepsChange) && drawn_ && look() == drawnLook_)
            return;
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* event) override
    {
        // The look is noted when painting, not when the range changes, so the comparison is with
        // what is on the screen. Many small changes thus add up until they move the slider by a
        // pixel.
        drawnLook_ = look();
        drawn_ = true;
        QScrollBar::paintEvent(event);
    }

private:
    struct Look {
        QRect slider;
        // These differ when an end is reached or the range becomes empty, even if the slider's
        // rectangle stays the same.
        bool atMinimum = false, atMaximum = false, empty = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        // The rectangle is in whole pixels, so a range change too small to move or shrink the
        // slider yields an equal look.
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum(), minimum() == maximum()};
    }
    Look drawnLook_;
    bool drawn_ = false;
};

} // namespace

// ---- ListItem ----

void ListItem::changed()
{
    // index() searches the list on each call, so every setter costs a search. insertItems avoids
    // it by filling the fields before the items join the list.
    view_->model_->rowChanged(index());
}

void ListItem::setCaption(const std::string& text)
{
    caption_ = text;
    changed();
}

void ListItem::setSubItems(std::vector<std::string> texts)
{
    subItems_ = std::move(texts);
    changed();
}

void ListItem::addSubItem(const std::string& text)
{
    subItems_.push_back(text);
    changed();
}

std::string ListItem::subItem(int i) const
{
    if (i < 0 || i >= static_cast<int>(subItems_.size()))
        return {};
    return subItems_[static_cast<size_t>(i)];
}

void ListItem::setSubItem(int i, const std::string& text)
{
    if (i < 0)
        return;
    // Fills the gap with empty texts: with one sub item present, setting number 3 makes four, and
    // numbers 1 and 2 are empty.
    if (i >= static_cast<int>(subItems_.size()))
        subItems_.resize(static_cast<size_t>(i) + 1);
    subItems_[static_cast<size_t>(i)] = text;
    changed();
}

void ListItem::setImageIndex(int index)
{
    imageIndex_ = index;
    changed();
}

void ListItem::setStateIndex(int index)
{
    stateIndex_ = index;
    changed();
}

bool ListItem::selected() const
{
    // The item keeps no flag of its own; the selection model shared by both views is asked. It
    // counts a row as selected when all its cells are, which is why selecting goes through the
    // Rows flag.
    return view_->selection_->isRowSelected(index(), QModelIndex());
}

void ListItem::setSelected(bool on)
{
    // An item outside the list has row -1, which gives an invalid index.
    const QModelIndex i = view_->lineIndex(index());
    if (!i.isValid())
        return;
    QItemSelectionModel::SelectionFlags f = QItemSelectionModel::Rows;
    // With multiple selection the line joins those already selected; otherwise it replaces them,
    // since the selection model itself does not enforce the view's single mode.
    if (on)
        f |= view_->multiSelect() ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    else
        f |= QItemSelectionModel::Deselect;
    view_->selection_->select(i, f);
    // The focus follows a line being selected, and NoUpdate keeps that move from altering the
    // selection just made. Deselecting leaves the focus where it is.
    if (on)
        view_->selection_->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
}

bool ListItem::focused() const
{
    return view_->selection_->currentIndex().row() == index();
}

void ListItem::setFocused()
{
    // Moves the focus alone; the selected lines stay as they are.
    view_->selection_->setCurrentIndex(view_->lineIndex(index()), QItemSelectionModel::NoUpdate);
}

void ListItem::makeVisible()
{
    // Scrolls the view of the present style, not the one hidden behind it.
    view_->view()->scrollTo(view_->model_->index(index(), 0));
}

int ListItem::index() const
{
    return view_->items_.indexOf(this);
}

// The list owns the item, so this object is freed during the call and must not be used afterwards.
void ListItem::remove()
{
    view_->items_.remove(this);
}

// ---- ListItems ----

ListItem* ListItems::item(int i) const
{
    // Callers count on null for a row that does not exist: itemFocused passes -1 when no line is
    // current.
    if (i < 0 || i >= count())
        return nullptr;
    return items_[static_cast<size_t>(i)].get();
}

int ListItems::indexOf(const ListItem* item) const
{
    // From the end: the item just added, which its caption and cells are set on next, is found
    // at once however long the list has grown.
    for (size_t i = items_.size(); i-- > 0;)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

ListItem* ListItems::add()
{
    return insert(count());
}

ListItem* ListItems::insert(int index)
{
    // A position outside the list is moved to its nearest end: in a list of three items, -5
    // becomes 0 and 100 becomes 3.
    index = std::clamp(index, 0, count());
    // The model has to be told before and after the change, with the item already in place at
    // endInsert, because the views then read the new row.
    view_->model_->beginInsert(index, index);
    items_.insert(items_.begin() + index, std::unique_ptr<ListItem>(new ListItem(view_)));
    view_->model_->endInsert();
    return items_[static_cast<size_t>(index)].get();
}

void ListItems::addItems(std::vector<NewListItem>&& items)
{
    insertItems(count(), std::move(items));
}

void ListItems::insertItems(int index, std::vector<NewListItem>&& items)
{
    // An empty batch would announce a last row before the first one, which Qt does not allow.
    if (items.empty())
        return;
    index = std::clamp(index, 0, count());
    // The whole batch is announced as one insert: three items at index 5 are rows 5 to 7, and the
    // views react once instead of three times.
    view_->model_->beginInsert(index, index + static_cast<int>(items.size()) - 1);
    std::vector<std::unique_ptr<ListItem>> made;
    made.reserve(items.size());
    for (NewListItem& n : items) {
        std::unique_ptr<ListItem> item(new ListItem(view_));
        // The fields are written directly, because the setters would search for the item and
        // report a row that the list does not hold yet.
        item->caption_ = std::move(n.caption);
        item->subItems_ = std::move(n.subItems);
        item->imageIndex_ = n.imageIndex;
        item->data_ = n.data;
        made.push_back(std::move(item));
    }
    items_.insert(items_.begin() + index, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    // The texts have been moved out, so the caller gets back an empty vector rather than hollow
    // entries.
    items.clear();
    view_->model_->endInsert();
}

void ListItems::removeFrom(int first)
{
    // A negative start removes everything, and a start at or past the end removes nothing.
    first = std::max(first, 0);
    if (first < count())
        removeRange(first, count() - 1);
}

void ListItems::remove(ListItem* item)
{
    if (const int i = indexOf(item); i >= 0)
        removeRange(i, i);
}

void ListItems::clear()
{
    removeFrom(0);
}

// Expects 0 <= first <= last < count(), which its callers ensure.
void ListItems::removeRange(int first, int last)
{
    // Comes before Qt hears of the removal, so that the current line is already dropped when the
    // views prepare for it.
    view_->beginRemoval(first, last);
    view_->model_->beginRemove(first, last);
    // Freed once the views have let go of them.
    const auto from = items_.begin() + first, to = items_.begin() + last + 1;
    // Moving the items into a local vector takes them out of the list at once but keeps the
    // objects alive until this method returns, after endRemove.
    std::vector<std::unique_ptr<ListItem>> gone(std::make_move_iterator(from), std::make_move_iterator(to));
    items_.erase(from, to);
    view_->model_->endRemove();
    // From here on, selection changes reach OnSelectItem again.
    view_->removing_ = false;
}

void ListItems::beginUpdate()
{
    // Calls may be nested: only the outermost pair switches the drawing off and on, so an inner
    // endUpdate does not show a half-filled list.
    if (updating_++ == 0)
        view_->setUpdatesEnabled(false);
}

void ListItems::endUpdate()
{
    // A call without a matching beginUpdate is ignored instead of taking the count below zero.
    if (updating_ > 0 && --updating_ == 0)
        view_->setUpdatesEnabled(true);
}

// ---- ListView ----

ListView::ListView(QWidget* parent) : QWidget(parent), items_(this)
{
    // The model comes first, as both views need it, and it reads items_, which the initializer
    // list has already built.
    model_ = new ListItemModel(this);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);

    report_ = new KeyedView<QTreeView>(this);
    report_->setObjectName("report");
    report_->setModel(model_);
    report_->setRootIsDecorated(false);
    report_->setItemsExpandable(false);
    // Lets the tree work out row positions from a single height instead of measuring each line,
    // which matters for long lists.
    report_->setUniformRowHeights(true);
    report_->setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, report_));
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
    report_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    report_->setItemDelegate(new GridDelegate(&gridLines_, report_));
    report_->header()->setSectionsClickable(true);
    report_->header()->setStretchLastSection(false);
    report_->header()->setSectionResizeMode(QHeaderView::Interactive);
    selection_ = report_->selectionModel();

    icons_ = new KeyedView<QListView>(this);
    icons_->setObjectName("icons");
    icons_->setModel(model_);
    // setModel has just given this view a selection model of its own. Replacing it with the
    // report's makes both views share the selected and current lines, so the order of these two
    // calls matters.
    icons_->setSelectionModel(selection_);
    icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    icons_->setResizeMode(QListView::Adjust);
    icons_->setMovement(QListView::Static);
    icons_->setItemDelegate(new IconCaptionDelegate(icons_));

    stack_->addWidget(icons_);
    stack_->addWidget(report_);
    // The cells under large icons grow with the tallest caption, measured once the changes are in.
    connect(model_, &QAbstractItemModel::modelReset, this, &ListView::scheduleIconGridFit);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &ListView::scheduleIconGridFit);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &ListView::scheduleIconGridFit);
    connect(model_, &QAbstractItemModel::dataChanged, this, &ListView::scheduleIconGridFit);
    setMultiSelect(false);
    setViewStyle(vsIcon);
    // Drops are offered to OnDragOver, which decides.
    setAutoDrag(false);

    connect(selection_, &QItemSelectionModel::selectionChanged, this, &ListView::selectionChanged);
    // What changes the held page besides rows added after it.
    connect(model_, &QAbstractItemModel::dataChanged, this, &ListView::markPageChanged);
    connect(model_, &QAbstractItemModel::layoutChanged, this, &ListView::markPageChanged);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &ListView::markPageChanged);
    connect(model_, &QAbstractItemModel::columnsInserted, this, &ListView::markPageChanged);
    connect(model_, &QAbstractItemModel::columnsRemoved, this, &ListView::markPageChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, &ListView::markPageChanged);
    connect(model_, &QAbstractItemModel::headerDataChanged, this, &ListView::markPageChanged);
    connect(selection_, &QItemSelectionModel::selectionChanged, this, &ListView::markPageChanged);
    connect(selection_, &QItemSelectionModel::currentChanged, this, &ListView::markPageChanged);
    connect(report_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ListView::markPageChanged);
    connect(report_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ListView::markPageChanged);
    connect(report_->header(), &QHeaderView::sectionResized, this, &ListView::markPageChanged);
    connect(report_->header(), &QHeaderView::sectionMoved, this, &ListView::markPageChanged);
    connect(report_->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnColumnClick) {
            // The handler is copied before it is called, so that it may replace or clear
            // OnColumnClick while it runs. The other callbacks are copied for the same reason.
            ColumnClickEvent h = OnColumnClick;
            h(this, section);
        }
    });
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(report_), static_cast<QAbstractItemView*>(icons_)}) {
        // Mouse and drag events arrive at the viewport, keys at the view itself, so the filter is
        // needed on both.
        v->viewport()->installEventFilter(this);
        v->installEventFilter(this);
    }
}

ListView::~ListView()
{
    // The views go first, while the model and the items still answer them.
    disconnect(selection_, nullptr, this, nullptr);
    // Without this, events sent while the views are being torn down would still reach eventFilter,
    // which uses both view pointers.
    report_->viewport()->removeEventFilter(this);
    icons_->viewport()->removeEventFilter(this);
    report_->removeEventFilter(this);
    icons_->removeEventFilter(this);
    delete report_;
    delete icons_;
    delete model_;
    items_.items_.clear();
}

void ListView::beginRemoval(int first, int last)
{
    // Deleting items reports no selection change, and the view must not select a neighbour
    // of the removed current item on its own.
    removing_ = true;
    const int current = selection_->currentIndex().row();
    // Clearing the current line with NoUpdate leaves the selection alone. A current line outside
    // the range stays, and Qt adjusts its row.
    if (current >= first && current <= last)
        selection_->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

int ListView::addColumn(const std::string& caption, int width)
{
    // The model always shows at least one column, so the first column adds none.
    const bool grows = !columns_.empty();
    // Going from no column to one leaves the model's count at 1, so only the heading is reported
    // as changed. Going from one to two announces column 1.
    if (grows)
        model_->beginAddColumn(columnCount());
    columns_.push_back({caption, width});
    if (grows)
        model_->endAddColumn();
    else
        emit model_->headerDataChanged(Qt::Horizontal, 0, 0);
    // Comes after endAddColumn, because the header has no section for the new column before that.
    applyColumns();
    return columnCount() - 1;
}

std::string ListView::columnCaption(int column) const
{
    if (column < 0 || column >= columnCount())
        return {};
    return columns_[static_cast<size_t>(column)].caption;
}

void ListView::setColumnCaption(int column, const std::string& caption)
{
    if (column < 0 || column >= columnCount())
        return;
    columns_[static_cast<size_t>(column)].caption = caption;
    emit model_->headerDataChanged(Qt::Horizontal, column, column);
}

void ListView::setColumnImage(int column, int imageIndex)
{
    if (column < 0 || column >= columnCount())
        return;
    columns_[static_cast<size_t>(column)].image = imageIndex;
    emit model_->headerDataChanged(Qt::Horizontal, column, column);
}

int ListView::columnImage(int column) const
{
    // -1 stands for no picture; headerData asks for one only from index 0 up.
    if (column < 0 || column >= columnCount())
        return -1;
    return columns_[static_cast<size_t>(column)].image;
}

int ListView::columnWidth(int column) const
{
    if (column < 0 || column >= columnCount())
        return 0;
    const Column& c = columns_[static_cast<size_t>(column)];
    // The width otherwise comes from the header, not from the stored value, which may be one of
    // the special values or differ after the user has dragged the column.
    if (c.width == 0 || report_->header()->isSectionHidden(column))
        return 0;
    return report_->header()->sectionSize(column);
}

void ListView::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= columnCount())
        return;
    // Takes pixels, 0 to hide the column, or one of the kWidthOf... values. All columns are then
    // set up again, so one the user has dragged goes back to its stored pixel width.
    columns_[static_cast<size_t>(column)].width = width;
    applyColumns();
}

void ListView::fitCaption(int column)
{
    if (column < 0 || column >= columnCount())
        return;
    const int needed = report_->header()->sectionSizeHint(column);
    // Widens only: a column of 80 pixels whose heading needs 95 becomes 95, while one needing 60
    // stays. The new width is stored as a fixed one, which ends an automatic width.
    if (needed > columnWidth(column))
        setColumnWidth(column, needed);
}

// Asks the style for the size of the text once as a heading and once as a cell, margins included,
// and returns the larger: 70 for the heading and 64 for the cell give 70.
int ListView::widthForText(const std::string& text) const
{
    QStyle* style = report_->style();
    QStyleOptionHeader header;
    header.initFrom(report_->header());
    header.text = toQ(text);
    // The header sizes its sections for a bold caption (a highlighted section's).
    QFont bold = report_->header()->font();
    bold.setBold(true);
    header.fontMetrics = QFontMetrics(bold);
    const int caption = style->sizeFromContents(QStyle::CT_HeaderSection, &header, QSize(), report_->header()).width();
    QStyleOptionViewItem item;
    item.initFrom(report_);
    item.text = toQ(text);
    item.features = QStyleOptionViewItem::HasDisplay;
    item.font = report_->font();
    item.fontMetrics = report_->fontMetrics();
    const int cell = style->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), report_).width();
    return std::max(caption, cell);
}

void ListView::clearColumns()
{
    columns_.clear();
    // The items keep their sub items; they show again once columns are added. The reset drops the
    // selection.
    model_->columnsReset();
    applyColumns();
}

void ListView::applyColumns()
{
    QHeaderView* h = report_->header();
    for (int i = 0; i < columnCount(); ++i) {
        const Column& c = columns_[static_cast<size_t>(i)];
        // Width 0 hides the section. It then passes through the last branch below without being
        // resized, so its earlier size is left alone.
        h->setSectionHidden(i, c.width == 0);
        if (c.width == kWidthOfTexts) {
            h->setSectionResizeMode(i, QHeaderView::ResizeToContents);
        } else if (c.width == kWidthOfRoom) {
            h->setSectionResizeMode(i, QHeaderView::Stretch);
        } else {
            // The mode must be set before the resize, because a section that stretches or follows
            // its contents ignores resizeSection.
            h->setSectionResizeMode(i, QHeaderView::Interactive);
            // Measured here once, not kept up to date by the header: a heading 50 pixels wide
            // gives 66 with the addition, and if widthForText says 72, the column gets 72.
            if (c.width == kWidthOfCaption)
                h->resizeSection(
                    i, std::max(h->fontMetrics().horizontalAdvance(toQ(c.caption)) + 16, widthForText(c.caption)));
            else if (c.width > 0)
                h->resizeSection(i, c.width);
        }
    }
}

QModelIndex ListView::lineIndex(int row) const
{
    const QHeaderView* h = report_->header();
    // Goes through the columns from left to right as displayed, so moved columns are respected,
    // and takes the first one shown. A cell in a hidden column would make the view select the
    // wrong line. With all columns hidden, column 0 is used.
    for (int v = 0; v < h->count(); ++v)
        if (const int c = h->logicalIndex(v); !h->isSectionHidden(c))
            return model_->index(row, c);
    return model_->index(row, 0);
}

void ListView::setShowColumnHeaders(bool on)
{
    report_->setHeaderHidden(!on);
}

void ListView::scheduleIconGridFit()
{
    // The flag gathers many changes into one measurement: 500 items added one by one in a single
    // run of code are measured once, when the event loop is reached again.
    if (style_ != vsIcon || iconGridFitPending_)
        return;
    iconGridFitPending_ = true;
    // The list is the timer's context, so the call is dropped if the list is deleted first.
    QTimer::singleShot(0, this, [this] {
        iconGridFitPending_ = false;
        fitIconGrid();
    });
}

void ListView::fitIconGrid()
{
    // The style may have changed between the scheduling and this call.
    if (style_ != vsIcon)
        return;
    const QSize icon = icons_->iconSize();
    // Large images of 32 by 32 give cells of 80 by 68 to start with; without images they are 80 by
    // 64. Captions can only make them larger.
    int width = largeImages_ ? largeImages_->width() + 48 : 80;
    int height = largeImages_ ? largeImages_->height() + 36 : 64;
    if (icons_->wordWrap()) {
        // Wide enough for the widest word of the captions, up to twice the usual width.
        const QFontMetrics metrics(icons_->font());
        // The limit is taken before the width grows. Starting at 80 with margins of 6, a word of
        // 90 pixels makes the cells 98 wide, while one of 200 stops at 160 and is broken by
        // BreakWideWords.
        const int widest = 2 * width;
        const int margins = width - CaptionRoom(icons_, width);
        for (int row = 0; row < model_->rowCount(QModelIndex()); ++row)
            for (const QString& word : model_->index(row, 0).data(Qt::DisplayRole).toString().split(QLatin1Char(' ')))
                width = std::min(widest, std::max(width, metrics.horizontalAdvance(word) + margins + 2));
    }
    const int room = CaptionRoom(icons_, width);
    if (room > 0 && icons_->wordWrap()) {
        const QFontMetrics metrics(icons_->font());
        // Each caption is laid out as the delegate will draw it, in a box far too tall to limit
        // it, and the tallest sets the height of all cells: a picture of 32 and a text of 45 make
        // 85.
        for (int row = 0; row < model_->rowCount(QModelIndex()); ++row) {
            const QString text = model_->index(row, 0).data(Qt::DisplayRole).toString();
            const QRect box = metrics.boundingRect(QRect(0, 0, room, 1 << 20), Qt::AlignHCenter | Qt::TextWordWrap,
                                                   BreakWideWords(text, metrics, room));
            height = std::max(height, icon.height() + box.height() + 8);
        }
    }
    // Setting the grid lays the whole view out again, so it is done only when the size differs.
    if (icons_->gridSize() != QSize(width, height))
        icons_->setGridSize(QSize(width, height));
}

void ListView::setViewStyle(ViewStyle style)
{
    // Set before anything else, as fitIconGrid and the model's decorations below depend on it. The
    // image setters call this method with the unchanged style to apply new picture sizes.
    style_ = style;
    switch (style) {
    case vsReport: stack_->setCurrentWidget(report_); break;
    case vsIcon:
        icons_->setViewMode(QListView::IconMode);
        icons_->setFlow(QListView::LeftToRight);
        icons_->setWrapping(true);
        icons_->setIconSize(largeImages_ ? QSize(largeImages_->width(), largeImages_->height()) : QSize(32, 32));
        fitIconGrid();
        stack_->setCurrentWidget(icons_);
        break;
    case vsSmallIcon:
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(QListView::LeftToRight);
        icons_->setWrapping(true);
        // An empty size switches off the fixed grid that the large icons use, so each item takes
        // the room it needs.
        icons_->setGridSize(QSize());
        icons_->setIconSize(smallImages_ ? QSize(smallImages_->width(), smallImages_->height()) : QSize(16, 16));
        stack_->setCurrentWidget(icons_);
        break;
    case vsList:
        icons_->setViewMode(QListView::ListMode);
        icons_->setFlow(QListView::TopToBottom);
        icons_->setWrapping(true);
        icons_->setGridSize(QSize());
        icons_->setIconSize(smallImages_ ? QSize(smallImages_->width(), smallImages_->height()) : QSize(16, 16));
        stack_->setCurrentWidget(icons_);
        break;
    }
    icons_->setMovement(QListView::Static);
    // Decorations switch between large and small images with the style, so the cells have to be
    // read again.
    model_->allChanged();
    applyColumns();
}

void ListView::setRowSelect(bool on)
{
    rowSelect_ = on;
    // Affects how far the focus frame reaches; the report selects whole lines either way.
    report_->setAllColumnsShowFocus(on);
}

void ListView::setMultiSelect(bool on)
{
    multiSelect_ = on;
    const auto mode = on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection;
    report_->setSelectionMode(mode);
    icons_->setSelectionMode(mode);
}

void ListView::setGridLines(bool on)
{
    gridLines_ = on;
    // The delegate reads the flag through its pointer, so a repaint is all that is needed.
    report_->viewport()->update();
}

void ListView::setLargeImages(ImageList* images)
{
    // The signal was connected with the model as receiver, so this cuts just that link. Otherwise
    // the former images would go on refreshing the list.
    if (largeImages_)
        disconnect(largeImages_, nullptr, model_, nullptr);
    largeImages_ = images;
    if (images)
        connect(images, &ImageList::changed, model_, [this] { model_->allChanged(); });
    setViewStyle(style_);
}

void ListView::setSmallImages(ImageList* images)
{
    if (smallImages_)
        disconnect(smallImages_, nullptr, model_, nullptr);
    smallImages_ = images;
    if (images) {
        connect(images, &ImageList::changed, model_, [this] { model_->allChanged(); });
        report_->setIconSize(QSize(images->width(), images->height()));
    }
    setViewStyle(style_);
}

void ListView::setStateImages(ImageList* images)
{
    stateImages_ = images;
    model_->allChanged();
}

ListItem* ListView::selected() const
{
    return nextSelected(nullptr);
}

void ListView::setSelected(ListItem* item)
{
    if (!item) {
        // Null clears the selection but leaves the current line.
        selection_->clearSelection();
        return;
    }
    const QModelIndex i = lineIndex(item->index());
    // Replaces the whole selection, even when several lines may be selected.
    selection_->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection_->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
}

ListItem* ListView::nextSelected(const ListItem* after) const
{
    const int start = after ? after->index() + 1 : 0;
    for (int i = std::max(0, start); i < items_.count(); ++i)
        if (selection_->isRowSelected(i, QModelIndex()))
            return items_.item(i);
    return nullptr;
}

int ListView::selCount() const
{
    int n = 0;
    for (int i = 0; i < items_.count(); ++i)
        if (selection_->isRowSelected(i, QModelIndex()))
            ++n;
    return n;
}

ListItem* ListView::itemFocused() const
{
    return items_.item(selection_->currentIndex().row());
}

void ListView::clearSelection()
{
    selection_->clearSelection();
}

ListItem* ListView::itemAt(QPoint pos) const
{
    // The position is in the coordinates of the shown view's viewport, and an empty place gives
    // null.
    const QModelIndex i = view()->indexAt(pos);
    return i.isValid() ? items_.item(i.row()) : nullptr;
}

ListItem* ListView::findCaption(const std::string& caption, int start) const
{
    // Compares the whole caption, case included. To go on after a hit, pass its index plus one; a
    // negative start means the top.
    for (int i = std::max(0, start); i < items_.count(); ++i)
        if (items_.item(i)->caption() == caption)
            return items_.item(i);
    return nullptr;
}

ListItem* ListView::findData(const void* data) const
{
    for (int i = 0; i < items_.count(); ++i)
        if (items_.item(i)->data() == data)
            return items_.item(i);
    return nullptr;
}

void ListView::repaintItems()
{
    model_->allChanged();
}

void ListView::setPaintsHeld(bool on)
{
    if (on == paintsHeld_)
        return;
    paintsHeld_ = on;
    // Starts out as changed, so that the first paintHeld draws the page as it stands. Until then
    // markPageChanged returns early and OnHeldPageChange stays quiet.
    pageChanged_ = on;
    // Enabling updates again draws both whole.
    report_->viewport()->setUpdatesEnabled(!on);
    report_->header()->viewport()->setUpdatesEnabled(!on);
}

void ListView::paintHeld()
{
    if (!paintsHeld_ || !pageChanged_)
        return;
    // Cleared before drawing, so that a change arising while the widgets paint marks the page
    // again.
    pageChanged_ = false;
    for (QWidget* w : {report_->header()->viewport(), report_->viewport()}) {
        w->setUpdatesEnabled(true);
        // repaint draws immediately. update would merely queue a paint, which would be lost as
        // updates are switched off again on the next line.
        w->repaint();
        w->setUpdatesEnabled(false);
    }
}

void ListView::markPageChanged()
{
    // The handler hears of the first change after a paintHeld and not of those that follow, until
    // the page is drawn again.
    if (pageChanged_)
        return;
    pageChanged_ = true;
    if (paintsHeld_ && OnHeldPageChange)
        OnHeldPageChange(this);
}

void ListView::noteInsert(int first)
{
    // Once the page is marked it will be drawn anyway, so the check of positions is left out.
    if (!paintsHeld_ || pageChanged_)
        return;
    // Rows added after the last one land below the page when a row already covers its bottom line.
    const bool below = style_ == vsReport && report_->isVisible() && first == items_.count() &&
                       report_->indexAt(QPoint(0, report_->viewport()->height() - 1)).isValid();
    // Counts as a change of the page: an insert among existing lines, which shifts those after it,
    // or a row added while there is still empty space at the bottom.
    if (!below)
        markPageChanged();
}

void ListView::customSort(const ListCompareEvent& compare)
{
    if (!compare || items_.count() < 2)
        return;
    // Row numbers are sorted instead of the items, because reorder needs to know where each row
    // came from to carry selection and focus along.
    std::vector<int> order(static_cast<size_t>(items_.count()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    auto& v = items_.items_;
    // A negative result puts the first item ahead. Items that compare equal keep their present
    // order, so sorting by one column and then another leaves the first as the order within ties.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return compare(v[static_cast<size_t>(a)].get(), v[static_cast<size_t>(b)].get()) < 0;
    });
    std::vector<std::unique_ptr<ListItem>> sorted;
    sorted.reserve(v.size());
    // Only the owning pointers move; the items keep their addresses, so pointers held by callers
    // stay good.
    for (int i : order)
        sorted.push_back(std::move(v[static_cast<size_t>(i)]));
    v = std::move(sorted);
    model_->reorder(order);
}

void ListView::alphaSort()
{
    // A handler replaces the comparison by caption altogether.
    if (OnCompare) {
        customSort(OnCompare);
        return;
    }
    customSort(
        [](const ListItem* a, const ListItem* b) { return toQ(a->caption()).localeAwareCompare(toQ(b->caption())); });
}

void ListView::setAutoDrag(bool on)
{
    model_->dragEnabled_ = on;
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(report_), static_cast<QAbstractItemView*>(icons_)}) {
        v->setDragEnabled(on);
        v->setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
        // Has to follow setDragDropMode, since NoDragDrop turns the acceptance of drops off again.
        v->setAcceptDrops(true);
        v->viewport()->setAcceptDrops(true);
    }
}

QAbstractItemView* ListView::view() const
{
    return style_ == vsReport ? static_cast<QAbstractItemView*>(report_) : static_cast<QAbstractItemView*>(icons_);
}

void ListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Changes caused by removing lines are not reported, as their items are about to go.
    if (!OnSelectItem || removing_)
        return;
    auto rowsOf = [this](const QItemSelection& s) {
        // The selection lists a cell for each column, so a line in a report of three columns
        // appears three times. The set reduces that to one call per line, in ascending order.
        std::set<int> rows;
        for (const QModelIndex& i : s.indexes())
            if (i.isValid() && i.row() < items_.count())
                rows.insert(i.row());
        return rows;
    };
    const std::set<int> off = rowsOf(deselected);
    const std::set<int> on = rowsOf(selected);
    SelectItemEvent h = OnSelectItem;
    // Deselected lines are reported before the selected ones. The item is looked up again for each
    // call, because an earlier handler may have removed lines.
    for (int r : off)
        if (ListItem* item = items_.item(r))
            h(this, item, false);
    for (int r : on)
        if (ListItem* item = items_.item(r))
            h(this, item, true);
}

bool ListView::eventFilter(QObject* watched, QEvent* event)
{
    // These events can alter how the report looks without a change in the model, such as hover,
    // focus or palette. They are only noted here and go on to be handled as usual.
    if (paintsHeld_ && (watched == report_ || watched == report_->viewport())) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
        case QEvent::StyleChange:
        case QEvent::PaletteChange:
        case QEvent::FontChange:
        case QEvent::EnabledChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: markPageChanged(); break;
        default: break;
        }
    }
    if ((watched == report_ || watched == icons_) &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        KeyEvent h = event->type() == QEvent::KeyPress ? OnKeyDown : OnKeyUp;
        if (h) {
            auto* ke = static_cast<QKeyEvent*>(event);
            int key = ke->key();
            h(this, key, ke->modifiers());
            // The handler can change the key it is given: setting it to 0 swallows the event, and
            // any other value lets the view handle the original key.
            if (key == 0)
                return true;
        }
        return false;
    }
    // From here on only events of the two viewports matter.
    if (watched != report_->viewport() && watched != icons_->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && OnClick && !releasing_) {
            // The view takes the release first: a click on the empty area lets the selection go
            // only then, and OnClick sees the list as the click left it (a line is selected on
            // the press already).
            QPointer<ListView> self(this);
            // sendEvent brings the same release through this filter a second time. The flag makes
            // that inner pass fall through to the view instead of starting over.
            releasing_ = true;
            QCoreApplication::sendEvent(watched, event);
            // Handlers run by the selection change may delete the list, after which no member can
            // be touched.
            if (!self)
                return true;
            releasing_ = false;
            // Looked at again, because a handler called meanwhile may have cleared it.
            if (OnClick) {
                NotifyEvent h = OnClick;
                h(this);
            }
            // The view has already had the release, so it must not get it twice.
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (OnDblClick) {
            NotifyEvent h = OnDblClick;
            h(this);
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // An enter event derives from a move event in Qt, so one cast serves both.
        auto* e = static_cast<QDragMoveEvent*>(event);
        // Without a handler, or if it leaves this alone, the drag is refused. The view's own drop
        // rules are not consulted, as the event ends here.
        bool accept = false;
        if (OnDragOver) {
            DragOverEvent h = OnDragOver;
            h(this, detail::dragSourceOf(e->mimeData()), e->position().toPoint(), accept);
        }
        if (accept)
            e->acceptProposedAction();
        else
            e->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        QPointer<ListView> self(this);
        if (OnDragDrop) {
            DragDropEvent h = OnDragDrop;
            h(this, detail::dragSourceOf(e->mimeData()), e->position().toPoint());
        }
        // The drop handler may have deleted the list; the event itself remains valid and is still
        // answered below.
        if (self)
            notifyEndDrag(e->mimeData(), this, e->position().toPoint());
        // Tells the drag's source that nothing was moved, so a Qt view that began the drag does
        // not remove its rows afterwards. The handler has done whatever the drop calls for.
        e->setDropAction(Qt::IgnoreAction);
        e->accept();
        return true;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

ListView* newReportList(QWidget* parent, const std::string& objectName)
{
    // Belongs to the parent when one is given; otherwise the caller has to delete it.
    auto* list = new ListView(parent);
    list->setObjectName(toQ(objectName));
    list->setViewStyle(vsReport);
    list->setGridLines(true);
    list->setRowSelect(true);
    return list;
}

} // namespace plat
