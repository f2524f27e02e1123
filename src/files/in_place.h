#pragma once
// The write of a file in its own place (invariant 8; steps P2 to P7 of whole_file.h): the writer's
// side of the copies and marks (copies.h). Internal to the file routine.
#include <sys/stat.h>

#include <QByteArray>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

#include "files/plain_file.h"
#include "platform/error.h"

namespace files::inplace {

// A new content on its way into a file written in its own place.
struct Write {
    QByteArray target;        // the file, as the system names it
    Descriptor file;          // open for writing, under the caller's lock (lock rule 1)
    struct stat locked {};    // the file as it was when its content was read
    QByteArray old;           // its content as readers see it, which a failed write puts back
    QByteArray earlierCopy;   // the copy that a killed write's mark names; it goes at step P7
    QByteArray earlierToken;  // that copy's token
    QByteArray copy;          // the copy of `old`: unfinished (P2) until named a copy (P3)
    QByteArray token;         // the copy's token
    Descriptor copyFile;      // open and locked
    const QByteArray* bytes = nullptr;
};

// Reads the content of the file `target` names, which the caller holds locked (exclusive) as `locked`,
// and writes the copy of it (step P2). Nothing of the file changes here.
// The name no longer leads to the locked file (only a hand that ignores the lock renames it): the
// caller reads and builds again.
struct Moved {};
std::variant<Write, Moved, ui::Error> copyOldContent(const QByteArray& target, int locked,
                                                     const QByteArray& bytes);
// Steps P3 to P7 (keepCopy, writeMarked, removeWritesCopies): the new content over the old, behind
// the copy and the mark. Nothing once it is on the disk, else why not (invariant 4 tells what every
// name then reads). Closes what copyOldContent opened.
std::optional<ui::Error> writeNewContent(Write& w);

}  // namespace files::inplace
