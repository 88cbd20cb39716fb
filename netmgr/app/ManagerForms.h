#pragma once
// The manager forms over ManagerInfoTab: the manager of the current node (and the identity the
// node is given), and the browse-and-edit form of the whole table. Login passwords are kept as
// salted hashes and SNMPv3 passwords sealed: neither is ever shown; typing one sets a new one.
#include <netmgr/core/data/CNode.h>
#include <plat/Form.h>
#include <plat/db/Dataset.h>

#include <map>
#include <string>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace netmgr {

class ManagerFormsHost;

// The controls both forms show, one per column of ManagerInfoTab.
struct ManagerControls {
    QLineEdit* ManagerIDEdit = nullptr;
    QLineEdit* DBWorkIDEdit = nullptr;
    QLineEdit* DBNameEdit = nullptr;
    QComboBox* DBRoleComboBox = nullptr;
    QLineEdit* DBOfficeTELEdit = nullptr;
    QLineEdit* DBExtedit = nullptr;
    QLineEdit* DBHomeTELEdit = nullptr;
    QLineEdit* DBEMAILEdit = nullptr;
    QLineEdit* DBAddressEdit = nullptr;
    QLineEdit* DBCompanyNameEdit = nullptr;
    QPlainTextEdit* DBPasswordMemo = nullptr;
    QPlainTextEdit* DBCommentMemo = nullptr;
};

class TManagerInformationForm : public plat::Form {
    Q_OBJECT
public:
    // Shows the manager of `node` (none: the controls stay empty).
    TManagerInformationForm(ManagerFormsHost& main, CNode* node);
    ManagerControls Controls;
    QPushButton* ApplyBtn = nullptr;
    QPushButton* Cancel = nullptr;
    void FormCreate();
    void ApplyBtnClick();

private:
    ManagerFormsHost& main_;
    CNode* node_;
};

class TManagerInformationManagementForm : public plat::Form {
    Q_OBJECT
public:
    explicit TManagerInformationManagementForm(ManagerFormsHost& main);
    ManagerControls Controls;
    QLineEdit* SnmpUserNameEdit = nullptr;
    QLineEdit* ContextNameEdit = nullptr;
    QLineEdit* AuthPasswordEdit = nullptr;
    QLineEdit* PrivPasswordEdit = nullptr;
    QComboBox* AuthProtocolCB = nullptr;
    QComboBox* PrivProtocolCB = nullptr;
    // The record navigator: "First", "Prior", "Next", "Last", "Insert", "Delete", "Post", "Cancel".
    std::map<std::string, QPushButton*> Navigator;
    plat::db::Table ManagerTab;
    void Navigate(const std::string& button);

private:
    void ShowRow();
    void PostRow();
    ManagerFormsHost& main_;
    bool inserting_ = false;
};

} // namespace netmgr
