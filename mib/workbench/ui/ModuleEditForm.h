#pragma once
// The dialog in which the user names the source file of an imported module that the compile
// command cannot find by itself.
#include <plat/Form.h>

#include <string>

class QLabel;
class QLineEdit;
class QToolButton;
namespace mibprogress {
class TRpnButton;
}

namespace kelvrin {

class TModule_Edit_Form : public plat::Form {
    Q_OBJECT
public:
    explicit TModule_Edit_Form(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr; // the imported module's name, set by the caller
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr; // the path the user gives
    QToolButton* BitBtn1 = nullptr;
    mibprogress::TRpnButton* Ok_RpnButton = nullptr;
    mibprogress::TRpnButton* Cancel_RpnButton = nullptr;

    // The folder the file choice starts in (the main window's start folder).
    std::string initialDir;

    // Asks for the file of `moduleName`: the path given with OK, nullopt-like "" for Cancel.
    std::string AskPath(const std::string& moduleName);

private:
    void FormShow(QObject* sender);
    void BitBtn1Click();
    void Ok_RpnButtonClick(QObject* sender);
};

} // namespace kelvrin
