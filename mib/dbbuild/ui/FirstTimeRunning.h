#pragma once
// The first-run dialog of the MIB browser: tells the user that the MIB database is being set up
// and, on OK, builds it with a progress window that advances one step for the file and one for
// each of the build's stages.
#include <plat/Form.h>

#include <QPoint>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
namespace mibprogress {
class TProgress_Form;
}

namespace mibdb {

class TFirstTimeRunning : public plat::Form {
    Q_OBJECT
public:
    // The database to build; the dialog stays hidden until shown.
    explicit TFirstTimeRunning(std::string databasePath, QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* OK = nullptr;

    // Runs the whole build and closes the dialog. A database that already exists, or a file
    // that cannot be created, is reported and ends the program (see EndProgram); a failing
    // stage is reported, and the dialog and progress window stay open so that OK can run the
    // build again.
    void OKClick(QObject* sender);

    // How the program is ended (exit status); std::exit unless replaced (tests replace it).
    std::function<void(int exitCode)> EndProgram;

    // The progress window of a running build (null otherwise).
    mibprogress::TProgress_Form* progressForm() const { return progress_; }

private:
    void FormShow(QObject* sender);

    std::string databasePath_;
    mibprogress::TProgress_Form* progress_ = nullptr;
};

// What a MIB program's start-up calls before its main window when the database file is missing:
// shows the first-run dialog modally (the user starts the build with OK) and tells whether the
// database exists afterwards. Does nothing but answer true when the file is already there.
bool RunFirstTimeBuild(const std::string& databasePath);

// Where the dialog goes on a screen of the given size.
QPoint firstTimeRunningPlacement(int screenWidth, int screenHeight);

} // namespace mibdb
