#include "files/disk.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>  // renameat2
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "files/waits.h"
#include "platform/error.h"
#include "platform/program_folder.h"

namespace files::disk {

namespace {
constexpr int kRandomDigits = 7;  // a 32-bit number in base 36
constexpr char kAccessList[] = "system.posix_acl_access";
std::atomic<int (*)(int)> flushCall{&::fsync};
std::atomic<void (*)(int)> permissionStep{nullptr};

void permissionStepTaken(int fd) {
    if (void (*const step)(int) = permissionStep.load()) step(fd);
}

int openRetried(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
}  // namespace

QString readFailure(int error) {
    return QStringLiteral("ошибка чтения: %1").arg(ui::systemReason(error));
}

QString writeFailure(int error) {
    return QStringLiteral("ошибка записи: %1").arg(ui::systemReason(error));
}

QString folderFailure(const QString& path, int error) {
    const QString folder = QFileInfo(path).absolutePath();
    const QString name = QDir(folder) == QDir(ui::programFolder())
                             ? QStringLiteral("папка программы")
                             : QStringLiteral("папка «%1»").arg(ui::shownPath(folder));
    switch (error) {
        case EACCES:
        case EPERM:
            return name + QStringLiteral(" недоступна для записи");
        case EROFS:
            return name + QStringLiteral(" на диске только для чтения");
        case ENOENT:
        case ENOTDIR:
            return name + QStringLiteral(" не найдена");
        default:
            return QStringLiteral("файл не создаётся в папке: %1").arg(ui::systemReason(error));
    }
}

namespace {
// An access list as the system keeps it in its attribute: a version, then entries of a tag, the
// permissions and a user or group.
struct Entry {
    quint16 tag, perm;
    quint32 id;
};
enum : quint16 {
    kOwnerEntry = 1,
    kUserEntry = 2,
    kGroupEntry = 4,
    kNamedGroup = 8,
    kMask = 0x10,
    kOthers = 0x20
};
constexpr quint32 kListVersion = 2;
constexpr quint32 kNoId = 0xFFFFFFFF;

std::vector<Entry> entriesOf(const QByteArray& list) {
    std::vector<Entry> entries;
    quint32 version = 0;
    if (list.size() < 4 || (list.size() - 4) % qsizetype(sizeof(Entry)) != 0) return entries;
    std::memcpy(&version, list.constData(), 4);
    if (version != kListVersion) return entries;
    entries.resize(std::size_t(list.size() - 4) / sizeof(Entry));
    std::memcpy(entries.data(), list.constData() + 4, entries.size() * sizeof(Entry));
    return entries;
}

QByteArray listOf(const std::vector<Entry>& entries) {
    QByteArray list(4 + qsizetype(entries.size() * sizeof(Entry)), Qt::Uninitialized);
    std::memcpy(list.data(), &kListVersion, 4);
    std::memcpy(list.data() + 4, entries.data(), entries.size() * sizeof(Entry));
    return list;
}

// The original's list (`entries`, or its mode's three where it has none), narrowed as invariant 5
// says for a new file that is not the original owner's, or not in its group. Named users keep what
// the original's mask let them have; the mask lets them have it and no more.
struct Narrowed {
    bool named = false;                    // the list names users (or groups), so the file needs it
    mode_t withList = 0, withoutList = 0;  // the mode beside the list, and where the disk keeps none
};
Narrowed narrow(std::vector<Entry>& entries, mode_t mode, uid_t owner, bool ownerKept, bool groupKept) {
    if (entries.empty())
        entries = {{kOwnerEntry, quint16((mode >> 6) & 7), kNoId},
                   {kGroupEntry, quint16((mode >> 3) & 7), kNoId},
                   {kOthers, quint16(mode & 7), kNoId}};
    quint16 mask = 7, ownerPerm = 0, groupPerm = 0, othersPerm = 0;
    for (const Entry& e : entries)
        if (e.tag == kMask) mask = e.perm;
    std::vector<Entry> kept;
    for (Entry e : entries) {
        switch (e.tag) {
            case kOwnerEntry:
                ownerPerm = e.perm;
                break;
            case kGroupEntry:
                e.perm = groupPerm = groupKept ? quint16(e.perm & mask) : 0;
                break;
            case kOthers:
                othersPerm = e.perm;
                break;
            case kUserEntry:
                if (!ownerKept && e.id == owner) continue;
                e.perm &= mask;
                break;
            case kNamedGroup:
                if (!groupKept) continue;
                e.perm &= mask;
                break;
            default:
                continue;  // the mask, made again below
        }
        kept.push_back(e);
    }
    if (!ownerKept) kept.push_back({kUserEntry, ownerPerm, quint32(owner)});
    Narrowed n;
    quint16 groupClass = groupPerm;
    for (const Entry& e : kept)
        if (e.tag == kUserEntry || e.tag == kNamedGroup) {
            n.named = true;
            groupClass |= e.perm;
        }
    if (n.named) kept.push_back({kMask, groupClass, kNoId});
    std::sort(kept.begin(), kept.end(),
              [](const Entry& x, const Entry& y) { return std::pair(x.tag, x.id) < std::pair(y.tag, y.id); });
    entries = kept;
    // The sticky bit stays; set-user and set-group go with the owner and group.
    const mode_t plain = (mode & 01000) | mode_t(ownerPerm) << 6 | othersPerm;
    n.withoutList = plain | mode_t(groupPerm) << 3;
    n.withList = plain | mode_t(n.named ? groupClass : groupPerm) << 3;
    return n;
}

// The backup that stands in for the original of a first file at `name` (invariant 5): the last of
// its backups in a row from the first backup name on, which a start that put the file aside under
// the first free one left there (or the last backup made of it). Its path and state, or nothing.
std::optional<std::pair<QByteArray, struct stat>> standIn(const QByteArray& name) {
    std::optional<std::pair<QByteArray, struct stat>> last;
    for (int n = 0; n < 1 << 20; ++n) {
        const QByteArray backup = backupNameOf(name, n);
        struct stat st {};
        if (::lstat(backup.constData(), &st) != 0) break;
        if (S_ISREG(st.st_mode))
            last.emplace(backup, st);
        else
            last.reset();
    }
    return last;
}
}  // namespace

QByteArray backupNameOf(const QByteArray& file, int n) {
    return n == 0 ? file + ".bak" : file + '.' + QByteArray::number(n) + ".bak";
}

bool givePermissions(int fd, const QByteArray& original, const struct stat* given, int originalFd) {
    if (!given) {
        // A backup stands in for a first file's original (invariant 5).
        if (auto aside = original.isEmpty() ? std::nullopt : standIn(original)) {
            // Its owner's reading and writing added (invariant 5): a backup marked read-only would
            // otherwise make a file no later save may replace.
            aside->second.st_mode |= S_IRUSR | S_IWUSR;
            (void)givePermissions(fd, aside->first, &aside->second);
            return true;
        }
        (void)::fchmod(fd, firstFileMode());
        permissionStepTaken(fd);
        return true;
    }
    const struct stat& old = *given;
    // In invariant 5's order, each step no more open than the original: the owner and group while
    // their bits are empty still; then the access list, which sets the mode's bits as the
    // original's are, or the removal of one the folder gave the new file, whose mask the mode's
    // group bits would otherwise widen; the mode, special bits and all, last.
    struct stat now {};
    if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid))
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, uid_t(-1), old.st_gid);
    const bool seen = ::fstat(fd, &now) == 0;
    const bool ownerKept = seen && now.st_uid == old.st_uid, groupKept = seen && now.st_gid == old.st_gid;
    permissionStepTaken(fd);
    // From the locked original itself where the caller has it open: its name may lead elsewhere now.
    const auto readList = [&](void* into, size_t capacity) {
        return originalFd >= 0 ? ::fgetxattr(originalFd, kAccessList, into, capacity)
                               : ::getxattr(original.constData(), kAccessList, into, capacity);
    };
    const ssize_t size = readList(nullptr, 0);
    const bool none = size < 0 && errno == ENODATA;
    QByteArray list;
    if (size > 0) {
        list.resize(size);
        const ssize_t n = readList(list.data(), size_t(list.size()));
        list.resize(n > 0 ? n : 0);
    }
    // A list that cannot be read leaves the file without group bits: they may be its mask.
    bool listed = size <= 0 || !list.isEmpty();
    mode_t mode = old.st_mode & 07777, withoutList = mode & 07707;
    if (listed && (!ownerKept || !groupKept)) {
        std::vector<Entry> entries = entriesOf(list);
        listed = list.isEmpty() || !entries.empty();
        const Narrowed narrowed = narrow(entries, mode, old.st_uid, ownerKept, groupKept);
        list = narrowed.named ? listOf(entries) : QByteArray();
        mode = narrowed.withList;
        if (listed) withoutList = narrowed.withoutList;
    }
    if (listed && !list.isEmpty()) {
        listed = ::fsetxattr(fd, kAccessList, list.constData(), size_t(list.size()), 0) == 0;
    } else if (none || !listed || !ownerKept || !groupKept) {
        // The list its folder gave the new file goes: its mask would take the mode's group bits.
        if (::fremovexattr(fd, kAccessList) != 0 && errno != ENODATA && errno != EOPNOTSUPP) listed = false;
    }
    permissionStepTaken(fd);
    (void)::fchmod(fd, listed ? mode : withoutList);
    permissionStepTaken(fd);
    return ownerKept && groupKept;
}

