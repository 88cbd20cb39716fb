/*
 * Builds two windows of fixed size from shared helpers for the banner, the rule and the text
 * lines, all placed by hand in client pixels. Each constructor sets up its controls and handlers
 * first and calls doCreate last; the position is worked out in the show handler from the primary
 * screen's size. The About box also passes a click on its web address to a callback that its user
 * sets.
 */
#include "AboutForm.h"

#include <mib/dbbuild/ui/FirstTimeRunning.h>
#include <mib/progress/RpnButton.h>
#include <plat/Fonts.h>

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>

namespace appwindows {

namespace {

QRect ScreenRect()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QLabel* Text(QWidget* parent, const char* text, int x, int y, int pixels, bool bold, const char* color)
{
    auto* l = new QLabel(text, parent);
    QFont f = plat::formFont("MS Sans Serif", pixels);
    f.setBold(bold);
    l->setFont(f);
    l->setStyleSheet(QString("color: %1").arg(color));
    l->move(x, y);
    // Outside a layout a label does not follow its text, so it is sized here, after the font that
    // decides the width is set.
    l->adjustSize();
    return l;
}

void Background(QWidget* w, plat::TColor color)
{
    // A child widget does not paint its palette's window colour by itself; without this the colour
    // set below would not show.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, plat::toQColor(color));
    w->setPalette(pal);
}

// The banner across the top of both windows.
QLabel* Banner(QWidget* parent, int width, int height)
{
    auto* b = new QLabel("Corvane Technology", parent);
    b->setObjectName("Image1");
    b->setGeometry(0, 0, width, height);
    b->setAlignment(Qt::AlignCenter);
    QFont f("DejaVu Sans");
    f.setPixelSize(26);
    f.setBold(true);
    b->setFont(f);
    b->setStyleSheet(
        "color: white; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #003366, stop:1 #0070a0)");
    return b;
}

void Rule(QWidget* parent, int x, int y, int w, int h)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Draws only at the bottom edge of the box it is given: y 104 with height 9 puts the two-pixel
    // line at 111.
    line->setGeometry(x, y + h - 2, w, 2);
}

constexpr int kAboutClientWidth = 511;
const char* const kNotice1 = "Copyright (C) Corvane Technology Corp.";
const char* const kNotice2 = "All rights reserved.";

} // namespace

// Four screen widths have fixed places, whatever the height. Other sizes get a fifth of the width
// and a quarter of the height: 1920 by 1080 gives 384, 270.
QPoint aboutPlacement(int w, int h)
{
    switch (w) {
    case 640: return {63, 124};
    case 720: return {161, 152};
    case 800: return {126, 173};
    case 1024: return {214, 221};
    default: return {w / 5, h / 4};
    }
}

TAbout_Form::TAbout_Form(QWidget* owner) : plat::Form(owner)
{
    setObjectName("TAbout_Form");
    setCaption(kAboutCaption);
    setBorderStyle(plat::bsSingle);
    // CustomizeWindowHint turns off the default title bar hints, so the title and the close button
    // have to be asked for again by name.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) &
                   ~Qt::WindowMinMaxButtonsHint);
    setClientSize(kAboutClientWidth, 193);
    QWidget* c = client();
    Background(c, plat::clMenu);
    Banner(c, kAboutClientWidth, 82);
    Label1 = Text(c, "Corvane MIB Compiler  1.0.03.069", 76, 88, 16, true, "black");
    Rule(c, 80, 104, 313, 9);
    Text(c, kNotice1, 128, 120, 11, true, "black");
    Text(c, kNotice2, 200, 136, 11, true, "black");
    Label4 = Text(c, "www.corvane.example", 192, 152, 11, true, "blue");
    Label4->setObjectName("Label4");
    Label4->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal for plain text, so the click is picked up in eventFilter.
    Label4->installEventFilter(this);
    Ok_RpnButton = new mibprogress::TRpnButton(c);
    Ok_RpnButton->setObjectName("Ok_RpnButton");
    Ok_RpnButton->SetCaption("OK");
    QFont f = Ok_RpnButton->font();
    f.setPixelSize(13);
    Ok_RpnButton->setFont(f);
    Ok_RpnButton->setGeometry(208, 168, 105, 25);
    Ok_RpnButton->SetModalResult(plat::mrOk);
    mibprogress::AnswerReturnAndEscape(this, Ok_RpnButton, Ok_RpnButton);
    // Closing only hides the box: it marks the running instance until the program ends.
    OnClose = [](QObject*, plat::CloseAction& action) { action = plat::caHide; };
    OnShow = [this](QObject* s) { FormShow(s); };
    doCreate();
}

void TAbout_Form::FormShow(QObject*)
{
    const QRect r = ScreenRect();
    move(aboutPlacement(r.width(), r.height()));
}

// The right limit is 511 - 8 = 503. A label 200 wide stays at 192, one 400 wide moves to 103, and
// one 600 wide starts at the margin of 8 and gets a width of 495. The label must be sized to the
// new text before it is moved, since the place depends on its width.
void TAbout_Form::SetWebAddress(const std::string& address)
{
    constexpr int kDesignedLeft = 192;
    constexpr int kMargin = 8;
    Label4->setText(QString::fromStdString(address));
    Label4->adjustSize();
    const int room = kAboutClientWidth - kMargin;
    Label4->move(std::max(kMargin, std::min(kDesignedLeft, room - Label4->width())), Label4->y());
    Label4->resize(std::min(Label4->width(), room - Label4->x()), Label4->height());
}

bool TAbout_Form::eventFilter(QObject* watched, QEvent* event)
{
    // With no callback set the click does nothing. The event goes on to the base class in either
    // case.
    if (watched == Label4 && event->type() == QEvent::MouseButtonRelease && OnWebAddress)
        OnWebAddress();
    return plat::Form::eventFilter(watched, event);
}

TSplash_Form::TSplash_Form(QWidget* owner, const char* product) : plat::Form(owner)
{
    setObjectName("TSplash_Form");
    setBorderStyle(plat::bsNone);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::SplashScreen);
    setClientSize(494, 153);
    QWidget* c = client();
    Background(c, plat::clTeal);
    Banner(c, 494, 76);
    Text(c, product, 160, 80, 16, false, "blue");
    Rule(c, 80, 96, 353, 9);
    Text(c, kNotice1, 120, 112, 11, true, "white");
    Text(c, kNotice2, 192, 128, 11, true, "white");
    OnShow = [this](QObject* s) { FormShow(s); };
    doCreate();
}

void TSplash_Form::FormShow(QObject*)
{
    const QRect r = ScreenRect();
    // The place comes from the database builder's placement function, so a change there moves the
    // splash too.
    move(mibdb::firstTimeRunningPlacement(r.width(), r.height()));
}

} // namespace appwindows
