#pragma once
// The Set Window Scale dialog of the main window's custom zoom, and the digits-only edits that
// every map dialog uses.
#include "FormHosts.h"

#include <plat/Form.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace netmgr {

// The edit takes the keys 0 to 9 and Backspace; any other character is dropped with a beep.
void AcceptDigitsOnly(QLineEdit* edit);

// Sets the scale of the main window's active map window in percent (50 ... 300). With no map
// window active the edit starts empty and OK closes without effect.
class TSetWindowScaleForm : public plat::Form {
    Q_OBJECT
public:
    explicit TSetWindowScaleForm(MapScaleHost& main, QWidget* owner = nullptr);
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr; // "Ok"

    void Button1Click();

private:
    MapScaleHost& main_;
};

} // namespace netmgr
