#pragma once
// The trap list's windows: a trap's details, the trap editor with its alias dialog, the trap type
// colour dialog and the trap view filter dialog.
#include "TrapModules.h"
#include "TrapTexts.h"

#include <plat/Color.h>
#include <plat/Form.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;

namespace plat {
class ListView;
class StatusBar;
} // namespace plat

namespace netmgr {

// A received trap's details (not modal; each double click opens another).
class TTrapMessage : public plat::Form {
    Q_OBJECT
public:
    explicit TTrapMessage(QWidget* owner);
    // Shows the record: address, module, OID, number, one row per variable, the description.
    void ShowRecord(const CTrapData& record);
    QLineEdit* EditAddress = nullptr;
    QLineEdit* EditModuleName = nullptr;
    QLineEdit* EditOid = nullptr;
    QLineEdit* EditNumber = nullptr;
    QPlainTextEdit* trapMsgMemo = nullptr;
    plat::ListView* listTrapMsg = nullptr;
};

// "Change Alias Name".
class TOKBottomDlg : public plat::Form {
    Q_OBJECT
public:
    static constexpr int kMaxTextLength = 30;
    explicit TOKBottomDlg(QWidget* owner);
    QLineEdit* object = nullptr;
    QLineEdit* type = nullptr;
    QLineEdit* alias = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    traps::CTrapCell* Cell = nullptr; // the object whose alias is edited
    void OKBtnClick();
    void CancelBtnClick();

private:
    void AliasEdited();
};

// An alias as the file format can hold it: delimiters "<>{}=;:,." dropped, blanks folded to single
// inner blanks. `dropped` tells whether a delimiter went.
std::string CleanAlias(const std::string& text, bool* dropped = nullptr);

class TtrapEditForm : public plat::Form {
    Q_OBJECT
public:
    // `save` writes a module to its file (true on success).
    TtrapEditForm(QWidget* owner, traps::TrapModuleList& modules, std::function<bool(const traps::CTrapModule&)> save);
    QAction* ToolButton1 = nullptr; // "Save"
    QAction* ToolButton3 = nullptr; // "Modify"
    plat::ListView* listViewModule = nullptr;
    plat::ListView* listViewInstance = nullptr;
    plat::ListView* listViewObject = nullptr;
    plat::ListView* listViewData = nullptr;
    QTextEdit* REdescript = nullptr;
    plat::StatusBar* trapMsgBar = nullptr;

    // Fills the lists from the modules; false when there are none.
    bool Fill();
    void listViewModuleClick();
    void listViewInstanceClick();
    void listViewObjectClick();
    void listViewObjectDblClick();
    void ToolButton3Click();
    void ToolButton1Click();
    traps::CTrapModule* CurrentModule() const { return module_; }

private:
    void FillInstances(traps::CTrapModule& module);
    void ShowInstance(traps::CTrapItem& item);
    void ShowEntries(const traps::CTrapCell& cell);
    void SetStatus(const std::string& text);

    traps::TrapModuleList& modules_;
    std::function<bool(const traps::CTrapModule&)> save_;
    traps::CTrapModule* module_ = nullptr;
    traps::CTrapItem* item_ = nullptr;
    bool filling_ = false;
};

// "Trap Type Properties": font and background colour of each trap type, in effect at once.
class TTrapProperties_Form : public plat::Form {
    Q_OBJECT
public:
    // `changed` runs after every accepted colour (the trap list repaints). A trap type whose two
    // colours are equal (not set: none read from trap.ini) is drawn in the list's own colours,
    // `listFont` on `listBrush`: its swatches show those, and the first colour chosen for it sets
    // the other to the one shown, so that the list draws what the swatches show.
    TTrapProperties_Form(QWidget* owner, traps::TrapViewSettings& settings, std::function<void()> changed,
                         plat::TColor listFont = plat::clWindowText, plat::TColor listBrush = plat::clWindow);
    // Swatches 1..14 (index 0 unused) and their "..." buttons.
    std::array<QFrame*, 15> StaticText{};
    std::array<QPushButton*, 15> Buttons{};
    QPushButton* Button15 = nullptr;
    // A click on swatch or button n.
    void StaticText1Click(int n);

    // The colour swatch n shows: the one the trap list draws with.
    plat::TColor Shown(int n) const;

private:
    void Paint(int n);
    traps::TrapViewSettings& settings_;
    std::function<void()> changed_;
    plat::TColor listFont_;
    plat::TColor listBrush_;
    std::array<plat::TColor, 15> dialogColors_{}; // each colour dialog remembers its last colour
};

// "Trap View Filter Setting".
class TForm_Filter2 : public plat::Form {
    Q_OBJECT
public:
    explicit TForm_Filter2(QWidget* owner);
    void SetIPList(std::vector<std::string>& list);
    void SetOIDList(std::vector<std::string>& list);
    QTabWidget* Pages = nullptr;
    QWidget* TS_IP = nullptr;
    QWidget* TS_OIDs = nullptr;
    std::array<QLineEdit*, 4> IpParts{}; // Edit5 .. Edit8
    QLineEdit* Edit1 = nullptr;
    QPushButton* BT_AddIP = nullptr;
    QPushButton* BT_AddOID = nullptr;
    QPushButton* BT_RemoveIP = nullptr;
    QPushButton* BT_RemoveOID = nullptr;
    QListWidget* ListBox2 = nullptr; // IP addresses
    QListWidget* ListBox1 = nullptr; // OIDs
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    void Edit5Change(int part);
    void Edit1Change();
    void BT_AddIPClick();
    void BT_AddOIDClick();
    void BT_RemoveIPClick(int tag);
    void BitBtn1Click();

private:
    std::vector<std::string>* ipList_ = nullptr;
    std::vector<std::string>* oidList_ = nullptr;
};

} // namespace netmgr
