#pragma once
// The trap mail a user's programs keep between runs: the lines a program had not sent when it
// ended, taken again by the next program of that user that runs. Every line is in one place at a
// time, and is sent by one program only:
// - A kept file is taken by one running program, which holds a lock on it (flock) for as long as
//   the lines are its own to send; no other program reads a file that one holds, so two copies of
//   the network manager of one user never both send it.
// - A program keeps the lines it has not sent in a file of its own, its journal: a new line is
//   appended to it (one write, whatever the file holds before it) and the lines appended since the
//   last sync are synced together; when lines are sent, or the file moves to another place, it is
//   written anew (whole, synced and locked before it is put in place) with the lines still pending.
//   The files it took keep their lines as they are until a send has carried them, and are then let
//   go. A line is thus in one file at every moment, and a program killed at any moment leaves every
//   line it had for the next.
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
#include <cstdint>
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
    // in pieces, whatever its size: it holds what its program had pending, in memory, when it ended.
    static constexpr std::size_t kMaxKeptLineBytes = 1024 * 1024;

    // Takes every kept file that no running program holds and that no ledger names, in place order,
    // and returns their lines. A file that cannot be read or could not be let go of once sent is
    // left as it is and named in `problems` (each once per program); so is a file that ends in part
    // of a line (its program ended while appending it, before any sync), whose other lines are taken
    // and that part is not.
    std::vector<std::string> Take(std::vector<std::string>* problems);
    // Puts `pending` (this program's own lines, not those of the files it took) into its own file:
    // in the place that holds it, else in the first place that takes it (the first place only,
    // without `mayUseFallback`); its own file in another place goes. With nothing pending its own
    // file goes. The files taken stay as they are.
    TrapMailKept Keep(const std::vector<std::string>& pending, bool mayUseFallback);
    // Appends the text of lines (unsentMailText) to this program's own file, written by Keep: one
    // write, synced by the next Sync. False with the reason when it has no file or the write failed
    // (the file may then end in part of the text: Keep writes it anew).
    bool Append(std::string_view text, std::string& error);
    // Syncs what was appended since the last sync (one fdatasync); false with the reason.
    bool Sync(std::string& error);
    // The same in two steps, so that the sync itself may run on another thread while lines are
    // appended: a descriptor of this program's own file (its caller syncs and closes it) and the
    // point of the appends it covers, -1 when all is synced; then what became of that sync.
    int SyncTarget(std::uint64_t& upTo);
    void Synced(std::uint64_t upTo, bool ok);
    // How many times the kept files were synced (files and folders), since the start.
    std::uint64_t Syncs() const { return syncs_; }
    // Lets go of the files taken, once a send has carried their lines; each that could not be let
    // go of, with the reason.
    std::vector<std::string> LetGoTaken();
    // True while this program holds a kept file (taken, or written by it); a taken one.
    bool Holding() const { return !held_.empty(); }
    bool HoldsTaken() const;

private:
    struct Held {
        std::string Folder;
        std::string Name;
        int Fd = -1;
        // What a ledger entry of it says: its size, change time, content digest and path.
        std::string Identity;
        // Written by this program (else taken from another's end).
        bool Own = false;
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
    // Puts the lines into a file of this program's own in the place; false with the reason.
    bool WriteOwn(const Place& place, const std::string& text, std::string& file, std::string& error);
    // The file goes (removed, else emptied, else entered in a ledger); false with the reason.
    bool LetGo(const Held& kept, const std::vector<Place>& places, std::string& error);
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
};

} // namespace netmgr
