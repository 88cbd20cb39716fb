#pragma once
// The About box and the splash window of the MIB compiler. The About box lives hidden for the
// whole run: its caption "About Corvane MIB Compiler" marks the running instance, and the hand-over
// message of a second start reaches the main window through it.
#include <plat/Form.h>

#include <QPoint>

#include <functional>
#include <string>

class QLabel;
namespace mibprogress {
class TRpnButton;
}

namespace appwindows {

inline constexpr const char* kAboutCaption = "About Corvane MIB Compiler";

// Where the About box goes on a screen of the given size.
QPoint aboutPlacement(int screenWidth, int screenHeight);

class TAbout_Form : public plat::Form {
    Q_OBJECT
public:
    explicit TAbout_Form(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr; // the maker's web address
    mibprogress::TRpnButton* Ok_RpnButton = nullptr;

    // Opens the maker's web page (set by the main window).
    std::function<void()> OnWebAddress;
    // Shows `address` as the web address, whole: the label is as wide as its text and stays
    // inside the box (moved left from its designed place when a long address needs it).
    void SetWebAddress(const std::string& address);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow(QObject* sender);
};

class TSplash_Form : public plat::Form {
    Q_OBJECT
public:
    // `product`: the program's name on the splash.
    explicit TSplash_Form(QWidget* owner = nullptr, const char* product = "Corvane MIB Compiler");

private:
    void FormShow(QObject* sender);
};

} // namespace appwindows
