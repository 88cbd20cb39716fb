/*
 * Builds a small window with a single gauge and offers two helpers to drive it. The window never
 * takes the keyboard and has no close button, so the code that opened it decides when it goes.
 * Callers use BeginProgress once to show, caption and reset it, then SetProgress for each new
 * value, or work on ProgressBar1 directly.
 */
#include "ProgressForm.h"

#include "RpnGauge.h"

#include <QGuiApplication>
#include <QScreen>

namespace mibprogress {

TProgress_Form::TProgress_Form(QWidget* owner) : plat::Form(owner)
{
    setCaption("Saving Progress");
    setBorderStyle(plat::bsSingle);
    setPosition(plat::poScreenCenter);
    // No border icons: no system menu, no minimise, maximise or close button.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) &
                   ~(Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint));
    // It only shows how far the work is: the keyboard stays with the window the user works in.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setClientSize(354, 21);
    QPalette pal = client()->palette();
    pal.setColor(QPalette::Window, plat::toQColor(plat::clInactiveCaption));
    client()->setPalette(pal);
    client()->setAutoFillBackground(true);

    ProgressBar1 = new TRpnGauge(client());
    ProgressBar1->setObjectName("ProgressBar1");
    // Deliberately larger than the 354 by 21 client area: it runs from -8 to 361 and is 26 high,
    // so its left, right and bottom edges are cut off.
    ProgressBar1->setGeometry(-8, 0, 369, 26);
    ProgressBar1->SetColor(plat::clActiveBorder);
    ProgressBar1->SetForeColor(plat::clBackground);
    ProgressBar1->SetBackColor(plat::clGray);
    ProgressBar1->SetProgress(0);

    OnShow = [this](QObject* sender) { FormShow(sender); };
    doCreate();
}

void TProgress_Form::FormShow(QObject*)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect r = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Replaces the centred position asked for in the constructor: on a 1024 by 768 screen the
    // window goes to 256, 256.
    move(r.width() / 4, r.height() / 3);
}

void BeginProgress(TProgress_Form* form, const std::string& moduleName, int maximum)
{
    form->show();
    form->setCaption("Saving compiled MIB module [ " + moduleName + " ]");
    form->ProgressBar1->SetMaxValue(maximum);
    form->ProgressBar1->SetProgress(0);
}

void SetProgress(TProgress_Form* form, int value)
{
    form->ProgressBar1->SetProgress(value);
}

} // namespace mibprogress
