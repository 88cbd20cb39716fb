#pragma once
// The tree window of a stored module: the module's OID tree with its traps, type assignments and
// textual conventions, and the property pane of the selected node. What it asks of the program
// around it (command states, the SNMP tools, the search) goes through TreeWindowHandlers, so the
// MIB compiler and the MIB browser run the same window with their own commands.
#include "MibTreeData.h"
#include "PrintTree.h"

#include <plat/Form.h>
#include <plat/db/Database.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
namespace mibprogress {
class TProgress_Form;
}
class QAction;
class QMdiArea;
class QSplitter;
class QTextEdit;
class QTimer;
namespace plat {
class TreeView;
class TreeNode;
class ImageList;
} // namespace plat

namespace mibtree {

struct TreeWindowHandlers {
    std::function<void(bool info, bool tableView)> enableInfoTable;
    std::function<void(bool expand, bool collapse)> expandButtons;
    std::function<std::string()> agentAddress; // the agent address box
    std::function<std::string()> oidTableCode; // the address text that shows "OID Table" ("" never)
    std::function<void()> info, tableView, getWalk, oidTable, find, findNext, nodeProperty;
    // When set, the pop-up offers "Add Table Entry" after "Table View", enabled with it.
    std::function<void()> addTable;
    std::function<bool()> nodePropertyShown;                    // the main window's Node Property button
    std::function<mibprogress::TProgress_Form*()> progressForm; // the program's progress window (own one when unset)
    std::function<void(plat::TreeView*)> treeLook;              // the program's tree colour and font
    std::function<bool()> findTextGiven;                        // the tree search holds a text (Find Next enabled)
    std::function<void()> activated;                            // the window became the active child
    // The pop-up's Expand and Collapse run this when set (the program's own expand command).
    std::function<void(bool expand)> expandTree;
    // The MIB browser's way: a click on the node the pane already describes only updates the
    // expand buttons, a root leaves Info and Table View as they were, the pop-up's Expand and
    // Collapse and activation leave the pane alone, expanding or collapsing judges the buttons by
    // the selected node, and the pop-up has no OID Table, Get Walk or Print items and no
    // shortcut keys.
    bool browserVariant = false;
};

class TMDIChild : public plat::Form {
    Q_OBJECT
public:
    // treeFlag 1: the module has an OID tree of its own; 0: it has none. Reads the module at once
    // and shows its first kFillStep nodes; a bigger tree goes on filling on the event loop, kFillStep
    // nodes a pass, while the window is in use (progress window meanwhile). A database failure is
    // shown in an error box and the tree keeps what was read before it.
    TMDIChild(QWidget* owner, int treeFlag, const std::string& moduleName, plat::db::Database db,
              TreeWindowHandlers handlers = {});
    ~TMDIChild() override;
    int treeFlag() const { return treeFlag_; }
    // Nodes added to the tree per pass of the event loop.
    static constexpr int kFillStep = 2000;
    // Whether nodes of the module are still to be added.
    bool filling() const;
    // Adds the rest of the tree now (for what needs the whole tree: search, printing).
    void FinishFill();
    const std::string& moduleName() const { return module_; }

    plat::TreeView* MibTree = nullptr;
    QTextEdit* property_memo = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* OIDTable1 = nullptr;
    QAction* Expand1 = nullptr;
    QAction* Collapse1 = nullptr;
    QAction* Info_Menu = nullptr;
    QAction* TableView_Menu = nullptr;
    QAction* AddTable_Menu = nullptr; // only with the addTable handler
    QAction* NodeProperty1 = nullptr;
    QAction* FindNext1 = nullptr;

    // Refreshes the pane and the commands for the selected node.
    void MibTreeClick();
    // Shows or hides the property pane.
    void ShowPropertyPane(bool on);
    // The context menu's rules at a right button press; returns the menu when it may open.
    QMenu* PreparePopup(Qt::MouseButton button);
    // "&Print": the print dialog, then the whole tree on the printer.
    void Print1Click();
    TPrintTree PrintTree1;

    // The text of the selected node, empty when none.
    std::string selectedText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTree();
    // Adds up to `budget` nodes and moves the gauge; at the end of the tree the progress window goes.
    void FillSome(int budget);
    void EndFill();
    void UpdateExpandButtons();
    void WritePane(const mibtree::Pane& pane);
    void ExpandCommand(bool expand);

    int treeFlag_;
    std::string module_;
    plat::db::Database db_;
    TreeWindowHandlers h_;
    QSplitter* Splitter1 = nullptr;
    plat::ImageList* ImageList2 = nullptr;
    plat::TreeNode* lastClicked_ = nullptr; // the node the pane describes (browser variant)

    // The module as read, and what is still to be added to the tree: per open node, its tree node,
    // its part of `roots_` and its next child to add; the deepest open node last.
    struct FillFrame {
        plat::TreeNode* parent;
        const mibtree::Node* node;
        size_t next;
    };
    std::vector<mibtree::Node> roots_;
    std::vector<FillFrame> fill_;
    QTimer* fillTimer_ = nullptr;
    bool adding_ = false; // the fill expands what it adds: no button updates
    mibprogress::TProgress_Form* progress_ = nullptr;
    std::unique_ptr<mibprogress::TProgress_Form> ownProgress_;
    std::string progressCaption_;
    int added_ = 0; // nodes added below the top level
};

// The tree window active in `area`, if any.
TMDIChild* ActiveTreeWindow(const QMdiArea* area);
// The tree's selection as a main window's SNMP tools read it when they need it: the caption of the
// tree window then active in `area` and the text of its selected node; false once the area is
// gone, without an active tree window or without a selected node.
std::function<bool(std::string& module, std::string& node)> TreeSelectionIn(QMdiArea* area);

} // namespace mibtree
