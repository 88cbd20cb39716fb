#pragma once
// The rule every walk of the suite goes on by, whatever its request layer: each answer must come
// after the object it asked about, in the order an agent keeps its objects (sub-identifier by
// sub-identifier, as numbers). An answer that does not (an agent that loops back to an earlier row
// or repeats the last one) ends the walk there, and the walk says so: asked again, such an agent
// would be asked for ever and its rows listed over and over.
#include <cstdint>
#include <string_view>

namespace plat {

// What a walk that ended so says, where its window has no words of its own for it.
inline constexpr const char* kNoNewRowText = "No new row in the answer: the walk ends here!";

// Orders two object identifiers, or two instance parts of them, written as dotted decimal
// sub-identifiers ("1.3.6.1.2.1.1.1.0"; a leading dot is passed over): sub-identifier by
// sub-identifier as numbers of any size, an identifier that is the start of the other first.
// Returns <0, 0 or >0. A part that is not a number orders after every number, by its text.
int compareOids(std::string_view a, std::string_view b);

// Whether an answer moves a walk on: it comes after the object asked about (an empty text, the
// start of a walk from nothing, comes before every answer).
bool walkMovesOn(std::string_view asked, std::string_view answered);

// One step of a walk of a table's columns: a GetNext of every column that has not ended, each
// asked from the row the step before listed (at the first step, from the column itself). An agent
// keeps no object of a column in a row it has no value for (a column left out, one that ends
// before the others or starts late), so a column may answer a later row, or past itself:
// - a column that answers past itself has ended, for itself alone: it holds nothing after the row
//   asked from, and is asked no more;
// - of the others, the least instance answered is the step's row, listed with the cells of the
//   columns that answered it; a column that answered a later row has no value in this one (its
//   cell is unknown) and is asked again from it.
// So every row any column holds is listed once, in order, as a walk of each column alone lists it.
// The walk ends when every column has ended, or at a step an answer of which does not come after
// the object it asked about (walkMovesOn).
class TableWalkStep {
public:
    // Where a column stands after the step.
    enum class Cell : std::uint8_t { InRow, LaterRow, Ended };

    // `askedRow`: the instance the step asked from; empty at the first step.
    explicit TableWalkStep(std::string_view askedRow) : asked_(askedRow) {}

    // Takes the answer for `column` (its object identifier): the object the agent answered, or an
    // empty text for none (the end of the agent's view). The texts must outlive the step.
    void take(std::string_view column, std::string_view answered);

    // Every answer came after the object it asked about.
    bool movesOn() const { return movesOn_; }
    // Every column taken has ended: the walk has left the table.
    bool ended() const { return !anyInColumn_; }
    // The step's row: the least instance a column answered within itself.
    std::string_view row() const { return row_; }
    // Where the column stands, once every answer was taken (the same texts as taken).
    Cell cell(std::string_view column, std::string_view answered) const;

private:
    std::string_view asked_;
    std::string_view row_;
    bool movesOn_ = true;
    bool anyInColumn_ = false;
};

} // namespace plat
