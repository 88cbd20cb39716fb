#pragma once
// The MIB browser's main window: the module list, the agent tool bar (address octets and the two
// communities) that every SNMP window of the browser takes its target from, and the commands that
// open the MIB tree windows, expand and collapse their nodes, switch their property panes and
// search the active tree.
#include <plat/Color.h>
#include <plat/Form.h>
#include <plat/db/Database.h>

#include <QFont>
#include <QPointer>

#include <array>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QDockWidget;
class QLineEdit;
class QMainWindow;
class QMdiArea;
class QMenu;
class QSplitter;
class QTextEdit;
class QToolBar;
class QToolButton;
namespace mibprogress {
class TProgress_Form;
}
namespace snmpquery {
class Tbrowser_form;
}

namespace devlib {
class CvEditConstraint;
}
namespace appwindows {
class TAbout_Form;
} // namespace appwindows
namespace mibtree {
class TForm_Find;
class TMDIChild;
} // namespace mibtree
namespace plat {
class ListView;
class TreeNode;
class TreeView;
} // namespace plat

namespace maskell {

class TMIB_Source_Form;

class TMainForm : public plat::Form {
    Q_OBJECT
public:
    // `args`: the command line after the program's name.
    explicit TMainForm(std::vector<std::string> args, QWidget* owner = nullptr);
    ~TMainForm() override;

    void setProgressForm(mibprogress::TProgress_Form* progress) { progress_ = progress; }

    // ---- components ----
    QToolBar* ToolBar2 = nullptr;
    QToolButton* SpeedButton9 = nullptr;          // "Expand MIB Tree"
    QToolButton* SpeedButton10 = nullptr;         // "Collapse MIB Tree"
    QToolButton* Info_SpeedButton = nullptr;      // "View Value"
    QToolButton* InfoTable_SpeedButton = nullptr; // "Browe Table"
    QToolButton* SpeedButton7 = nullptr;          // "Visit Corvane web site"
    QToolBar* ToolBar1 = nullptr;
    QLineEdit* Edit8 = nullptr; // octets, left to right
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit3 = nullptr; // read community
    QLineEdit* Edit4 = nullptr; // write community
    QLineEdit* Edit1 = nullptr; // the agent address as one dotted text (hidden)
    // The module list's pane: a docking site from which the list can be dragged out into a window
    // of its own and docked back.
    QMainWindow* Panel1 = nullptr;
    QDockWidget* ModuleDock = nullptr; // carries Module_Panel, docked in Panel1 or floating
    plat::ListView* Module_Panel = nullptr;
    QWidget* Panel2 = nullptr;
    QTextEdit* Output_Panel = nullptr;
    QMdiArea* MdiArea = nullptr;
    QAction* Value_menu = nullptr;
    QAction* Browsetable_menu = nullptr;
    QAction* ToolBar_Menu = nullptr;
    QAction* Module1 = nullptr;
    QAction* CorvaneRIZOvaziler1 = nullptr; // Tools > "MIB Compiler"
    QMenu* Windows1 = nullptr;
    QMenu* PopupMenu1 = nullptr; // the module list's commands (not attached)
    QAction* ViewModuleSource1 = nullptr;
    mibtree::TForm_Find* Form_Find = nullptr;
    QPointer<snmpquery::Tbrowser_form> browser_form; // the query window opened last

    // The fonts and colours of the module list and of the MIB trees, for this run only.
    QFont moduleFont() const { return moduleFont_; }
    QFont treeFont() const { return treeFont_; }

    int TreeWindowCount() const { return treeWindowCount_; }

