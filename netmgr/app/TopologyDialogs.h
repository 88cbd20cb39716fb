#pragma once
// The two naming dialogs of the domain tree: New Topology (a topology node under "Topology") and
// Modify Alias Name (renames a device, domain or topology). A name must differ from the name of
// every node of the tree; names are at most 24 characters.
#include <netmgr/core/data/CNode.h>
#include <plat/Form.h>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace plat {
class TreeNode;
}

namespace netmgr {

class TopologyDialogHost;

inline constexpr int kMaxNodeNameLength = 24;

// What both dialogs show: a label, the name's edit (at most 24 characters), OK and Cancel.
class TNameForm : public plat::Form {
    Q_OBJECT
public:
    QLabel* Label1 = nullptr;
    QLineEdit* NameEdit = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    TNameForm(TopologyDialogHost& main, const char* name, const char* caption, const char* label, const char* editName,
              QWidget* owner);
    TopologyDialogHost& main_;
};

// Modal. On OK with a free name it adds the topology's node, sets the main window's
// TopologyCaption and TopologyCreated and closes; otherwise TopologyCreated stays false.
class TNewTopologyForm : public TNameForm {
    Q_OBJECT
public:
    explicit TNewTopologyForm(TopologyDialogHost& main, QWidget* owner = nullptr);
    QLineEdit* TopoNameEdit = nullptr;

    void OKBtnClick();
    void CancelBtnClick();
    // Adds the new topology's node under every tree node with that MapID (the "Topology" domain).
    void CreateTopologyNode(int mapID, const std::string& name);
};

// Modeless; frees itself when it closes. The node selected in the tree is in use while it is open.
class TModifyAliasNameForm : public TNameForm {
    Q_OBJECT
public:
    explicit TModifyAliasNameForm(TopologyDialogHost& main, QWidget* owner = nullptr);
    QLineEdit* Edit1 = nullptr;

    void OKBtnClick();
    CNode* Node() const { return node_; }

private:
    void FormClose(plat::CloseAction& action);
    CNode* node_ = nullptr;
    plat::TreeNode* treeNode_ = nullptr;
};

// The message for a name another node of the tree already has, or empty when it is free. The
// texts differ between the two dialogs for a topology of that name.
std::string NameTakenMessage(const TopologyDialogHost& main, const std::string& name, const char* topologyText);

} // namespace netmgr
