#include "About.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace vsm7421g {

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(QWidget* owner) : plat::Form(owner)
{
    setObjectName("AboutForm");
    setCaption("About VSM-7421G Management Module");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poOwnerFormCenter);
    setClientSize(330, 150);
    QWidget* c = client();
    auto* icon = new QLabel(c);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    icon->setGeometry(16, 16, 32, 32);
    auto* product = new QLabel("Corvane VSM-7421G", c);
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    product->setGeometry(64, 16, 250, 20);
    auto* version = new QLabel("Version 2.0 (Build 2001/2/14)", c);
    version->setGeometry(64, 42, 250, 20);
    auto* copyright = new QLabel("Copyright (C) 2001 Corvane", c);
    copyright->setGeometry(64, 66, 250, 20);
    auto* ok = new QPushButton("Ok", c);
    ok->setObjectName("BT_Ok");
    ok->setGeometry(128, 108, 75, 25);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { BT_OkClick(); });
    AboutForm = this;
}

TAboutForm::~TAboutForm()
{
    if (AboutForm == this)
        AboutForm = nullptr;
}

void TAboutForm::BT_OkClick()
{
    closeForm();
}

} // namespace vsm7421g
