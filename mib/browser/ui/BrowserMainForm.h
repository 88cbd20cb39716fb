#pragma once
// The MIB browser's main window: the module list, the agent tool bar (address octets and the two
// communities) that every SNMP window of the browser takes its target from, and the commands that
// open the MIB tree windows, expand and collapse their nodes, switch their property panes and
// search the active tree.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include <plat/Form.h>
#include <plat/db/Database.h>

class QAction;
class QLineEdit;
class QMdiArea;
class QMenu;
class QSplitter;
class QTextEdit;
class QToolBar;
class QToolButton;
class TForm_Find;
class TMDIChild;
class TProgress_Form;
class Tbrowser_form;

namespace devlib {
class CvEditConstraint;
}
namespace plat {
class ListView;
class TreeNode;
}

namespace maskell {

class TMainForm : public plat::Form {
    Q_OBJECT
public:
    // `args`: the command line after the program's name.
    explicit TMainForm(std::vector<std::string> args, QWidget* owner = nullptr);
    ~TMainForm() override;

    void setProgressForm(TProgress_Form* progress) { progress_ = progress; }

    // ---- components ----
    QToolBar* ToolBar2 = nullptr;
    QToolButton* SpeedButton9 = nullptr;            // "Expand MIB Tree"
    QToolButton* SpeedButton10 = nullptr;           // "Collapse MIB Tree"
    QToolButton* Info_SpeedButton = nullptr;        // "View Value"
    QToolButton* InfoTable_SpeedButton = nullptr;   // "Browe Table"
    QToolBar* ToolBar1 = nullptr;
    QLineEdit* Edit8 = nullptr;   // octets, left to right
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit6 = nullptr;
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit3 = nullptr;   // read community
    QLineEdit* Edit4 = nullptr;   // write community
    QLineEdit* Edit1 = nullptr;   // the agent address as one dotted text (hidden)
    QSplitter* Panel1 = nullptr;
    plat::ListView* Module_Panel = nullptr;
    QWidget* Panel2 = nullptr;
    QTextEdit* Output_Panel = nullptr;
    QMdiArea* MdiArea = nullptr;
    QAction* Value_menu = nullptr;
    QAction* Browsetable_menu = nullptr;
    QMenu* Windows1 = nullptr;
    TForm_Find* Form_Find = nullptr;
    QPointer<Tbrowser_form> browser_form; // the query window opened last

    int TreeWindowCount() const { return treeWindowCount_; }

    // True when the agent fields are complete; they are then stored as the current history values.
    bool CheckBrowseParameters();
    void CreateMDIChild(const std::string& moduleName, int treeFlag);
    void Module_PanelDblClick();
    void Info_SpeedButtonClick();
    void InfoTable_SpeedButtonClick();
    void SpeedButton9Click();
    void SpeedButton10Click();
    void NodePropertiesClick();
    void SB_FindTextClick();
    void SB_FindNextTextClick();

    // The active child when it is a tree window, else null.
    TMDIChild* activeTree() const;
    plat::TreeNode* selectedTreeNode() const;
    std::vector<TMDIChild*> treeWindows() const;

private:
    void BuildMenus();
    void BuildToolBars();
    void BuildPanels();
    void FormCreate();
    void FormShow();
    void Edit5Change(QLineEdit* edit);
    void FillModuleList(const std::vector<std::string>& lines);
    void FillFromCatalogue();
    void OpenQueryWindow(int view);
    void EnableInfoTable(bool info, bool table);
    void SetExpandButtons(bool expand, bool collapse);

    std::vector<std::string> args_;
    TProgress_Form* progress_ = nullptr;
    devlib::CvEditConstraint* constraint_ = nullptr;   // owned by the window
    std::array<QLineEdit*, 4> octets_{};
    std::array<QString, 4> accepted_;
    bool restoring_ = false;
    int treeWindowCount_ = 0;
    plat::db::Database db_;
};

} // namespace maskell
