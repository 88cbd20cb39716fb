#pragma once
// The save of the network to the database ("Save Change To Database"): a small busy dialog that
// runs one pass when it is first shown and then closes itself.
#include <netmgr/ui/FormHosts.h>
#include <plat/Controls.h>
#include <plat/Form.h>

#include <string>

namespace netmgr {

class TSaveToDBForm : public plat::Form {
    Q_OBJECT
public:
    explicit TSaveToDBForm(SaveToDBHost& main);
    plat::BusyIndicator* Animate1 = nullptr;
    // The pass: the open topology windows, the deleted records and the new and changed ones, in
    // one transaction. After an error nothing is committed and every change stays pending.
    void FormActivate();
    bool Started = false;
    bool Done = false;
    bool Saved = false; // committed
    std::string Error;  // why not, when not

private:
    SaveToDBHost& main_;
};

} // namespace netmgr
