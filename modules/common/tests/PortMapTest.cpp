// Port bit maps: bit order, the check-box groups of the three switch families, and that boxes
// hidden for missing ports keep their bits through a write.
#include <devlib/controls/CvSnmpSVIOIDsEditsControl.h>
#include <modules/common/PortMap.h>
#include <plat/Form.h>
#include <plat/testing/GuiTest.h>
#include <plat/testing/UserInput.h>
#include <tests/support/RecordAccess.h>

#include <QCheckBox>
#include <QWidget>

#include <gtest/gtest.h>

using namespace modules;

namespace {

TEST(PortMap, BitOrderIsMostSignificantFirst)
{
    // Position 0 is the top bit of the first byte, so 0x80 gives 0, and the lowest bit of the
    // second byte (0x01) gives 8 + 7 = 15.
    EXPECT_EQ((std::vector<int>{0, 15}), PortMapPositions({0x80, 0x01, 0x00, 0x00}));
    std::vector<uint8_t> map(4, 0);
    SetPortMapBit(map, 2, true);
    EXPECT_EQ((std::vector<uint8_t>{0x20, 0, 0, 0}), map);
    SetPortMapBit(map, 2, false);
    // Position 127 lies in byte 127 / 8 = 15, beyond the four bytes given, so setting it has to
    // grow the map to 16 bytes; its bit there is the lowest, 0x01.
    SetPortMapBit(map, 127, true);
    ASSERT_EQ(16u, map.size());
    EXPECT_EQ(0x01, map[15]);
    // Reading past the end of the map answers false and must not index the vector.
    EXPECT_FALSE(PortMapBit(map, 500));
}

TEST(PortMap, GroupsAreNamedAsTheFormsExpect)
{
    // Qt needs an application object before the first widget is built.
    plat::testing::ensureApplication();
    QWidget parent;
    auto sw = CreateSwitchPortBoxes(&parent, "CK_Port", 0, 0);
    ASSERT_EQ(26u, sw.size());
    EXPECT_EQ("1x", sw[0]->text());
    EXPECT_EQ("22x", sw[21]->text());
    EXPECT_EQ("IIx", sw[25]->text());
    EXPECT_EQ("CK_Port26", sw[25]->objectName());

    auto grid = CreateChassisGrid(&parent, 0, 0);
    ASSERT_EQ(128u, grid.size());
    EXPECT_EQ("CK_S1P1", grid[0]->objectName());
    // The grid runs slot by slot, 16 boxes each: slot 8, port 16 is 16 * 7 + 15 = 127.
    EXPECT_EQ("CK_S8P16", grid[127]->objectName());

    auto br = CreateBrantelPortBoxes(&parent, 0, 0, 1);
    ASSERT_EQ(26u, br.size());
    EXPECT_EQ("CB_24", br[23]->objectName());
    EXPECT_EQ("CB_S1P1", br[24]->objectName());
    // The parent is never shown, so isVisible() would be false for every box; isHidden() tells
    // only whether the box itself was hidden.
    EXPECT_FALSE(br[24]->isHidden());
    EXPECT_TRUE(br[25]->isHidden());
}

TEST(PortMap, GridFollowsTheChassis)
{
    plat::testing::ensureApplication();
    QWidget parent;
    auto grid = CreateChassisGrid(&parent, 0, 0);
    // The arrays count slots from 0 while the box names and the lambda below count from 1:
    // present[2] is slot 3, whose port 2 is box 16 * 2 + 1 = 33.
    ChassisSlots chassis;
    chassis.present[0] = 1;
    chassis.portCount[0] = 12;
    chassis.present[2] = 1;
    chassis.portCount[2] = 2;
    chassis.present[7] = 1;
    chassis.portCount[7] = 8;
    AdaptGridToChassis(grid, chassis);
    auto shown = [&](int slot, int port) { return !grid[size_t(16 * (slot - 1) + port - 1)]->isHidden(); };
    EXPECT_TRUE(shown(1, 12));
    EXPECT_FALSE(shown(1, 13));
    EXPECT_FALSE(shown(2, 1));
    EXPECT_TRUE(shown(3, 2));
    EXPECT_FALSE(shown(3, 3));
    // Slot 8 shows its box 16 although its count is 8, so the count is not a plain upper limit on
    // the port number there.
    EXPECT_TRUE(shown(8, 16));
}

// The bound control ticks the boxes from a read map and builds the map from them; a box hidden
// because the switch lacks the port keeps its bit.
TEST(PortMap, MapRoundTripThroughTheListEditorKeepsHiddenBits)
{
    plat::testing::ensureApplication();
    devlib::OidDescriptor table[] = {
        {"1.3.6.1.4.1.32473.11.24.5.2.1.2", "Members", devlib::CV_TYPE_BINARY, devlib::CV_ACCESS_READWRITE}, {}};
    devlib::CreateSnmpSession("127.0.0.1", "public", "private");
    plat::Form form;
    devlib::CvSnmpSVIOIDsEditsControl control(&form, &form);
    control.Bind(table);
    auto boxes = CreateSwitchPortBoxes(form.client(), "CK_M", 0, 100);
    std::vector<QWidget*> rest(boxes.begin() + 1, boxes.end());
    // Row 0 is one value spread over all 26 boxes: the first is the row's main editor and the rest
    // follow in port order, which fixes the bit each box stands for.
    control.AttachControl(0, boxes[0], rest);
    std::vector<uint8_t> present(26, 1);
    present[15] = 0; // port 16 missing
    ShowPresentPorts(boxes, present);

    *table[0].value = "80010000";
    // Stands in for an agent's answer: the value is put in the table and row 0 marked as answered,
    // then the control is told that values came, with no request sent.
    devlib::CvRecordTestAccess::Answered(control.Record(), table, {0});
    control.OnValuesReceived(table);
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_TRUE(boxes[15]->isChecked());
    EXPECT_TRUE(boxes[15]->isHidden());
    EXPECT_FALSE(boxes[1]->isChecked());

    plat::testing::tick(boxes[0], false);
    plat::testing::tick(boxes[2], true);
    control.CollectValues();
    // Unticking box 0 and ticking box 2 turns the first byte from 0x80 into 0x20; the second stays
    // 0x01 because the hidden box 15 is still ticked and still counted.
    EXPECT_EQ("20010000", control.Record().Field(0).value);
    devlib::DestroySnmpSession();
}

} // namespace
