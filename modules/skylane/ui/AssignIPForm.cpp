/*
 * Lays out a small modal dialog of three labelled edits and an Ok button. It neither checks nor
 * stores what is typed: after showModal returns, the caller reads the public edits.
 */
#include "AssignIPForm.h"

#include <plat/Controls.h>

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace skylane {

TAssignIPForm::TAssignIPForm(QWidget* owner) : plat::Form(owner)
{
    setObjectName("AssignIPForm");
    setCaption("Assign the device to configure");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poScreenCenter);
    auto* grid = new QGridLayout(client());
    // Label and edit both get object names, by which the INI appearance sections can address them.
    auto addRow = [&](int row, const char* labelName, const char* text, const char* editName, const char* initial) {
        auto* label = new QLabel(text, client());
        label->setObjectName(labelName);
        auto* edit = new QLineEdit(initial, client());
        edit->setObjectName(editName);
        edit->setMinimumWidth(160);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    ED_IPAddress = addRow(0, "LB_IPAddress", "IP Address :", "ED_IPAddress", "0.0.0.0");
    ED_ReadCommStr = addRow(1, "LB_ReadCommStr", "Read community string :", "ED_ReadCommStr", "kestro");
    ED_WriteCommStr = addRow(2, "LB_WriteCommStr", "Write Community String :", "ED_WriteCommStr", "");
    // Masks the display only; text() still returns what was typed.
    plat::setPasswordChar(ED_WriteCommStr, '*');
    BT_Ok = new QPushButton("Ok", client());
    BT_Ok->setObjectName("BT_Ok");
    BT_Ok->setDefault(true);
    grid->addWidget(BT_Ok, 3, 0, 1, 2, Qt::AlignHCenter);
    // Ok needs no click handler: the button's modal result ends showModal with mrOk.
    plat::setButtonModalResult(BT_Ok, plat::mrOk);
    doCreate();
}

} // namespace skylane