    // True when the agent fields are complete; they are then stored as the current history values.
    // An emptied community first takes the one saved last again.
    bool CheckBrowseParameters();
    // Before a request of an open window: takes what the user typed in the tool bar and has not
    // been taken yet. An address typed with a part empty is refused with the check's message
    // (false: nothing is to be sent); entries not typed in leave the settings saved last alone.
    bool TakeTypedEntries();
    void CreateMDIChild(const std::string& moduleName, int treeFlag);
    void Module_PanelDblClick();
    void Info_SpeedButtonClick();
    void InfoTable_SpeedButtonClick();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void NodePropertiesClick();
    void SB_FindTextClick();
    void SB_FindNextTextClick();
    // Opens the add-table-entry dialog on the selected node of the active tree window.
    void AddTable_SpeedButtonClick();
    // Opens a source viewer of the file.
    TMIB_Source_Form* CreateMIB_SRC_Form(const std::string& path);

    // ---- menu commands ----
    void Exit1Click();
    void SetFont1Click();
    void SetDataBaseFont1Click();
    void SetColor1Click();
    void SetBrowserColor1Click();
    void ToolBar_MenuClick();
    void Module1Click();
    // A mouse button pressed on a pane itself (outside what it holds) hides that pane.
    void Panel1MouseDown();
    void Panel2MouseDown();
    void CorvaneRIZOvaziler1Click(); // start the MIB compiler
    void CorvaneMIBCreator1Click();  // start the MIB creator
    void CorvaneWebSite1Click();
    void About1Click();
    void New1Click(); // arrange the minimised windows
    void Cascade1Click();
    void Tile1Click();
    void Close1Click();
    void CloseAll1Click();
    void ViewModuleSource1Click();
    void Open1Click();           // open a source file in a viewer
    void SaveSouce1Click();      // save the active viewer's text
    void SpeedButton11Click();   // print (not implemented)
    void SNMPParameters1Click(); // the Browse Parameters dialog

    // The active child when it is a tree window, else null.
    mibtree::TMDIChild* activeTree() const;
    plat::TreeNode* selectedTreeNode() const;
    std::vector<mibtree::TMDIChild*> treeWindows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBars();
    void BuildPanels();
    void FormCreate();
    void FormShow();
    void Edit5Change(QLineEdit* edit);
    // What the user types in the tool bar becomes the setting every window's next request uses once
    // it is whole and the user has left it (the focus goes outside the four octets, or outside the
    // community field) or pressed Enter in it, never one keystroke at a time. A Query takes it too
    // (CheckBrowseParameters, TakeTypedEntries).
    void TakeToolBarWhenLeft();
    bool AddressWhole() const;
    // Saves the address when all four octets are there; else the one saved last stays.
    void TakeAddress();
    // Saves a community; an emptied one shows the one saved last again, which stays.
    void TakeCommunity(QLineEdit* edit);
    void FillModuleList(const std::vector<std::string>& lines);
    void FillFromCatalogue();
    void OpenQueryWindow(int view);
    void EnableInfoTable(bool info, bool table);
    void SetExpandButtons(bool expand, bool collapse);
    // Starts the program named by "ExecutePath" under `key`, else shows `missing`.
    void StartTool(const char* key, const char* missing);
    void ApplyTreeLook(plat::TreeView* tree) const;

    std::vector<std::string> args_;
    QSplitter* frame_ = nullptr; // the module pane beside the window area
    mibprogress::TProgress_Form* progress_ = nullptr;
    devlib::CvEditConstraint* constraint_ = nullptr; // owned by the window
    std::array<QLineEdit*, 4> octets_{};
    std::array<QString, 4> accepted_;
    QMetaObject::Connection leaveWatch_; // the application's focus changes, until the window goes
    // Typed in and not taken yet: the address (any octet), the read and the write community.
    bool addressTyped_ = false;
    bool readTyped_ = false;
    bool writeTyped_ = false;
    bool restoring_ = false;
    int treeWindowCount_ = 0;
    plat::db::Database db_;
    appwindows::TAbout_Form* about_ = nullptr;
    QFont moduleFont_, treeFont_;
    plat::TColor moduleColour_ = 13611160;
    plat::TColor treeColour_ = plat::clWhite;
};

} // namespace maskell
