#pragma once
// The trap receiver form (at most four receivers: add or change one, disable one) and the trap
// enable form it opens.
#include <devlib/core/OidDescriptor.h>
#include <modules/common/SettingsForm.h>

namespace vsm9000 {

extern devlib::OidDescriptor ChassisTrapReceiverOIDs[];

class TTrap_Set : public modules::TSettingsForm {
public:
    explicit TTrap_Set(QWidget* owner);
};

class TTrap_Receiver : public modules::TSettingsForm {
public:
    explicit TTrap_Receiver(QWidget* owner);
    ~TTrap_Receiver() override;

    void SetClick();
    void RemoveClick();
    void TrapSetClick();

    TTrap_Set* TrapSetForm = nullptr;
};

extern TTrap_Receiver* Trap_Receiver;
extern TTrap_Set* Trap_Set;

} // namespace vsm9000
