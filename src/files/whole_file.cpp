#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <variant>

#include "files/copies.h"
#include "files/disk.h"
#include "files/in_place.h"
#include "files/plain_file.h"
#include "platform/error.h"
#include "platform/program_folder.h"

namespace files {

namespace {

using namespace disk;

// Why a file in the way is not replaced, or "" when it may be.
QString refusal(const QByteArray& target, const struct stat& old) {
    if (QString what = notAPlainFile(old.st_mode); !what.isEmpty()) return what;
    // A file marked read-only stays as it is, also for an administrator, whom the rename would
    // otherwise let replace it; so does a file of someone else's that this user may not write,
    // though the folder would let the rename replace it.
    if (!(old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return QStringLiteral("файл только для чтения");
    if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM))
        return ui::systemReason(EACCES);
    return {};
}

// A new content that replaces the file: written into a file beside it, not yet in its place.
struct Replacement {
    QByteArray temporary;  // the new content's file
    Descriptor fd;         // open and locked: once renamed, the lock of the file under the name
    // The copy that the mark of a killed write in place names, on the file this one replaces.
    std::optional<copies::MarkedCopy> replacedCopy;
};

// One file of a save, reached by one or more of the caller's names.
struct Group {
    QByteArray target;                // as the system names it, through no link
    QByteArray missingAt;             // a file not there: where it would be, through no linked folder
    Locked lock;                      // from before its read until the save ends
    std::vector<std::size_t> names;   // the caller's files that lead to it, in the caller's order
    std::optional<QByteArray> bytes;  // the new content its names built, or were given
    // Its write, from the write aside to the rename or the write in place.
    std::variant<std::monostate, Replacement, inplace::Write> write;
    std::optional<ui::Error> failure;  // its write's, without the caller's name
    bool moved = false;                // the name no longer leads to the file read: read and build again

