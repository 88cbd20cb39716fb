#pragma once
// The cause of a refused file or folder, said as the system gave it: which permission refused it
// (the file's own, or a folder's on the way to it), a read-only file system, a full disk, a missing
// file or folder, a file protected by its attributes (immutable, append-only).
#include <string>

namespace plat {

// Why `path` was refused with `error` (an errno value), in words that name the file or folder to
// mend: "the folder /a/b on the way to it is closed to the user (mode 0700, owner root)", "the
// file system that holds /a/b/c is read-only", ... Never empty.
std::string fileCause(const std::string& path, int error);

} // namespace plat
