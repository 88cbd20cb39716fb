#pragma once
// The trap mail a user's programs keep between runs: the lines a program had not sent when it
// ended, taken again by the next program of that user that runs. Every line is in one place at a
// time, and is sent by one program only:
// - A kept file is taken by one running program, which holds a lock on it (flock) for as long as
//   the lines are its own to send; no other program reads a file that one holds, so two copies of
//   the network manager of one user never both send it. A file is taken only when it is the
//   user's own regular file with one name (as its folder is checked): a link, another user's file,
//   a hard link to a file elsewhere, a pipe or a device is named with its cause and left as it is.
// - Every file this store writes begins with a header that says where its pending lines begin;
//   that is how a program knows it, never by looking for data. A file kept by an earlier version
//   (no header) is written anew with one when it is taken, under its own name, so that it
//   replaces the old at once; where it cannot be (its folder read-only, its disk full) the file
//   is read from its first line on, and the lines sent leave it as holes from its start.
// - A program keeps the lines it has not sent in a file of its own, its journal: new lines are
//   appended to it (one write, whatever the file holds before it) and the lines appended since the
//   last sync are synced together. The lines a send carried are marked sent the moment the server
//   takes them, by where they are: the header is set past them, and the part of the file that held
//   them is given back to the file system (a hole), so that no line is read twice and nothing that
//   stays is written again. A taken file whose lines are all sent goes at once (unless lines were
//   appended to it meanwhile: it stays, its header past what was sent, and they go at a later
//   send), this program's own once the send has ended. Only when lines must move (another place,
//   a file that failed to write or sync, a journal whose lines are few after a long gap, or, where
//   the file system makes no holes, fewer than it has sent) is this program's file written anew, with
//   what is still pending, read from the files that held it a piece at a time: whole, synced and
//   locked before it is put in place. A line is thus in one file at every moment, memory holds
//   none of the lines on disk, and a program killed at any moment leaves every line it had for the
//   next, each line a server took marked sent.
// - A file let go of (its lines sent, or kept in another file) is removed; one that cannot be
//   removed is emptied; one that cannot be emptied either is entered in the ledger of taken files
//   beside the kept files, which every program reads before it takes one: it is never read again
//   as pending. Holes are made, and files removed or emptied, only in files taken so or written here.
// - Another hand (an operator's ": >", truncate, "cp backup" over the file, ">>") may change a
//   file while a program holds it. The program knows each record it read of a file's pending part
//   (a digest of each line, a few bytes a line) and the file's size and times as it left them, and
//   looks again whenever the times differ: at each count of the pending lines, each send's start
//   and end, each mail the server takes. A send reads a line only while it is what was read there
//   before, and marks sent, or lets a file go, only what the file still holds as the send read it.
//   What changed is then taken in: lines appended are pending after the others; a file cut keeps
//   the lines before the cut, and part of a line it ends in is no line; one written over from its
//   start (or emptied) is read as a file of its own. Where the lines after a change are new, the
//   file is written anew with its whole lines (what it held still as read, then those), and what
//   is not a whole line is named and left out: part of a line seen at the cut, or, where lines were
//   written after a cut before the program looked, the line the cut part may be joined to. What
//   is appended meanwhile to a file replaced so is moved after them. A file whose change cannot be
//   told or written anew is named and left as it is.
//
// Places, in the order a program keeps its lines there: the user's folder of the installation's
// spool, var/spool/trapmail/UID (made by the user when the installation has the spool; used only
// when it is a folder and not a link, the user's own and closed to others; when another operator
// made that name first, a folder "UID-" and a name nobody can guess that the user made beside it),
// then the per-user settings folder. Kept files are named "TrapMailUnsent.txt", or "TrapMailUnsent-<pid>-<n>.txt"
// for a program that found the first name held; after the header each holds one line of the mail
// per line. A file written anew is written as ".TrapMailUnsent-<pid>-<n>.tmp" first; those of
// programs that ended midway are removed when the next program takes the files of the place.
#include "TrapMail.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace netmgr {

