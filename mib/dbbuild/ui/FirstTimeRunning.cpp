/*
 * Shows a small dialog on a program's first run and builds the MIB database when the user presses
 * OK. RunFirstTimeBuild opens the dialog only if the file is missing, and judges the outcome by
 * looking for the file again. OKClick does the work in a fixed order: progress window, then the
 * database file, then the build stages, with the gauge moving one step for each. The progress
 * window is kept in progress_ between attempts, so a failed build can be repeated from the same
 * dialog.
 */
#include "FirstTimeRunning.h"

#include <mib/dbbuild/BuildDatabase.h>
#include <mib/progress/ProgressForm.h>
#include <mib/progress/RpnGauge.h>
#include <plat/Dialogs.h>
#include <plat/Fonts.h>
#include <plat/Paths.h>

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace mibdb {

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const char* text, QRect geometry)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setObjectName(name);
    label->setFont(plat::formFont("MS Sans Serif", 13));
    // The label sizes itself to its text (auto-size) at its designed place.
    label->move(geometry.topLeft());
    // Takes the larger of the designed size and the text's own size: a width of 420 stays for a
    // text needing 390, but grows to 450 for one needing 450.
    label->resize(std::max(geometry.width(), label->sizeHint().width()),
                  std::max(geometry.height(), label->sizeHint().height()));
    return label;
}

} // namespace

bool RunFirstTimeBuild(const std::string& databasePath)
{
    if (plat::fileExists(databasePath))
        return true;
    TFirstTimeRunning dialog(databasePath);
    dialog.showModal();
    return plat::fileExists(databasePath);
}

// The listed widths must match exactly and ignore the height. Other sizes are scaled: 1280 by 1024
// gives 1280 / 5 = 256 and 1024 / 4 = 256.
QPoint firstTimeRunningPlacement(int screenWidth, int screenHeight)
{
    switch (screenWidth) {
    case 640: return {66, 150};
    case 720: return {159, 176};
    case 800: return {132, 183};
    case 1024: return {225, 234};
    default: return {screenWidth / 5, screenHeight / 4};
    }
}

TFirstTimeRunning::TFirstTimeRunning(std::string databasePath, QWidget* owner)
    : plat::Form(owner), databasePath_(std::move(databasePath))
{
    setObjectName("FirstTimeRunning");
    setCaption("Corvane SNMP MIB Browser");
    setBorderStyle(plat::bsDialog);
    resize(502, 180);
    Label1 =
        makeLabel(client(), "Label1", "This is the first time running CORVANE SNMP MIB Browser after installation.",
                  QRect(35, 32, 420, 16));
    Label2 = makeLabel(client(), "Label2", "Initializing database would take a few seconds.", QRect(109, 64, 277, 16));
    OK = new QPushButton("OK", client());
    OK->setObjectName("OK");
    OK->setGeometry(210, 104, 75, 25);
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(OK); });

    // Set in the constructor, so a caller can replace it at any time before OK is pressed.
    EndProgram = [](int code) {
        std::fflush(nullptr);
        std::exit(code);
    };
    OnShow = [this](QObject* sender) { FormShow(sender); };
    doCreate();
}

void TFirstTimeRunning::FormShow(QObject*)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect r = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    move(firstTimeRunningPlacement(r.width(), r.height()));
}

void TFirstTimeRunning::OKClick(QObject*)
{
    // After a failed build the window is still there and is used again; a second one is never made
    // beside it.
    if (!progress_)
        progress_ = new mibprogress::TProgress_Form(this);
    progress_->show();
    progress_->setCaption("Initializing DataBase");
    mibprogress::TRpnGauge* gauge = progress_->ProgressBar1;
    // The extra step is for creating the file: 21 stages give a maximum of 22.
    gauge->SetMaxValue(mibdb::TBuildDatabase::kStageCount + 1);
    gauge->SetProgress(0);

    mibdb::TBuildDatabase build(databasePath_);
    const mibdb::CreateResult created = build.CreateAccessDatabase();
    if (created.status != mibdb::CreateStatus::Created) {
        plat::ShowMessage(created.message);
        // A database that is already there is no failure of the program; a file that cannot be
        // made is.
        EndProgram(created.status == mibdb::CreateStatus::AlreadyExists ? 0 : 1);
        // Needed because a replaced EndProgram can return; without it the build would run after a
        // failed creation.
        return;
    }
    gauge->SetProgress(gauge->Progress() + 1);

    try {
        // The stage number is ignored, since each call means one step. The gauge outlives the
        // build because its window is released only further down.
        build.BuildDatabase([gauge](int) { gauge->SetProgress(gauge->Progress() + 1); });
    } catch (const std::exception& e) {
        // Nothing of the failed build is kept; the windows stay so that OK can try again.
        plat::messageBox(e.what(), {}, plat::MsgIcon::Error);
        return;
    }

    progress_->closeForm();
    // The window is freed later by the event loop, so progress_ is cleared at once and a further
    // OK would make a new one.
    progress_->deleteLater();
    progress_ = nullptr;
    closeForm();
}

} // namespace mibdb
