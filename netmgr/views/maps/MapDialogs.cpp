/*
 * Builds the modal dialogs that resize a map's background or change a text's font height, with the
 * size arithmetic and range checks behind them. Both size dialogs inherit their edits and buttons
 * from TBackgroundSizeForm, but each connects the buttons and lays them out itself. An accepted
 * size goes straight into the map window's BackgroundWidth and BackgroundHeight, and the grid is
 * switched off. Typed input is checked before it is stored; a refused value shows a message and
 * leaves the dialog open.
 */
#include "MapDialogs.h"

#include "TopologyForm.h"

#include <netmgr/ui/MapScaleForm.h>
#include <netmgr/ui/SmallDialogs.h>
#include <plat/Dialogs.h>
#include <plat/Fonts.h>
#include <plat/QtText.h>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace netmgr {

namespace {

// Both limits are inclusive for typed sizes. For a picture the maximum is applied before the
// enlargement, so a very narrow one can end up above 8000.
constexpr int kMinBackgroundSide = 1000;
constexpr int kMaxBackgroundSide = 8000;

QPushButton* Button(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(name);
    return b;
}

// The length limit only bounds the digits: four still admit 0 or 9999, so the OK handlers must
// check the range.
QLineEdit* DigitsEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    AcceptDigitsOnly(e);
    return e;
}

void SetUp(plat::Form& form, const char* name, const char* caption)
{
    form.setObjectName(name);
    form.setCaption(caption);
    form.setBorderStyle(plat::bsDialog);
    form.setPosition(plat::poMainFormCenter);
    form.setFont(plat::formFont());
}

} // namespace

// Multiplies before dividing, so the fraction is dropped once, at the end: 100 pixels give 800 / 3
// = 266 units.
QSize PictureRealSize(QSize pixels)
{
    return {pixels.width() * 8 / 3, pixels.height() * 8 / 3};
}

QSize RealBackgroundSize(QSize pixels)
{
    const QSize real = PictureRealSize(pixels);
    // Each side is cut on its own, so 4500 x 1500 pixels, 12000 x 4000 units, become 8000 x 4000.
    long long w = std::min(real.width(), kMaxBackgroundSide);
    long long h = std::min(real.height(), kMaxBackgroundSide);
    // The whole quotient plus one lifts the short side above 1000, and both sides take the factor
    // to keep their proportions. 60 x 150 pixels are 160 x 400 units: the height gives 1000 / 400
    // + 1 = 3, so 480 x 1200; the width then gives 1000 / 480 + 1 = 3, so 1440 x 3600. A side of 0
    // would divide by zero, so it is skipped and stays 0.
    if (h > 0 && h < kMinBackgroundSide) {
        const long long f = kMinBackgroundSide / h + 1;
        w *= f;
        h *= f;
    }
    if (w > 0 && w < kMinBackgroundSide) {
        const long long f = kMinBackgroundSide / w + 1;
        w *= f;
        h *= f;
    }
    // At most 8000 · 1001 a side: no limit is applied after the enlargement.
    return {static_cast<int>(w), static_cast<int>(h)};
}

std::string BackgroundSizeError(const std::string& width, const std::string& height)
{
    if (width.empty() || height.empty())
        return "Must Input Height and Width";
    // The edits take digits only; anything else counts as out of range.
    auto number = [](const std::string& text) {
        // toInt also clears ok when the number overflows int; -1 then fails the lower limit below.
        bool ok = false;
        const int v = plat::toQ(text).toInt(&ok);
        return ok ? v : -1;
    };
    const int w = number(width), h = number(height);
    if (w > kMaxBackgroundSide || w < kMinBackgroundSide)
        return "Width must between 1000 and 8000";
    if (h > kMaxBackgroundSide || h < kMinBackgroundSide)
        return "Height must between 1000 and 8000";
    return {};
}

// ---- the two size dialogs -------------------------------------------------------------------------------

TBackgroundSizeForm::TBackgroundSizeForm(TTopologyForm& map, const char* name, const char* caption, QWidget* owner)
    : plat::Form(owner), map_(map)
{
    SetUp(*this, name, caption);
    GroupBox1 = new QGroupBox(client());
    GroupBox1->setObjectName("GroupBox1");
    Label1 = new QLabel("Width[1000...8000]", GroupBox1);
    Label1->setObjectName("Label1");
    Edit1 = DigitsEdit(GroupBox1, "Edit1", 4);
    Label2 = new QLabel("Height[1000...8000]", GroupBox1);
    Label2->setObjectName("Label2");
    Edit2 = DigitsEdit(GroupBox1, "Edit2", 4);
    auto* grid = new QGridLayout(GroupBox1);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    OKBtn = Button(client(), "OKBtn", "OK");
    OKBtn->setDefault(true);
    Button1 = Button(client(), "Button1", "Cancel");
}

// Both values are checked before either is stored, so a refused size leaves the map's old one
// untouched. The conversions after the check need no test of their own, as the same texts have
// just passed it.
bool TBackgroundSizeForm::TakeTypedSize()
{
    const std::string width = plat::fromQ(Edit1->text()), height = plat::fromQ(Edit2->text());
    if (const std::string error = BackgroundSizeError(width, height); !error.empty()) {
        plat::ShowMessage(error);
        return false;
    }
    map_.BackgroundWidth = plat::toQ(width).toInt();
    map_.BackgroundHeight = plat::toQ(height).toInt();
    return true;
}