    bool exists() const { return missingAt.isEmpty(); }
    bool sameFile(const struct stat& st) const {
        return exists() && lock.state != Locked::State::Failed && disk::sameFile(lock.st, st);
    }
};

// One of the caller's files.
struct Job {
    QString path;
    const QByteArray* bytes = nullptr;                                             // a whole new content, or
    const std::function<std::optional<QByteArray>(const Read&)>* build = nullptr;  // one built from it
    bool createFolder = false;
    FileReader::Marked marked = FileReader::Marked::ReadsAsItsCopy;
};

void discard(Replacement& r) {
    // Removed while still locked, so no clearing takes it for a leftover of its own.
    ::unlink(r.temporary.constData());
    r.fd.reset();
}

// Where the content of the locked file `fd` (`st`, opened as `name`) is read from: the file, or the
// copy its mark names; a mark whose copy is not to be had leaves it unreadable, or read as it lies, as
// `marked` says.
copies::Content contentAsMarked(int fd, const struct stat& st, const QByteArray& name,
                                FileReader::Marked marked) {
    copies::Content content = copies::contentOf(fd, st, name);
    if (content.fd < 0 && marked == FileReader::Marked::AsItLiesWithoutCopy) return {fd, 0, st.st_size, {}};
    return content;
}

// What the group's file holds, read through its lock, as a reader reads it. Its failure names no file:
// each of the caller's names takes it under its own.
Read readHeld(const Group& g, FileReader::Marked marked) {
    using State = Locked::State;
    Read r;
    r.exists = g.exists();
    const Locked& l = g.lock;
    if (!r.exists) return r;
    if (l.state == State::Busy) {
        r.failure.emplace(ui::busyReason(), ui::Error::Kind::Busy);
    } else if (l.state == State::Failed) {
        r.failure.emplace(l.refusal.isEmpty() ? ui::systemReason(l.error) : l.refusal);
    } else if (!l.readable) {
        r.failure.emplace(ui::systemReason(EACCES));
    } else {
        const copies::Content content = contentAsMarked(l.fd.get(), l.st, g.target, marked);
        const Descriptor copy(content.fd != l.fd.get() ? content.fd : -1);
        int failed = 0;
        std::optional<QByteArray> bytes;
        if (!content.failure) bytes = readToEnd(content.fd, content.offset, content.size, failed);
        if (content.failure)
            r.failure.emplace(content.failure->reason());
        else if (!bytes)
            r.failure.emplace(readFailure(failed));
        else
            r.bytes = *std::move(bytes);
    }
    return r;
}

// Writes aside what the group's write needs before it touches the file: the new content into a
// temporary file beside it, or, for a file written in its own place, a copy of its old content. The
// temporary file gets the old file's owner, group, mode and access list, or a first file's
// permissions, before its first byte.
void writeAside(Group& g, const QString& given, bool createFolder) {
    const QByteArray& bytes = *g.bytes;
    const Locked& l = g.lock;
    if (l.state == Locked::State::Busy) {
        g.failure.emplace(ui::busyReason(), ui::Error::Kind::Busy);
        return;
    }
    if (l.state == Locked::State::Failed) {
        g.failure.emplace(l.refusal.isEmpty() ? writeFailure(l.error) : l.refusal);
        return;
    }
    struct stat old {};
    if (g.exists()) {
        if (::fstat(l.fd.get(), &old) != 0) {
            g.failure.emplace(writeFailure(errno));
            return;
        }
        if (const QString refused = refusal(g.target, old); !refused.isEmpty()) {
            g.failure.emplace(refused);
            return;
        }
    } else if (const QString folder = QFileInfo(given).absolutePath();
               createFolder && !QDir(folder).exists() && !QDir().mkpath(folder)) {
        g.failure.emplace(QStringLiteral("не удалось создать папку «%1»").arg(ui::shownPath(folder)));
        return;
    }
    const auto inPlace = [&] {
        std::variant<inplace::Write, inplace::Moved, ui::Error> aside =
            inplace::copyOldContent(g.target, l.fd.get(), bytes);
        if (auto* w = std::get_if<inplace::Write>(&aside)) g.write = std::move(*w);
        if (auto* e = std::get_if<ui::Error>(&aside)) g.failure = *e;
        g.moved = std::holds_alternative<inplace::Moved>(aside);
    };
    // A file with several names is written in its own place, so that every name keeps it.
    if (g.exists() && old.st_nlink > 1) return inPlace();
    Replacement r;
    r.fd.reset(makeOwnFile(g.target, kNewEnding, r.temporary));
    if (!r.fd.isOpen()) {
        g.failure.emplace(folderFailure(QFile::decodeName(g.target), errno));
        return;
    }
    // Only an administrator may give a file to another user: a file of someone else's (or of a group
    // this user is not in) that the user may write is written in its own place, so it stays theirs
    // and everyone who could reach it still can.
    if (!givePermissions(r.fd.get(), g.target, g.exists() ? &old : nullptr)) {
        discard(r);
        return inPlace();
    }
    if (const int error = writeAt(r.fd.get(), bytes, 0)) {
        g.failure.emplace(writeFailure(error));
        discard(r);
        return;
    }
    if (g.exists()) r.replacedCopy = copies::copyMarkedIn(l.fd.get(), old, g.target);
    g.write = std::move(r);
}

// Some file systems report a full disk only when the data reaches it: the flush and the close are
// checked too, and only then does the new file take the old one's place by a rename, under the old
// file's lock, and only while the name still leads to the file the content was built from; a file
// that was not there is made by a rename that replaces nothing. Its lock stays on a second
// descriptor, and is the new file's lock once it is renamed.
void putInPlace(Group& g, Replacement& r) {
    int error = flush(r.fd.get());
    if (!error) {
        const int locked = ::fcntl(r.fd.get(), F_DUPFD_CLOEXEC, 0);
        if (locked < 0) {
            error = errno;
        } else {
            const int closed = ::close(r.fd.release());
            r.fd.reset(locked);
            if (closed != 0 && errno != EINTR) error = errno;
        }
    }
    if (!error && g.exists() && !stillNamed(g.target, g.lock.fd.get())) {
        g.moved = true;
    } else if (!error && g.exists()) {
        while (::rename(r.temporary.constData(), g.target.constData()) != 0)
            if (errno != EINTR) {
                error = errno;
                break;
            }
    } else if (!error) {
        error = renameNoReplace(r.temporary, g.target);
        // Another program made the file meanwhile: this content was built from none.
        if (error == EEXIST) {
            error = 0;
            g.moved = true;
        }
    }
    if (error || g.moved) {
        discard(r);
        if (error) g.failure.emplace(writeFailure(error));
    }
}

void putInPlace(Group& g) {
    if (auto* w = std::get_if<inplace::Write>(&g.write)) g.failure = inplace::writeNewContent(*w);
    if (auto* r = std::get_if<Replacement>(&g.write)) putInPlace(g, *r);
}

bool renamed(const Group& g) {
    const auto* r = std::get_if<Replacement>(&g.write);
    return r && r->fd.isOpen() && !g.failure && !g.moved;
}

// Each folder that took a new file by a rename is flushed once, after all its renames. A flush that
// fails fails every file of that folder: its new content may not outlive a power cut. A file written
// in its own place was flushed whole where it lies.
void flushFolders(std::vector<std::unique_ptr<Group>>& groups) {
    std::vector<QByteArray> folders;
    for (const auto& g : groups)
        if (renamed(*g) && std::find(folders.begin(), folders.end(), folderOf(g->target)) == folders.end())
            folders.push_back(folderOf(g->target));
    for (const QByteArray& folder : folders)
        if (const int error = flushFolder(folder))
            for (const auto& g : groups)
                if (renamed(*g) && folderOf(g->target) == folder) g->failure.emplace(writeFailure(error));
}

// Every write aside first (or the old content into its copy), then each put in place: the flushes
// are the slow part and need not wait for each other, so each file runs on a thread of its own, the
// first on this one. Then the folders' flushes, and the copies of the files replaced.
void writeGroups(std::vector<std::unique_ptr<Group>>& groups, const std::vector<Job>& jobs) {
    std::vector<Group*> open;
    for (const auto& g : groups) {
        if (!g->bytes) continue;
        const bool createFolder = std::any_of(g->names.begin(), g->names.end(),
                                              [&](std::size_t i) { return jobs[i].createFolder; });
        writeAside(*g, jobs[g->names.front()].path, createFolder);
        if (!std::holds_alternative<std::monostate>(g->write)) open.push_back(g.get());
    }
    std::vector<std::thread> threads;
    for (std::size_t k = 1; k < open.size(); ++k) {
        try {
            threads.emplace_back([g = open[k]] { putInPlace(*g); });
        } catch (const std::system_error&) {
            // No thread to be had: this file waits its turn here.
            putInPlace(*open[k]);
        }
    }
    if (!open.empty()) putInPlace(*open.front());
    for (std::thread& t : threads) t.join();
    flushFolders(groups);
    // A replaced file's copy goes only once the rename is on the disk.
    for (const auto& g : groups)
        if (const auto* r = std::get_if<Replacement>(&g->write); r && renamed(*g) && r->replacedCopy)
            copies::removeCopyWithToken(r->replacedCopy->path, r->replacedCopy->token);
}

// One hold of the files of `names` (indices into `jobs`): each file locked, read, built and written
// as whole_file.h tells. Fills in the outcome of each name; returns the names whose file changed
// before its write, to be read and built again.
std::vector<std::size_t> saveOnce(const std::vector<Job>& jobs, const std::vector<std::size_t>& names,
                                  std::vector<std::optional<ui::Error>>& outcomes) {
    struct Name {
        std::size_t job;
        QByteArray target;
        std::optional<struct stat> st;  // the file it leads to, before the lock
    };
    std::vector<Name> resolved;
    std::vector<std::unique_ptr<Group>> groups;
    for (const std::size_t i : names) {
        QByteArray target = QFile::encodeName(jobs[i].path);
        if (const int error = resolveLinks(target)) {
            auto g = std::make_unique<Group>();
            g->target = target;
            g->lock.state = Locked::State::Failed;
            g->lock.refusal = ui::systemReason(error);
            g->names.push_back(i);
            groups.push_back(std::move(g));
            continue;
        }
        struct stat st {};
        resolved.push_back(
            {i, target, ::stat(target.constData(), &st) == 0 ? std::optional(st) : std::nullopt});
    }
    // In one order for every program, so that two saves of the same files (lists joined crosswise by
    // hard links, in two program folders) never each hold one the other waits for: the files there
    // by their devices and inodes, then those not there yet, which no lock is waited for.
    std::stable_sort(resolved.begin(), resolved.end(), [](const Name& a, const Name& b) {
        if (a.st.has_value() != b.st.has_value()) return a.st.has_value();
        return a.st && std::pair(a.st->st_dev, a.st->st_ino) < std::pair(b.st->st_dev, b.st->st_ino);
    });
    const auto holding = [&](const struct stat& st) -> Group* {
        for (const auto& g : groups)
            if (g->sameFile(st)) return g.get();
        return nullptr;
    };
    const auto joinMissing = [&](const Name& n) {
        const QByteArray at = realFolder(folderOf(n.target)) + '/' + nameOf(n.target);
        for (const auto& g : groups)
            if (g->missingAt == at) return g->names.push_back(n.job);
        auto g = std::make_unique<Group>();
        g->target = n.target;
        g->missingAt = at;
        g->names.push_back(n.job);
        groups.push_back(std::move(g));
    };
    for (const Name& n : resolved) {
        if (Group* g = n.st ? holding(*n.st) : nullptr) {
            g->names.push_back(n.job);
            continue;
        }
        Locked l = openLocked(n.target, Opening::ToSave,
                              [&](const struct stat& st) { return holding(st) != nullptr; });
        if (l.state == Locked::State::AlreadyHeld) {
            holding(l.st)->names.push_back(n.job);
        } else if (l.state == Locked::State::Missing) {
            joinMissing(n);
        } else {
            auto g = std::make_unique<Group>();
            g->target = n.target;
            g->lock = std::move(l);
            g->names.push_back(n.job);
            groups.push_back(std::move(g));
        }
    }
    // Each name's content is built in the caller's order, each from what the one before it on the
    // same file built, or from what the file holds.
    std::vector<std::pair<std::size_t, Group*>> order;
    for (const auto& g : groups) {
        std::sort(g->names.begin(), g->names.end());
        for (const std::size_t i : g->names) order.emplace_back(i, g.get());
    }
    std::sort(order.begin(), order.end());
    std::map<Group*, Read> held;
    for (const auto& [i, g] : order) {
        const Job& job = jobs[i];
        if (job.bytes) {
            g->bytes = *job.bytes;
            continue;
        }
        Read now;
        if (g->bytes) {
            now.exists = true;
            now.bytes = *g->bytes;
        } else {
            if (!held.count(g)) held[g] = readHeld(*g, job.marked);
            now = held[g];
            if (now.failure) now.failure = ui::Error(job.path, now.failure->reason(), now.failure->kind());
        }
        try {
            if (std::optional<QByteArray> built = (*job.build)(now)) g->bytes = *std::move(built);
        } catch (const ui::Error& e) {
            outcomes[i] = e;
        }
    }
    writeGroups(groups, jobs);
    std::vector<std::size_t> again;
    for (const auto& g : groups)
        for (const std::size_t i : g->names) {
            if (g->moved) {
                outcomes[i].reset();
                again.push_back(i);
            } else if (!outcomes[i] && g->failure) {
                outcomes[i].emplace(jobs[i].path, g->failure->reason(), g->failure->kind());
            }
        }
    std::sort(again.begin(), again.end());
    return again;
    // Each file's lock goes with its group, now that every write is done.
}

// Saves the files of `jobs`, holding each hold as saveOnce does, again for the files another
// program made or replaced before their write, a few times at most: such a file is then busy.
std::vector<std::optional<ui::Error>> save(const std::vector<Job>& jobs) {
    std::vector<std::optional<ui::Error>> outcomes(jobs.size());
    std::vector<std::size_t> names(jobs.size());
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = i;
    constexpr int kHolds = 8;
    for (int hold = 0; hold < kHolds && !names.empty(); ++hold) names = saveOnce(jobs, names, outcomes);
    for (const std::size_t i : names)
        outcomes[i].emplace(jobs[i].path, ui::busyReason(), ui::Error::Kind::Busy);
    return outcomes;
}

}  // namespace

FileReader::FileReader(const QString& path, Marked marked) : path_(path) {
    const QByteArray name = QFile::encodeName(path);
    // A name that leads to another file once the file is locked (replaced whole while this reader
    // waited for a save of it, or while it opened it, its old self marked and its copy gone with it)
    // is opened again: the reader reads what the name holds now. A few times at most, for names that
    // keep changing.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0) {
            source_.reset();
            fd_.reset();
            failure_.reset();
        }
        open(name, marked);
        if (!fd_.isOpen() || stillLeadsTo(name, fd_.get())) return;
    }
}