int flush(int fd) {
    while (flushCall.load()(fd) != 0) {
        if (errno == EINTR) continue;
        return errno == EINVAL ? 0 : errno;
    }
    return 0;
}

void setFlushCall(int (*call)(int fd)) {
    flushCall = call ? call : &::fsync;
}

void setPermissionStepForTests(void (*step)(int fd)) {
    permissionStep = step;
}

int flushFolder(const QByteArray& folder) {
    const int fd = openRetried(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return errno == EACCES ? 0 : errno;
    const int error = flush(fd);
    ::close(fd);
    return error;
}

int makeFolder(const QByteArray& folder) {
    struct stat st {};
    if (::stat(folder.constData(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const QByteArray parent = folderOf(folder);
    if (parent != folder)
        if (const int error = makeFolder(parent)) return error;
    if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST) return errno;
    return flushFolder(parent);
}

QByteArray folderOf(const QByteArray& file) {
    const qsizetype slash = file.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : file.left(slash);
}

QByteArray nameOf(const QByteArray& file) {
    return file.mid(file.lastIndexOf('/') + 1);
}

QByteArray realFolder(const QByteArray& folder) {
    char* real = ::realpath(folder.constData(), nullptr);
    if (!real) return folder;
    QByteArray result(real);
    std::free(real);
    return result;
}

// Its text is read as the system reads it: from the folder the link really lies in, so ".." after a
// linked folder leads where the system goes. A link that leads nowhere names the file to be made.
int resolveLinks(QByteArray& file) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(file.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            // The new file is made in the folder where the file really lies.
            if (hops > 0) file = realFolder(folderOf(file)) + '/' + nameOf(file);
            return 0;
        }
        const std::optional<QByteArray> text = linkText(file);
        if (!text) return 0;
        file = text->startsWith('/') ? *text : realFolder(folderOf(file)) + '/' + *text;
    }
    return ELOOP;
}

std::optional<QByteArray> linkText(const QByteArray& path) {
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), text.data(), size_t(text.size()));
    if (n < 0) return std::nullopt;
    text.resize(n);
    return text;
}

