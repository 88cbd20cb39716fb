#pragma once
// The rule every walk of the suite goes on by, whatever its request layer: each answer must come
// after the object it asked about, in the order an agent keeps its objects (sub-identifier by
// sub-identifier, as numbers). An answer that does not (an agent that loops back to an earlier row
// or repeats the last one) ends the walk there, and the walk says so: asked again, such an agent
// would be asked for ever and its rows listed over and over.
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

} // namespace plat
