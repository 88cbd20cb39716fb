/*
 * Lets the user read and change the active map window's scale as a percentage. The constructor
 * builds the controls and fills the edit from ViewScale; the Ok button validates the text and
 * passes it back through SetViewScale as a factor. A key filter on the edit keeps typed input to
 * digits, while the range is checked only on Ok.
 */
#include "MapScaleForm.h"

#include "Panes.h"

#include <plat/Dialogs.h>
#include <plat/Mdi.h>
#include <plat/QtText.h>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace netmgr {

namespace {

class DigitsOnlyFilter : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key press; false lets it go on to the edit.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.isEmpty())
            return false; // arrows, Delete, Home ... are not typed characters
        const QChar c = text.front();
        if ((c >= u'0' && c <= u'9') || c == u'\b')
            return false;
        plat::Beep();
        return true;
    }
};

} // namespace

void AcceptDigitsOnly(QLineEdit* edit)
{
    // The edit is the filter's parent, so the filter is deleted along with it.
    edit->installEventFilter(new DigitsOnlyFilter(edit));
}

TSetWindowScaleForm::TSetWindowScaleForm(MapScaleHost& main, QWidget* owner) : plat::Form(owner), main_(main)
{
    setObjectName("SetWindowScaleForm");
    setCaption("Set Window Scale");
    setBorderStyle(plat::bsDialog);
    setPosition(plat::poMainFormCenter);
    setClientSize(220, 80);
    Label2 = new QLabel("Scale Window By (50...300)", client());
    Label2->setObjectName("Label2");
    Edit1 = new QLineEdit(client());
    Edit1->setObjectName("Edit1");
    Edit1->setMaxLength(3);
    AcceptDigitsOnly(Edit1);
    Label1 = new QLabel("%", client());
    Label1->setObjectName("Label1");
    Button1 = new QPushButton("Ok", client());
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    auto* layout = new QVBoxLayout(client());
    layout->addWidget(Label2);
    auto* row = new QHBoxLayout;
    row->addWidget(Edit1);
    row->addWidget(Label1);
    row->addWidget(Button1);
    layout->addLayout(row);
    OnCreate = [this](QObject*) {
        // Six significant digits hide float rounding: 1.1f times 100 shows as 110.
        if (TMapWindow* map = main_.ActiveMapWindow(); map && map->ViewScale != 0)
            Edit1->setText(QString::number(static_cast<double>(map->ViewScale) * 100, 'g', 6));
    };
    doCreate();
}

void TSetWindowScaleForm::Button1Click()
{
    if (Edit1->text().isEmpty()) {
        plat::ShowMessage("Must Input Scale percent");
        return;
    }
    // The active map is asked for again here, so the scale goes to whichever is active at the
    // click.
    if (TMapWindow* map = main_.ActiveMapWindow()) {
        const double v = Edit1->text().toDouble();
        if (v < 50) {
            plat::ShowMessage(" Input value should be between 50 and 300 ");
            return;
        }
        if (v > 300) {
            plat::ShowMessage(" Input value should be between 50 and 300");
            return;
        }
        // Both limits are accepted: 50 gives 0.5 and 300 gives 3.0.
        map->SetViewScale(v * 0.01);
    }
    setModalResult(plat::mrOk);
}

} // namespace netmgr