int renameRetried(const QByteArray& from, const QByteArray& to) {
    while (::rename(from.constData(), to.constData()) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool stillNamed(const QByteArray& path, int fd) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::lstat(path.constData(), &named) == 0 &&
           sameFile(open, named);
}

bool stillLeadsTo(const QByteArray& path, int fd) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::stat(path.constData(), &named) == 0 && sameFile(open, named);
}

int writeAt(int fd, const QByteArray& bytes, qint64 offset) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

std::optional<QByteArray> readAt(int fd, qint64 offset, qint64 size, int& error) {
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            return std::nullopt;
        }
        if (n == 0) break;
        done += n;
    }
    bytes.resize(done);
    return bytes;
}

std::optional<QByteArray> readToEnd(int fd, qint64 offset, qint64 size, int& error) {
    std::optional<QByteArray> bytes = readAt(fd, offset, size, error);
    while (bytes && bytes->size() >= size) {
        constexpr qint64 kMore = 64 * 1024;
        const std::optional<QByteArray> more = readAt(fd, offset + bytes->size(), kMore, error);
        if (!more) return std::nullopt;
        bytes->append(*more);
        if (more->size() < kMore) break;
    }
    return bytes;
}

int cut(int fd, qint64 size) {
    while (::ftruncate(fd, off_t(size)) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

int lockWithin(int fd, int operation) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    const auto giveUp = start + fileWaitLeft();
    auto pause = microseconds(200);
    int result = 0;
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) break;  // a disk without locks
        if (steady_clock::now() >= giveUp) {
            result = EBUSY;
            break;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, duration_cast<microseconds>(milliseconds(10)));
    }
    fileWaited(steady_clock::now() - start);
    return result;
}

