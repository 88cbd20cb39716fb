#pragma once
// Where things are, and file names written the original platform's way.
//
// The installation root is the folder above the running program's bin/ folder, or $ORV_ROOT when
// set. Relative paths the programs use ("..\conf", "..\var\log\x.log", "MIBs\") are anchored at
// ROOT/bin, "\" becomes "/", and each part of a path is looked up without regard to case when no
// file of the exact spelling exists, so "..\Var\Log" and "..\var\log" reach one folder.
#include <plat/Files.h>

#include <string>
#include <string_view>

#include <sys/stat.h>

namespace plat {

std::string programPath(); // the running program's file
std::string programDir();  // its folder
std::string rootDir();     // $ORV_ROOT, else the parent of programDir()
std::string binDir();      // rootDir()/bin
// The per-user settings folder: $ORV_USER_DIR, else $XDG_CONFIG_HOME/orvanto, else
// ~/.config/orvanto (the home folder from the password database when HOME is not set). Created
// 0700 on first use; throws std::runtime_error when it exists but is not a folder, belongs to
// another user or is open to others, or when the user has no home folder.
std::string userDir();
// Makes `path` a folder only the running user may enter (0700), its parents as needed, when it is
// missing. Throws std::runtime_error, naming it as the `what` folder, when it cannot be made, is not
// a folder, belongs to another user or is open to others.
void makePrivateDir(const std::string& path, const char* what);
// The per-user runtime folder for the window directory: $ORV_RUNTIME_DIR, else
// $XDG_RUNTIME_DIR/orvanto, else a private folder made below $TMPDIR (else /tmp) whose name is
// kept in userDir(). Created 0700; throws std::runtime_error when a named folder exists but
// belongs to another user or is open to others.
std::string runtimeDir();

// "\" -> "/" (nothing else changes).
std::string toSlashes(std::string_view path);
// Removes "." and folds "x/.." lexically; keeps a leading "/".
std::string cleanPath(std::string_view path);
// Finds an existing file or folder whose parts match `path` without regard to case; parts that do
// not exist keep their spelling (so a new file can be created there).
std::string caseFold(std::string_view path);
// The full path of a file name given the original way: slashes turned, anchored at `base`
// (default binDir()) when relative, cleaned and case-folded. A drive prefix ("C:") is dropped.
std::string resolvePath(std::string_view path);
std::string resolvePath(std::string_view path, const std::string& base);

// Makes a folder and its parents; true when it exists afterwards.
bool makeDirs(const std::string& path);
bool fileExists(const std::string& path);
bool dirExists(const std::string& path);

// Permission bits of a file written whole: a new file gets `bits` (less the umask unless
// `exact`); an existing file keeps its own unless `exact` is set.
struct FileMode {
    mode_t bits = 0644;
    bool exact = false;
};
// A file only its owner may read or write, whatever the umask or the file's earlier mode.
inline constexpr FileMode kPrivateFile{0600, true};

// A whole file written beside its final place and put there in one step. The content goes to a
// temporary file in the same folder; commit() syncs it and renames it over the final name. A
// pending file that is never committed is removed, so a reader sees the old file or the new one,
// never half of it. Errors name the file and the reason.
class PendingFile {
public:
    explicit PendingFile(std::string path, FileMode mode = {});
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // False (with error()) when the temporary file could not be made or written.
    bool write(std::string_view content);
    // Syncs the content to disk without putting it in place yet.
    bool sync();
    bool commit();
    void discard();
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    bool fail(const char* what, int err);
    std::string path_;
    std::string temp_;
    std::string error_;
    int fd_ = -1;
    bool synced_ = false;
};

// A file written into a folder without a name, so that a process that dies before naming it
// leaves nothing behind. link() names it, replacing a file of that name, as often as wanted (each
// name a link to the one content); the names taken stay, the unnamed content goes with the object.
// Where the file system makes no unnamed files, the content is written under
// "<fallback>.tmp<pid>", removed with the object.
class UnnamedFile {
public:
    UnnamedFile(const std::string& folder, const std::string& fallback, FileMode mode = {});
    ~UnnamedFile();
    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    bool write(std::string_view content);
    bool sync();
    // Names the content `path` (in the same folder). Whoever opens `path` meanwhile finds the
    // file it replaces or this one; a process that dies between the two finds neither. False (with
    // error()) when it cannot be named.
    bool link(const std::string& path);
    const std::string& error() const { return error_; }

private:
    bool fail(const char* what, const std::string& path, int err);
    std::string temp_; // the fallback's name; empty for an unnamed file
    std::string error_;
    int fd_ = -1;
};

// Writes a file atomically (temporary file in the same folder, fsync, rename).
bool writeFileAtomic(const std::string& path, std::string_view content, std::string* error = nullptr,
                     FileMode mode = {});
// Removes what writers that have ended left in the folder `folder` is open on: the files whose names
// begin with `prefix` and go on with the writer's process id (digits, up to the first other
// character). A writer killed midway leaves its temporary file, which nothing else would remove; a
// file of a process that still runs is its writer's and stays (a process id taken again by another
// process keeps a leftover until that one ends).
void removeDeadWritersFiles(int folder, std::string_view prefix);
// True when a file last changed so long ago that a change made now would show in its time stamp:
// only then may a reader trust (inode, size, time) to tell that the content is unchanged.
bool stableStamp(const struct stat& st);

// A new folder that only the running user can enter, with a name nobody can guess, below $TMPDIR
// (else /tmp); removed with everything in it when the object goes. Throws std::runtime_error when
// it cannot be made.
class PrivateTempDir {
public:
    explicit PrivateTempDir(std::string_view prefix);
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

} // namespace plat
