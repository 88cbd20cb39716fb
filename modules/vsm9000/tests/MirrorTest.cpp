// The port mirroring form on the simulated chassis (Tx in slot 1, Sx in slot 4; trunk groups 1
// and 2 enabled with Slot1 Port1, Port2 and Port9): the bandwidth and same-port checks, the spare
// pair written first, one request per row.
#include "MonitorFixture.h"

#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <modules/vsm9000/Main.h>
#include <modules/vsm9000/Sniff.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/ScriptedResponder.h>
#include <plat/testing/UserInput.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <tuple>

namespace vsm9000::testing {
namespace {

const std::string kMirror = kEnterprise + ".11.28.2.5.1.1";

class MirrorTest : public ChassisFormTest {
protected:
    // Picks the pair in the form and presses Set; the message boxes it showed.
    std::vector<std::string> setPair(TSniffCtrl& f, const std::string& source, const std::string& target)
    {
        plat::testing::choose(f.Combo_SourcePort, f.Combo_SourcePort->findText(QString::fromStdString(source)));
        plat::testing::choose(f.Combo_TargetPort, f.Combo_TargetPort->findText(QString::fromStdString(target)));
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk);
        f.Button("BT_Set")->click();
        plat::testing::processEventsUntil([&] { return f.Control->Idle(); });
        return r.messageTexts();
    }
};

TEST_F(MirrorTest, TheDestinationListLacksTrunkMembersAndSpeedsArePerPort)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(fromMenu("PortMirroring1", "SniffCtrl", [&](QWidget& w) {
        auto& f = dynamic_cast<TSniffCtrl&>(w);
        EXPECT_EQ("Port Mirroring", f.windowTitle().toStdString());
        // The first read: Slot1 Port3 to Slot1 Port4, disabled.
        EXPECT_EQ(1u, requests("get", kMirror + ".2.1"));
        EXPECT_EQ("Slot1 Port3", f.Combo_SourcePort->currentText().toStdString());
        EXPECT_EQ("Slot1 Port4", f.Combo_TargetPort->currentText().toStdString());
        EXPECT_EQ("clear", shownText(f.Widget("CK_Status")));
        EXPECT_EQ("1", shownText(f.Widget("ST_Sample")));
        EXPECT_EQ(18, f.Combo_SourcePort->count());
        EXPECT_EQ(15, f.Combo_TargetPort->count());
        EXPECT_EQ(-1, f.Combo_TargetPort->findText("Slot1 Port9"));
        picture(f, "SniffCtrl");

        const size_t before = requests("set", kMirror);
        // Same port on both ends, and a slower destination: refused, nothing sent.
        EXPECT_EQ((std::vector<std::string>{"The destination port can't be the same as the source port!"}),
                  setPair(f, "Slot4 Port1", "Slot4 Port1"));
        EXPECT_EQ((std::vector<std::string>{"The destination port must have equal or higher bandwidth!"}),
                  setPair(f, "Slot4 Port1", "Slot1 Port3"));
        EXPECT_EQ(before, requests("set", kMirror));
        // Nothing chosen: both texts empty.
        f.Combo_SourcePort->setCurrentIndex(-1);
        f.Combo_TargetPort->setCurrentIndex(-1);
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk);
        f.Button("BT_Set")->click();
        EXPECT_EQ((std::vector<std::string>{"The destination port can't be the same as the source port!"}),
                  r.messageTexts());
        // One end showing no port: no bandwidth to compare, nothing sent, and the memo names it.
        for (auto [source, target, field] :
             {std::tuple{"Slot4 Port1", "", "Destination Port"}, std::tuple{"", "Slot4 Port2", "Source Port"}}) {
            EXPECT_TRUE(setPair(f, source, target).empty()) << source << " to " << target;
            const std::string memo = shownText(f.Widget("Memo_Information"));
            EXPECT_NE(std::string::npos, memo.rfind("Set: No value was read whole or entered in field(" +
                                                    std::string(field) + "): nothing was written!"))
                << memo;
        }
        EXPECT_EQ(before, requests("set", kMirror));

        // Two gigabit ports, the destination at another place in its list than in the port list
        // (the trunk members are missing before it): its own speed counts.
        EXPECT_TRUE(setPair(f, "Slot4 Port1", "Slot4 Port2").empty());
        EXPECT_EQ("49", snmpValue(kMirror + ".2.1"));
        EXPECT_EQ("50", snmpValue(kMirror + ".3.1"));
        // A 100 source with a 1000 destination is accepted.
        EXPECT_TRUE(setPair(f, "Slot1 Port5", "Slot4 Port1").empty());
        EXPECT_EQ("5", snmpValue(kMirror + ".2.1"));
        EXPECT_EQ("49", snmpValue(kMirror + ".3.1"));
    }));
}

