#pragma once
// What the access point tests share: the simulated access point (simswitch with the "simap" data,
// answering at 127.0.0.2 and, after an address change and a System Reset, at 127.0.0.3), its
// request log read back as PDUs, a program folder, and user-like helpers for the main window.
#include <devlib/core/CvSnmpControl.h>
#include <modules/skylane/core/MessageTables.h>
#include <modules/skylane/core/StartOptions.h>
#include <modules/skylane/ui/MainForm.h>
#include <plat/Controls.h>
#include <plat/QtText.h>
#include <plat/testing/EventPump.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <tests/support/TestSupport.h>

#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace aptest {

inline const std::string kAp = "1.3.6.1.4.1.410.1.";

struct VarBind {
    std::string oid;   // below the access point's subtree, e.g. "2.1.3.0"
    int type = 0;      // 2 INTEGER, 4 OCTET STRING, 64 IpAddress
    std::string value; // as text (decimal, dotted address or the characters)
    std::string hex;   // the bytes of strings and addresses
};

struct Pdu {
    std::string type; // "get", "set"
    std::string community;
    std::vector<VarBind> varbinds;
};

inline std::vector<Pdu> parseLog(const std::vector<std::string>& lines)
{
    static const std::regex head(R"re("type":"(\w+)","community":"((?:[^"\\]|\\.)*)")re");
    static const std::regex vb(
        R"re(\{"oid":"([\d.]+)","type":(\d+),"value":"((?:[^"\\]|\\.)*)","hex":"([0-9A-F]*)"\})re");
    std::vector<Pdu> pdus;
    for (const std::string& line : lines) {
        std::smatch m;
        if (!std::regex_search(line, m, head))
            continue;
        Pdu pdu{m[1], m[2], {}};
        for (auto it = std::sregex_iterator(line.begin(), line.end(), vb); it != std::sregex_iterator(); ++it) {
            std::string oid = (*it)[1];
            if (oid.rfind(kAp, 0) == 0)
                oid.erase(0, kAp.size());
            pdu.varbinds.push_back({oid, std::stoi((*it)[2]), (*it)[3], (*it)[4]});
        }
        pdus.push_back(std::move(pdu));
    }
    return pdus;
}

// Whether a Set writes something: the station list and MAC entries are read by Sets as well.
inline bool isWrite(const Pdu& p)
{
    return p.type == "set" && !p.varbinds.empty() && p.varbinds.front().oid != "2.5.2.0" &&
           !(p.varbinds.front().oid == "2.6.2.0" && p.varbinds.front().hex.rfind("02", 0) == 0);
}

// The first OID of each writing Set, in order.
inline std::vector<std::string> setsOf(const std::vector<Pdu>& pdus)
{
    std::vector<std::string> out;
    for (const Pdu& p : pdus)
        if (isWrite(p))
            out.push_back(p.varbinds.front().oid);
    return out;
}

class AccessPoint {
public:
    AccessPoint()
    {
        orvtest::SimSwitchOptions options;
        options.listen = "udp:127.0.0.2:161,udp:127.0.0.3:161";
        options.restartSeconds = 1;
        sim_ = std::make_unique<orvtest::SimSwitch>("simap", options);
    }
    // Replaces an object's value ("2.1.1.0", "2", "5"; tag 4x for hex).
    void set(const std::string& oid, const std::string& tag, const std::string& value)
    {
        EXPECT_EQ(sim_->control("set " + kAp + oid + " " + tag + " " + value), "ok");
    }
    void setDomain(uint32_t code)
    {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF,
                      code >> 24);
        set("1.1.5.0", "4x", std::string("000102030405060708090A0B") + hex);
    }
    std::vector<Pdu> log() const { return parseLog(sim_->log()); }
    size_t logSize() const { return sim_->log().size(); }
    std::string control(const std::string& command) { return sim_->control(command); }
    // Waits until the access point answers again after a reset.
    bool waitAwake() const { return sim_->waitAwake(); }

private:
    std::unique_ptr<orvtest::SimSwitch> sim_;
};

// Records the progress window while the main window reads: its texts and how long it was up,
// from the moment it joined the main window's children to its destruction.
class ProgressWatch : public QObject {
public:
    explicit ProgressWatch(QWidget* form)
    {
        form->installEventFilter(this);
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, form] {
            auto* p = form->findChild<skylane::TProgressForm*>();
            if (p && !seen_) {
                seen_ = true;
                auto added = added_.find(p);
                firstSeen_ = added != added_.end() ? added->second : std::chrono::steady_clock::now();
                caption = p->caption();
                prompt = plat::fromQ(p->LB_Prompt->text());
                QObject::connect(p, &QObject::destroyed, [this] {
                    gone_ = std::chrono::steady_clock::now();
                    done = true;
                });
            }
        });
        timer_.start();
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::ChildAdded)
            added_[static_cast<QChildEvent*>(e)->child()] = std::chrono::steady_clock::now();
        return false;
    }
    void reset()
    {
        seen_ = done = false;
        added_.clear();
    }
    long upMs() const
    {
        return long(std::chrono::duration_cast<std::chrono::milliseconds>(gone_ - firstSeen_).count());
    }
    bool done = false;
    std::string caption, prompt;

private:
    QTimer timer_;
    bool seen_ = false;
    std::map<QObject*, std::chrono::steady_clock::time_point> added_;
    std::chrono::steady_clock::time_point firstSeen_, gone_;
};

// Types into the edit key by key, as a user does (the edit's modified mark is set).
inline void keyIn(QLineEdit* edit, const std::string& text)
{
    edit->selectAll();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &del);
    for (char c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(edit, &press);
    }
}

