#pragma once
// The file routine: the one way a file of the program is read and written. Whole, so that no name
// ever shows a cut-off or mixed content; one writer at a time, so that no save reported done is lost
// under another's; and nothing left that only a hand delete ends. Straight on the system's calls, so
// that every failure is told by the system's own error number (ui::systemReason). Qt Core only, so the
// workbook core and QR use it without the windows.
//
// WORDS
//   name        A path as the caller gives it: "data/1.txt", a link, a name through linked folders.
//   file        What a name leads to, through every link, told by its device and inode. Two names of
//               one file (hard links, links to one file) are one file, also one not there yet (two
//               links to one missing path).
//   hold        One save's locks, from the first lock to the end of its last write (saveFiles).
//   action      One operator action (a click, a key), whose waits for files share one budget of about
//               five seconds, "the action's one wait" (waits.h); outside an action a save's waits
//               each have the whole of it.
//   original    The file a new file stands for: the file it replaces, or a backup's file.
//   backup      A whole new file beside a file under its first free backup name (backupName).
//   export      A file written where the operator chose, outside the program folder.
//   hand        Anyone who changes files without the routine's locks (a shell, another program).
//   busy        A file another program held for longer than the action could wait: a passing state,
//               told by the failure's kind (ui::Error::busy), never taken for an unreadable file.
//   start       A program's start on its folder, once it holds the folder (Velmox.lock).
//   clearing    What a start does with the own files, marks and notes a killed save left (C1-C5).
//   own file    A file of the routine's making beside a file, "<file>.~<7 base-36 digits><ending>":
//   unfinished    ".new": a new content, or a copy, not yet whole and in its place;
//   copy          ".old": a whole copy of a file's old content, kept while the file is written in its
//                 own place, behind its head.
//   head        The first line of a copy: its token, the device and inode of the file it is "taken of",
//               and the content's length and checksum. A copy is whole when its content is as long
//               and sums as its head says.
//   token       A random word of each copy, in its head and in the mark that names it, which ties the
//               two together: a mark names a copy only while their tokens are one.
//   mark        Written past the end of a file written in its own place: the path and token of its
//               copy. While a file bears a mark its content is the copy's.
//   own copy    A copy taken of this very file, or lying beside this name under this name (its folder
//               moved or copied since). Only a save or a clearing of the file it is the own copy of
//               puts it back or removes it; anyone whose file bears its mark may read it.
//   note        A link in the program folder, under a copy's name, to a copy made where no start
//               clears (beside an exported file).
//   put aside   A marked file whose copy is gone or not whole, renamed by a start to its first free
//               backup name (backupName), so that the next save writes the file anew.
//
// INVARIANTS
//   1. A reader sees an old or a new content, whole: a new content takes its name by a rename, or is
//      written behind a mark through which every reader reads the copy.
//   2. One writer of a file at a time: a save holds the file's lock from the read its new content is
//      built from to the end of its write, by either path; a start's put-aside holds it too.
//   3. A write lands only over the very file its content was built from: which file a name leads to
//      is told only under that file's lock, from the descriptor and the name looked at again, and
//      just before the write every name still leads to it, or still to nothing for a file that was
//      missing (made by a rename that replaces nothing). Where it does not, the save reads and builds
//      again, and again, while the action's one wait lasts; only when it is spent is the file named
//      busy. A file the save could not lock is never written. So no save reported done is lost under
//      another's or moved aside after it.
//   4. Done means on the disk: the new content, its name and its folder are flushed. After a failure
//      every name reads the old content, except where only a flush after the new content was whole
//      failed; then it reads the new one, which a power cut may still take back.
//   5. Nothing the routine makes is more open than its original for any user, not even for a moment:
//      each own file, backup and file put aside is made owner-only, then given its original's owner,
//      group, access list and mode, in that order, before a byte of content (disk::givePermissions).
//      A first file's original is the last of the name's backups in an unbroken row from the first
//      backup name, where there is one (a file a start put aside, C4, stands last), its owner's
//      reading and writing added; any other first file gets 0666 less the umask. A saver who may not
//      give files away makes them the saver's: where the group cannot be the original's, the group
//      class (the group's bits, the list's group entries and its mask) gives nothing but what the
//      list's named users had; where the owner cannot be, a named entry of the list gives the
//      original's owner what the owner's bits gave it, and on a disk without access lists the
//      original's owner keeps only what the file's group (where the owner is of it) or others may.
//   6. A copy goes back only into the file it is the own copy of, only while that file bears the
//      mark with the copy's token, and only whole. Any save since, through any name, took that mark
//      away; the copy is then removed instead. A copy that a mark names but that is not whole is never
//      put back and never removed.
//   7. No state that needs a hand delete where a start clears (the program folder, its data folder,
//      where their files lead): a kill anywhere leaves only own files, marks and notes, which the
//      next start clears (the table below), or a file put aside, which the start names. Three things
//      stay by design: the copy of a file replaced since (R6, C2), which may still be the content of
//      that file's other names, an export's unfinished file beside it, where no start clears, and on
//      a disk that claims names (N2) an empty file under the name.
//   8. Nothing but a plain file the user may write is replaced: a file marked read-only (also for
//      an administrator), another user's file this user may not write, a pipe, a device, a folder are
//      refused. A link is written through and stays a link; a file with several names is written in
//      its own place, so that every name keeps it; so is another user's (or another group's) file
//      where the saver cannot give the new one its owner and group. An administrator replaces such
//      a file: a new file under the name, its owner, group, mode and access list kept.
//
// LOCKS (flock, on the file itself)
//   1. A save locks (exclusive) every file its names lead to before it reads any, in the order of
//      their devices and inodes, and holds every lock until every write of the save is done; a file
//      written by rename is then the new file, locked from its making. A name that leads to no file
//      takes no lock: a rename that replaces nothing makes it (invariant 3). A save waits only for a
//      lock that comes after every lock it holds; one that comes before (a file made or replaced
//      since the save looked) is only tried, and where another holds it the save lets go of every
//      lock, waits for that one holding none, and starts again in order. So no two saves ever each
//      hold what the other waits for.
//   2. A file's lock comes before the lock of any copy of it, for every save, clearing and reader.
//   3. Readers lock shared, saves and the clearing exclusive; a save reads its files through its own
//      locks.
//   4. After every lock the name is looked at again: a save's or a clearing's name that now leads to
//      another file, or to none, is opened again (disk::lockNamed, disk::openLocked), while the
//      action's wait lasts (a few times where it only tries), then busy. A reader opens a name
//      three times in all at most, then reads it as it stands (FileReader): a reader reports no busy
//      file for a name that keeps changing, for each name it opened was whole.
//   5. Waited for: a reader's and a save's lock of a file, within the one budget of an operator
//      action (about five seconds in all, FileWaitScope); between actions (FileTriesOnly), only
//      tried; with no action at all (a test, a program without windows), each wait has the whole
//      budget. Only tried: every lock of the clearing, and any lock of an own file but its maker's.
//      Waited for however long: the maker's lock of the own file it has just made.
//   6. The clearing runs at a start that holds its program folder, before anything is read, and
//      leaves what a running save holds for the next start.
//
// STEPS: the steps of each path, the function that takes each, what a kill there leaves, and what the
// next start does with that.
//   step (function)                              a kill there leaves               the next start
//   Replaced: a file with one name, the user's own (saveFiles, writeWholeFiles)
//   R1 look at each name, lock its file in       nothing changed                   nothing
//      order, read it, build its content (look,
//      lockInOrder, readAndBuild)
//   R2 make "<file>.~…new", owner-only and       an unfinished file                removes it
//      locked; its permissions; the content
//      (makeOwnFile, givePermissions, writeAside)
//   R3 flush it; every name must still lead to   an unfinished file, whole         removes it
//      the file read, else R1 again (putInPlace)
//   R4 rename it over the file; where none was,  the new content under the name   nothing
//      a rename that replaces nothing, and R1     (where the disk claims names: an
//      again if one came (putInPlace)             empty file under it, as below)
//   R5 flush the folder (flushFolders)           after a power cut, the old        nothing
//                                                content or the new
//   R6 remove the copy that the replaced         that copy, its file gone          leaves it: the old
//      file's mark named (removeCopyWithToken)                                     file's other names
//                                                                                  may read it
//   In its own place: a file with several names, or another user's the saver cannot give away (the
//   same calls)
//   P1 lock, read, build, as R1                  nothing changed                   nothing
//   P2 copy the old content into an unfinished   an unfinished copy                removes it
//      file, headed, with the file's
//      permissions (copyOldContent)
//   P3 flush the copy, give it a free ".old"     a whole copy, the file unmarked   removes it
//      name, flush the folder, note it
//      (keepCopy)
//   P4 reserve room, write the mark, flush       the file marked: it reads as      puts the copy back,
//      (writeMarked)                             its copy                          removes it
//   P5 write the new content, flush              the same                          the same
//      (writeMarked)
//   P6 cut the file to its length, which takes   the new content; after a power    removes the copy, or
//      the mark away, flush: done (writeMarked)  cut maybe the mark, the old one   puts it back
//   P7 remove this save's copies and those       copies that no mark names         removes them
//      taken of the file (removeWritesCopies,
//      removeCopiesTakenOf)
//   A write that fails while the file bears its mark puts the old content back at once (rewrite).
//   New: a backup, a file put aside that has other names (writeNewWholeFile)
//   N1 make "<first name>.~…new" as R2,          an unfinished file, named after   removes it
//      flush it                                  the first backup name
//   N2 give it the first free name, never one    the new file, whole               nothing
//      that is there (renameToFirstFree); a
//      disk that takes neither a no-replace       an empty file under the name,     leaves it: an empty
//      rename nor a second name gets the name     owner-only                        file is no leftover
//      claimed by an exclusive create, then                                         it can tell
//      the rename over it (renameNoReplace)
//   N3 flush the folder; if that fails, the      the new file, or none             nothing
//      name goes again
//   The start, holding its program folder (clearLeftovers, clearNotedCopies in leftovers.h)
//   C1 remove the unfinished files named after   some of them removed              removes the rest
//      the files or their first backup names
//      (removeUnfinished)
//   C2 each copy beside a file: put back (P4,    the copy put back, or not yet     the same again
//      P5) or removed (P3, P6, P7); left while
//      its file was replaced (settleCopy)
//   C3 a mark whose copy lies elsewhere: that    as C2                             the same again
//      copy settled (markLeavesNoContent)
//   C4 a mark whose copy is gone or not whole:   the file under its backup name,   names the backup
//      the file put aside, under its lock; one   or an unfinished file as N1
//      with other names written anew by N1-N3
//      and this name removed (putAside). The
//      next save's file under the name takes
//      the permissions of the one put aside:
//      the last of the name's backups in a row
//   C5 each note followed to its copy, settled   the copy settled, its note left   removes the note
//      as C2 (settleNote)
//
// LIMIT: the last look at a name and its rename are two calls. A hand that removes the file between
// them, while another program makes a new one under the name in that instant (without the lock the
// removed file held), has the new file replaced by this save's. Closing it would need an exchange of
// the two and a way back; the window is microseconds and needs a hand that ignores the locks. On a
// disk that claims names (N2), a reader that opens the name between the claim and its lock reads
// an empty file, not a missing one.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "files/plain_file.h"
#include "platform/error.h"

