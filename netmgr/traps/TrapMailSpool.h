#pragma once
// The trap mail a user's programs keep between runs: the lines a program had not sent when it
// ended, taken again by the next program of that user that runs. Every line is in one place at a
// time, and is sent by one program only:
// - A kept file is taken by one running program, which holds a lock on it (flock) for as long as
//   the lines are its own to send; no other program reads a file that one holds, so two copies of
//   the network manager of one user never both send it.
// - A program keeps the lines it has not sent in a file of its own, its journal: new lines are
//   appended to it (one write, whatever the file holds before it) and the lines appended since the
//   last sync are synced together. The lines a send carried leave the files they are in the moment
//   the server takes them: the part of the file that held them is given back to the file system
//   (a hole, read as NUL bytes, which a file's reader passes over), so that no line is read twice
//   and nothing that stays is written again. A taken file whose lines are all sent goes at once,
//   this program's own once the send has ended. Only when lines must move (another place, a file
//   that failed to write or sync, a file system that makes no holes, a journal whose lines are few
//   after a long gap) is this program's file written anew, with what is still pending, read from
//   the files that held it a piece at a time: whole, synced and locked before it is put in place.
//   A line is thus in one file at every moment, memory holds none of the lines on disk, and a
//   program killed at any moment leaves every line it had for the next.
// - A file let go of (its lines sent, or kept in another file) is removed; one that cannot be
//   removed is emptied; one that cannot be emptied either is entered in the ledger of taken files
//   beside the kept files, which every program reads before it takes one: it is never read again
//   as pending.
//
// Places, in the order a program keeps its lines there: the user's folder of the installation's
// spool, var/spool/trapmail/UID (made by the user when the installation has the spool; used only
// when it is a folder and not a link, the user's own and closed to others; when another operator
// made that name first, a folder "UID-" and a name nobody can guess that the user made beside it),
// then the per-user settings folder. Kept files are named "TrapMailUnsent.txt", or "TrapMailUnsent-<pid>-<n>.txt"
// for a program that found the first name held; each holds one line of the mail per line (files of
// every earlier version included). A file written anew is written as ".TrapMailUnsent-<pid>-<n>.tmp"
// first; those of programs that ended midway are removed when the next program takes the files of
// the place.
#include "TrapMail.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace netmgr {

// What became of the pending lines when they were kept for the next start.
struct TrapMailKept {
    std::size_t Lines = 0;             // lines pending
    std::string File;                  // the file that holds them; empty when none took them
    std::vector<std::string> Failures; // each place that could not take them, with the reason
    std::vector<std::string> Stuck;    // each file that could not be let go of, with the reason
    bool Lost() const { return Lines > 0 && File.empty(); }
};

class TrapMailSpool {
public:
    TrapMailSpool() = default;
    // Lets go of the locks (not of the files: what they hold is another program's to take).
    ~TrapMailSpool();
    TrapMailSpool(const TrapMailSpool&) = delete;
    TrapMailSpool& operator=(const TrapMailSpool&) = delete;

    // The installation's spool, and the user's folder in it.
    static std::string SpoolRoot();
    static std::string SpoolFolder();
    // The file a program keeps its lines in when it holds the first name, in a place.
    static constexpr const char* kKeptName = "TrapMailUnsent.txt";
    // The ledger of files taken that could not be removed or emptied, and its lock, in a place.
    static constexpr const char* kLedgerName = "TrapMailTaken.txt";
    static constexpr const char* kLedgerLockName = "TrapMailTaken.lock";
    // The longest line a kept file may hold: far above any line of trap mail. A kept file is read
    // in pieces, whatever its size.
    static constexpr std::size_t kMaxKeptLineBytes = 1024 * 1024;

    // Takes every kept file that no running program holds and that no ledger names, in place order,
    // before the lines pending (those of the files taken before, then this program's own), and
    // returns how many lines they hold; a file is read a piece at a time, whatever its size. A file
    // that cannot be read or could not be let go of once sent is left as it is and named in
    // `problems` (each once per program); so is a file that ends in part of a line (its program
    // ended while appending it, before any sync), whose other lines are taken and that part is
    // not. A file with no line to send goes once a mail has gone.
    std::size_t Take(std::vector<std::string>* problems);
    // Lines pending in the files held; in this program's own ones.
    std::size_t Lines() const;
    std::size_t OwnLines() const;
    bool HasOwn() const;
    // Puts this program's pending lines (with `moveHeld`: those of every file held from the first
    // that is its own or still holds sent lines on, in their order, read back a piece at a time),
    // then `more` (the text of `moreLines` lines, unsentMailText), into a new file of its own: in
    // the place that holds its own file, else in the first place that takes them (the first place
    // only, without `mayUseFallback`). The files whose lines it took then go. Kept nowhere, every
    // file stays as it is (the caller keeps `more`).
    TrapMailKept Keep(std::string_view more, std::size_t moreLines, bool mayUseFallback, bool moveHeld = true);
    // Appends the text of `lines` lines (unsentMailText) to this program's own file, after its last
    // whole line: one write, synced by the next Sync. False with the reason when it has no file or
    // the write failed (the file is then to be written anew by Keep).
    bool Append(std::string_view text, std::size_t lines, std::string& error);
    // Syncs what was appended since the last sync (one fdatasync); false with the reason.
    bool Sync(std::string& error);
    // The same in two steps, so that the sync itself may run on another thread while lines are
    // appended: a descriptor of this program's own file (its caller syncs and closes it) and the
    // point of the appends it covers, -1 when all is synced; then what became of that sync.
    int SyncTarget(std::uint64_t& upTo);
    void Synced(std::uint64_t upTo, bool ok);
    // How many times the kept files were synced (files and folders), since the start.
    std::uint64_t Syncs() const { return syncs_; }