void FileReader::fail(const QString& reason, ui::Error::Kind kind) {
    failure_.emplace(path_, reason, kind);
}

void FileReader::open(const QByteArray& name, Marked marked) {
    int error = 0;
    QString refusal;
    fd_.reset(openPlainFile(name, O_RDONLY, error, refusal));
    if (!fd_.isOpen()) {
        // A path through a plain file names no file either.
        if (error == ENOENT || error == ENOTDIR)
            exists_ = false;
        else
            fail(error ? ui::systemReason(error) : refusal);
        return;
    }
    // A save holds the file from the read its content is built from to the end of its write. The file
    // is looked at again once locked: a write in place that the lock waited for changed its length.
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) {
        fail(readFailure(errno));
    } else if (lockWithin(fd_.get(), LOCK_SH) != 0) {
        fail(ui::busyReason(), ui::Error::Kind::Busy);
    } else if (::fstat(fd_.get(), &st) != 0) {
        fail(readFailure(errno));
    } else {
        const copies::Content content = contentAsMarked(fd_.get(), st, name, marked);
        if (content.failure) return fail(content.failure->reason());
        // The copy is the reader's own to close; the file is read through fd_ itself.
        if (content.fd != fd_.get()) source_.reset(content.fd);
        at_ = content.offset;
        size_ = content.size;
    }
}

