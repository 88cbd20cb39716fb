#pragma once
// The node dialogs of the domain tree: the new domain dialog, the new and modify device dialog and
// its module-type chooser. They change only the in-memory model (the tree pane's nodes and their
// CNode records); the save writes what they made. The device dialog also writes the device's
// module-list file (the MIB modules to show in the MIB browser).
#include <netmgr/core/data/CNode.h>
#include <plat/Controls.h>
#include <plat/Form.h>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QWidget;

namespace plat {
class ListItem;
class ListView;
class TreeNode;
} // namespace plat

namespace netmgr {

class NodeDialogHost;

// The subnet name rule of new domains below "Ethernet": a canonical dotted quad whose host part of
// its class is zero (any address from 224.0.0.0 up), or "255.255.255.255".
bool IsNetworkAddress(const std::string& text);

// ---- new domain -------------------------------------------------------------------------------------

class TNewDomainForm : public plat::Form {
    Q_OBJECT
public:
    explicit TNewDomainForm(NodeDialogHost& main);
    ~TNewDomainForm() override;

    QLineEdit* DoamainNameEdit = nullptr;
    QComboBox* ComNameCB = nullptr;
    QLineEdit* GroupNameEdit = nullptr;
    QPushButton* BitBtn2 = nullptr; // one level up
    plat::ListView* ExistNodeLV = nullptr;
    plat::ListView* NewDomainLV = nullptr;
    QPushButton* BitBtn1 = nullptr; // take the chosen members
    QPushButton* DelBut = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    plat::TreeNode* TargetNode = nullptr;
    plat::TreeNode* BrowseNode = nullptr;
    int TopLevel = 0;
    plat::ListItem* LastExistItem = nullptr;
    CNode* LastExistNode = nullptr;
    plat::ListItem* LastNewItem = nullptr;

    void FormCreate();
    void FormActivate();
    void OkBtnClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void DelButClick();
    void ExistNodeLVClick();
    void ExistNodeLVDblClick();
    void NewDomainLVClick();
    void NewDomainLVDblClick();
    void ListMembers(plat::TreeNode* node);
    bool IsInNewDomainList(int mapID, int deviceID) const;
    // False when `mapID` is the current domain's or one of its ancestors'.
    bool IsNotAncestorOfCurrentDomain(int mapID) const;

private:
    bool TakeRecord(CNode* record, bool named);
    void Confirm(const std::string& text);
    NodeDialogHost& main_;
    CNode* selected_ = nullptr; // the record marked in use
};

// ---- new device and device properties ------------------------------------------------------------------

class TNewDeviceForm : public plat::Form {
    Q_OBJECT
public:
    explicit TNewDeviceForm(NodeDialogHost& main);

    QLineEdit* DeviceNameEdit = nullptr;
    QLineEdit* IpEdit = nullptr;
    plat::StaticText* IPStaticText = nullptr;
    QLineEdit* ReadEdit = nullptr;
    QLineEdit* WriteEdit = nullptr;
    QLineEdit* DeviceTypeEdit = nullptr;
    QPushButton* ChangeType = nullptr;
    QScrollArea* MibScrollBox = nullptr;
    QWidget* MibBoxes = nullptr; // the scroll box's content
    QPushButton* OK = nullptr;
    QPushButton* CancelBtn = nullptr;

    int Mode = 0; // 2 new device, 1 device properties
    CNode* Node = nullptr;
    plat::TreeNode* TreeNode = nullptr;
    std::string DeviceCompany;
    std::vector<QCheckBox*> ModuleBoxes;
    int ModuleImageIndex = 0;
    std::string ModuleOID;
    bool ModuleTypeChanged = false;
    bool RepollNow = false;
    bool Activated = false;
    // Set by an opener that does not wait: the dialog frees itself when it closes.
    bool FreeOnClose = false;

    // Properties mode: the edits from the device, the address shown read-only.
    void FillFromNode(const CNode& node);
    void FormActivate();
    void Button1Click();
    void ChangeTypeClick();
    bool ApplyProperties();
    bool AddDevice();
    // Builds one check box per MetaBase module; `all` keeps "RFC1213-MIB" and puts the right
    // column at 220 (the chooser's boxes), else at 260.
    void BuildModuleBoxes(bool all);

private:
    void Refuse(const std::string& text, QLineEdit* focus, int width = 0);
    bool AskRepollNow();
    std::string ModuleFilePath(const std::string& address) const;
    void ReadModuleFile();
    bool WriteModuleFile(const std::string& address);
    NodeDialogHost& main_;
};

// ---- module type chooser ------------------------------------------------------------------------------------

class TChangeModuleTypeForm : public plat::Form {
    Q_OBJECT
public:
    TChangeModuleTypeForm(NodeDialogHost& main, TNewDeviceForm* deviceForm);

    QLineEdit* ComNameEdit = nullptr;
    plat::ListView* CompanyNameLV = nullptr;
    QWidget* Panel3 = nullptr;
    QLineEdit* DeviceModuleEdit = nullptr;
    plat::ListView* DeviceModuleLV = nullptr;
    QPushButton* BitBtn1 = nullptr; // "OK"
    QPushButton* BitBtn2 = nullptr; // "Cancel"
    TNewDeviceForm* DeviceForm = nullptr;
    bool Activated = false;

    void FormActivate();
    void CompanyNameLVClick();
    void ComNameEditChange();
    void DeviceModuleLVClick();
    void DeviceModuleLVColumnClick(int column);
    void BitBtn1Click();
    void BitBtn2Click();

private:
    NodeDialogHost& main_;
};

// The descending order of the module list: caption for column 0, sub-item k-1 for column k,
// letter case ignored.
int CompareModuleItems(const plat::ListItem* a, const plat::ListItem* b, int column);

} // namespace netmgr