namespace {
// lockWithin without waiting: the clearing only tries (lock rule 5).
int lockNow(int fd, int operation) {
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? EBUSY : 0;  // a disk without locks
    }
    return 0;
}
}  // namespace

int lockNamed(int fd, const QByteArray& path, Wait wait) {
    int busy = 0;
    if (wait == Wait::WithinBudget)
        busy = lockWithin(fd, LOCK_EX);
    else if (wait == Wait::Never)
        busy = lockNow(fd, LOCK_EX);
    else
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    if (busy) return EBUSY;
    return stillNamed(path, fd) ? 0 : ESTALE;
}

namespace {
// The file `path` names itself (no link), opened as `flags` say to be locked; one opened read-only
// that the user may only write is opened for writing, which takes a lock all the same (`readable`
// tells which).
int openToLock(const QByteArray& path, int flags, int& error, QString& refusal, bool& readable) {
    int fd = openPlainFile(path, flags | O_NOFOLLOW, error, refusal);
    readable = fd >= 0;
    if (fd < 0 && error == EACCES && flags == O_RDONLY)
        fd = openPlainFile(path, O_WRONLY | O_NOFOLLOW, error, refusal);
    return fd;
}
}  // namespace

Locked openLocked(const QByteArray& path, Opening how, const HoldOf& inHold) {
    using State = Locked::State;
    Locked l;
    const auto failed = [&l](int error, const QString& refusal = {}) {
        l.state = error == ENOENT || error == ENOTDIR ? State::Missing : State::Failed;
        l.error = error;
        l.refusal = refusal;
        return std::move(l);
    };
    const int flags = how == Opening::ToSave ? O_RDONLY : O_RDWR;
    // A name that keeps changing is another program at it: opened again as lock rule 4 says.
    const auto giveUp = std::chrono::steady_clock::now() + fileWaitLeft();
    for (int attempt = 0;; ++attempt) {
        int error = 0;
        QString refusal;
        Descriptor fd(openToLock(path, flags, error, refusal, l.readable));
        if (!fd.isOpen()) return failed(error, refusal);
        if (::fstat(fd.get(), &l.st) != 0) return failed(errno);
        const InHold place = inHold ? inHold(l.st) : InHold::InOrder;
        if (place == InHold::Held) {
            l.state = State::AlreadyHeld;
            return l;
        }
        const bool wait = how == Opening::ToSave && place == InHold::InOrder;
        const int locked = lockNamed(fd.get(), path, wait ? Wait::WithinBudget : Wait::Never);
        if (locked == ESTALE) {
            // The clearing only tries (lock rule 5): a few times.
            if (attempt < 3 || (how == Opening::ToSave && std::chrono::steady_clock::now() < giveUp))
                continue;
            l.state = State::Busy;
            return l;
        }
        if (locked) {
            l.state = place == InHold::OutOfOrder ? State::OutOfOrder : State::Busy;
            // Kept open, so that the caller may tell another name of it from its device and inode.
            if (l.state == State::Busy) l.fd = std::move(fd);
            return l;
        }
        // Looked at again: a write in place that the lock waited for changed its length.
        if (::fstat(fd.get(), &l.st) != 0) return failed(errno);
        l.state = State::Held;
        l.fd = std::move(fd);
        return l;
    }
}

void waitUntilFree(const QByteArray& path) {
    int error = 0;
    QString refusal;
    bool readable = false;
    Descriptor fd(openToLock(path, O_RDONLY, error, refusal, readable));
    // The lock goes with the descriptor.
    if (fd.isOpen()) (void)lockWithin(fd.get(), LOCK_EX);
}

bool removeUnheld(const QByteArray& path, int fd) {
    return lockNamed(fd, path, Wait::Never) == 0 && ::unlink(path.constData()) == 0;
}

