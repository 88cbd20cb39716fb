#pragma once
// The class library's list view: items with a caption, sub-items (the further columns), an image,
// a state image, a data pointer and a selection state; columns with captions and widths (0 hides
// a column); the four view styles; an item-selected event that tells select from unselect.
//
// The list is read-only for the user (no editing in place). Items are owned by the list; their
// data pointer is not. OnSelectItem reports every change of selection, by the user or by code,
// except the ones that deleting items causes (a deleted item is gone, no neighbour gets selected).
#include "Color.h"
#include "Events.h"
#include "ImageList.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QAbstractItemView;
class QItemSelection;
class QItemSelectionModel;
class QListView;
class QStackedLayout;
class QTreeView;

namespace plat {

class ListView;
class ListItemModel;

class ListItem {
public:
    std::string caption() const { return caption_; }
    void setCaption(const std::string& text);
    // The cells after the caption: sub-item 0 is column 1.
    const std::vector<std::string>& subItems() const { return subItems_; }
    void setSubItems(std::vector<std::string> texts);
    void addSubItem(const std::string& text);
    std::string subItem(int i) const;                // empty when there is none
    void setSubItem(int i, const std::string& text); // adds empty sub-items up to i
    int imageIndex() const { return imageIndex_; }
    void setImageIndex(int index);
    int stateIndex() const { return stateIndex_; }
    void setStateIndex(int index);
    void* data() const { return data_; }
    void setData(void* data) { data_ = data; }
    bool selected() const;
    void setSelected(bool on);
    bool focused() const;
    // Gives the item the focus mark without selecting it (the selection stays as it is).
    void setFocused();
    void makeVisible();
    int index() const;
    ListView* listView() const { return view_; }
    // Removes the item from its list and frees it (its data stays alive).
    void remove();

private:
    friend class ListView;
    friend class ListItems;
    friend class ListItemModel;
    explicit ListItem(ListView* view) : view_(view) {}
    void changed();

    ListView* view_;
    std::string caption_;
    std::vector<std::string> subItems_;
    int imageIndex_ = -1;
    int stateIndex_ = -1;
    void* data_ = nullptr;
};

// An item to be made by ListItems::addItems or insertItems: its caption, the cells after it, its
// image and its data.
struct NewListItem {
    std::string caption;
    std::vector<std::string> subItems;
    int imageIndex = -1;
    void* data = nullptr;
};

// The items of a list view, in display order.
class ListItems {
public:
    int count() const { return static_cast<int>(items_.size()); }
    ListItem* item(int i) const; // null when out of range
    ListItem* operator[](int i) const { return item(i); }
    ListItem* add();
    // Adds the items, in their order, at the end in one insertion, so that the views take in a
    // large set at once instead of item by item. The vector is left empty with its capacity, so a
    // caller that hands over batches fills the same storage again.
    void addItems(std::vector<NewListItem>&& items);
    // The same at `index` (clamped to the list), the first of them there.
    void insertItems(int index, std::vector<NewListItem>&& items);
    ListItem* insert(int index);
    void remove(ListItem* item); // frees the item
    // Frees the items from `first` to the end in one removal.
    void removeFrom(int first);
    void clear();
    void beginUpdate();
    void endUpdate();

private:
    friend class ListView;
    friend class ListItem;
    friend class ListItemModel;
    explicit ListItems(ListView* view) : view_(view) {}
    int indexOf(const ListItem* item) const;
    // Frees the items `first` to `last`, both in the list, in one removal.
    void removeRange(int first, int last);

    ListView* view_;
    std::vector<std::unique_ptr<ListItem>> items_;
    int updating_ = 0;
};

enum ViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };

// (sender, item, selected): selected is false when the item lost its selection.
using SelectItemEvent = std::function<void(QObject* sender, ListItem* item, bool selected)>;
using ColumnClickEvent = std::function<void(QObject* sender, int column)>;
// < 0 when a comes first, 0 when equal, > 0 when b comes first.
using ListCompareEvent = std::function<int(const ListItem* a, const ListItem* b)>;
// Colours of an item's row (custom draw): set font and brush and return true, or return false for
// the list's own colours. Selected rows keep the highlight colours.
using ItemColorsEvent = std::function<bool(const ListItem* item, TColor& font, TColor& brush)>;

class ListView : public QWidget, public EndDragSource {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    ListItems& items() { return items_; }
    const ListItems& items() const { return items_; }

    // Columns (report style). A width of 0 hides the column; kWidthOfTexts sizes it to its widest
    // text (caption or cell) as the texts change; kWidthOfCaption to its caption; kWidthOfRoom
    // gives it the room the list leaves beside the other columns, growing and shrinking with the
    // list. A cell too narrow for its text shows the whole text as its tip.
    static constexpr int kWidthOfTexts = -1;
    static constexpr int kWidthOfCaption = -2;
    static constexpr int kWidthOfRoom = -3;
    int addColumn(const std::string& caption, int width = 50);
    int columnCount() const { return static_cast<int>(columns_.size()); }
    std::string columnCaption(int column) const;
    void setColumnCaption(int column, const std::string& caption);
    // The small image shown in a column's header (-1: none).
    void setColumnImage(int column, int imageIndex);
    int columnImage(int column) const;
    int columnWidth(int column) const;
    // The least width of a column that shows `text` whole, as its caption and as a cell.
    int widthForText(const std::string& text) const;
    // Widens a column, where needed, to what its header shows now: caption, image and sort mark.
    void fitCaption(int column);
    void setColumnWidth(int column, int width);
    void clearColumns();
    void setShowColumnHeaders(bool on);