    // What one send carries: the files held at its start, each from its first pending line to its
    // last whole one, then lines in memory (those no file could take).
    struct Part {
        std::uint64_t Serial = 0;
        std::size_t Lines = 0;
    };
    struct SendTable {
        std::vector<Part> Parts;
        std::size_t MemoryLines = 0;
        std::size_t Marked = 0; // lines marked sent so far
    };
    // A reader of the lines pending now, `after` behind those of the files (descriptors of its own:
    // it reads on another thread while lines come), and the table of what it reads (when given).
    std::unique_ptr<trapmail::MailSource> Open(std::vector<std::string> after, SendTable* table);
    // The server took the lines of a send up to `at`: they leave their files, which hold the lines
    // pending in the send's order (a hole where they were; where the file system makes none, the
    // files from the first that held them on are written anew without them; a taken file all of
    // whose lines are sent goes; each that could not go in `stuck`; a descriptor of each file with a
    // new hole in `toSync`, for the caller to sync and close). Returns how many of the lines after
    // the files' it took, newly.
    std::size_t Sent(SendTable& table, const trapmail::MailPosition& at, std::vector<std::string>& stuck,
                     std::vector<int>& toSync);
    // After a send: true when the files are to be written anew (Keep): this program's file with all
    // its lines sent (it goes), sent lines still in a file, or few lines left behind a long gap.
    bool Settle();

private:
    struct Held {
        std::string Folder;
        std::string Name;
        int Fd = -1;
        // What a ledger entry of it says: its size, change time, content digest and path.
        std::string Identity;
        // Written by this program (else taken from another's end).
        bool Own = false;
        std::uint64_t Serial = 0;
        // Its pending lines: from Begin to End (after its last whole line), Lines of them.
        std::uint64_t Begin = 0, End = 0;
        std::size_t Lines = 0;
        // Lines before Begin were sent but are still in the file (no hole could be made).
        bool Dirty = false;
    };
    struct Place {
        std::string Folder;
        int Fd = -1;         // the folder, opened without following a link; -1 when unusable
        std::string Problem; // why it cannot be used
        std::string Note;    // why it is not the usual folder
    };
    void OpenSpoolPlace(Place& spool, bool make) const;
    // The places in keeping order; `make` makes the user's spool folder when it is missing.
    std::vector<Place> OpenPlaces(bool make) const;
    static void ClosePlaces(std::vector<Place>& places);
    // Puts lines into a file of this program's own in the place (`fill` writes them to the
    // descriptor it is given, with how many; false with errno set); false with the reason.
    bool WriteOwn(const Place& place, const std::function<bool(int, std::uint64_t&, std::size_t&)>& fill,
                  std::string& file, std::string& error);
    // The file goes (removed, else emptied, else entered in a ledger); false with the reason.
    bool LetGo(const Held& kept, const std::vector<Place>& places, std::string& error);
    // Lets go of the held files `which` picks (closing them); each that could not go in `stuck`.
    void LetGoWhere(const std::function<bool(const Held&)>& which, std::vector<std::string>& stuck);
    bool EnterInLedger(const Held& held, const std::vector<Place>& places, std::string& error);
    std::set<std::string> ReadLedgers(const std::vector<Place>& places) const;
    // True when the file, once sent, can be removed, emptied or entered in a ledger.
    bool CanLetGo(const Place& place, const std::string& name, const std::vector<Place>& places) const;
    void Say(std::vector<std::string>* problems, const std::string& text);

    std::vector<Held> held_;
    std::set<std::string> said_;
    std::set<std::string> cleaned_; // places whose leftover temporary files are gone
    std::uint64_t appends_ = 0;     // appends since the start
    std::uint64_t synced_ = 0;      // appends synced
    std::uint64_t syncs_ = 0;
    std::uint64_t serials_ = 0;
};

} // namespace netmgr