namespace {
std::atomic<bool> noReplaceRefused{false};

// Step N2's claim: an exclusive create, which no two programs win, then the rename over it while it
// is locked, so that a reader or a save that meets the empty file finds the new one once it has the
// lock (lock rule 4).
int renameOverClaim(const QByteArray& from, const QByteArray& to) {
    const int claim = openRetried(to.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (claim < 0) return errno;
    const Descriptor held(claim);
    // Another program's save that locked the empty file first may have made the name its own.
    if (lockNamed(claim, to, Wait::Always) == ESTALE) return EEXIST;
    const int error = renameRetried(from, to);
    if (error && stillNamed(to, claim)) ::unlink(to.constData());
    return error;
}
}  // namespace

void setNoReplaceRefusedForTests(bool refused) {
    noReplaceRefused = refused;
}

// A disk whose system renames only with replacing takes a second name (a hard link) the same way; one
// that takes neither (FAT) gets the name claimed first.
int renameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (!noReplaceRefused) {
        int result;
        do {
            result = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
        } while (result != 0 && errno == EINTR);
        if (result == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
        do {
            result = ::link(from.constData(), to.constData());
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            ::unlink(from.constData());
            return 0;
        }
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
    }
    return renameOverClaim(from, to);
}

int renameToFirstFree(const QByteArray& from, const std::function<QString(int)>& nameAt, QString& taken) {
    // Far more names than any folder holds files, so that a scheme that repeats itself still ends.
    constexpr int kNames = 1 << 20;
    int error = EEXIST;
    for (int n = 0; n < kNames && error == EEXIST; ++n) {
        taken = nameAt(n);
        error = renameNoReplace(from, QFile::encodeName(taken));
    }
    return error;
}

namespace {
// From the system's source each time, so that a process and the copy of it that a fork made never
// pick the same names.
QByteArray freshOwnName(const QByteArray& target, const char* ending) {
    return target + ".~" +
           QByteArray::number(QRandomGenerator::system()->generate(), 36).rightJustified(kRandomDigits, '0') +
           ending;
}
}  // namespace

// A file the clearing removed between its making and its locking is given up for another name.
int makeOwnFile(const QByteArray& target, const char* ending, QByteArray& name) {
    for (int attempt = 0;; ++attempt) {
        name = freshOwnName(target, ending);
        const int fd = openRetried(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST && attempt < 16) continue;
            return -1;
        }
        // A disk without locks keeps the file unlocked; a clearing there takes only unlockable files.
        if (lockNamed(fd, name, Wait::Always) == 0) return fd;
        ::close(fd);
        if (attempt >= 16) {
            errno = ENOENT;
            return -1;
        }
    }
}

mode_t firstFileMode() {
    // Read where the system tells it without changing it (Linux 4.7 on); else set and set back.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    bool found = false;
    if (status.open(QIODevice::ReadOnly))
        for (QByteArray line; !found && !(line = status.readLine()).isEmpty();)
            if (line.startsWith("Umask:")) mask = mode_t(line.mid(6).trimmed().toUInt(&found, 8));
    if (!found) {
        mask = ::umask(022);
        ::umask(mask);
    }
    return 0666 & ~mask;
}

int takeOwnName(const QByteArray& from, const QByteArray& target, const char* ending, QByteArray& name) {
    int error = EEXIST;
    for (int attempt = 0; attempt < 16 && error == EEXIST; ++attempt) {
        name = freshOwnName(target, ending);
        error = renameNoReplace(from, name);
    }
    return error;
}

std::optional<OwnName> ownNameOf(const QByteArray& name) {
    const bool isCopy = name.endsWith(kOldEnding);
    if (!isCopy && !name.endsWith(kNewEnding)) return std::nullopt;
    const QByteArray stem = name.chopped(int(sizeof kNewEnding) - 1);
    // ".~" and the digits, after a name of at least one character.
    const qsizetype mark = stem.size() - kRandomDigits - 2;
    if (mark < 1 || stem[mark] != '.' || stem[mark + 1] != '~') return std::nullopt;
    for (qsizetype i = mark + 2; i < stem.size(); ++i) {
        const char c = stem[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) return std::nullopt;
    }
    return OwnName{stem.left(mark), isCopy};
}

}  // namespace files::disk
