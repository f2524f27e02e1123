#include "files/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <map>
#include <set>

#include "files/copies.h"
#include "files/disk.h"
#include "files/plain_file.h"
#include "files/whole_file.h"
#include "platform/program_folder.h"

namespace files {

namespace {

using namespace disk;
using namespace copies;

// The copy back into its file, or removed, or left, as settleCopy tells. The caller holds the file,
// open for writing and locked; `st` is it.
void putBackOrRemove(int file, const struct stat& st, const QByteArray& name, const Copy& copy) {
    // Its maker still runs where it holds the copy.
    if (lockNamed(copy.fd.get(), copy.path, Wait::Never) != 0 || !isOwnCopy(copy, name, st)) return;
    const std::optional<Mark> mark = markOf(file, st.st_size);
    if (mark && mark->token == copy.head.token) {
        // Put back only whole (invariant 6), wherever the folder went.
        int error = 0;
        if (const std::optional<QByteArray> old = copy.content(error); old && rewrite(file, *old) == 0)
            unlinkCopy(copy.path);
        return;
    }
    // A copy that a mark still names, its head changed since, stays (invariant 6); so does one
    // outdated by a later mark whose own copy is not whole, which leaves this one the only old
    // content there is.
    if (mark && (nameOf(mark->copy) == nameOf(copy.path) || !copyNamedBy(*mark, name).copy.fd.isOpen()))
        return;
    // No mark names it: it goes (invariant 6), unless its file was replaced since (R6,
    // invariant 7).
    if (sameFile(st, copy.head.file)) unlinkCopy(copy.path);
}

// Step C2 for one copy left beside its file, as invariant 6 says, only trying the file's lock
// (lock rule 5). What is no copy of this routine's making (no head) is left alone.
void settleCopy(const QByteArray& given) {
    const QByteArray path = fromRoot(given);
    const std::optional<OwnName> own = ownNameOf(nameOf(path));
    if (!own || !own->isCopy) return;
    const Copy copy = openCopy(path);
    if (!copy.fd.isOpen()) return;  // none of this routine's making: left alone
    const QByteArray name = folderOf(path) + '/' + own->file;
    const Locked file = openLocked(name, Opening::ToClear);
    if (file.state == Locked::State::Held) putBackOrRemove(file.fd.get(), file.st, name, copy);
}

// Step C3 for the mark on the file `file` (`st`, at `name`, held as the clearing holds it), whose
// copy may lie anywhere. True where that copy is gone or not whole (and none that cannot be read
// may be it): the caller puts the file aside (C4).
bool markLeavesNoContent(int file, const struct stat& st, const QByteArray& name) {
    const std::optional<Mark> mark = markOf(file, st.st_size);
    if (!mark) return false;
    const Found found = copyNamedBy(*mark, name);
    if (found.copy.fd.isOpen()) {
        putBackOrRemove(file, st, name, found.copy);
        return false;
    }
    // A copy that could not be read may read at the next try: the file waits for it.
    return !found.error;
}

// Step C5 for the note at `notePath`: its copy settled as C2, and the note removed once the copy is
// gone from beside its file, which is there (not a stick that is away, nor its empty mount point).
// What is no such note is left alone.
void settleNote(const QByteArray& notePath) {
    struct stat st {};
    if (::lstat(notePath.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return;
    const QByteArray copy = linkText(notePath).value_or(QByteArray());
    if (copy.isEmpty()) return;
    // A note (whole_file.h's WORDS) is what noteOf makes of its copy.
    const std::optional<OwnName> own = ownNameOf(nameOf(copy));
    if (!copy.startsWith('/') || nameOf(copy) != nameOf(notePath) || !own || !own->isCopy ||
        noteOf(copy) != realFolder(folderOf(notePath)) + '/' + nameOf(notePath))
        return;
    settleCopy(copy);
    // The copy is gone from beside its file, which is there: settled. A folder that is away (a memory
    // stick, a network share), or the empty mount point it leaves, holds no such file, and the note
    // waits for the start that finds the folder again.
    const QByteArray file = folderOf(copy) + '/' + own->file;
    if (::lstat(copy.constData(), &st) != 0 && errno == ENOENT && ::lstat(file.constData(), &st) == 0)
        ::unlink(notePath.constData());
}

// Step C1 for one unfinished file, unless its save runs still: it holds the file's lock.
bool removeUnfinished(const QByteArray& path) {
    const Descriptor fd = openPlain(path, O_RDONLY | O_NOFOLLOW);
    return fd.isOpen() && removeUnheld(path, fd.get());
}

void clearFolder(const QByteArray& folder, const std::set<QByteArray>& names) {
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return;
    std::vector<QByteArray> copies;
    bool removed = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<OwnName> own = ownNameOf(entry->d_name);
        if (!own) continue;
        const QByteArray path = folder + '/' + entry->d_name;
        // A copy proves by its head that it is the routine's own, whatever file it was taken of (an
        // export into this folder too); an unfinished file is known only by the file it is named
        // after.
        // A backup is made under its file's first backup name, whatever name it takes in the end
        // (step N1).
        const bool ofBackup = own->file.endsWith(".bak") && names.count(own->file.chopped(4));
        if (own->isCopy)
            copies.push_back(path);
        else if (names.count(own->file) || ofBackup)
            removed = removeUnfinished(path) || removed;
    }
    ::closedir(dir);
    for (const QByteArray& copy : copies) settleCopy(copy);
    if (removed) (void)flushFolder(folder);
}

// Step C4: a file whose mark leaves no content to read goes beside its name, as its bytes lie,
// under the first free backup name, its lock held throughout (invariant 2): a save that waited for
// it finds the name free and makes the file anew, with the permissions of the file put aside
// (invariant 5). The backup's name, or nothing.
std::optional<QByteArray> putAside(const QByteArray& name) {
    const Locked held = openLocked(name, Opening::ToClear);
    const struct stat& st = held.st;
    const Descriptor& file = held.fd;
    // A name replaced meanwhile is another file's.
    if (held.state != Locked::State::Held || !markLeavesNoContent(file.get(), st, name) ||
        !stillNamed(name, file.get()))
        return std::nullopt;
    QString backup;
    if (st.st_nlink > 1) {
        // Its other names keep the file, and their saves write into it: the bytes are written
        // anew (N1 to N3), and this name alone goes.
        int error = 0;
        const std::optional<QByteArray> bytes = readAt(file.get(), 0, st.st_size, error);
        const QString given = QFile::decodeName(name);
        if (!bytes) return std::nullopt;
        const NewFile aside = writeNewWholeFile([&](int n) { return backupName(given, n); }, *bytes, given);
        if (aside.failure) return std::nullopt;
        backup = aside.path;
        if (::unlink(name.constData()) != 0) {
            ::unlink(QFile::encodeName(backup).constData());
            return std::nullopt;
        }
    } else if (renameToFirstFree(
                   name, [&](int n) { return backupName(QFile::decodeName(name), n); }, backup)) {
        return std::nullopt;
    }
    // Done, whether or not the folder's flush is: the name is free now, and the start says so.
    (void)flushFolder(folderOf(name));
    return QFile::encodeName(backup);
}

// Named as the operator knows the file: beside the name given, where the file lies there.
QString asGiven(const QString& given, const QByteArray& name, const QByteArray& path) {
    const QByteArray givenName = QFile::encodeName(given);
    const bool sameFolder =
        nameOf(givenName) == nameOf(name) && realFolder(folderOf(givenName)) == folderOf(name);
    return QFile::decodeName(sameFolder ? folderOf(givenName) + '/' + nameOf(path) : path);
}

}  // namespace

std::vector<SetAsideFile> clearLeftovers(const QStringList& files) {
    // Each folder is read once, for all the files that lie in it.
    std::map<QByteArray, std::set<QByteArray>> folders;
    std::vector<std::pair<QString, QByteArray>> marked;  // each of `files` as given, and where it lies
    for (const QString& given : files) {
        QByteArray file = QFile::encodeName(given);
        // A backup is made beside the name as given, also where that name is a link to a file elsewhere.
        folders[realFolder(folderOf(file))].insert(nameOf(file));
        if (resolveLinks(file) != 0) continue;
        const QByteArray folder = realFolder(folderOf(file));
        folders[folder].insert(nameOf(file));
        marked.emplace_back(given, folder + '/' + nameOf(file));
    }
    for (const auto& [folder, names] : folders) clearFolder(folder, names);
    // A file still marked has its copy elsewhere (step C3): a killed save through another name of
    // it, in another program folder; or none is left (C4).
    std::vector<SetAsideFile> setAside;
    for (const auto& [given, name] : marked) {
        const std::optional<QByteArray> backup = putAside(name);
        if (!backup) continue;
        SetAsideFile aside{given, asGiven(given, name, *backup), {}};
        for (const QByteArray& copy : copiesBeside(name)) aside.copies << asGiven(given, name, copy);
        setAside.push_back(std::move(aside));
    }
    return setAside;
}

void clearNotedCopies() {
    const QByteArray program = realFolder(QFile::encodeName(ui::programFolder()));
    DIR* dir = ::opendir(program.constData());
    if (!dir) return;
    std::vector<QByteArray> notes;
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<OwnName> own = ownNameOf(entry->d_name);
        if (own && own->isCopy && (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN))
            notes.push_back(program + '/' + entry->d_name);
    }
    ::closedir(dir);
    for (const QByteArray& note : notes) settleNote(note);
}

}  // namespace files
