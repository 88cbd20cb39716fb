// The order of a port's storm threshold writes.
#include <modules/common/OrderedWrite.h>

#include <gtest/gtest.h>

using modules::ThresholdOrder;
using modules::ThresholdOrderFor;

TEST(ThresholdOrderTest, WritesGoInTheOrderTheSwitchAccepts)
{
    EXPECT_EQ(ThresholdOrder::FallingFirst, ThresholdOrderFor("400", "500"));
    EXPECT_EQ(ThresholdOrder::FallingFirst, ThresholdOrderFor("500", "500"));
    EXPECT_EQ(ThresholdOrder::RowOrder, ThresholdOrderFor("800", "500"));
    // Nothing read yet: the row order.
    EXPECT_EQ(ThresholdOrder::RowOrder, ThresholdOrderFor("400", ""));
    EXPECT_EQ(ThresholdOrder::RowOrder, ThresholdOrderFor("400", "no value"));
    EXPECT_EQ(ThresholdOrder::EmptyRising, ThresholdOrderFor("", "500"));
}
