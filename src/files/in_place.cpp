#include "files/in_place.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <utility>

#include "files/copies.h"
#include "files/disk.h"

namespace files::inplace {

namespace {

using namespace disk;
using namespace copies;

// Step P7 for the copies taken of the file `file` beside the name it is written through, left by
// earlier saves that were killed or could not remove them. The caller holds the file's lock and the
// file bears no mark (invariant 6).
void removeCopiesTakenOf(const QByteArray& target, const struct stat& file) {
    for (const QByteArray& copy : copiesBeside(target))
        removeUnheldCopyIf(copy, [&](const Head& head) { return sameFile(head.file, file); });
}

// Step P7 for this write's own copy and the one that a killed write's mark named; the caller holds
// the file's lock, and the file bears no mark now (invariant 6).
void removeWritesCopies(Write& w) {
    unlinkCopy(w.copy);
    if (!w.earlierCopy.isEmpty()) removeCopyWithToken(w.earlierCopy, w.earlierToken);
}

// Step P3; the ".old" name is one that no file held.
int keepCopy(Write& w) {
    if (const int error = flush(w.copyFile.get())) return error;
    QByteArray copy;
    if (const int error = takeOwnName(w.copy, fromRoot(w.target), kOldEnding, copy)) return error;
    w.copy = copy;
    if (const int error = flushFolder(folderOf(copy))) return error;
    makeNote(copy);
    return 0;
}

// Room for the longer content and the mark, taken first where the disk can, so a full disk refuses
// it before a byte of the file changes.
int reserve(int fd, qint64 from, qint64 to) {
    if (to <= from || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(from), off_t(to - from)) == 0) return 0;
    return errno == EOPNOTSUPP || errno == ENOSYS || errno == EINTR ? 0 : errno;
}

// Steps P4 to P6, between keepCopy (P3) and the removals of P7.
std::optional<ui::Error> writeMarked(Write& w) {
    const int file = w.file.get();
    if (const int error = keepCopy(w)) {
        unlinkCopy(w.copy);
        return ui::Error(writeFailure(error));
    }
    const qint64 before = w.locked.st_size;
    const QByteArray mark = markFor(w.copy, w.token);
    const qint64 markAt = std::max<qint64>(before, w.bytes->size());
    int error = reserve(file, before, markAt + mark.size());
    if (!error) error = writeAt(file, mark, markAt);
    if (!error) error = flush(file);
    if (error) {
        // Back to the file as it was found, an earlier mark and all.
        if (cut(file, before) == 0 && flush(file) == 0) unlinkCopy(w.copy);
        return ui::Error(writeFailure(error));
    }
    // P5 is on the disk before P6's cut takes the mark away: a power cut in between leaves the
    // mark, and the file reads as its old content (invariant 1).
    error = writeAt(file, *w.bytes, 0);
    if (!error) error = flush(file);
    if (!error) error = cut(file, w.bytes->size());
    if (error) {
        // The file still bears the mark: the old content goes back at once; if even that fails,
        // every name reads the copy through the mark (invariant 1) until a save or a start (C2).
        if (rewrite(file, w.old) == 0) removeWritesCopies(w);
        return ui::Error(writeFailure(error));
    }
    // Only the cut may not be on the disk: the copy stays for the start (step P6), and meanwhile
    // every name reads the new content (invariant 4).
    if ((error = flush(file))) return ui::Error(writeFailure(error));
    // Step P7. No mark names any copy now, so none left behind (a disk that refuses the removal)
    // can undo this save (invariant 6).
    removeWritesCopies(w);
    removeCopiesTakenOf(w.target, w.locked);
    return std::nullopt;
}

}  // namespace

std::variant<Write, Moved, ui::Error> copyOldContent(const QByteArray& target, int locked,
                                                     const QByteArray& bytes) {
    Write w;
    w.target = target;
    w.bytes = &bytes;
    int error = 0;
    // Written through a descriptor of its own, under the lock the caller holds (invariant 2,
    // lock rule 3).
    QString refusal;
    w.file.reset(openPlainFile(target, O_RDWR | O_NOFOLLOW, error, refusal));
    if (!w.file.isOpen()) return ui::Error(refusal.isEmpty() ? writeFailure(error) : refusal);
    struct stat held {};
    if (::fstat(w.file.get(), &w.locked) != 0 || ::fstat(locked, &held) != 0)
        return ui::Error(writeFailure(errno));
    // Only a hand that ignores the lock renames a file meanwhile: the content was built from
    // another file (invariant 3).
    if (!sameFile(w.locked, held)) return Moved{};
    // A marked file's content is the copy's (whole_file.h's WORDS). A copy that cannot be read
    // fails the save and stays (invariant 6); where it is gone, the file is taken as it lies, mark
    // and all, so that a failed save leaves it as found.
    std::optional<QByteArray> old;
    if (const std::optional<Mark> mark = markOf(w.file.get(), w.locked.st_size)) {
        Found found = copyNamedBy(*mark, target);
        if (found.error) return ui::Error(unreadableCopy(found));
        if (found.copy.fd.isOpen()) {
            old = std::move(found.content);
            if (isOwnCopy(found.copy, target, w.locked)) {
                w.earlierCopy = found.copy.path;
                w.earlierToken = found.copy.head.token;
            }
        }
    }
    if (!old) old = readAt(w.file.get(), 0, w.locked.st_size, error);
    if (!old) return ui::Error(readFailure(error));
    w.old = *std::move(old);
    // Whoever may read the file may read its copy (invariant 5), to read through it or put it back
    // after a kill.
    w.copyFile.reset(makeOwnFile(target, kNewEnding, w.copy));
    if (!w.copyFile.isOpen()) return ui::Error(folderFailure(QFile::decodeName(target), errno));
    (void)givePermissions(w.copyFile.get(), target, &w.locked, w.file.get());
    w.token = newToken();
    if (const int written = writeAt(w.copyFile.get(), headFor(w.token, w.locked, w.old) + w.old, 0)) {
        ::unlink(w.copy.constData());
        return ui::Error(writeFailure(written));
    }
    return w;
}

std::optional<ui::Error> writeNewContent(Write& w) {
    std::optional<ui::Error> failure = writeMarked(w);
    w.copyFile.reset();
    w.file.reset();
    return failure;
}

}  // namespace files::inplace
