/*
 * Builds a dialog entirely in its constructor, at pixel positions worked out from the client size
 * the caller gives, and closes it from its button or on Escape. No text is measured, so the caller
 * must pick a size that holds its lines.
 */
#include "AboutBox.h"

#include "FormDescription.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace modules {

TModuleAboutForm::TModuleAboutForm(QWidget* owner, const std::string& caption, int clientWidth, int clientHeight,
                                   const std::vector<std::string>& lines, bool firstBold)
    : plat::Form(owner)
{
    setObjectName("AboutForm");
    setCaption(caption);
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poOwnerFormCenter);
    setClientSize(clientWidth, clientHeight);
    QWidget* c = client();
    auto* icon = new QLabel(c);
    icon->setObjectName("Image1");
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    icon->setGeometry(16, 16, 32, 32);
    for (size_t k = 0; k < lines.size(); ++k) {
        auto* line = new QLabel(QString::fromStdString(lines[k]), c);
        line->setObjectName(QString("Label%1").arg(k + 1));
        if (k == 0 && firstBold) {
            QFont bold = line->font();
            bold.setBold(true);
            line->setFont(bold);
        }
        // Lines step down 25 pixels from 16: three of them end at 86, so with the button 42 above
        // the bottom they need a client height of at least 128.
        line->setGeometry(64, 16 + 25 * int(k), clientWidth - 80, 20);
    }
    auto* ok = new QPushButton("Ok", c);
    ok->setObjectName("BT_Ok");
    ok->setGeometry((clientWidth - 75) / 2, clientHeight - 42, 75, 25);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { BT_OkClick(); });
    // Escape works only while the box is shown modally.
    CloseOnEscape(this);
}

void TModuleAboutForm::BT_OkClick()
{
    closeForm();
}

} // namespace modules
