// Record lists: stored form, growth and the refusal of damaged lists.
#include <plat/draw/RecordList.h>

#include <gtest/gtest.h>

using plat::draw::FormatError;
using plat::draw::TRecordList;

namespace {

// Lays 32-bit words end to end in little-endian order, so the tests can write a stored head as
// numbers: le({3, 4}) is 03 00 00 00 04 00 00 00.
std::vector<std::uint8_t> le(std::initializer_list<std::int32_t> words)
{
    std::vector<std::uint8_t> out;
    for (std::int32_t w : words) {
        std::uint8_t b[4];
        plat::draw::writeInt32LE(b, w);
        out.insert(out.end(), b, b + 4);
    }
    return out;
}

} // namespace

TEST(RecordList, StoredFormKeepsCountCapacityAndRecords)
{
    TRecordList list(20);
    // An empty list is stored as its zero count alone, with no capacity word after it.
    EXPECT_EQ(list.SaveToBytes(), le({0}));
    std::array<std::uint8_t, 20> a{}, b{};
    a.fill(0x11);
    b.fill(0x22);
    list.Add(a);
    list.Add(b);
    list.Add(a);
    EXPECT_EQ(list.Capacity(), 4); // grown by the usual first step
    auto bytes = list.SaveToBytes();
    // Two head words and three records of 20 bytes; the fourth, unused place of the capacity is
    // not stored.
    ASSERT_EQ(bytes.size(), 8u + 60u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8), le({3, 4}));
    EXPECT_EQ(bytes[8 + 20], 0x22);

    list.Delete(0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0)[0], 0x22);
    EXPECT_THROW(list.Delete(2), std::out_of_range);
    EXPECT_THROW(list.Add(std::vector<std::uint8_t>(19)), std::invalid_argument);

    // A stored capacity is written back as it was, however large.
    TRecordList again(20);
    // One record with a capacity far beyond the bytes present: the length has to be judged by the
    // count, not by the capacity.
    auto big = le({1, 2000000000});
    big.resize(8 + 20, 0x33);
    again.LoadFromBytes(big);
    EXPECT_EQ(again.Capacity(), 2000000000);
    EXPECT_EQ(again.SaveToBytes(), big);
    // Clearing drops the capacity too, or the stored form would still have a second word.
    again.Clear();
    EXPECT_EQ(again.SaveToBytes(), le({0}));
}

TEST(RecordList, DamagedListsAreRefusedAndLeaveTheListAsItWas)
{
    // Appends zero bytes as record data. With records of 20 bytes, 40 stands for two whole records
    // and 21 for one record and a byte too many.
    auto withRecords = [](std::vector<std::uint8_t> head, std::size_t recordBytes) {
        head.resize(head.size() + recordBytes, 0);
        return head;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"three bytes", {1, 0, 0}},
        {"negative count", le({-1, 4})},
        {"count beyond the length", withRecords(le({3, 4}), 40)},
        {"capacity below the count", withRecords(le({2, 1}), 40)},
        {"count without capacity", le({1})},
        {"bytes after the records", withRecords(le({1, 1}), 21)},
        {"bytes after an empty list", le({0, 0})},
        {"huge count", le({0x7FFFFFFF, 0x7FFFFFFF})},
    };
    for (const Case& c : cases) {
        TRecordList list(20);
        // The list starts with a record in it, so a refused load that had already changed
        // something would show in the comparison below.
        list.Add(std::vector<std::uint8_t>(20, 7));
        auto before = list.SaveToBytes();
        EXPECT_THROW(list.LoadFromBytes(c.bytes), FormatError) << c.what;
        EXPECT_EQ(list.SaveToBytes(), before) << c.what;
    }
}