FileReader::~FileReader() = default;

int FileReader::sourceFd() const {
    return source_.isOpen() ? source_.get() : fd_.get();
}

qint64 FileReader::read(char* into, qint64 capacity) {
    if (!fd_.isOpen() || failure_) return -1;
    qint64 done = 0;
    while (done < capacity) {
        const ssize_t n = ::pread(sourceFd(), into + done, size_t(capacity - done), off_t(at_));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(readFailure(errno));
            return -1;
        }
        if (n == 0) break;
        done += n;
        at_ += n;
    }
    return done;
}

Read readWholeFile(const QString& path) {
    FileReader file(path);
    Read r{file.exists(), {}, file.failure()};
    if (!file.exists() || r.failure) return r;
    // The size the system gives, then whatever the file grew by while it was read.
    int error = 0;
    if (std::optional<QByteArray> bytes = readToEnd(file.sourceFd(), file.at_, file.size_, error))
        r.bytes = *std::move(bytes);
    else
        r.failure.emplace(path, readFailure(error));
    return r;
}

std::optional<ui::Error> writeWholeFile(const QString& path, const QByteArray& bytes) {
    return writeWholeFiles({{path, bytes}}).front();
}

std::vector<std::optional<ui::Error>> writeWholeFiles(const std::vector<WholeFile>& files) {
    std::vector<Job> jobs;
    for (const WholeFile& f : files) jobs.push_back({f.path, &f.bytes, nullptr, f.createFolder});
    return save(jobs);
}

