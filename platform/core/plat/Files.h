#pragma once
// Files the programs read back: stores, the trap-mail spool, INI files, definition files, MIB
// sources; and the logs they append to. Plain C++ (no Qt), for every library that reads one.
#include <cstddef>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace plat {

// The most a file read back may hold unless its reader says otherwise: stores, INI files, the
// trap-mail spool, definition files and MIB sources are far smaller.
inline constexpr std::size_t kReadLimit = std::size_t(16) << 20;

// Reads a whole file the programs read back (a store, a spool, an INI file, a source). The file
// is opened without following a symbolic link and without waiting on a pipe; it must be a regular
// file of at most `limit` bytes. False (and `content` empty) when it cannot be read, with errno set (ELOOP for a link,
// EISDIR or ENODEV for a folder or another kind of file, EFBIG for a file too large) and, with
// `error`, a sentence that names the file and says why.
bool readFile(const std::string& path, std::string& content, std::string* error = nullptr,
              std::size_t limit = kReadLimit);

// Opens a file to read back as readFile does: the descriptor (close-on-exec, blocking reads) and
// the file's status in `st`, or -1 with errno and `error`.
int openReadBack(const std::string& path, struct stat& st, std::string* error = nullptr,
                 std::size_t limit = kReadLimit);

// Opens a log file to append to, made when missing with `mode` exactly (whatever the umask), its
// group that of the folder when the folder says so. Links, pipes and other kinds of file are
// refused like readFile refuses them. The descriptor, or -1 with errno and `error`.
int openLogFile(const std::string& path, std::string* error = nullptr, mode_t mode = 0660);

} // namespace plat