namespace files {

// What a file holds, as a reader or a save under its lock read it.
struct Read {
    bool exists = false;  // false: not there, which reads as nothing
    QByteArray bytes;
    std::optional<ui::Error> failure;  // it could not be read (its kind tells a busy file)
};

// A file opened for reading whole, locked (shared) while it is open. A missing file is no error:
// exists() tells.
class FileReader {
public:
    // A file that bears the mark of a killed write in place reads as its copy; where that copy is gone,
    // it is unreadable, or reads as the bytes that lie on the disk, mark and all.
    enum class Marked { ReadsAsItsCopy, AsItLiesWithoutCopy };
    explicit FileReader(const QString& path, Marked marked = Marked::ReadsAsItsCopy);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool exists() const { return exists_; }
    // Why the file could not be read, while it cannot: its kind tells a busy file
    // (ui::busyReason()) from an unreadable one.
    const std::optional<ui::Error>& failure() const { return failure_; }
    // The content's size as the system tells it at the opening.
    qint64 size() const { return size_; }
    // Reads up to `capacity` bytes into `into`: the count read, 0 at the end, -1 on a failure
    // (failure() then says why).
    qint64 read(char* into, qint64 capacity);

private:
    friend Read readWholeFile(const QString& path);
    // Opens and locks the file; the failures are in failure_.
    void open(const QByteArray& name, Marked marked);
    void fail(const QString& reason, ui::Error::Kind kind = ui::Error::Kind::Failure);
    // What the content is read from: the file, or the copy a mark names.
    int sourceFd() const;

