#pragma once
// The clearing of what killed saves left: steps C1 to C5 of whole_file.h, under lock rules 5 and 6.
#include <QString>
#include <QStringList>
#include <vector>

namespace files {

// A file put aside (step C4): `backup` holds its bytes as they lay. `copies` are the copies of an
// old content still left beside it (cut, changed or taken of another file), which may hold the only
// intact old content there is.
struct SetAsideFile {
    QString file, backup;
    QStringList copies;
};

// Steps C1 to C4 for `files`, in the folder of each name as given and, through its links, where it
// really lies: unfinished files named after them or their first backup names ("1.txt.~0k3f9a2.new",
// "2.xml.bak.~0k3f9a2.new"), every copy of the routine's making there ("out.xml.~0k3f9a2.old"), and
// the copy a mark on one of `files` names wherever it lies. Returns the files put aside. Nothing
// else is touched, nor what a running save holds (lock rule 6). Quiet: what cannot be cleared stays
// for the next time.
std::vector<SetAsideFile> clearLeftovers(const QStringList& files);

// Step C5: settles the copies that the program folder's notes lead to.
void clearNotedCopies();

}  // namespace files