// What the trap mail store knows of each record of a kept file it holds (a digest of a line: four
// bytes a line), in blocks that a send's reader shares as they were when it began: entries are
// added, and dropped from the front, meanwhile, without copying or moving the others.
class KeptRecords {
public:
    std::size_t Size() const { return count_; }
    std::uint32_t At(std::size_t i) const;
    void Add(std::uint32_t entry);
    void DropFront(std::size_t n);
    void KeepFirst(std::size_t n);
    // The first `n` entries, sharing their blocks.
    KeptRecords First(std::size_t n) const;

private:
    static constexpr std::size_t kBlock = 4096;
    using Block = std::array<std::uint32_t, kBlock>;
    std::vector<std::shared_ptr<Block>> blocks_;
    std::size_t first_ = 0; // where the first entry lies in the first block
    std::size_t count_ = 0;
};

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
    // returns how many lines they hold; a file is read a piece at a time, whatever its size, from
    // where its header says its pending lines begin (one without a header gets one: it is written
    // anew). A file that is not the user's own regular file with one name, that cannot be read, whose
    // header is damaged, or that could not be let go of once sent is left as it is and named in
    // `problems` (each once per program); so is a file that ends in part of a line (its program
    // ended while appending it, before any sync), whose other lines are taken and that part is
    // not. A file with no line to send goes once a mail has gone.
    std::size_t Take(std::vector<std::string>* problems);
    // What another hand did to the files held since the store last looked (one of the user's or
    // the operator's commands: emptied, cut, written over in place, appended to) is taken in: each
    // whole line a file holds is pending once; a line that may hold part of one a cut left, part of
    // a line, a file that cannot be written anew so, is named in `notes` and not sent. While a send
    // reads them (`sending`) the files are only looked at: what changed is taken in after it, and
    // the lines counted pending are those still as the store read them.
    void Check(bool sending, std::vector<std::string>& notes);
    // False while this program's own file holds what another hand changed and Check has not taken
    // in: nothing is appended to it then.
    bool OwnAppendable();
    // Lines pending in the files held; in this program's own ones.
    std::size_t Lines() const;
    std::size_t OwnLines() const;
    bool HasOwn() const;
    // Puts this program's pending lines (with `moveHeld`: those of every file held from the first
    // that is its own on, in their order, read back a piece at a time),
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
    // last whole one, then lines in memory (those no file could take); and what of it is marked
    // sent so far.
    struct Part {
        std::uint64_t Serial = 0;
        std::uint64_t Begin = 0, End = 0;
        std::size_t Lines = 0;
        std::size_t Records = 0;     // its lines and what a read passes over
        std::uint64_t SentTo = 0;    // where the lines marked sent end
        std::size_t SentLines = 0;   // how many they are
        std::size_t SentRecords = 0; // and the records
        bool Done = false;           // all of it sent, the file let go of
    };
    struct SendTable {
        std::vector<Part> Parts;
        std::size_t MemoryLines = 0;
        std::size_t MemorySent = 0;
    };
    // A reader of the lines pending now, `after` behind those of the files (descriptors of its own:
    // it reads on another thread while lines come), and the table of what it reads (when given).
    // It reads a file only while it holds what the store read there: at the first record another
    // hand changed, the reading ends (the lines after it wait for a later send).
    std::unique_ptr<trapmail::MailSource> Open(std::vector<std::string> after, SendTable* table);
    // The server took the lines of a send up to `at` (the part and the place in its file where the
    // next line starts): every part before it and that part up to there are marked sent in their
    // files (the header set past them and a hole where they were; a taken file all of whose lines
    // are sent goes, each that could not go, or whose sent lines cannot be marked, said in `stuck`;
    // a descriptor of each file changed in `toSync`, for the caller to sync and close). Returns how
    // many of the lines after the files' it took, newly. A file is marked only as far as it still
    // holds what the send read, and goes only when nothing else was written to it.
    std::size_t Sent(SendTable& table, const trapmail::MailPosition& at, std::vector<std::string>& stuck,
                     std::vector<int>& toSync);
    // After a send: true when the files are to be written anew (Keep): this program's file with all
    // its lines sent (it goes), or few lines left behind a long gap, or, where no hole could be made,
    // fewer lines left than it holds sent.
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
        // One entry a record of its pending lines from Data on (RecordEntry: a line, or what a read
        // passes over), as the store read or wrote them; Data is where the first begins, past the
        // zeros after Begin. What lies before Data is zeros (lines sent, given back) when
        // ZerosBelow.
        KeptRecords Records{};
        std::uint64_t Data = 0;
        bool ZerosBelow = false;
        // The file as the store last left it: a change of its size or times is another hand's, to
        // be taken in (Changed until it is).
        std::uint64_t SeenSize = 0;
        struct timespec SeenModified {};
        struct timespec SeenChanged {};
        bool Changed = false;
        // Part of a line it holds from PartFrom to PartEnd (0: none), as last seen: a line cut by
        // another hand, or one whose writer ended midway. What is written after it begins a line.
        std::uint64_t PartFrom = 0, PartEnd = 0;
        std::uint64_t PartDigest = 0;
        // The file this one replaced when it was written anew, open for a while: lines another hand
        // appends to it meanwhile are moved here (from FormerCopied on).
        int Former = -1;
        std::uint64_t FormerCopied = 0;
        std::int64_t FormerSince = 0;
        // It has a header (else its lines begin where the zeros at its start end), and it can be
        // written to.
        bool Header = false;
        bool Writable = false;
        // No hole could be made in it: the lines sent are still in it, behind its header.
        bool NoHoles = false;
        // It is a file the store has just written (`size` bytes, `lines` lines after its header,
        // their records; `st` its state then).
        void Written(int fd, std::uint64_t size, std::size_t lines, KeptRecords records, const struct stat& st);
        // The state `st` (size and times) is what the store left it in; is still that.
        void Seen(const struct stat& st);
        bool Unchanged(const struct stat& st) const;
    };
    // What a look at a held file found (Check).
    struct Look;
    Look LookAt(const Held& held) const;
    // Takes in what the look found; false when the file is no longer held (let go of or left).
    bool TakeIn(Held& held, const Look& look, std::vector<std::string>& notes);
    // How far the lines of the held file before `to` (`records` of its records) may be marked
    // sent: `to` while it holds what the send read there, else up to the first record another hand
    // changed (not past its recorded place: nothing); `records` of them lie before that place;
    // `more` when anything but what the send read follows them.
    std::uint64_t SafeTo(Held& held, std::uint64_t to, std::size_t& records, bool& more);
    // Writes the held file anew: its lines before `upTo` (the first `records` of its records),
    // then the whole lines from `from` on; what follows them in the old file goes on after them.
    bool Rewrite(Held& held, std::uint64_t upTo, std::size_t records, std::uint64_t from,
                 std::vector<std::string>& notes, std::string& error);
    // Lines another hand appended to the file it replaced go on at its end.
    void FollowFormer(Held& held);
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
    // Writes the lines `fill` writes to the descriptor it is given (with how many, and the size of
    // the file it makes; false with errno set) into a new file of the place after its header:
    // synced, locked, and put in place under `name`, replacing what had that name. The descriptor,
    // or -1 with the reason in `error` (`shown` names the file in it).
    using Fill = std::function<bool(int, std::uint64_t&, std::size_t&, KeptRecords&)>;
    static int WriteNew(const Place& place, const std::string& name, const Fill& fill, const std::string& shown,
                        std::uint64_t& size, std::size_t& lines, KeptRecords& records, struct stat& written,
                        std::string& error);
    // Puts lines into a file of this program's own in the place; false with the reason.
    bool WriteOwn(const Place& place, const Fill& fill, std::string& file, std::string& error);
    // A taken file without a header, or one that cannot be written to, is written anew with its
    // pending lines under its own name; false with the reason (it is then held as it is). What
    // another hand appends to it meanwhile follows them.
    bool WriteAnew(const Place& place, Held& held, std::string& error);
    // A kept file found in a place (open, locked, `st` its state) is read: true with what it holds,
    // else it is named in `problems` (the caller closes it).
    bool Load(const Place& place, const std::string& name, int fd, const struct stat& st, bool writable,
              const std::set<std::string>& ledger, const std::vector<Place>& places, std::vector<std::string>* problems,
              Held& held);
    // The lines of the held file before `to` (`records` of its records) are sent: its record of
    // them is set (its header, or the holes at its start); one that cannot be set is said in `stuck`.
    void RecordSent(Held& held, std::uint64_t to, std::size_t records, std::vector<std::string>& stuck,
                    std::vector<int>& toSync);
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
    std::set<std::string> left_;    // files changed by another hand and left as they are (path, inode)
    std::uint64_t appends_ = 0;     // appends since the start
    std::uint64_t synced_ = 0;      // appends synced
    std::uint64_t syncs_ = 0;
    std::uint64_t serials_ = 0;
};

} // namespace netmgr