// Picks the item with this text as a user does (the box's activated signal follows).
inline bool choose(QComboBox* box, const std::string& text)
{
    const int i = box->findText(plat::toQ(text));
    if (i < 0)
        return false;
    box->setCurrentIndex(i);
    emit box->activated(i);
    return true;
}

inline std::vector<std::string> items(const QComboBox* box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box->count(); ++i)
        out.push_back(plat::fromQ(box->itemText(i)));
    return out;
}

// A program folder with the INI file and the transmit-rate options.
class ProgramDir {
public:
    ProgramDir()
    {
        dir.write("Skylane.ini", "[System Information]\n");
        dir.write("transmitrate_opt.txt", "82848B96,Auto\n82,1 Mbps\n8284,2 Mbps\n");
    }
    std::string path() const { return dir.path() + "/"; }
    std::string ini() const { return dir.file("Skylane.ini"); }
    orvtest::TempDir dir;
};

// Processes events until `pred` holds or the time is up (by default the test support's limit for a
// state that must come, which only catches a hang).
inline bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = plat::testing::kStateWait)
{
    return plat::testing::processEventsUntil(pred, limit);
}

// The program as it starts: its message tables, and its settings naming the simulated access point.
inline void startProgram()
{
    plat::testing::ensureApplication();
    skylane::ResetMessageTables();
    skylane::SnmpData = {"127.0.0.2", "public", "private", ""};
    skylane::SysIniInfo = {"Wireless AP SNMP Utility", false};
}

// The main window on the simulated access point, opened by each test.
class ApWindowTest : public ::testing::Test {
protected:
    void SetUp() override { startProgram(); }
    // Opens the window and waits for its first read.
    skylane::TMainForm* open()
    {
        form_ = new skylane::TMainForm(program.path(), program.ini());
        watch_ = std::make_unique<ProgressWatch>(form_);
        form_->show();
        EXPECT_TRUE(pumpUntil([&] { return watch_->done; }));
        return form_;
    }
    void TearDown() override
    {
        watch_.reset();
        delete form_;
        devlib::DestroySnmpSession();
    }
    std::string panel1() const { return form_->StatusBar->panel(1)->text(); }
    std::vector<QLineEdit*> octets(QWidget* panel) const
    {
        auto edits = panel->findChildren<QLineEdit*>();
        std::sort(edits.begin(), edits.end(), [](QLineEdit* a, QLineEdit* b) { return a->x() < b->x(); });
        return {edits.begin(), edits.end()};
    }

    AccessPoint ap;
    ProgramDir program;
    plat::testing::ScriptedResponder responder;
    skylane::TMainForm* form_ = nullptr;
    std::unique_ptr<ProgressWatch> watch_;
};

} // namespace aptest
