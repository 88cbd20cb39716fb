#include "About.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace vsm9000 {

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(QWidget* owner) : plat::Form(owner)
{
    setObjectName("AboutForm");
    setCaption("About VSM-9000 Management Module");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poOwnerFormCenter);
    setClientSize(354, 105);
    QWidget* c = client();
    auto* icon = new QLabel(c);
    icon->setObjectName("Image1");
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    icon->setGeometry(16, 16, 32, 32);
    auto* notice = new QLabel("VSM-9000 Management Module\nCopyright (C) 2001 Corvane", c);
    notice->setObjectName("Label3");
    notice->setGeometry(64, 14, 280, 40);
    auto* ok = new QPushButton("Ok", c);
    ok->setObjectName("BT_Ok");
    ok->setGeometry(140, 68, 75, 25);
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

}  // namespace vsm9000
