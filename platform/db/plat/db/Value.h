/*
 * Holds one database value as a variant whose active alternative is its kind; Statement::bind
 * tests that kind to pick the matching SQLite bind call.
 */
#pragma once
// A value of one field or parameter: null, integer, number, text (8-bit) or bytes.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace plat::db {

using Bytes = std::vector<std::uint8_t>;

class Value {
public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(std::int64_t{v}) {}
    Value(unsigned v) : v_(std::int64_t{v}) {}
    Value(long v) : v_(std::int64_t{v}) {}
    Value(long long v) : v_(std::int64_t{v}) {}
    Value(unsigned long v) : v_(static_cast<std::int64_t>(v)) {}
    Value(double v) : v_(v) {}
    Value(bool v) : v_(std::int64_t{v ? 1 : 0}) {}
    Value(std::string v) : v_(std::move(v)) {}
    // Without this overload a string literal would convert to bool and be stored as integer 1. The
    // pointer must not be null.
    Value(const char* v) : v_(std::string(v)) {}
    explicit Value(Bytes v) : v_(std::move(v)) {}

    bool isNull() const { return v_.index() == 0; }
    bool isInteger() const { return v_.index() == 1; }
    bool isFloat() const { return v_.index() == 2; }
    bool isText() const { return v_.index() == 3; }
    bool isBytes() const { return v_.index() == 4; }

    // Plain accessors of the stored alternative (no conversion; wrong kind throws).
    std::int64_t integer() const { return std::get<1>(v_); }
    double number() const { return std::get<2>(v_); }
    const std::string& text() const { return std::get<3>(v_); }
    const Bytes& bytes() const { return std::get<4>(v_); }

    // Kinds must match too: Value(5) differs from Value(5.0), while Value(true) equals Value(1).
    // Text compares with case, and two nulls are equal, unlike in SQL.
    bool operator==(const Value& o) const { return v_ == o.v_; }

private:
    // The order is fixed: the kind tests and accessors above use these positions, 0 for null to 4
    // for bytes.
    std::variant<std::monostate, std::int64_t, double, std::string, Bytes> v_;
};

} // namespace plat::db
