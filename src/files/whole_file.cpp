#include "files/whole_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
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
#include "files/waits.h"
#include "platform/error.h"
#include "platform/program_folder.h"

namespace files {

namespace {

using namespace disk;

// Why a file in the way is not replaced, or "" when it may be.
QString refusal(const QByteArray& target, const struct stat& old) {
    if (QString what = notAPlainFile(old.st_mode); !what.isEmpty()) return what;
    // Refused (invariant 8), though the rename would let an administrator replace a read-only file,
    // and anyone replace another's file in a folder they may write.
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

// One of the caller's names, as the system reaches it: through every link, not through the last name.
struct Name {
    std::size_t job;    // the caller's file it is the name of
    QByteArray target;  // through no link
};

// One file of a save, reached by one or more of the caller's names.
struct Group {
    QByteArray target;                // as the system names it, through no link
    QByteArray missingAt;             // a file not there: where it would be, through no linked folder
    Locked lock;                      // from before its read until the save ends (lock rule 1)
    std::vector<Name> names;          // the caller's names that lead to it, in the caller's order
    std::optional<QByteArray> bytes;  // the new content its names built, or were given
    // Its write, from the write aside to the rename or the write in place.
    std::variant<std::monostate, Replacement, inplace::Write> write;
    std::optional<ui::Error> failure;  // its write's, without the caller's name
    bool moved = false;                // a name no longer leads to the file read: read and build again

    bool exists() const { return missingAt.isEmpty(); }
    // Told from a descriptor opened after this file was opened here, locked or found busy: while it
    // is open, no other file can have its device and inode.
    bool sameFile(const struct stat& st) const {
        return exists() && lock.fd.isOpen() && disk::sameFile(lock.st, st);
    }
    // Every name still leads to the locked file (invariant 3): a hand that ignores the lock may have
    // moved one.
    bool stillNamed() const {
        return std::all_of(names.begin(), names.end(),
                           [&](const Name& n) { return disk::stillNamed(n.target, lock.fd.get()); });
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
// copy its mark names; a mark whose copy is gone or not whole leaves it unreadable, or read as it
// lies, as `marked` says. A copy that is there but cannot be read leaves it unreadable either way.
copies::Content contentAsMarked(int fd, const struct stat& st, const QByteArray& name,
                                FileReader::Marked marked) {
    copies::Content content = copies::contentOf(fd, st, name);
    if (content.copyGone && marked == FileReader::Marked::AsItLiesWithoutCopy) return {fd, 0, st.st_size, {}};
    return content;
}

// What the group's file holds, read through its lock (lock rule 3) as a reader reads it. Its
// failure names no file: each of the caller's names takes it under its own.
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

// Step R2, or P2 (copyOldContent) for a file written in its own place: what the group's write needs
// before it touches the file. The temporary file gets its permissions before its first byte
// (invariant 5).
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
               createFolder && makeFolder(QFile::encodeName(folder)) != 0) {
        g.failure.emplace(QStringLiteral("не удалось создать папку «%1»").arg(ui::shownPath(folder)));
        return;
    }
    const auto inPlace = [&] {
        if (!g.stillNamed()) {
            g.moved = true;
            return;
        }
        std::variant<inplace::Write, inplace::Moved, ui::Error> aside =
            inplace::copyOldContent(g.target, l.fd.get(), bytes);
        if (auto* w = std::get_if<inplace::Write>(&aside)) g.write = std::move(*w);
        if (auto* e = std::get_if<ui::Error>(&aside)) g.failure = *e;
        g.moved = std::holds_alternative<inplace::Moved>(aside);
    };
    // A file with several names is written in its own place (invariant 8).
    if (g.exists() && old.st_nlink > 1) return inPlace();
    Replacement r;
    r.fd.reset(makeOwnFile(g.target, kNewEnding, r.temporary));
    if (!r.fd.isOpen()) {
        g.failure.emplace(folderFailure(QFile::decodeName(g.target), errno));
        return;
    }
    // A file whose new one cannot be given its owner and group (only an administrator gives files
    // away) is written in its own place instead (invariant 8).
    if (!givePermissions(r.fd.get(), g.target, g.exists() ? &old : nullptr, g.exists() ? l.fd.get() : -1)) {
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

// Steps R3 and R4. Some file systems report a full disk only when the data reaches it: the close is
// checked as well as the flush. The lock stays on a second descriptor, and is the new file's lock
// once it is renamed (lock rule 1).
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
    if (!error && g.exists() && !g.stillNamed()) {
        g.moved = true;
    } else if (!error && g.exists()) {
        error = renameRetried(r.temporary, g.target);
    } else if (!error) {
        error = renameNoReplace(r.temporary, g.target);
        // Another program made the file meanwhile: this content was built from none (step R4).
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

// Step R5: each folder that took a new file by a rename is flushed once, after all its renames. A
// flush that fails fails every file of that folder (invariant 4). A file written in its own place
// was flushed whole where it lies.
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

// Every write aside first (steps R2, P2), then each put in place (R3 and R4, or P3 to P7): the
// flushes are the slow part and need not wait for each other, so each file runs on a thread of its
// own, the first on this one. Then R5 and R6.
void writeGroups(std::vector<std::unique_ptr<Group>>& groups, const std::vector<Job>& jobs) {
    std::vector<Group*> open;
    for (const auto& g : groups) {
        if (!g->bytes) continue;
        const bool createFolder = std::any_of(g->names.begin(), g->names.end(),
                                              [&](const Name& n) { return jobs[n.job].createFolder; });
        writeAside(*g, jobs[g->names.front().job].path, createFolder);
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
    // Step R6, only once the rename is on the disk (R5).
    for (const auto& g : groups)
        if (const auto* r = std::get_if<Replacement>(&g->write); r && renamed(*g) && r->replacedCopy)
            copies::removeCopyWithToken(r->replacedCopy->path, r->replacedCopy->token);
}

// A file's place in the order of lock rule 1.
using Key = std::pair<dev_t, ino_t>;
Key keyOf(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

// The files of one hold (steps R1, P1), from the first lock to the end of the last write.
struct Hold {
    std::vector<std::unique_ptr<Group>> groups;
    std::optional<Key> last;  // the file locked last, which comes after every other in the order

    Group* holding(const struct stat& st) const {
        for (const auto& g : groups)
            if (g->sameFile(st)) return g.get();
        return nullptr;
    }
    Group& add(const Name& n) {
        groups.push_back(std::make_unique<Group>());
        groups.back()->target = n.target;
        groups.back()->names.push_back(n);
        return *groups.back();
    }
};

// A name, and the file it led to when looked at: only where its lock comes in the order.
struct Looked {
    Name name;
    std::optional<Key> key;  // nothing: no file there
};

// Look (step R1): each name followed through its links, in the order of lock rule 1, those not
// there yet last. A name whose links go round in a circle fails here.
std::vector<Looked> look(const std::vector<Job>& jobs, const std::vector<std::size_t>& names, Hold& hold) {
    std::vector<Looked> looked;
    for (const std::size_t i : names) {
        Name n{i, QFile::encodeName(jobs[i].path)};
        if (const int error = resolveLinks(n.target)) {
            Group& g = hold.add(n);
            g.lock.state = Locked::State::Failed;
            g.lock.refusal = ui::systemReason(error);
            continue;
        }
        struct stat st {};
        looked.push_back(
            {n, ::stat(n.target.constData(), &st) == 0 ? std::optional(keyOf(st)) : std::nullopt});
    }
    std::stable_sort(looked.begin(), looked.end(), [](const Looked& a, const Looked& b) {
        if (a.key.has_value() != b.key.has_value()) return a.key.has_value();
        return a.key < b.key;
    });
    return looked;
}

// Lock in order (step R1): each name's file locked, or joined to the one of the hold it leads to,
// as invariant 3 and lock rule 4 tell it; a missing file joined to another name of the same place.
// A file out of order is only tried, and where another program holds it the hold lets go
// (lock rule 1): its name is returned, and nothing of the hold is read.
std::optional<QByteArray> lockInOrder(const std::vector<Looked>& looked, Hold& hold) {
    for (const Looked& l : looked) {
        const Name& n = l.name;
        Locked locked = openLocked(n.target, Opening::ToSave, [&](const struct stat& st) {
            if (hold.holding(st)) return InHold::Held;
            return hold.last && keyOf(st) < *hold.last ? InHold::OutOfOrder : InHold::InOrder;
        });
        switch (locked.state) {
            case Locked::State::OutOfOrder:
                return n.target;
            case Locked::State::AlreadyHeld:
                hold.holding(locked.st)->names.push_back(n);
                break;
            case Locked::State::Missing: {
                const QByteArray at = realFolder(folderOf(n.target)) + '/' + nameOf(n.target);
                const auto same = std::find_if(hold.groups.begin(), hold.groups.end(),
                                               [&](const auto& g) { return g->missingAt == at; });
                if (same != hold.groups.end())
                    (*same)->names.push_back(n);
                else
                    hold.add(n).missingAt = at;
                break;
            }
            default:
                if (locked.state == Locked::State::Held)
                    hold.last = std::max(hold.last, std::optional(keyOf(locked.st)));
                hold.add(n).lock = std::move(locked);
        }
    }
    return std::nullopt;
}

// Read and build (step R1): each name's content built in the caller's order, each from what the one
// before it on the same file built, or from what the file holds, read once through the hold's lock.
void readAndBuild(const std::vector<Job>& jobs, Hold& hold, std::vector<std::optional<ui::Error>>& outcomes) {
    std::vector<std::pair<std::size_t, Group*>> order;
    for (const auto& g : hold.groups)
        for (const Name& n : g->names) order.emplace_back(n.job, g.get());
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
}

// Each name's outcome under the caller's name; returns the names whose file changed before its write,
// to be read and built again.
std::vector<std::size_t> outcomesOf(const std::vector<Job>& jobs, const Hold& hold,
                                    std::vector<std::optional<ui::Error>>& outcomes) {
    std::vector<std::size_t> again;
    for (const auto& g : hold.groups)
        for (const Name& n : g->names) {
            if (g->moved) {
                outcomes[n.job].reset();
                again.push_back(n.job);
            } else if (!outcomes[n.job] && g->failure) {
                outcomes[n.job].emplace(jobs[n.job].path, g->failure->reason(), g->failure->kind());
            }
        }
    std::sort(again.begin(), again.end());
    return again;
}

// Saves the files of `jobs`: look, lock in order, read and build, write, one hold at a time. A hold
// that let go (lock rule 1), or whose files changed before their write, starts again with what it
// has not written, a few times at least, then while the action's wait lasts: only then is a file
// busy (invariant 3).
std::vector<std::optional<ui::Error>> save(const std::vector<Job>& jobs) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::optional<ui::Error>> outcomes(jobs.size());
    std::vector<std::size_t> names(jobs.size());
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = i;
    constexpr int kFewHolds = 8;
    const Clock::time_point giveUp = Clock::now() + fileWaitLeft();
    for (int holds = 0; !names.empty(); ++holds) {
        if (holds >= kFewHolds) {
            if (fileWaitLeft() <= Clock::duration::zero() || Clock::now() >= giveUp) break;
            // Others are at these files: a moment for them, out of the action's one wait.
            constexpr auto kPause = std::chrono::milliseconds(2);
            std::this_thread::sleep_for(kPause);
            fileWaited(kPause);
        }
        Hold hold;
        if (const std::optional<QByteArray> heldElsewhere = lockInOrder(look(jobs, names, hold), hold)) {
            hold = {};
            waitUntilFree(*heldElsewhere);
            continue;
        }
        readAndBuild(jobs, hold, outcomes);
        writeGroups(hold.groups, jobs);
        names = outcomesOf(jobs, hold, outcomes);
        // Each file's lock goes with the hold, now that every write is done (lock rule 1).
    }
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
    // A save's hold is waited out (invariant 2, lock rules 3 and 5). The file is looked at again
    // once locked: a write in place that the lock waited for changed its length.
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

// Steps N1 to N3.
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
    // Its permissions before a byte (invariant 5): a backup of the student base is as private as
    // the base was.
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
    // Step N3: a name whose folder could not be flushed goes again, so that the next try takes the
    // same name instead of making a second copy.
    error = flushFolder(folderOf(QFile::encodeName(made.path)));
    if (error && stillNamed(QFile::encodeName(made.path), fd.get()))
        ::unlink(QFile::encodeName(made.path).constData());
    return error ? failed(writeFailure(error)) : made;
}

}  // namespace files
