#pragma once
// The "Find Object" dialog: searches every node of the domain tree by alias name, IP address or
// module name and shows the chosen node in the tree and list panes. Not modal; frees itself when
// closed. Result rows keep the identity of their node, never the node: the node may be deleted
// while the dialog is open.
#include "PaneHost.h"

#include <netmgr/ui/logic/PaneLogic.h>
#include <plat/Form.h>
#include <plat/ListView.h>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace netmgr::views {

class FindDeviceInTreeForm : public plat::Form {
    Q_OBJECT
public:
    explicit FindDeviceInTreeForm(PaneHost& host);
    ~FindDeviceInTreeForm() override;

    void StartClick();
    void FindResultLVColumnClick(int column);
    void FindResultLVDblClick();
    bool StaysOnTop() const;

    QComboBox* SearchByCB = nullptr;
    QLineEdit* AliasNameEdit = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Start = nullptr;
    QPushButton* Button1 = nullptr;
    plat::ListView* FindResultLV = nullptr;
    bool SortDescending = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setStayOnTop(bool on);

    PaneHost& host_;
    std::vector<std::unique_ptr<ui::FindRow>> rows_;
};

} // namespace netmgr::views