void TBackgroundSizeForm::HideGrid()
{
    // GridOn is saved with the map's row, so it must change together with the visible state, or
    // the map would be stored with its grid still on.
    map_.TopologyDrawbox->SetGridVisible(false);
    map_.GridOn = false;
}

TSetBackgroundWidthHeightForm::TSetBackgroundWidthHeightForm(TTopologyForm& map, QSize picturePixels, QWidget* owner)
    : TBackgroundSizeForm(map, "SetBackgroundWidthHeightForm", "Set Background Size ", owner), pixels_(picturePixels)
{
    RadioButton1 = new QRadioButton("Picture Real Size ", client());
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton("Customed", client());
    RadioButton2->setObjectName("RadioButton2");
    // setChecked does not emit clicked, so the edits are disabled here to match the initial
    // choice.
    Edit1->setEnabled(false);
    Edit2->setEnabled(false);
    connect(RadioButton1, &QRadioButton::clicked, this, [this] {
        Edit1->setEnabled(!RadioButton1->isChecked());
        Edit2->setEnabled(!RadioButton1->isChecked());
    });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] {
        Edit1->setEnabled(RadioButton2->isChecked());
        Edit2->setEnabled(RadioButton2->isChecked());
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    auto* layout = new QVBoxLayout(client());
    layout->addWidget(RadioButton1);
    layout->addWidget(RadioButton2);
    layout->addWidget(GroupBox1);
    layout->addLayout(ButtonRow({OKBtn, Button1}));
    // Closing through the close box counts as a cancel.
    OnCreate = [this](QObject*) { map_.BackgroundSizeCancelled = true; };
    // Captions the button on the first activation with the size before any limits. A 300 x 150
    // picture shows 800 x 400, while OK stores the 2400 x 1200 that RealBackgroundSize makes of
    // it.
    OnActivate = [this](QObject*) {
        const QSize real = PictureRealSize(pixels_);
        RadioButton1->setText(QString(" Real Size (%1 x %2)").arg(real.width()).arg(real.height()));
        OnActivate = nullptr;
    };
    doCreate();
}

void TSetBackgroundWidthHeightForm::OKBtnClick()
{
    map_.BackgroundSizeCancelled = false;
    if (RadioButton1->isChecked()) {
        const QSize size = RealBackgroundSize(pixels_);
        map_.BackgroundWidth = size.width();
        map_.BackgroundHeight = size.height();
    } else if (!TakeTypedSize()) {
        return;
    }
    HideGrid();
    setModalResult(plat::mrOk);
}

void TSetBackgroundWidthHeightForm::Button1Click()
{
    map_.BackgroundSizeCancelled = true;
    setModalResult(plat::mrCancel);
}

TModifyBackgroundPictureForm::TModifyBackgroundPictureForm(TTopologyForm& map, QWidget* owner)
    : TBackgroundSizeForm(map, "ModifyBackgroundPictureForm", "Modify Background Size ", owner)
{
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
    auto* layout = new QVBoxLayout(client());
    layout->addWidget(GroupBox1);
    layout->addLayout(ButtonRow({OKBtn, Button1}));
    OnCreate = [this](QObject*) {
        Edit1->setText(QString::number(map_.BackgroundWidth));
        Edit2->setText(QString::number(map_.BackgroundHeight));
        Edit2->setFocus();
    };
    doCreate();
}

void TModifyBackgroundPictureForm::OKBtnClick()
{
    if (!TakeTypedSize())
        return;
    HideGrid();
    // TakeTypedSize has already put the new size into the map's fields. Unlike the set dialog,
    // this one also passes it to MapCreator, whose generator holds its own width and height and
    // would otherwise keep the old ones.
    map_.MapCreator->ModifyGenerator([this](plat::draw::Generator& g) {
        g.width = map_.BackgroundWidth;
        g.height = map_.BackgroundHeight;
    });
    map_.TopologyDrawbox->InvalidateBox();
    setModalResult(plat::mrOk);
}

// ---- font size --------------------------------------------------------------------------------------------

TFontSizeForm::TFontSizeForm(TTopologyForm& map, QWidget* owner) : plat::Form(owner), map_(map)
{
    SetUp(*this, "FontSizeForm", "Font Size ");
    Label1 = new QLabel("Font Size [20....100]", client());
    Label1->setObjectName("Label1");
    Edit1 = DigitsEdit(client(), "Edit1", 3);
    OKBtn = Button(client(), "OKBtn", "OK");
    OKBtn->setDefault(true);
    CancelBtn = Button(client(), "CancelBtn", "Cancel");
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { setModalResult(plat::mrCancel); });
    auto* layout = new QVBoxLayout(client());
    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(Edit1);
    layout->addLayout(row);
    layout->addLayout(ButtonRow({OKBtn, CancelBtn}));
    OnCreate = [this](QObject*) {
        // Without a creator the edit stays empty, and OK then asks for a value.
        if (const plat::draw::TcdCreator* c = map_.ContextCreator())
            Edit1->setText(QString::number(c->GetGenerator().fontHeight));
    };
    doCreate();
}

void TFontSizeForm::OKBtnClick()
{
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        plat::ShowMessage("Please input value between 20 and 100");
        return;
    }
    // toInt gives 0 for text that is no number, so the lower limit refuses that too; 20 and 100
    // themselves pass.
    const int size = text.toInt();
    if (size > 100 || size < 20) {
        plat::ShowMessage("Font Size From 20...100");
        Edit1->clear();
        return;
    }
    map_.SetFontSize(size);
    setModalResult(plat::mrOk);
}

} // namespace netmgr
