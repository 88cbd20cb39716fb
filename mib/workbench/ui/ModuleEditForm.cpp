/*
 * Builds a fixed-size modal dialog that takes the path of a source file for one named module.
 * AskPath puts in the module's name, runs the dialog and returns the text of Edit2 if it ended
 * with mrOk, otherwise an empty string. The show handler empties the path, the browse button fills
 * it from a file choice, and Ok_RpnButtonClick refuses an empty one, so an empty result from
 * AskPath means that no path was given.
 */
#include "ModuleEditForm.h"

#include <mib/progress/RpnButton.h>
#include <plat/Dialogs.h>
#include <plat/Fonts.h>
#include <plat/QtText.h>

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kelvrin {

namespace {

QLabel* BlueLabel(QWidget* parent, const char* text, int x, int y)
{
    auto* l = new QLabel(text, parent);
    QFont f = plat::formFont("Times New Roman", 16);
    l->setFont(f);
    l->setStyleSheet("color: blue");
    l->move(x, y);
    l->adjustSize();
    return l;
}

mibprogress::TRpnButton* DialogButton(QWidget* parent, const char* caption, int x, int y)
{
    auto* b = new mibprogress::TRpnButton(parent);
    b->SetCaption(caption);
    QFont f = b->font();
    f.setPixelSize(13);
    b->setFont(f);
    b->SetNormalColor(10724259);
    b->SetHighlightedColor(5066061);
    b->setGeometry(x, y, 105, 25);
    return b;
}

} // namespace

TModule_Edit_Form::TModule_Edit_Form(QWidget* owner) : plat::Form(owner)
{
    setObjectName("TModule_Edit_Form");
    setCaption("Choice Imported MIB Source Path");
    setBorderStyle(plat::bsSingle);
    setPosition(plat::poScreenCenter);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~Qt::WindowMinMaxButtonsHint);
    setClientSize(349, 130);
    QWidget* c = client();
    Label1 = BlueLabel(c, "Module", 8, 8);
    Edit1 = new QLineEdit(c);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(8, 28, 333, 21);
    Edit1->setEnabled(false);
    Label2 = BlueLabel(c, "Imported MIB Module Path", 8, 54);
    Edit2 = new QLineEdit(c);
    Edit2->setObjectName("Edit2");
    Edit2->setGeometry(8, 74, 305, 21);
    BitBtn1 = new QToolButton(c);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setText("...");
    BitBtn1->setToolTip("Browse");
    BitBtn1->setGeometry(318, 74, 23, 21);
    Ok_RpnButton = DialogButton(c, "OK", 60, 102);
    Ok_RpnButton->setObjectName("Ok_RpnButton");
    Cancel_RpnButton = DialogButton(c, "Cancel", 184, 102);
    Cancel_RpnButton->setObjectName("Cancel_RpnButton");
    // Cancel carries its modal result itself. OK gets none here, because Ok_RpnButtonClick has to
    // check the path before the dialog may end with mrOk.
    Cancel_RpnButton->SetModalResult(plat::mrCancel);

    QObject::connect(BitBtn1, &QToolButton::clicked, this, [this] { BitBtn1Click(); });
    Ok_RpnButton->OnClick = [this](QObject* s) { Ok_RpnButtonClick(s); };
    mibprogress::AnswerReturnAndEscape(this, Ok_RpnButton, Cancel_RpnButton);
    OnShow = [this](QObject* s) { FormShow(s); };
    doCreate();
}

void TModule_Edit_Form::FormShow(QObject*)
{
    // The same form can be shown for several modules in turn, so a path entered for an earlier one
    // must not stand as the answer for the next.
    Edit2->clear();
}

void TModule_Edit_Form::BitBtn1Click()
{
    plat::FileDialogRequest r;
    r.fileName = "*.MIB";
    r.filter = "*.mib|*.mib";
    r.initialDir = initialDir;
    // A file choice that yields no path leaves the text already in Edit2 as it was.
    if (std::optional<std::string> path = plat::fileDialog(this, r))
        Edit2->setText(plat::toQ(*path));
}

void TModule_Edit_Form::Ok_RpnButtonClick(QObject*)
{
    if (Edit2->text().isEmpty()) {
        plat::ShowMessage("You must enter the imported MIB path!");
        // Returning without a modal result keeps the dialog open, with the focus back in the field
        // to fill.
        Edit2->setFocus();
        return;
    }
    setModalResult(plat::mrOk);
}

std::string TModule_Edit_Form::AskPath(const std::string& moduleName)
{
    Edit1->setText(plat::toQ(moduleName));
    if (showModal() != plat::mrOk)
        return {};
    return plat::fromQ(Edit2->text());
}

} // namespace kelvrin
