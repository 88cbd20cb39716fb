/*
 * Keeps records of one fixed byte size end to end in a single byte vector, so record i starts at i
 * * recordSize_. count_ and capacity_ stand beside data_ as numbers of records, and changes must
 * keep count_ <= capacity_ and data_.size() == count_ * recordSize_. Add enlarges the capacity
 * through grow and SetCapacity. The byte form of a filled list stores that capacity too, so it is
 * saved state and not just an allocation hint.
 */
#include "plat/draw/RecordList.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace plat::draw {

TRecordList::TRecordList(std::size_t recordSize) : recordSize_(recordSize)
{
    if (recordSize == 0 || recordSize > 65536)
        throw std::invalid_argument("record size out of range");
}

void TRecordList::SetCapacity(int capacity)
{
    // count_ is at least 0, so this also refuses a negative capacity, which the cast below would
    // turn into a huge size.
    if (capacity < count_)
        throw std::invalid_argument("capacity below the record count");
    capacity_ = capacity;
    // The memory reserved ahead stops at kMaxReservedRecords, while capacity_ holds the full
    // number.
    data_.reserve(static_cast<std::size_t>(std::min(capacity, kMaxReservedRecords)) * recordSize_);
}

void TRecordList::grow()
{
    // The usual growth of a pointer list: 4 at first, 16 while small, then a quarter more.
    int delta = capacity_ > 64 ? capacity_ / 4 : (capacity_ > 8 ? 16 : 4);
    // Compared before adding, because capacity_ + delta past the int limit would be signed
    // overflow; the step shrinks to what is left.
    if (capacity_ > std::numeric_limits<int>::max() - delta)
        delta = std::numeric_limits<int>::max() - capacity_;
    if (delta <= 0)
        throw std::length_error("record list is full");
    // From 0 the capacities run 4, 8, 12, 28, 44, 60, 76, 95.
    SetCapacity(capacity_ + delta);
}

int TRecordList::Add(std::span<const std::uint8_t> record)
{
    if (record.size() != recordSize_)
        throw std::invalid_argument(
            fmt::format("record of {} bytes added to a list of {}-byte records", record.size(), recordSize_));
    if (count_ == capacity_)
        grow();
    data_.insert(data_.end(), record.begin(), record.end());
    return count_++;
}

void TRecordList::Delete(int index)
{
    if (index < 0 || index >= count_)
        throw std::out_of_range(fmt::format("record index {} out of bounds ({} records)", index, count_));
    auto first = data_.begin() + static_cast<std::ptrdiff_t>(index * recordSize_);
    data_.erase(first, first + static_cast<std::ptrdiff_t>(recordSize_));
    --count_;
}

std::span<const std::uint8_t> TRecordList::Items(int index) const
{
    if (index < 0 || index >= count_)
        throw std::out_of_range(fmt::format("record index {} out of bounds ({} records)", index, count_));
    return {data_.data() + static_cast<std::size_t>(index) * recordSize_, recordSize_};
}

std::span<std::uint8_t> TRecordList::Items(int index)
{
    auto r = std::as_const(*this).Items(index);
    return {const_cast<std::uint8_t*>(r.data()), r.size()};
}

void TRecordList::Clear()
{
    data_.clear();
    data_.shrink_to_fit();
    count_ = 0;
    capacity_ = 0;
}

std::vector<std::uint8_t> TRecordList::SaveToBytes() const
{
    // An empty list takes 4 bytes and drops its capacity; three 2-byte records take 8 + 6 = 14
    // bytes.
    std::vector<std::uint8_t> out(count_ > 0 ? 8 + data_.size() : 4);
    writeInt32LE(out.data(), count_);
    if (count_ > 0) {
        writeInt32LE(out.data() + 4, capacity_);
        std::copy(data_.begin(), data_.end(), out.begin() + 8);
    }
    return out;
}

void TRecordList::LoadFromBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4)
        throw FormatError(fmt::format("record list of {} bytes is too short", bytes.size()));
    const std::int32_t count = readInt32LE(bytes.data());
    if (count < 0)
        throw FormatError(fmt::format("record list holds a negative record count ({})", count));
    if (count == 0) {
        if (bytes.size() != 4)
            throw FormatError(fmt::format("empty record list followed by {} bytes", bytes.size() - 4));
        Clear();
        return;
    }
    if (bytes.size() < 8)
        throw FormatError("record list ends before its capacity");
    const std::int32_t capacity = readInt32LE(bytes.data() + 4);
    if (capacity < count)
        throw FormatError(fmt::format("record list capacity {} is below its count {}", capacity, count));
    const std::size_t need = static_cast<std::size_t>(count) * recordSize_;
    if (bytes.size() - 8 != need)
        throw FormatError(fmt::format("record list of {} records needs {} bytes of records, holds {}", count, need,
                                      bytes.size() - 8));
    // The records are copied into a local vector first, so refused input or a failed allocation
    // leaves the list as it was.
    std::vector<std::uint8_t> data;
    // capacity >= count here, so this covers the records present without trusting a huge stored
    // capacity.
    data.reserve(static_cast<std::size_t>(std::min(capacity, std::max(count, kMaxReservedRecords))) * recordSize_);
    data.assign(bytes.begin() + 8, bytes.end());
    data_ = std::move(data);
    count_ = count;
    capacity_ = capacity;
}

} // namespace plat::draw