std::vector<std::optional<ui::Error>> saveFiles(const std::vector<FileToSave>& files) {
    std::vector<Job> jobs;
    for (const FileToSave& f : files) jobs.push_back({f.path, nullptr, &f.build, f.createFolder, f.marked});
    return save(jobs);
}

void setFlushForTests(int (*flush)(int fd)) {
    setFlushCall(flush);
}

QString backupName(const QString& path, int n) {
    return QFile::decodeName(backupNameOf(QFile::encodeName(path), n));
}

// The content goes whole into a temporary file of the writer's own, locked and flushed; only then
// is that file given the first free name, by a call that never replaces a file.
NewFile writeNewWholeFile(const std::function<QString(int)>& nameAt, const QByteArray& bytes,
                          const QString& like) {
    NewFile made{nameAt(0), {}};
    const auto failed = [&](const QString& reason) {
        made.failure.emplace(made.path, reason);
        return made;
    };
    QByteArray temporary;
    const Descriptor fd(makeOwnFile(QFile::encodeName(made.path), kNewEnding, temporary));
    if (!fd.isOpen()) return failed(folderFailure(made.path, errno));
    // A file kept for another keeps who may read it, before it holds a byte: a backup of the student
    // base is as private as the base was.
    struct stat original {};
    const bool hasOriginal = !like.isEmpty() && ::stat(QFile::encodeName(like).constData(), &original) == 0;
    (void)givePermissions(fd.get(), QFile::encodeName(like), hasOriginal ? &original : nullptr);
    int error = writeAt(fd.get(), bytes, 0);
    if (!error) error = flush(fd.get());
    if (!error) error = renameToFirstFree(temporary, nameAt, made.path);
    // Locked until it has its name, so that no clearing takes it for a killed save's file.
    if (error != 0) {
        ::unlink(temporary.constData());
        return failed(writeFailure(error));
    }
    // The new name is an entry of its folder: it is on the disk once the folder is. One that may not
    // be goes again, so that the next try takes the same name instead of making a second copy.
    error = flushFolder(folderOf(QFile::encodeName(made.path)));
    if (error && stillNamed(QFile::encodeName(made.path), fd.get()))
        ::unlink(QFile::encodeName(made.path).constData());
    return error ? failed(writeFailure(error)) : made;
}

}  // namespace files
