#pragma once
// The copy of a file's old content that a write in place keeps beside it, and the mark it leaves on
// the file while it writes: their format, how a reader finds the content through them, and the
// removals every side takes. The writer (in_place), the reader and the saves (whole_file) and the
// clearing (leftovers) share it; whole_file.h states the protocol. Internal to the file routine.
#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "files/plain_file.h"
#include "platform/error.h"

namespace files::copies {

// The mark (whole_file.h's WORDS), past the end of both the old and the new content.
struct Mark {
    QByteArray copy;   // the path of the copy it names
    QByteArray token;  // the token of that copy
};
QByteArray markFor(const QByteArray& copy, const QByteArray& token);
// The mark at the end of the open file of `size` bytes, if it bears one.
std::optional<Mark> markOf(int fd, qint64 size);

// A copy's head (whole_file.h's WORDS).
struct Head {
    QByteArray token;
    struct stat file {};  // the device and inode of the file it was taken of
    qint64 length = 0;    // the content's length and checksum
    QByteArray checksum;
    qint64 size = 0;  // the head's own length: the content follows
};
QByteArray headFor(const QByteArray& token, const struct stat& file, const QByteArray& content);
QByteArray newToken();

// A copy of the routine's own, open for reading; not open when what lies at the path is none.
struct Copy {
    Descriptor fd;
    QByteArray path;
    Head head;

    // The whole content, as its head says it was written; nullopt where it is not (cut, changed), or
    // where it could not be read (`error` set).
    std::optional<QByteArray> content(int& error) const;
};
// `error` gets why what lies at the path could not be opened or its head read, where something lies
// there: such a copy may still be the only whole old content, and is neither taken as gone nor read.
Copy openCopy(const QByteArray& path, int* error = nullptr);

// The copy a mark names, with its whole content: under its name beside the file read through `name`
// (where it lies, or where it came with its folder when that was moved or copied), else where the
// mark says.
struct Found {
    Copy copy;  // open: the copy, whole
    QByteArray content;
    int error = 0;         // a copy holding the token could not be read
    QByteArray errorPath;  // what lies where it could not be read
};
Found copyNamedBy(const Mark& mark, const QByteArray& name);
// Why the content of a file is not to be had: the copy that holds it cannot be read. The copy is
// named, for it is the one file whose repair or removal ends this.
QString unreadableCopy(const Found& found);

// Whether `copy` is the own copy (whole_file.h's WORDS) of the file `file` written through `name`.
bool isOwnCopy(const Copy& copy, const QByteArray& name, const struct stat& file);

// A path as every mark and every clearing names a copy: from the root, through no linked folder.
QByteArray fromRoot(const QByteArray& path);

// The note of a copy (whole_file.h's WORDS): its path in the program folder; "" for a copy in the
// program folder or in its data folder, whose every copy the start settles.
QByteArray noteOf(const QByteArray& copy);
// Step P3's note, made once the copy is whole under its name, and on the disk before the file bears
// its mark (P4). Where none can be made (a program folder on a read-only disk) the copy is still
// found through the mark by whoever writes the file next, and meanwhile every reader reads it.
void makeNote(const QByteArray& copy);
// A copy goes with its note: the one step every removal of a copy takes, once its caller has checked
// that it may go.
void unlinkCopy(const QByteArray& path);
// Removes the copy at `path` if `stale` says so of its head, unless a running save or clearing holds
// it. The caller holds the file's lock, or the file is replaced and no one can put anything back into
// it.
void removeUnheldCopyIf(const QByteArray& path, const std::function<bool(const Head&)>& stale);
// Removes the copy at `copyPath`, with its note, if it holds `token`, unless a running save or
// clearing holds it.
void removeCopyWithToken(const QByteArray& copyPath, const QByteArray& token);

// The file back to the content `content`, whole: written and flushed, then cut to its length. 0 or
// the error number.
int rewrite(int fd, const QByteArray& content);

// The copy that a mark on the file `fd` (`st`, at `path`) names, if it bears one and the copy is
// the file's own copy: the one a save that replaces the file whole drops at step R6, when nothing
// can be put back into a file that no name leads to. Until then the save holds the old file's lock,
// so that a reader that has it open reads the copy first; a reader that comes later finds the name
// replaced and opens it again (lock rule 4).
struct MarkedCopy {
    QByteArray path, token;
};
std::optional<MarkedCopy> copyMarkedIn(int fd, const struct stat& st, const QByteArray& path);

// Where a reader finds the content of a file it opened and locked (shared).
struct Content {
    int fd = -1;        // the file itself, or the copy of its old content (then the reader's to close)
    qint64 offset = 0;  // where the content starts in it
    qint64 size = 0;    // its length as the system tells it
    // The file bears a mark and that copy cannot be read, or holds no whole content (fd is -1).
    std::optional<ui::Error> failure;
    bool copyGone = false;  // the failure is a copy that is not there or not whole, not an unreadable one
};
// A marked file reads as the copy it names (invariant 1). `name` is the path it was opened by,
// beside which the copy lies when its folder has moved.
Content contentOf(int fd, const struct stat& st, const QByteArray& name);

// The copies of the routine's own left beside the file at `name`, under its name ("<name>.~….old").
std::vector<QByteArray> copiesBeside(const QByteArray& name);

}  // namespace files::copies
