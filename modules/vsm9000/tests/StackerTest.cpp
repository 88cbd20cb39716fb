// The chassis view's panel stacker: order and geometry of the column, and the LED polling of all
// panels from one timer on the platform clock, against the simulated chassis in a private network
// namespace.
#include <devlib/profile/CvSnmpDevicePanelStacker.h>
#include <devlib/profile/OlderProfile.h>
#include <plat/Controls.h>
#include <plat/Form.h>
#include <plat/MessageWindow.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/TextFit.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace devlib;

namespace {

plat::Form* panelForm()
{
    auto* form = new plat::Form;
    form->setClientSize(600, 77);
    return form;
}

class StackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::testing::ensureApplication();
        CreateSnmpSession("127.0.0.1", "public", "private", devlib::OlderSessionTraits());
    }
    void TearDown() override
    {
        DestroySnmpSession();
        plat::disableManualClock();
    }
};

TEST_F(StackerTest, PanelsStackByKeyWithTwoPixelGaps)
{
    plat::Form main;
    auto* box = new QWidget(main.client());
    CvSnmpDevicePanelStacker stacker(&main, box, &main);
    std::vector<plat::Form*> forms;
    for (uint32_t key : {1u, 5u, 2u, 9u, 5u}) {
        forms.push_back(panelForm());
        stacker.AddPanel(key, forms.back(), nullptr, "");
    }
    std::vector<uint32_t> keys;
    for (int i = 0; i < stacker.GetCount(); ++i)
        keys.push_back(stacker.GetPanel(i).key);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 5, 5, 9}), keys);
    EXPECT_EQ(forms[1], stacker.GetPanel(2).form); // the second 5 goes after the first
    EXPECT_EQ(forms[4], stacker.GetPanel(3).form);
    EXPECT_EQ(box, forms[0]->parentWidget());

    int height = 0;
    for (int i = 0; i < 4; ++i)
        height = stacker.AddPanel(10 + i, panelForm(), nullptr, "");
    EXPECT_EQ(709, height); // nine panels of 77
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(79 * i, stacker.GetPanel(i).form->y());
    EXPECT_EQ(nullptr, stacker.GetPanel(9).form.data());

    QPointer<plat::Form> first = forms[0];
    stacker.Clear();
    EXPECT_EQ(0, stacker.GetCount());
    EXPECT_TRUE(first.isNull());
    stacker.Clear(); // an empty stacker clears at once
    EXPECT_EQ(0, stacker.GetCount());
}

OidDescriptor g_chassisLeds[] = {
    {"1.3.6.1.4.1.32473.11.28.1.1.4", "swStructChassisLEDInfo", CV_TYPE_BINARY, CV_ACCESS_READ}, {}};
OidDescriptor g_moduleLeds[] = {
    {"1.3.6.1.4.1.32473.11.28.1.2.1.8", "swStructModuleLEDInfo", CV_TYPE_BINARY, CV_ACCESS_READ}, {}};

int getsOf(const orvtest::SimSwitch& agent, const std::string& oid)
{
    const std::vector<std::string> log = agent.log();
    return int(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
        return line.find("\"oid\":\"" + oid + "\"") != std::string::npos;
    }));
}

TEST_F(StackerTest, OnePollTimerReadsThePanelsAndABusyPanelEndsThePass)
{
    orvtest::SimSwitch agent("vsm9000");
    plat::enableManualClock();
    plat::Form main;
    plat::testing::skipGeometryCheck(main);
    auto* box = new QWidget(main.client());
    auto* stacker = new CvSnmpDevicePanelStacker(&main, box, &main);

    struct Panel {
        plat::Form* form = panelForm();
        CvSnmpSVIOIDsLedsControl* leds = new CvSnmpSVIOIDsLedsControl(form, form);
        plat::Shape* led = new plat::Shape(form->client());
    };
    Panel top, tx, sx;
    top.leds->Bind(g_chassisLeds, plat::clBlack);
    top.leds->SetFlags(CV_FLAG_SCALAR0);
    tx.leds->Bind(g_moduleLeds, plat::clBlack);
    sx.leds->Bind(g_moduleLeds, plat::clBlack);
    // The Tx panel's chassis does not answer: its read stays outstanding for 10 s.
    tx.leds->SetTarget("127.0.0.2", "", "");
    tx.leds->SetTimeout(10000);
    static const LedColor colours[] = {{0, plat::clWhite}, {1, plat::clLime}, {0, -1}};
    top.leds->AddLed(0, 0, top.led, 0, 0x80, colours);
    sx.leds->AddLed(0, 0, sx.led, 0, 0x80, colours);
    stacker->AddPanel(1, top.form, top.leds, "");
    stacker->AddPanel(5, sx.form, sx.leds, "1.5");
    stacker->AddPanel(2, tx.form, tx.leds, "1.2");

    const std::string chassisOid = "1.3.6.1.4.1.32473.11.28.1.1.4.0";
    const std::string sxOid = "1.3.6.1.4.1.32473.11.28.1.2.1.8.1.5";
    stacker->StartPolling(3000, 30, 6);
    ASSERT_TRUE(plat::testing::processEventsUntil(
        [&] { return top.leds->State() == CV_STATE_DONE && sx.leds->State() == CV_STATE_DONE; }));
    EXPECT_EQ(1, getsOf(agent, chassisOid));
    EXPECT_EQ(1, getsOf(agent, sxOid));
    EXPECT_EQ(plat::clLime, top.led->brushColor()); // E0: bit 0x80 set
    EXPECT_EQ(plat::clLime, sx.led->brushColor());  // 80: set
    EXPECT_EQ(CV_STATE_BUSY, tx.leds->State());

    plat::advanceClock(2999);
    plat::testing::processEvents(50);
    EXPECT_EQ(1, getsOf(agent, chassisOid));
    plat::advanceClock(1); // a pass: the top panel again, then the busy Tx panel ends it
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return getsOf(agent, chassisOid) == 2; }));
    plat::testing::processEvents(100);
    EXPECT_EQ(1, getsOf(agent, sxOid));

    // The Tx read times out; the next pass reaches every panel again.
    plat::advanceClock(7100);
    ASSERT_TRUE(
        plat::testing::processEventsUntil([&] { return tx.leds->State() == CV_STATE_FAILED && top.leds->Idle(); }));
    plat::advanceClock(2000);
    ASSERT_TRUE(plat::testing::processEventsUntil([&] { return getsOf(agent, sxOid) == 2; }));

    // Closing the main window stops the polling and waits for the reads; the panels go with Clear.
    plat::advanceClock(10000);
    main.show();
    EXPECT_TRUE(main.closeForm());
    EXPECT_FALSE(stacker->Polling());
    const int reads = getsOf(agent, chassisOid);
    plat::advanceClock(6000);
    plat::testing::processEvents(50);
    EXPECT_EQ(reads, getsOf(agent, chassisOid));
    stacker->Clear();
    EXPECT_EQ(0, stacker->GetCount());
}

} // namespace