    Descriptor fd_;      // the file
    Descriptor source_;  // the copy a mark names, where the content is read from it
    qint64 at_ = 0;
    QString path_;
    bool exists_ = true;
    std::optional<ui::Error> failure_;
    qint64 size_ = 0;
};

// The whole content of `path`, as FileReader reads it. A missing file reads as nothing.
Read readWholeFile(const QString& path);
// Writes `bytes` as the whole new content of `path`, replaced or in its own place (invariants 1, 4,
// 8). Returns nothing once it is on the disk, else why not. The parent folder must exist.
[[nodiscard]] std::optional<ui::Error> writeWholeFile(const QString& path, const QByteArray& bytes);

struct WholeFile {
    QString path;
    QByteArray bytes;
    bool createFolder = false;  // a missing parent folder is made first
};

// Writes each file as writeWholeFile does, their flushes to the disk side by side rather than one
// after another. A file that fails leaves the others to be written. Returns each file's outcome, in
// order: nothing for a file written, else why not. Two names of one file take the later one's content.
[[nodiscard]] std::vector<std::optional<ui::Error>> writeWholeFiles(const std::vector<WholeFile>& files);

// A file whose new content a save builds from what the file holds now.
struct FileToSave {
    QString path;
    // The new content, from what the file holds (`now`): nothing leaves the file as it is; a
    // ui::Error it throws fails this file alone. Called in the caller's order, each file once, and
    // again only where the file changed before its write (made by another program meanwhile), with
    // what it holds then. A second name of a file gets what the build of the first one made.
    std::function<std::optional<QByteArray>(const Read& now)> build;
    bool createFolder = false;  // a missing parent folder is made before the write
    // How a file bearing the mark of a killed write in place is read, as FileReader reads it.
    FileReader::Marked marked = FileReader::Marked::ReadsAsItsCopy;
};

// Holds, reads, builds and writes the files (invariants 2 and 3, lock rule 1). Each file's outcome, in
// the caller's order: nothing for a file written or left as it was, else why not.
[[nodiscard]] std::vector<std::optional<ui::Error>> saveFiles(const std::vector<FileToSave>& files);

// Tests put a call of their own in the place of the system's fsync, to see every flush and make
// one fail; nullptr gives back fsync. It may be called from several threads at once.
void setFlushForTests(int (*flush)(int fd));

// Writes `bytes` whole as a new file under the first of the names nameAt(0), nameAt(1), … that no
// file holds, also where another program takes a name at the same instant (steps N1 to N3). Returns
// the name the content went to, or was meant for, and why it did not go there. The new file takes
// the permissions of the file `like`, where one is given and there (invariant 5). Its unfinished
// file is named after nameAt(0) (N1, C1).
struct NewFile {
    QString path;
    std::optional<ui::Error> failure;
};
[[nodiscard]] NewFile writeNewWholeFile(const std::function<QString(int)>& nameAt, const QByteArray& bytes,
                                        const QString& like = {});

// The n-th backup name of `path`: "2.xml.bak", then "2.xml.1.bak", "2.xml.2.bak", …
QString backupName(const QString& path, int n);

}  // namespace files