    void setViewStyle(ViewStyle style);
    ViewStyle viewStyle() const { return style_; }
    void setRowSelect(bool on);
    bool rowSelect() const { return rowSelect_; }
    void setMultiSelect(bool on);
    bool multiSelect() const { return multiSelect_; }
    void setGridLines(bool on);
    bool gridLines() const { return gridLines_; }
    void setLargeImages(ImageList* images); // icon style
    void setSmallImages(ImageList* images); // the other styles
    void setStateImages(ImageList* images); // drawn left of the item's image
    ImageList* largeImages() const { return largeImages_.data(); }
    ImageList* smallImages() const { return smallImages_.data(); }
    ImageList* stateImages() const { return stateImages_.data(); }

    // The first selected item (null when none), and the next selected one after `after`.
    ListItem* selected() const;
    void setSelected(ListItem* item); // selects only this item; null clears
    ListItem* nextSelected(const ListItem* after) const;
    int selCount() const;
    ListItem* itemFocused() const;
    void clearSelection();
    // The item at a position of the current view's viewport, or null.
    ListItem* itemAt(QPoint pos) const;
    ListItem* findCaption(const std::string& caption, int start = 0) const;
    ListItem* findData(const void* data) const;

    // Draws every item again (after OnItemColors' answers changed).
    void repaintItems();

    // While rows arrive in bursts: the report page (rows and header) is drawn only by paintHeld(),
    // the scroll bars stay live. Releasing draws the page again.
    void setPaintsHeld(bool on);
    bool paintsHeld() const { return paintsHeld_; }
    // Draws the held page when something on it changed since it was last drawn: rows added below
    // the visible page change only the scroll bar, so they draw nothing here.
    void paintHeld();
    // While paints are held: the page changed after it was last drawn (a row on it, the user's
    // scroll or resize), once until paintHeld() draws it. The owner that draws the page only when
    // rows come learns here that there is more to draw.
    NotifyEvent OnHeldPageChange;

    // Sorting: reorders the items (stable).
    void customSort(const ListCompareEvent& compare);
    // By caption (OnCompare when set).
    void alphaSort();

    // Lets the user drag items (the drop target sees this list as the source).
    void setAutoDrag(bool on);

    // The view of the current style.
    QAbstractItemView* view() const;
    QTreeView* reportView() const { return report_; }
    QListView* iconView() const { return icons_; }

    SelectItemEvent OnSelectItem;
    ColumnClickEvent OnColumnClick;
    ListCompareEvent OnCompare;
    ItemColorsEvent OnItemColors;
    DragOverEvent OnDragOver;
    DragDropEvent OnDragDrop;
    EndDragEvent OnEndDrag;
    const EndDragEvent& endDragEvent() const override { return OnEndDrag; }
    // A click or double click anywhere in the list, on an item or on empty space.
    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    // Keys while the list has the focus (in any style).
    KeyEvent OnKeyDown;
    KeyEvent OnKeyUp;

private:
    friend class ListItem;
    friend class ListItems;
    friend class ListItemModel;
    struct Column {
        std::string caption;
        int width;
        int image = -1;
    };
    void applyColumns();
    // The cell of a line that stands for the line as the current one: in its first column shown
    // (a hidden column has no place for the keys to move from).
    QModelIndex lineIndex(int row) const;
    // Large-icon cells as tall as the tallest caption needs.
    void fitIconGrid();
    void scheduleIconGridFit();
    void beginRemoval(int first, int last);
    // Rows about to be inserted at `first`: the held page needs drawing unless they land below it.
    void noteInsert(int first);
    void markPageChanged();
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    bool eventFilter(QObject* watched, QEvent* event) override;

    ListItems items_;
    std::vector<Column> columns_;
    ListItemModel* model_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QTreeView* report_ = nullptr;
    QListView* icons_ = nullptr;
    QItemSelectionModel* selection_ = nullptr;
    ViewStyle style_ = vsIcon;
    bool rowSelect_ = false;
    bool multiSelect_ = false;
    bool gridLines_ = false;
    bool removing_ = false;
    bool iconGridFitPending_ = false;
    bool paintsHeld_ = false;
    bool pageChanged_ = false;
    bool releasing_ = false; // a release handed to the view before OnClick
    // Image lists may go before the list; then they count as none.
    QPointer<ImageList> largeImages_;
    QPointer<ImageList> smallImages_;
    QPointer<ImageList> stateImages_;
};

// A report list with grid lines and whole-row selection (the lists of query results).
ListView* newReportList(QWidget* parent, const std::string& objectName);

} // namespace plat
