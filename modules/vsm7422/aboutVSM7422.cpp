/*
 * Builds a small dialog of fixed texts beside an icon; the constructor does all the work, and the
 * one button closes the form.
 */
#include "aboutVSM7422.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace vsm7422 {

TAboutVSM7422Form::TAboutVSM7422Form() : plat::Form(nullptr)
{
    setObjectName("AboutVSM7422Form");
    setCaption("About VSM-7422 Management Module");
    setBorderStyle(plat::bsDialog);
    setClientSize(354, 105);
    QWidget* c = client();
    // The client widget is the parent of each label and the button, so Qt deletes them with it.
    auto* icon = new QLabel(c);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    icon->setGeometry(9, 32, 32, 32);
    auto* product = new QLabel("Corvane VSM-7422 Management Module", c);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    product->setGeometry(57, 16, 290, 20);
    auto* version = new QLabel("Release Version 2.00.061 (Build 2002/7/4)", c);
    // Ends at 58 + 230 = 288, just short of the button at 289.
    version->setGeometry(58, 40, 230, 20);
    auto* maker = new QLabel("Corvane Networks", c);
    maker->setGeometry(58, 64, 230, 20);
    auto* ok = new QPushButton("Ok", c);
    ok->setObjectName("BT_Ok");
    ok->setGeometry(289, 48, 55, 25);
    // With the form as context, Qt drops the connection when the form is destroyed.
    QObject::connect(ok, &QPushButton::clicked, this, [this] { closeForm(); });
}

} // namespace vsm7422
