#pragma once
// "PING": echoes one address a number of times at an interval and lists the replies and the
// time-outs. Every window keeps its own counters; closing a window hides it and its timer sends
// the echoes still to send.
#include <plat/Color.h>
#include <plat/Form.h>

#include <deque>
#include <memory>
#include <string>

class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimer;

namespace devlib {
class CvEditConstraint;
}

namespace plat {
class ListView;
}

namespace netmgr::discovery {

class PingControl;

constexpr int kPingInfoLines = 50;

class TThePing : public plat::Form {
    Q_OBJECT
public:
    explicit TThePing(QWidget* owner = nullptr);
    ~TThePing() override;

    void FormCreate();
    void BT_StartClick();
    void Timer1Timer();
    void Clear1Click();
    void OnPingResult(int code, const std::string& address);

    // The info box's lines, newest first.
    std::deque<std::string> InfoLines() const;
    bool TimerRunning() const;
    PingControl& Ping() { return *ping_; }

    QLineEdit* ED_a1 = nullptr;
    QLineEdit* ED_a2 = nullptr;
    QLineEdit* ED_a3 = nullptr;
    QLineEdit* ED_a4 = nullptr;
    QLineEdit* ED_IPAddress = nullptr;
    QLineEdit* ED_DataLength = nullptr;
    QLineEdit* ED_Interval = nullptr;
    QLineEdit* ED_TimeOut = nullptr;
    QLineEdit* ED_Iteration = nullptr;
    plat::ListView* LV_Ping = nullptr;
    QTextEdit* RE_Info = nullptr;
    QPushButton* BT_Start = nullptr;
    QPushButton* BT_Close = nullptr;
    QTimer* Timer1 = nullptr;

private:
    struct InfoLine {
        std::string text;
        plat::TColor color;
    };
    // Puts the line on top of the info box; above 50 lines the last one goes.
    void AddInfo(const std::string& text, plat::TColor color);
    void ShowInfo();
    void AddRow(const std::string& address, const std::string& status);
    void SendEcho();
    std::string PingLine() const;

    std::unique_ptr<PingControl> ping_;
    std::unique_ptr<devlib::CvEditConstraint> rules_;
    std::deque<InfoLine> info_;
    int toSend_ = 0;
    bool replySeen_ = false;
    int nextRow_ = 1;
    int dataLength_ = 0;
};

} // namespace netmgr::discovery
