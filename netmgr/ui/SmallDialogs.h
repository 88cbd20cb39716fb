#pragma once
// The network manager's small windows: device basic information, the delete question, the
// new-database question, About, a one-button message box, a Yes/No question, and the start-up
// dialog. The callers create them, show them (mostly modally) and read the answer from members of
// the main window.
#include <netmgr/core/data/CNode.h>
#include <plat/Controls.h>
#include <plat/Form.h>

#include <functional>
#include <initializer_list>
#include <string>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace plat {
class ListView;
}

namespace netmgr {

class SmallDialogHost;

// The buttons of a dialog in a row, centred.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

class TDeviceBasicInformationForm : public plat::Form {
    Q_OBJECT
public:
    explicit TDeviceBasicInformationForm(SmallDialogHost& main, QWidget* owner = nullptr);
    plat::ListView* ListView1 = nullptr;
    CNode* Node() const { return node_; }

private:
    void FormCreate();
    void FormClose(plat::CloseAction& action);
    SmallDialogHost& main_;
    CNode* node_ = nullptr;
};

class TDeleteDialogForm : public plat::Form {
    Q_OBJECT
public:
    explicit TDeleteDialogForm(SmallDialogHost& main, QWidget* owner = nullptr);
    QLabel* Label1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "&Yes"
    QPushButton* BitBtn2 = nullptr; // "Cancel"
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void FormCreate();
    SmallDialogHost& main_;
};

class TCreateNewDatabaseForm : public plat::Form {
    Q_OBJECT
public:
    explicit TCreateNewDatabaseForm(SmallDialogHost& main, QWidget* owner = nullptr);
    QPushButton* BitBtn1 = nullptr;   // "Yes"
    QPushButton* CancelBtn = nullptr; // "No", which Escape presses too

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class TVersionInformationForm : public plat::Form {
    Q_OBJECT
public:
    explicit TVersionInformationForm(QWidget* owner = nullptr);
    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
};

class TMessageForm : public plat::Form {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* owner = nullptr);
    QLabel* Label1 = nullptr;
    QPushButton* BitBtn3 = nullptr; // "&Yes"
};

class TMsgYesNOForm : public plat::Form {
    Q_OBJECT
public:
    explicit TMsgYesNOForm(SmallDialogHost& main, QWidget* owner = nullptr);
    QLabel* Label1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "&Yes"
    QPushButton* BitBtn2 = nullptr; // "&No"
    // Set by a dialog that asks its own question: run on "Yes" to set that dialog's answer.
    std::function<void()> AskingDialog;
    void BitBtn1Click();
    void BitBtn2Click();

private:
    SmallDialogHost& main_;
};

// The start-up dialog: two busy animations and a status panel; it runs the main window's start-up
// work once it is up and then closes itself.
class TFindWaitingForm : public plat::Form {
    Q_OBJECT
public:
    explicit TFindWaitingForm(SmallDialogHost& main);
    plat::BusyIndicator* Animate1 = nullptr;
    plat::BusyIndicator* Animate2 = nullptr;
    plat::StatusBar* StatusBar1 = nullptr;

private:
    void FormActivate();
    SmallDialogHost& main_;
    bool firstActivation_ = true;
};

} // namespace netmgr
