#pragma once
// The start dialog: the access point's address and communities when the command line does not
// name them all.
#include <plat/Form.h>

class QLineEdit;
class QPushButton;

namespace skylane {

class TAssignIPForm : public plat::Form {
    Q_OBJECT
public:
    explicit TAssignIPForm(QWidget* owner = nullptr);

    QLineEdit* ED_IPAddress = nullptr;
    QLineEdit* ED_ReadCommStr = nullptr;
    QLineEdit* ED_WriteCommStr = nullptr;
    QPushButton* BT_Ok = nullptr;
};

} // namespace skylane
