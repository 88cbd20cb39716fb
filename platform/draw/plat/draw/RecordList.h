#pragma once
// Lists of fixed-size records (map object records, user-defined object records) and their stored
// form: a signed 32-bit record count, the list's capacity when the count is above 0, then the raw
// records, all little-endian. No widgets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace plat::draw {

// A stored drawing or record list that cannot be read; the message says why.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRecordList {
public:
    // Room reserved at most for a stored capacity, in records; a larger capacity is kept as a
    // number only (it is written back unchanged) and the list grows as records arrive.
    static constexpr int kMaxReservedRecords = 4096;

    explicit TRecordList(std::size_t recordSize);

    std::size_t RecordSize() const { return recordSize_; }
    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    // Sets the capacity (not below the count); the list grows by the usual steps when full.
    void SetCapacity(int capacity);

    // Appends a copy of a record of RecordSize() bytes; returns its index.
    int Add(std::span<const std::uint8_t> record);
    template <std::size_t N>
    int Add(const std::array<std::uint8_t, N>& record)
    {
        return Add(std::span<const std::uint8_t>(record));
    }
    // Removes the record at `index` (std::out_of_range outside 0 .. Count() - 1).
    void Delete(int index);
    std::span<const std::uint8_t> Items(int index) const;
    std::span<std::uint8_t> Items(int index);
    // The record at `index` as a fixed-size array (N must be RecordSize()).
    template <std::size_t N>
    std::array<std::uint8_t, N> Item(int index) const
    {
        std::array<std::uint8_t, N> out{};
        auto r = Items(index);
        if (r.size() != N)
            throw std::invalid_argument("record size mismatch");
        std::copy(r.begin(), r.end(), out.begin());
        return out;
    }
    // No records and no capacity.
    void Clear();

    // The stored form.
    std::vector<std::uint8_t> SaveToBytes() const;
    // Replaces the list by a stored one. A damaged list (shorter than 4 bytes, a negative count,
    // a capacity below the count, fewer or more bytes than the count needs) throws FormatError and
    // leaves the list as it was.
    void LoadFromBytes(std::span<const std::uint8_t> bytes);

private:
    void grow();

    std::size_t recordSize_;
    int count_ = 0;
    int capacity_ = 0;
    std::vector<std::uint8_t> data_;
};

// Little-endian helpers shared by the record codecs.
inline std::int32_t readInt32LE(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}
inline void writeInt32LE(std::uint8_t* p, std::int32_t value)
{
    auto v = static_cast<std::uint32_t>(value);
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

} // namespace plat::draw
