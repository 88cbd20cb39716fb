#pragma once
// A text member for records held by the hundred thousand: 16 bytes, where std::string takes 32.
// Up to 15 bytes are kept in the object itself; a longer text gets one block of exactly its size.
// Nothing else is offered: the records hand their texts out as std::string.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace netmgr {

class CompactText {
public:
    CompactText() noexcept { SetEmpty(); }
    CompactText(std::string_view text) { Assign(text); }
    CompactText(const CompactText& other) { Assign(other.View()); }
    CompactText(CompactText&& other) noexcept
    {
        std::memcpy(raw_, other.raw_, sizeof raw_);
        other.SetEmpty();
    }
    CompactText& operator=(const CompactText& other)
    {
        if (this != &other)
            *this = other.View();
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept
    {
        if (this != &other) {
            Release();
            std::memcpy(raw_, other.raw_, sizeof raw_);
            other.SetEmpty();
        }
        return *this;
    }
    CompactText& operator=(std::string_view text)
    {
        CompactText made(text); // `text` may point into this object
        return *this = std::move(made);
    }
    ~CompactText() { Release(); }

    std::string_view View() const noexcept
    {
        if (!OnHeap())
            return {reinterpret_cast<const char*>(raw_), raw_[kTag]};
        return {HeapData(), HeapSize()};
    }
    std::string Str() const { return std::string(View()); }
    bool Empty() const noexcept { return raw_[kTag] == 0; }

private:
    static constexpr std::size_t kTag = 15; // inline length, or kHeapTag
    static constexpr unsigned char kHeapTag = 0xFF;
    static constexpr std::size_t kInlineMax = 15;

    bool OnHeap() const noexcept { return raw_[kTag] == kHeapTag; }
    void SetEmpty() noexcept { std::memset(raw_, 0, sizeof raw_); }
    const char* HeapData() const noexcept
    {
        const char* p;
        std::memcpy(&p, raw_, sizeof p);
        return p;
    }
    std::uint32_t HeapSize() const noexcept
    {
        std::uint32_t n;
        std::memcpy(&n, raw_ + sizeof(char*), sizeof n);
        return n;
    }
    void Release() noexcept
    {
        if (OnHeap())
            delete[] HeapData();
    }
    void Assign(std::string_view text);

    alignas(8) unsigned char raw_[16];
};

inline void CompactText::Assign(std::string_view text)
{
    SetEmpty();
    if (text.size() <= kInlineMax) {
        if (!text.empty())
            std::memcpy(raw_, text.data(), text.size());
        raw_[kTag] = static_cast<unsigned char>(text.size());
        return;
    }
    if (text.size() > UINT32_MAX)
        throw std::length_error("text too long for a record");
    char* block = new char[text.size()];
    std::memcpy(block, text.data(), text.size());
    const auto n = static_cast<std::uint32_t>(text.size());
    std::memcpy(raw_, &block, sizeof block);
    std::memcpy(raw_ + sizeof block, &n, sizeof n);
    raw_[kTag] = kHeapTag;
}

} // namespace netmgr
