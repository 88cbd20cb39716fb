#pragma once
// The MIB compiler's main window: the module list (every module of the MIB database), the
// compiler's output list, the tabs of the open tree and source windows, the agent address box,
// and the commands that compile, remove and open modules.
#include <mib/appwindows/ui/ConfigFormHost.h>
#include <mib/appwindows/ui/RegistryControls.h>
#include <mib/appwindows/ui/SourceWindowHost.h>
#include <mib/compiler/Compiler.h>
#include <mib/compiler/CompilerUi.h>
#include <plat/Color.h>
#include <plat/Dialogs.h>
#include <plat/Form.h>
#include <plat/db/Database.h>

#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMdiArea;
class QMenu;
class QSplitter;
class QTabBar;
class QToolBar;
class QToolButton;
namespace mibprogress {
class TProgress_Form;
}
namespace snmpquery {
class Tbrowser_form;
}

namespace plat {
class ListView;
class StatusBar;
} // namespace plat

namespace appwindows {
class TAbout_Form;
class TMIB_Source_Form;
} // namespace appwindows

namespace mibtree {
class TForm_Find;
class TMDIChild;
} // namespace mibtree

namespace kelvrin {

using mibtree::TForm_Find;
using mibtree::TMDIChild;
class TModule_Edit_Form;

// The compiler's hand-over message: a second start asks the running one to act on its arguments.
inline constexpr unsigned CompilerHandOver = 0x81F5;

// What a request of the command line or of a hand-over came to: carried out (a module stored, the
// file shown), or the reason it was not.
struct RequestOutcome {
    bool CarriedOut = false;
    std::string Reason;
};
using RequestDone = std::function<void(const RequestOutcome&)>;

// What a compile came to: the modules it stored, or why it stored none.
struct CompileOutcome {
    bool Readable = true;            // the main file could be read
    std::vector<std::string> Stored; // in source order
    std::string Reason;              // empty when a module was stored
};

class TMainForm : public plat::Form,
                  public mibc::CompilerUi,
                  public appwindows::SourceWindowHost,
                  public appwindows::ConfigFormHost {
    Q_OBJECT
public:
    // `args`: the program's command line after its name (file, option), acted on at first paint.
    explicit TMainForm(std::vector<std::string> args = {}, QWidget* owner = nullptr);
    ~TMainForm() override;

    // The windows created with the main window at start-up.
    void setCompanions(mibprogress::TProgress_Form* progress, TModule_Edit_Form* moduleEdit,
                       appwindows::TAbout_Form* about);

    // ---- components ----
    QWidget* Panel1 = nullptr;
    plat::ListView* Module_Panel = nullptr;
    QWidget* Panel2 = nullptr;
    QListWidget* Output_Panel = nullptr;
    QSplitter* Splitter1 = nullptr;
    QSplitter* Splitter2 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QComboBox* CB_IP = nullptr;
    QToolButton* BitBtn1 = nullptr;
    QTabBar* PageControl1 = nullptr;
    QMenu* PopupMenu1 = nullptr; // the module list's pop-up
    QMenu* PopupMenu3 = nullptr; // the tabs' pop-up
    QMdiArea* MdiArea = nullptr;
    plat::StatusBar* StatusBar1 = nullptr;
    QLineEdit* Edit1 = nullptr; // the accepted agent address
    QLineEdit* Edit3 = nullptr; // read community
    QLineEdit* Edit4 = nullptr; // write community
    QLineEdit* ED_Version = nullptr;
    QComboBox* CB_UserName = nullptr;
    appwindows::TFontChoice FontDialog1, FontDialog2, FontDialog3; // module list, trees and output, sources
    plat::TColor ColorDialog1 = 13611160, ColorDialog2 = plat::clSilver, ColorDialog3 = plat::clWindow;
    // Each colour dialog's custom colours, white until the user changes them.
    plat::CustomColors CustomColors[3];

    // The tree search dialog, made with the window and kept for the whole run.
    TForm_Find* Form_Find = nullptr;
    mibprogress::TProgress_Form* progressForm() const { return progress_; }

    // A menu item or tool button by its caption or hint ("&Compile...", "Delete MIB", "Compile" ...).
    QAction* action(const std::string& name) const;

    // ---- module list ----
    void LoadModuleList();
    // The modules of the list, top to bottom.
    std::vector<std::string> moduleNames() const;
    void SelectModule(const std::string& name);

    // ---- child windows and tabs ----
    void CreateMDIChild(const std::string& moduleName, int treeFlag);
    void CreateMIB_SRC_Form(const std::string& path, int line);
    void OpenModuleTree(); // the module list's double click
    void AddWindowTab(const std::string& text);
    void RemoveWindowTab(int tag);
    void SelectWindowTab(int tag);
    void ShowTabWindow(int tag);
    void ApplyToTabWindow(int tag, int command);
    // The tabs' names ("Page" + window number) and captions, in tab order.
    std::vector<std::string> tabNames() const;
    std::vector<std::string> tabCaptions() const;
    std::vector<plat::Form*> childForms() const;

    // ---- source windows ----
    // The active child when it is a source window, else null.
    appwindows::TMIB_Source_Form* activeSource() const;
    // Enables or disables what acts on a source window: "&Save", "Save As...", "&Print...",
    // "Print Preview", their buttons, "Find..." and "Go to Line...".
    void SourceCommands(bool enabled) override;
    void EnableCommand(const std::string& name, bool enabled) override;
    bool lineNumbersShown() const override;
    QFont sourceFont() const override;
    plat::TColor sourceColor() const override;
    void ShowStatusText(int panel, const std::string& text) override;
    // Appends "*" to the caption of the active tab (a source window's first change).
    void MarkActiveTabModified() override;
    // Writes the window's text to its file; false (after the error message) when it cannot be written.
    bool SaveSourceWindow(appwindows::TMIB_Source_Form& src) override;
    void SaveCommand();
    void SaveAsCommand();
    void PrintPreviewCommand();
    // The reply of a modified source window asked to close: 0 none yet, 1 cancelled, 2 closed.
    int closeReply = 0;
    void SetCloseReply(int reply) override;

    // ---- edit and view ----
    void EditMenuOpening();
    void EditCommand(void (appwindows::TMIB_Source_Form::*operation)());
    // View "Set ... Font..." (0 module, 1 tree, 2 file) and "Set ... Color...".
    void SetFontCommand(int which);
    void SetColorCommand(int which);
    void DisplayLineNumberCommand();

    // ---- commands ----
    void CompileCommand();
    // Compiles the file (the main file of the compile); while another request runs or a box is
    // open, the compile waits in the queue of requests and the outcome says so, nothing stored yet.
    CompileOutcome CompileMibFile(const std::string& path);
    bool OverwriteModule(const std::string& moduleName);
    void RemoveModule(const std::string& moduleName);
    void DropStoredModule(const std::string& moduleName);
    void OpenFileCommand();
    void OpenStoredSource();
    void StartMibBrowser();
    void VisitWebSite();
    void ShowAbout();
    bool CheckAgentAddress();
    void InfoCommand(int mode); // 0 Info, 1 Table View
    // The query window the last Info or Table View opened (null once it has gone).
    QPointer<snmpquery::Tbrowser_form> browser_form;
    // The active child when it is a tree window, else null.
    TMDIChild* activeTree() const;
    // The tree search of the active tree window: open the dialog, search again.
    void FindTreeCommand();
    void FindNextTreeCommand();
    // "Expand tree" / "Collapse tree": the selected node with all its descendants.
    void ExpandTreeCommand(bool expand);
    // File "&Print...": the active tree window's tree.
    void PrintCommand();
    // "Get Walk" of a tree window: the agent check, then a walk window of the selected node.
    void GetWalkCommand(TMDIChild* tree);
    // "OID Table" of a tree window: the source text of the selected node's variable table.
    void OidTableCommand(TMDIChild* tree);
    void AgentAddressEnter();
    // The agent address and communities the SNMP Configuration dialog reads and fills.
    QString agentAddress() const override;
    void SetCommunities(const QString& read, const QString& write) override;
    // The request settings the SNMP windows start from: loaded at start-up, set by the SNMP
    // Configuration dialog.
    const cvsnmp::CvSNMPDefaults& snmpDefaults() const { return snmpDefaults_; }
    // What the next request of any SNMP window uses: these settings with the agent address and
    // communities as saved last (by the main window, the configuration dialog or a query window).
    cvsnmp::CvSNMPDefaults CurrentSnmpSettings() const;
    // Takes the dialog's settings and tells the open SNMP windows.
    void SetSnmpDefaults(const cvsnmp::CvSNMPDefaults& defaults) override;
    void ConfigurationButton();
    // "Browse Parameters" and the empty "Add Table Entry" form; no button or menu item runs them.
    void BrowseParametersCommand();
    void AddTableCommand();
    // The hand-over of a second start (and the first paint's command line). `done` is told what the
    // request came to once it has been carried out or has failed. Requests of every kind, a compile
    // of the menu among them, keep one queue: while one runs (with its boxes and dialogs) or a box is
    // open, the others wait in the order they came, and each starts once the one before it has
    // ended, so that one box shows at a time. ReadHandOver takes the request from the stored
    // hand-over values; RunRequest is given it.
    void ReadHandOver(RequestDone done = {});
    void RunRequest(const std::string& file, const std::string& option, RequestDone done = {});
    // The requests waiting for their turn.
    std::size_t requestsWaiting() const { return waiting_.size(); }

    // ---- compiler's output ----
    void addOutputEntry(const std::string& text, int kind, const std::string& path, int line) override;
    void addPlainLine(const std::string& text) override;
    void openSourceAt(const std::string& path, int line) override;
    void showMessage(const std::string& text) override;
    void clearOutput() override;
    void beginProgress(const std::string& caption, int maximum) override;
    void stepProgress(int position) override;
    void endProgress() override;
    bool stopRequested() override;
    std::vector<std::string> outputLines() const;

    // ---- view ----
    void ToggleModulePanel();
    void ToggleOutputPanel();
    void ToggleToolBar();
    void ToggleFileTabs();

    // The start folder of the file dialogs.
    const std::string& startFolder() const { return startFolder_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBars();
    void BuildPanels();
    void FormCreate(QObject* sender);
    void FormShow(QObject* sender);
    void FormCloseQuery(QObject* sender, bool& canClose);
    void LoadSettings();
    void SaveSettings();
    void AddressChanged(const QString& text);
    void UpdateModuleCommands();
    void ShowOutputPanel();
    std::string LocateImport(const std::string& moduleName);
    // The stored source of a module ("" when the module is not in the list or its copy is missing).
    std::string StoredSourcePath(const std::string& moduleName);
    void CloseModuleWindows(const std::string& moduleName, bool firstOnly);
    plat::db::Database& db();
    void Adopt(plat::Form* child, const std::string& tabText);
    void UpdateWindowMenu();
    void RememberFolder(const std::string& path);
    // Gives the font (0 module, 1 tree, 2 file) to its windows; the output list follows the tree
    // font only when the dialog is confirmed.
    void ApplyFont(int which, const QFont& font, bool confirmed);
    void ApplyColors();
    int TabIndexOf(int tag) const; // -1 when no tab has that window number
    // Shows or hides a part of the window and ticks its View item to match.
    void TogglePart(QWidget* part, const char* item);
    std::vector<std::string> args_;
    std::map<std::string, QAction*> actions_;
    mibprogress::TProgress_Form* progress_ = nullptr;
    TModule_Edit_Form* moduleEdit_ = nullptr;
    appwindows::TAbout_Form* about_ = nullptr;
    std::unique_ptr<mibc::Compiler> compiler_;
    plat::db::Database db_;
    std::string startFolder_;
    cvsnmp::CvSNMPDefaults snmpDefaults_;
    std::string lastValidText_;
    int treeWindowCount_ = 0;
    int sourceWindowCount_ = 0;
    int windowCounter_ = 0;
    bool closingDone_ = false;
    bool firstPaint_ = false;
    bool restoringAddress_ = false;
    void CarryOutRequest(const std::string& file, const std::string& option, RequestDone done);
    // The first error the compiler listed during the running compile, and the line its error box
    // named (0 when it showed none).
    std::string firstError_;
    int firstErrorLine_ = 0;

    // ---- the queue of requests ----
    // Held while a request or a compile runs, its boxes and dialogs included.
    class Turn;
    // True when a request must wait: one runs, others wait already, or a box is open.
    bool MustWait() const;
    void Queue(std::function<void()> job);
    // Starts the first waiting request when it is its turn (from the event loop).
    void RunNextRequest();
    // A compile in a turn of its own, and the compile itself (within a turn).
    CompileOutcome CompileInTurn(const std::string& path);
    CompileOutcome CompileNow(const std::string& path);

    bool busy_ = false;
    bool compiling_ = false;
    // Requests that came while another ran or a box was open, in the order they came.
    std::deque<std::function<void()>> waiting_;
    // The box (of the user's own) whose closing lets the first waiting request start.
    QPointer<QWidget> watchedModal_;
};

} // namespace kelvrin