// The mirror's ends and state answered in a type the lists do not take: the form shows no port.
// Set refuses by naming the end still showing none, not by comparing bandwidths; once the user
// has chosen both, the spare pair and the chosen pair go out, and no line says nothing was written.
TEST_F(MirrorTest, EndsNobodyKnowsAreNamedAndChosenOnesWritten)
{
    for (const char* column : {".2.1", ".3.1", ".4.1"})
        ASSERT_EQ("ok", agent.control("set " + kMirror + column + " 4 port"));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(fromMenu("PortMirroring1", "SniffCtrl", [&](QWidget& w) {
        auto& f = dynamic_cast<TSniffCtrl&>(w);
        EXPECT_EQ(-1, f.Combo_TargetPort->currentIndex());
        for (const char* column : {".2.1", ".3.1", ".4.1"})
            ASSERT_EQ("ok", agent.control("set " + kMirror + column + " 2 7"));
        const size_t before = requests("set", kMirror);
        plat::testing::choose(f.Combo_SourcePort, f.Combo_SourcePort->findText("Slot4 Port1"));
        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk);
        f.Button("BT_Set")->click();
        EXPECT_TRUE(r.messageTexts().empty()) << r.messageTexts().front();
        EXPECT_EQ(before, requests("set", kMirror));
        std::string memo = shownText(f.Widget("Memo_Information"));
        EXPECT_NE(std::string::npos, memo.find("field(Destination Port): nothing was written!")) << memo;

        EXPECT_TRUE(setPair(f, "Slot4 Port1", "Slot4 Port2").empty());
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Control->Idle(); }));
        EXPECT_EQ("49", snmpValue(kMirror + ".2.1"));
        EXPECT_EQ("50", snmpValue(kMirror + ".3.1"));
        EXPECT_LT(before + 2, requests("set", kMirror)); // the spare pair first
        memo = shownText(f.Widget("Memo_Information"));
        EXPECT_EQ(memo.find("nothing was written"), memo.rfind("nothing was written")) << memo;
    }));
}

