#pragma once
// The module list of both MIB programs shows every module's name whole: its first column is kept
// at least as wide as its caption and its widest name with the item's pictures, as the list is
// filled, its names change, its font changes or its columns are laid out again; in another font
// the other columns are widened where their captions need it.
namespace plat {
class ListView;
}

namespace appwindows {

// From now on, for the life of `list`.
void KeepModuleNamesWhole(plat::ListView& list);

} // namespace appwindows
