#include "plat/WalkOrder.h"

#include <algorithm>

namespace plat {

namespace {

bool isNumber(std::string_view part)
{
    if (part.empty())
        return false;
    for (const char c : part)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Orders two sub-identifiers: numbers by value (of any length), then the parts that are not.
int compareParts(std::string_view a, std::string_view b)
{
    const bool numberA = isNumber(a), numberB = isNumber(b);
    if (numberA != numberB)
        return numberA ? -1 : 1;
    if (numberA) {
        while (a.size() > 1 && a.front() == '0')
            a.remove_prefix(1);
        while (b.size() > 1 && b.front() == '0')
            b.remove_prefix(1);
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
    }
    const int c = a.compare(b);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The next sub-identifier of `text` from `at` on, and `at` moved past it and its dot.
std::string_view nextPart(std::string_view text, std::size_t& at)
{
    const std::size_t dot = text.find('.', at);
    const std::size_t end = dot == std::string_view::npos ? text.size() : dot;
    const std::string_view part = text.substr(at, end - at);
    at = dot == std::string_view::npos ? text.size() : dot + 1;
    return part;
}

} // namespace

int compareOids(std::string_view a, std::string_view b)
{
    if (!a.empty() && a.front() == '.')
        a.remove_prefix(1);
    if (!b.empty() && b.front() == '.')
        b.remove_prefix(1);
    // The sub-identifiers before the one where the texts first differ are the same: the order is
    // decided from there on (a walk compares each answer with the one before it, which shares all
    // but its last few with it).
    const std::size_t common =
        std::mismatch(a.begin(), a.begin() + std::ptrdiff_t(std::min(a.size(), b.size())), b.begin()).first - a.begin();
    if (common == a.size() && common == b.size())
        return 0;
    const std::size_t from = a.substr(0, common).rfind('.') + 1; // 0 when there is no dot
    a.remove_prefix(from);
    b.remove_prefix(from);
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (const int c = compareParts(nextPart(a, i), nextPart(b, j)))
            return c;
    }
    const bool leftA = i < a.size(), leftB = j < b.size();
    return leftA == leftB ? 0 : leftA ? 1 : -1;
}

bool walkMovesOn(std::string_view asked, std::string_view answered)
{
    return compareOids(answered, asked) > 0;
}

namespace {

std::string_view withoutLeadingDot(std::string_view oid)
{
    if (!oid.empty() && oid.front() == '.')
        oid.remove_prefix(1);
    return oid;
}

// The instance of `answered` below `column` (what follows the column and its dot), or nothing
// when the answer lies outside the column.
bool instanceIn(std::string_view column, std::string_view answered, std::string_view& instance)
{
    column = withoutLeadingDot(column);
    answered = withoutLeadingDot(answered);
    if (answered.size() <= column.size() + 1 || answered.compare(0, column.size(), column) != 0 ||
        answered[column.size()] != '.')
        return false;
    instance = answered.substr(column.size() + 1);
    return true;
}

} // namespace

void TableWalkStep::take(std::string_view column, std::string_view answered)
{
    if (answered.empty())
        return; // the end of the agent's view: the column has ended
    // The rule of walkMovesOn for the object asked about, column + "." + the row asked from (the
    // column itself at the first step), without making its text.
    std::string_view instance;
    if (!instanceIn(column, answered, instance)) {
        // Past the column moves on; the column itself, or an object before it, does not.
        if (compareOids(answered, column) <= 0)
            movesOn_ = false;
        return;
    }
    if (!asked_.empty() && compareOids(instance, asked_) <= 0) {
        movesOn_ = false;
        return;
    }
    if (!anyInColumn_ || compareOids(instance, row_) < 0)
        row_ = instance;
    anyInColumn_ = true;
}

TableWalkStep::Cell TableWalkStep::cell(std::string_view column, std::string_view answered) const
{
    std::string_view instance;
    if (answered.empty() || !instanceIn(column, answered, instance))
        return Cell::Ended;
    return anyInColumn_ && compareOids(instance, row_) == 0 ? Cell::InRow : Cell::LaterRow;
}

} // namespace plat