// The device mirrors to a trunk member, a port the destination list leaves out. A first read
// answers the source in a wrong type, the Refresh after it answers it well: the destination shows
// no port of its list, a Set touching nothing leaves it as the device holds it, and only a field
// answered wrong is named so.
TEST_F(MirrorTest, ADestinationTheListLeavesOutStaysAsTheDeviceHoldsIt)
{
    ASSERT_EQ("ok", agent.control("set " + kMirror + ".2.1 4 port"));
    ASSERT_EQ("ok", agent.control("set " + kMirror + ".3.1 2 1")); // Slot1 Port1, in trunk group 1
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(fromMenu("PortMirroring1", "SniffCtrl", [&](QWidget& w) {
        auto& f = dynamic_cast<TSniffCtrl&>(w);
        EXPECT_EQ(-1, f.Combo_SourcePort->currentIndex());
        EXPECT_EQ(-1, f.Combo_TargetPort->currentIndex());
        std::string memo = shownText(f.Widget("Memo_Information"));
        EXPECT_NE(std::string::npos, memo.find("in field(Source Port)!")) << memo;
        EXPECT_EQ(std::string::npos, memo.find("Destination Port")) << memo;
        EXPECT_EQ(std::string::npos, memo.find("Mirroring Status")) << memo;

        ASSERT_EQ("ok", agent.control("set " + kMirror + ".2.1 2 5"));
        f.Button("BT_Refresh")->click();
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Control->Idle(); }));
        EXPECT_EQ("Slot1 Port5", f.Combo_SourcePort->currentText().toStdString());
        EXPECT_EQ(-1, f.Combo_TargetPort->currentIndex()) << f.Combo_TargetPort->currentText().toStdString();
        EXPECT_EQ("1", f.Combo_TargetPort->placeholderText().toStdString());
        memo = shownText(f.Widget("Memo_Information"));
        EXPECT_EQ(std::string::npos, memo.find("Bad value type", memo.rfind("Get:"))) << memo;

        plat::testing::ScriptedResponder r;
        r.answerMessage(plat::mrOk);
        f.Button("BT_Set")->click();
        plat::testing::processEventsUntil([&] { return f.Control->Idle(); });
        // The spare pair may go first; the last Set of each end writes it as the device held it.
        for (const auto& [column, held] : {std::pair{".2.1", "5"}, std::pair{".3.1", "1"}}) {
            std::string last;
            for (const std::string& line : agent.requests("set", kMirror + column)) {
                const size_t at = line.find("\"value\":\"") + 9;
                last = line.substr(at, line.find('"', at) - at);
            }
            EXPECT_EQ(held, last) << column;
        }
        EXPECT_EQ("1", snmpValue(kMirror + ".3.1"));
        EXPECT_EQ("5", snmpValue(kMirror + ".2.1"));
    }));
}

TEST_F(MirrorTest, ASwappedPairGoesOutAfterTwoSparePortsOneRowARequest)
{
    // No trunk: ports 1 and 2 are free; the mirror runs from 1 to 2.
    ASSERT_EQ("ok", agent.control("set " + kEnterprise + ".11.28.2.6.1.1.6.1 2 2"));
    ASSERT_EQ("ok", agent.control("set " + kEnterprise + ".11.28.2.6.1.1.6.2 2 2"));
    ASSERT_EQ("ok", agent.control("set " + kMirror + ".2.1 2 1"));
    ASSERT_EQ("ok", agent.control("set " + kMirror + ".3.1 2 2"));
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_TRUE(fromMenu("PortMirroring1", "SniffCtrl", [&](QWidget& w) {
        auto& f = dynamic_cast<TSniffCtrl&>(w);
        EXPECT_EQ(1, f.InitialSource);
        EXPECT_EQ(2, f.InitialTarget);
        plat::testing::tick(qobject_cast<QCheckBox*>(f.Widget("CK_Status")));
        EXPECT_TRUE(setPair(f, "Slot1 Port2", "Slot1 Port1").empty());
        ASSERT_TRUE(plat::testing::processEventsUntil([&] { return f.Control->Idle(); }));
    }));
    const auto sets = setsUnder(kMirror);
    ASSERT_EQ(6u, sets.size());
    for (const auto& set : sets)
        EXPECT_EQ(1u, set.size());
    EXPECT_EQ(kMirror + ".2.1", sets[0][0]);
    EXPECT_EQ(kMirror + ".3.1", sets[1][0]);
    EXPECT_EQ(kMirror + ".4.1", sets[2][0]);
    const std::vector<std::string> log = agent.requests("set", kMirror);
    // The spare pair: two other ports, the state as read.
    EXPECT_NE(std::string::npos, log[0].find("\"value\":\"3\""));
    EXPECT_NE(std::string::npos, log[1].find("\"value\":\"4\""));
    EXPECT_NE(std::string::npos, log[2].find("\"value\":\"2\""));
    // Then the chosen pair and the ticked state.
    EXPECT_EQ("2", snmpValue(kMirror + ".2.1"));
    EXPECT_EQ("1", snmpValue(kMirror + ".3.1"));
    EXPECT_EQ("3", snmpValue(kMirror + ".4.1"));
}

} // namespace
} // namespace vsm9000::testing
