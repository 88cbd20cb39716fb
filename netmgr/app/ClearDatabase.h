#pragma once
// The "Clearing Database" window the main window's Clear Database command opens.
#include <plat/Controls.h>
#include <plat/Form.h>

#include <string>

class QTimer;

namespace netmgr {

class TmainForm;

// "Clearing Database": empties the network tables on its timer's first tick, then closes itself.
class TClearDBForm : public plat::Form {
    Q_OBJECT
public:
    explicit TClearDBForm(TmainForm& main);
    void Timer1Timer();
    plat::BusyIndicator* Animate1 = nullptr;
    QTimer* Timer1 = nullptr;
    bool Pending = false;
    bool Done = false;
    bool Cleared = false; // the emptying committed
    std::string Error;    // why not

private:
    TmainForm& main_;
};

} // namespace netmgr
