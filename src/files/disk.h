#pragma once
// The system's file calls as the file routine uses them: retried when a signal cuts them short, each
// failure told by its error number (ui::systemReason); the one lock step and the one opener of a
// locked file; and the names of the routine's own files. Shared by the copies and marks (copies), the
// write in place (in_place), the reader and the saves (whole_file) and the clearing of killed saves
// (leftovers), and by their tests; nothing else includes it. The layers go one way: plain_file and
// waits, then disk, copies, in_place, whole_file, leftovers.
#include <sys/stat.h>
#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

#include "files/plain_file.h"

namespace files::disk {

// The endings of the routine's own files (whole_file.h's WORDS): an unfinished file and a copy,
// "1.txt.~0k3f9a2.new".
inline constexpr char kNewEnding[] = ".new";
inline constexpr char kOldEnding[] = ".old";

QString readFailure(int error);
QString writeFailure(int error);
// A file that cannot be made beside its old one fails for its folder's sake ("папка «data»
// недоступна для записи").
QString folderFailure(const QString& path, int error);

// Gives the new, owner-only file `fd` the permissions of the file `original` (`old`), in
// invariant 5's order: the owner, else at least the group; then the access list (or takes away one
// its folder gave it), for the mode's group bits are the list's mask; then the mode. Without an
// original (`old` null), the backup that stands in for it (invariant 5, step C4), else a first
// file's permissions (firstFileMode). A disk that keeps no permissions of its own (a memory stick,
// a network share) may refuse all of it. Returns whether the new file has the original's owner and
// group (true without one). `originalFd`: the original, open, where the caller holds it locked.
bool givePermissions(int fd, const QByteArray& original, const struct stat* old, int originalFd = -1);

// The n-th backup name of `file`: "2.xml.bak", then "2.xml.1.bak", "2.xml.2.bak", …
QByteArray backupNameOf(const QByteArray& file, int n);

// Tests see the new file after each step of givePermissions; nullptr: nothing is called.
void setPermissionStepForTests(void (*step)(int fd));

// 0 or the error number; retried when interrupted. A disk that cannot flush has nothing to flush.
int flush(int fd);
// Tests put a call of their own in the place of fsync (whole_file.h's setFlushForTests).
void setFlushCall(int (*call)(int fd));
// The folder's names reach the disk. A folder the user may not open is left to the system.
int flushFolder(const QByteArray& folder);

// Makes `folder` and each missing folder above it, each flushed into the folder it was made in, so
// that a file saved there is on the disk with its way to it (invariant 4). 0 or the error number.
int makeFolder(const QByteArray& folder);

QByteArray folderOf(const QByteArray& file);
QByteArray nameOf(const QByteArray& file);
// The folder as the system reaches it, through every linked folder on its way.
QByteArray realFolder(const QByteArray& folder);
// A link is followed as the system follows it, to the file it leads to (which may not exist yet).
// 0, or ELOOP for links in a circle.
int resolveLinks(QByteArray& file);

// The text of the link `path`, or nothing where it is none or cannot be read.
std::optional<QByteArray> linkText(const QByteArray& path);
// rename(2), retried when a signal cuts it short: 0 or the error number.
int renameRetried(const QByteArray& from, const QByteArray& to);

bool sameFile(const struct stat& a, const struct stat& b);
// Whether `path` still names the file open as `fd`, itself (stillNamed) or through its links
// (stillLeadsTo).
bool stillNamed(const QByteArray& path, int fd);
bool stillLeadsTo(const QByteArray& path, int fd);

// Writes all of `bytes` at `offset`: 0 or the error number (a full disk that took part of a write
// tells why only at the next call).
int writeAt(int fd, const QByteArray& bytes, qint64 offset);
// `size` bytes from `offset`, fewer where the file ends first; nullopt with `error` set.
std::optional<QByteArray> readAt(int fd, qint64 offset, qint64 size, int& error);
// From `offset` to the end of the file, which may be longer than the `size` the system told (a file
// the system makes as it is read tells none); nullopt with `error` set.
std::optional<QByteArray> readToEnd(int fd, qint64 offset, qint64 size, int& error);
// Gives the open file the length `size`. 0 or the error number.
int cut(int fd, qint64 size);

// Takes flock's `operation` (LOCK_SH, LOCK_EX) on `fd`, waiting while another holds it, but no
// longer than the action's budget of waits leaves (lock rule 5, fileWaitLeft): 0, or EBUSY. A disk
// without locks gives 0: there nothing can be waited for.
int lockWithin(int fd, int operation);

// How a lock that another program holds is met (lock rule 5): within the action's budget, only
// tried, or however long (a file of the routine's own just made, which only a clearing trying it
// may hold for an instant).
enum class Wait { WithinBudget, Never, Always };
// The one lock step of every writer and clearing: the exclusive lock of the file open as `fd`, then
// lock rule 4's look at `path`. 0; EBUSY where another program holds it; ESTALE where the name no
// longer leads to it.
int lockNamed(int fd, const QByteArray& path, Wait wait);

// A file locked (exclusive) by a save or a clearing, or why not.
struct Locked {
    // OutOfOrder: another program holds a file the caller may only try (lock rule 1); the caller lets
    // go of its hold and starts again.
    enum class State { Held, Missing, Busy, Failed, AlreadyHeld, OutOfOrder };
    State state = State::Missing;
    Descriptor fd;          // Held: open and locked; Busy: open, another program's to lock
    bool readable = false;  // Held: opened for reading (a file the user may only write is not)
    struct stat st {};      // Held, Busy, AlreadyHeld, OutOfOrder: the file, as it is once locked
    int error = 0;          // Failed: the system's error number, or 0 and `refusal`
    QString refusal;
};
// Who opens, and so how its lock is met (lock rule 5): a save, which reads the file (one the user
// may write but not read is locked all the same), or the clearing, which may write it back.
enum class Opening { ToSave, ToClear };
// What the caller's hold makes of the file a name leads to, told from the opened descriptor: one it
// holds already (not locked again: a second lock would wait for the first), one after every file it
// holds in the order of lock rule 1 (waited for), or one before (only tried).
enum class InHold { Held, InOrder, OutOfOrder };
using HoldOf = std::function<InHold(const struct stat&)>;
// Opens the file `path` names itself (no link) and locks it as `how` and `inHold` say (no hold: in
// order). A name that leads to another file once the lock is had (the file replaced, or put aside
// by a start, meanwhile) is opened again (lock rule 4); one that leads nowhere any more is a
// missing file.
Locked openLocked(const QByteArray& path, Opening how, const HoldOf& inHold = {});
// Waits, within the action's budget, until no other program holds the file `path` names, holding
// nothing of it after: the wait of a save that let go of its hold (lock rule 1).
void waitUntilFree(const QByteArray& path);

// The one removal of a file of the routine's own (an unfinished file, a copy): the file open as `fd`
// at `path` goes, unless a running save or clearing holds it. Whether it went.
bool removeUnheld(const QByteArray& path, int fd);

// Gives the file `from` the name `to` only if no file holds it: 0, EEXIST, or another error number.
// A disk that renames only by replacing and takes no second name (a memory stick's FAT) gets the
// name claimed first (step N2).
int renameNoReplace(const QByteArray& from, const QByteArray& to);
// Tests make the disk refuse the no-replace rename and second names, as such a stick does.
void setNoReplaceRefusedForTests(bool refused);
// Step N2: gives the file `from` the first of the names nameAt(0), nameAt(1), … that no file
// holds. 0 or the error number; `taken` gets the name taken, or the last one tried.
int renameToFirstFree(const QByteArray& from, const std::function<QString(int)>& nameAt, QString& taken);

// Makes a file of the routine's own beside `target`, with `ending`, owner-only until its maker
// gives it its permissions (invariant 5), and locked for as long as it is open, so that a clearing
// leaves it (lock rule 6). The descriptor, or -1 with errno set.
int makeOwnFile(const QByteArray& target, const char* ending, QByteArray& name);
// A first file's permissions (invariant 5): 0666 less the umask.
mode_t firstFileMode();

// Gives the file `from` a fresh name of the routine's own beside `target`, with `ending`, one that no
// file holds. 0 or the error number; `name` gets the name taken.
int takeOwnName(const QByteArray& from, const QByteArray& target, const char* ending, QByteArray& name);

struct OwnName {
    QByteArray file;  // the name of the file it is named after
    bool isCopy;      // a whole copy of the file's old content, not an unfinished file
};
// "1.txt.~0k3f9a2.new" → {"1.txt", unfinished}; nullopt for every name the routine does not make.
std::optional<OwnName> ownNameOf(const QByteArray& name);

}  // namespace files::disk
