// The one file routine in states a trusted editor meets: flushes that are cut short or fail, saves
// killed midway, files of other users, access lists, linked folders, pipes and files with several
// names.
#include "files/whole_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "common/text_file.h"
#include "files/disk.h"
#include "files/leftovers.h"
#include "files/waits.h"
#include "platform/error.h"
#include "platform/program_folder.h"
#include "support/child_process.h"
#include "support/flushes.h"
#include "support/held_file.h"
#include "support/outcome.h"
#include "support/program_folder.h"

using namespace files;

namespace {

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// What the writer flushed, in order: a file by its name, a folder by its path and "/" with whether
// one of the writer's temporary files was still in it.
std::mutex flushedMutex;
QStringList flushed;
std::atomic<int> fileFault{0}, folderFault{0}, interruptions{0};

int observedFlush(int fd) {
    QString seen = flushedName(fd);
    const bool folder = seen.endsWith(u'/');
    if (folder)
        for (const QString& name : entries(seen))
            if (name.endsWith(".new")) seen += " with " + name;
    {
        const std::lock_guard lock(flushedMutex);
        flushed << seen;
    }
    if (interruptions.fetch_sub(1) > 0) {
        errno = EINTR;
        return -1;
    }
    if (const int fault = folder ? folderFault.load() : fileFault.load()) {
        errno = fault;
        return -1;
    }
    return ::fsync(fd);
}

class WholeFileTest : public testing::Test {
protected:
    void SetUp() override {
        flushed.clear();
        fileFault = folderFault = interruptions = 0;
        setFlushForTests(&observedFlush);
        ui::setProgramFolder(folder.path());
    }
    void TearDown() override { setFlushForTests(nullptr); }

    ProgramFolder folder;
};

// Another program holding a file (its save in the file's own place, a reader): the read and the
// write in place fail as busy (whole_file.h's WORDS), and the waits of one action share one budget
// however many files it meets held (lock rule 5); the next action has a whole one again.
TEST_F(WholeFileTest, AHeldFileIsBusyAndTheWaitsOfOneActionShareOneBudget) {
    using std::chrono::milliseconds;
    const ShortFileWaits waits;
    folder.write("a.txt", "a\r\n");
    folder.write("b.txt", "b\r\n");
    ASSERT_EQ(::link(QFile::encodeName(folder.file("b.txt")).constData(),
                     QFile::encodeName(folder.file("b-link.txt")).constData()),
              0);
    std::vector<int> held;
    for (const char* name : {"a.txt", "b.txt"}) {
        held.push_back(::open(QFile::encodeName(folder.file(name)).constData(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
    }
    EXPECT_EQ(files::fileWaitLeft(), milliseconds(200));
    {
        const files::FileWaitScope action;
        Read read = readWholeFile(folder.file("a.txt"));
        EXPECT_EQ(read.bytes, QByteArray());
        EXPECT_EQ(reasonOf(read.failure), ui::busyReason());
        EXPECT_TRUE(read.failure && read.failure->busy());
        EXPECT_EQ(files::fileWaitLeft(), milliseconds(0));
        // Nothing left to wait: the next held file fails at once, and so does a write in place.
        read = readWholeFile(folder.file("b.txt"));
        EXPECT_EQ(read.bytes, QByteArray());
        EXPECT_EQ(reasonOf(read.failure), ui::busyReason());
        EXPECT_EQ(reasonOf(writeWholeFile(folder.file("b-link.txt"), "new\r\n")), ui::busyReason());
        EXPECT_EQ(folder.read("b.txt"), QByteArray("b\r\n"));
        // A file no longer held is read at once, budget or none.
        ::close(held[0]);
        read = readWholeFile(folder.file("a.txt"));
        EXPECT_EQ(read.bytes, QByteArray("a\r\n"));
        EXPECT_EQ(reasonOf(read.failure), "");
    }
    {
        const files::FileWaitScope next;
        EXPECT_EQ(files::fileWaitLeft(), milliseconds(200));
    }
    ::close(held[1]);
    EXPECT_TRUE(QFile::remove(folder.file("b-link.txt")));
}

// Two program folders whose lists are joined crosswise by hard links (X/a is Y/b, X/b is Y/a) save
// at the same instant. Each save takes its files' locks in the order of lock rule 1, whatever order
// it is given them in. Here the other program holds the later file of the two: X's save, given that
// file first, has already locked the earlier one while it waits, and is done once the other program
// lets go.
TEST_F(WholeFileTest, ASaveLocksItsFilesInTheOrderOfTheirInodesSoCrosswiseSavesNeverLockEachOtherOut) {
    setFlushForTests(nullptr);
    QDir(folder.path()).mkpath("x");
    QDir(folder.path()).mkpath("y");
    folder.write("x/a.txt", "1\r\n");
    folder.write("x/b.txt", "2\r\n");
    for (const auto& [from, to] : {std::pair("x/a.txt", "y/b.txt"), std::pair("x/b.txt", "y/a.txt")})
        ASSERT_EQ(::link(QFile::encodeName(folder.file(from)).constData(),
                         QFile::encodeName(folder.file(to)).constData()),
                  0);
    const bool aFirst = statOf(folder.file("x/a.txt")).st_ino < statOf(folder.file("x/b.txt")).st_ino;
    const QString earlier = folder.file(aFirst ? "x/a.txt" : "x/b.txt");
    const QString later = folder.file(aFirst ? "y/a.txt" : "y/b.txt");  // the other's name of the later
    const int other = ::open(QFile::encodeName(later).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);

    QStringList failures;
    std::thread x([&] {
        failures = reasonsOf(
            writeWholeFiles({{folder.file(aFirst ? "x/b.txt" : "x/a.txt"), "X\r\n"}, {earlier, "X\r\n"}}));
    });
    // The save holds the earlier file while it waits for the later.
    const int probe = ::open(QFile::encodeName(earlier).constData(), O_RDONLY | O_CLOEXEC);
    bool earlierHeld = false;
    for (int tries = 0; tries < 400 && !earlierHeld; ++tries) {
        if (::flock(probe, LOCK_SH | LOCK_NB) != 0)
            earlierHeld = true;
        else
            ::flock(probe, LOCK_UN);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(probe);
    EXPECT_TRUE(earlierHeld);
    ::close(other);
    x.join();
    EXPECT_EQ(failures, (QStringList{"", ""}));
    for (const char* name : {"x/a.txt", "x/b.txt", "y/a.txt", "y/b.txt"})
        EXPECT_EQ(folder.read(name), "X\r\n");
}

TEST_F(WholeFileTest, ASaveIsDoneOnlyAfterEachFolderThatTookAFileIsFlushedOnceAfterItsRenames) {
    for (const char* name : {"2.txt", "1.xml", "data/1.txt", "data/2.txt"}) folder.write(name, "old");
    const QStringList failures = reasonsOf(writeWholeFiles({{folder.file("2.txt"), "new"},
                                                            {folder.file("data/1.txt"), "new"},
                                                            {folder.file("1.xml"), "new"},
                                                            {folder.file("data/2.txt"), "new"}}));
    EXPECT_EQ(failures, QStringList(4, QString()));
    ASSERT_EQ(flushed.size(), 6);
    // The files' flushes run side by side in any order; the folders follow, each once, every
    // temporary file in it already renamed.
    QStringList files = flushed.mid(0, 4);
    for (QString& f : files) f = f.section('.', 0, -3);
    files.sort();
    EXPECT_EQ(files, (QStringList{"1.txt", "1.xml", "2.txt", "2.txt"}));
    QStringList folders = flushed.mid(4);
    folders.sort();
    EXPECT_EQ(folders, (QStringList{folder.path() + "/", folder.file("data") + "/"}));
    for (const char* name : {"2.txt", "1.xml", "data/1.txt", "data/2.txt"})
        EXPECT_EQ(folder.read(name), QByteArray("new")) << name;
}

// Folders made for a save are on the disk with it (invariant 4): each is flushed into the folder it
// was made in before the file in it counts as done.
TEST_F(WholeFileTest, FoldersMadeForASaveAreFlushedIntoTheirParents) {
    const std::optional<ui::Error> outcome =
        saveFiles({{folder.file("data/lists/1.txt"),
                    [](const Read&) { return std::optional<QByteArray>("new"); }, true}})
            .front();
    EXPECT_EQ(reasonOf(outcome), "");
    EXPECT_EQ(folder.read("data/lists/1.txt"), QByteArray("new"));
    for (const QString& made : {folder.path() + "/", folder.file("data") + "/"})
        EXPECT_TRUE(flushed.contains(made)) << made.toStdString() << " " << flushed.join('|').toStdString();
}

// A flush cut short by a signal is tried again; one that fails is a failed save of every file it
// concerns, named like any other failure, and leaves each name as invariant 4 says (a folder's
// flush fails after the renames).
TEST_F(WholeFileTest, AnInterruptedFlushIsTriedAgainAndAFailedOneFailsTheSaveOfItsFiles) {
    struct Case {
        const char* name;
        int interruptions, fileFault, folderFault;
        QString dataReason, topReason;  // of data/1.txt and of 2.txt
        bool oldKept;                   // data/1.txt keeps its old content
    };
    const QString io = QStringLiteral("ошибка записи: ошибка ввода-вывода");
    const Case cases[] = {
        {"an interrupted flush", 3, 0, 0, "", "", false},
        {"a file's flush fails", 0, EIO, 0, io, io, true},
        {"a folder's flush fails", 0, 0, EIO, io, io, false},
        {"a full disk at the flush", 0, ENOSPC, 0, "ошибка записи: на диске нет места",
         "ошибка записи: на диске нет места", true},
    };
    for (const Case& c : cases) {
        ProgramFolder f;
        f.write("data/1.txt", "old");
        f.write("2.txt", "old");
        interruptions = c.interruptions;
        fileFault = c.fileFault;
        folderFault = c.folderFault;
        const QStringList failures =
            reasonsOf(writeWholeFiles({{f.file("data/1.txt"), "new"}, {f.file("2.txt"), "new"}}));
        EXPECT_EQ(failures, (QStringList{c.dataReason, c.topReason})) << c.name;
        if (c.oldKept || c.dataReason.isEmpty()) {
            EXPECT_EQ(f.read("data/1.txt"), c.oldKept ? "old" : "new") << c.name;
        }
        EXPECT_EQ(entries(f.file("data")), QStringList{"1.txt"}) << c.name;
    }
}

// Every error number the writer's calls can meet has its reason in Russian.
TEST(SystemReason, EveryErrorTheWriterCanMeetHasARussianReason) {
    for (const int number :
         {EACCES,    EPERM,     ENOSPC, EDQUOT,  EFBIG,   EROFS,        ENOENT,   EISDIR,     ENOTDIR,
          EMFILE,    ENFILE,    EIO,    EBUSY,   ETXTBSY, ENAMETOOLONG, ELOOP,    EEXIST,     ENOMEM,
          EXDEV,     ESTALE,    ENXIO,  ENODEV,  EINTR,   EAGAIN,       EINVAL,   EOPNOTSUPP, EMLINK,
          ENOTEMPTY, EOVERFLOW, ENOLCK, EDEADLK, EBADF,   ETIMEDOUT,    ENOTCONN, EUCLEAN,    EBADMSG})
        EXPECT_FALSE(ui::systemReason(number).startsWith(QStringLiteral("системная ошибка"))) << number;
    EXPECT_EQ(ui::systemReason(EINTR), QStringLiteral("операция прервана"));
}

// As root a rewritten file keeps its owner; always its group where the user may give it, its mode
// and its access list, whose mask is not taken for group bits.
QByteArray accessList(uid_t user) {
    struct Entry {
        quint16 tag, perm;
        quint32 id;
    };
    // user::rw- user:<user>:rw- group::r-- mask::rw- other::---
    const Entry list[] = {
        {0x01, 6, ~0u}, {0x02, 6, quint32(user)}, {0x04, 4, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
    QByteArray bytes("\x02\0\0\0", 4);
    for (const Entry& e : list) bytes += QByteArray(reinterpret_cast<const char*>(&e), sizeof e);
    return bytes;
}

QByteArray accessListOf(const QString& path) {
    char bytes[4096];
    const ssize_t n =
        ::getxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", bytes, sizeof bytes);
    return n > 0 ? QByteArray(bytes, n) : QByteArray();
}

bool setAccessList(const QString& path, const QByteArray& list) {
    return ::setxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", list.constData(),
                      size_t(list.size()), 0) == 0;
}

TEST_F(WholeFileTest, ARewrittenFileKeepsItsOwnerGroupModeAndAccessList) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    folder.write("data/1.txt", "old");
    const QString path = folder.file("data/1.txt");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    if (!setAccessList(path, accessList(nobody->pw_uid))) GTEST_SKIP() << "the disk keeps no access lists";
    const struct stat before = statOf(path);
    ASSERT_EQ(before.st_mode & 07777, 0660u);

    ASSERT_EQ(reasonOf(writeWholeFile(path, "new")), "");
    const struct stat after = statOf(path);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0660u);
    EXPECT_EQ(accessListOf(path), accessList(nobody->pw_uid));
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (root) {
        EXPECT_EQ(after.st_uid, nobody->pw_uid);
    }
    EXPECT_EQ(folder.read("data/1.txt"), QByteArray("new"));
}

// Whether the user nobody, with the groups the system gives it, can open the file `fd` has open.
bool nobodyCanRead(int fd) {
    const struct passwd* nobody = ::getpwnam("nobody");
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path - 1);
    if (!nobody || n <= 0) return true;
    path[n] = '\0';
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const gid_t group = nobody->pw_gid;
        if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(nobody->pw_uid) != 0) ::_exit(2);
        ::_exit(::open(path, O_RDONLY | O_CLOEXEC) >= 0 ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 1;
}

std::vector<bool> openedAtStep;

// Every step of invariant 5 leaves a new file no more open than the original, for another user who
// watches the folder and opens each new file the moment it can: not where the folder's default list
// would let that user read, nor where the file's own list shuts out a member of its group.
TEST_F(WholeFileTest, NoStepOfGivingANewFileItsPermissionsLeavesItMoreOpenThanItsOriginal) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root to look at a file as another user";
    using E = std::array<quint32, 3>;  // tag, permissions, user or group
    const auto list = [](std::initializer_list<E> entries) {
        QByteArray bytes("\x02\0\0\0", 4);
        for (const E& e : entries) {
            const quint16 tag = quint16(e[0]), perm = quint16(e[1]);
            bytes += QByteArray(reinterpret_cast<const char*>(&tag), 2);
            bytes += QByteArray(reinterpret_cast<const char*>(&perm), 2);
            bytes += QByteArray(reinterpret_cast<const char*>(&e[2]), 4);
        }
        return bytes;
    };
    constexpr quint32 kNone = 0xFFFFFFFF;
    const quint32 user = nobody->pw_uid;
    struct Case {
        const char* what;
        QByteArray folderDefault, fileList;  // "" for none
        gid_t group;
    };
    const Case cases[] = {
        {"the folder's default list lets the other user read; the file, 640, has no list of its own",
         list({{0x01, 7, kNone}, {0x02, 4, user}, {0x04, 5, kNone}, {0x10, 5, kNone}, {0x20, 5, kNone}}),
         {},
         0},
        {"the file's own list shuts out a member of its group",
         {},
         list({{0x01, 6, kNone}, {0x02, 0, user}, {0x04, 4, kNone}, {0x10, 4, kNone}, {0x20, 0, kNone}}),
         nobody->pw_gid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder f;
        const QByteArray dir = QFile::encodeName(f.path());
        ASSERT_EQ(::chmod(dir.constData(), 0755), 0);
        f.write("2.xml", "students");
        const QByteArray base = QFile::encodeName(f.file("2.xml"));
        ASSERT_EQ(::chown(base.constData(), 0, c.group), 0);
        ASSERT_EQ(::chmod(base.constData(), 0640), 0);
        if (!c.fileList.isEmpty() && ::setxattr(base.constData(), "system.posix_acl_access",
                                                c.fileList.constData(), size_t(c.fileList.size()), 0) != 0)
            GTEST_SKIP() << "the disk keeps no access lists";
        if (!c.folderDefault.isEmpty() &&
            ::setxattr(dir.constData(), "system.posix_acl_default", c.folderDefault.constData(),
                       size_t(c.folderDefault.size()), 0) != 0)
            GTEST_SKIP() << "the disk keeps no access lists";
        const int original = ::open(base.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_FALSE(nobodyCanRead(original)) << "the set-up lets the other user read the original";
        ::close(original);
        // A file the user may read tells that the check reaches the folder at all.
        f.write("open.txt", "");
        ASSERT_EQ(::chmod(QFile::encodeName(f.file("open.txt")).constData(), 0644), 0);
        const int probe = ::open(QFile::encodeName(f.file("open.txt")).constData(), O_RDONLY | O_CLOEXEC);
        const bool reached = nobodyCanRead(probe);
        ::close(probe);
        if (!reached) GTEST_SKIP() << "the user nobody cannot reach " << dir.constData();

        openedAtStep.clear();
        disk::setPermissionStepForTests([](int fd) { openedAtStep.push_back(nobodyCanRead(fd)); });
        EXPECT_EQ(reasonOf(writeWholeFile(f.file("2.xml"), "new students")), "");
        disk::setPermissionStepForTests(nullptr);
        EXPECT_EQ(openedAtStep, std::vector<bool>(3, false));
        const int written = ::open(base.constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_FALSE(nobodyCanRead(written));
        ::close(written);
    }
}

// Another user of the saver's own group, whom the file shuts out, watching the folder from a process
// of its own: it opens each path it is sent, and keeps those it could open. Asked from any process
// (the saver's, a killed save's, the test's), so that what it saw outlives them.
class Watcher {
public:
    Watcher(uid_t user, gid_t group) {
        if (::pipe(ask_) != 0 || ::pipe(answer_) != 0) return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ask_[1]);
            ::close(answer_[0]);
            if (::setgroups(1, &group) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) ::_exit(2);
            serve();
        }
        ::close(ask_[0]);
        ::close(answer_[1]);
    }
    ~Watcher() {
        ::close(ask_[1]);
        ::close(answer_[0]);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    bool opens(const QByteArray& path) {
        ask(path);
        char opened = 1;
        return ::read(answer_[0], &opened, 1) != 1 || opened != 0;
    }
    // The paths it could open so far, and how many it was sent.
    QByteArrayList opened(quint32& asked) {
        ask({});
        quint32 size = 0;
        if (::read(answer_[0], &asked, 4) != 4 || ::read(answer_[0], &size, 4) != 4) return {"no answer"};
        QByteArray paths(size, Qt::Uninitialized);
        for (quint32 done = 0; done < size;) {
            const ssize_t n = ::read(answer_[0], paths.data() + done, size - done);
            if (n <= 0) return {"no answer"};
            done += quint32(n);
        }
        return paths.isEmpty() ? QByteArrayList() : paths.split('\n');
    }

private:
    void ask(const QByteArray& path) {
        const quint32 size = quint32(path.size());
        (void)!::write(ask_[1], &size, 4);
        (void)!::write(ask_[1], path.constData(), size);
    }
    [[noreturn]] void serve() {
        QByteArrayList opened;
        quint32 asked = 0;
        for (quint32 size = 0; ::read(ask_[0], &size, 4) == 4;) {
            QByteArray path(size, Qt::Uninitialized);
            if (size > 0 && ::read(ask_[0], path.data(), size) != ssize_t(size)) break;
            if (size == 0) {
                const QByteArray all = opened.join('\n');
                const quint32 length = quint32(all.size());
                (void)!::write(answer_[1], &asked, 4);
                (void)!::write(answer_[1], &length, 4);
                (void)!::write(answer_[1], all.constData(), length);
                continue;
            }
            ++asked;
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) opened << path;
            const char answer = fd >= 0 ? 1 : 0;
            if (fd >= 0) ::close(fd);
            (void)!::write(answer_[1], &answer, 1);
        }
        ::_exit(0);
    }

    int ask_[2] = {-1, -1}, answer_[2] = {-1, -1};
    pid_t pid_ = -1;
};

Watcher* watching = nullptr;

void watchStep(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t n = ::readlink(link, path, sizeof path);
    watching->opens(QByteArray(path, n > 0 ? int(n) : 0));
}

// A saver who may write another user's file but not give a file away (nobody, by the file's list),
// and a watcher of the saver's own group whom the file shuts out: no file the routine makes beside
// the file is ever open to the watcher, at any step of its permissions nor once made (invariant 5),
// and the file's owner can still read each. Not where the file is written in its own place (its
// copy), nor a backup of it, nor the file made anew after a start put it aside, whose group is now
// the saver's.
TEST_F(WholeFileTest, ASaverWhoCannotGiveFilesAwayMakesNoneOpenToItsOwnGroup) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root to save and watch as other users";
    const uid_t saver = nobody->pw_uid;
    const gid_t saversGroup = nobody->pw_gid;
    const uid_t watcherId = saver - 7;  // no user of its own is needed, only its group
    const uid_t ownerId = saver - 8;
    const struct group* daemon = ::getgrnam("daemon");
    const gid_t filesGroup = daemon ? daemon->gr_gid : 1;
    ASSERT_NE(filesGroup, saversGroup);
    const QByteArray secret = "Иванов Иван Иванович\r\n";
    struct Case {
        const char* what;
        std::function<void(const QString& file)> save;
    };
    const Case cases[] = {
        {"written in its own place, killed with its copy beside it",
         [&](const QString& file) { killSaveAtFlush(file, secret + "2", ContentFlush); }},
        {"a backup of it",
         [&](const QString& file) {
             const NewFile backup =
                 writeNewWholeFile([&](int n) { return backupName(file, n); }, secret, file);
             EXPECT_EQ(reasonOf(backup.failure), "");
         }},
        {"made anew after a start put it aside",
         [&](const QString& file) {
             killSaveAtFlush(file, secret + "2", ContentFlush);
             for (const QString& name : entries(QFileInfo(file).path()).filter(".old"))
                 EXPECT_TRUE(QFile::remove(QFileInfo(file).path() + "/" + name));
             EXPECT_EQ(clearLeftovers({file}).size(), 1u);
             EXPECT_EQ(reasonOf(writeWholeFile(file, secret + "3")), "");
             EXPECT_EQ(readWholeFile(file).bytes, secret + "3");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder f;
        ui::setProgramFolder(f.path());
        ASSERT_EQ(::chmod(QFile::encodeName(f.path()).constData(), 0755), 0);
        f.write("data/1.txt", secret);
        const QByteArray data = QFile::encodeName(f.file("data"));
        ASSERT_EQ(::chown(data.constData(), saver, saversGroup), 0);
        ASSERT_EQ(::chmod(data.constData(), 0755), 0);
        const QByteArray file = QFile::encodeName(f.file("data/1.txt"));
        ASSERT_EQ(::chown(file.constData(), ownerId, filesGroup), 0);
        ASSERT_EQ(::chmod(file.constData(), 0660), 0);
        // user::rw- user:<saver>:rw- group::rw- mask::rw- other::---
        QByteArray list("\x02\0\0\0", 4);
        for (const std::array<quint32, 3>& e : {std::array<quint32, 3>{0x01, 6, ~0u},
                                                {0x02, 6, saver},
                                                {0x04, 6, ~0u},
                                                {0x10, 6, ~0u},
                                                {0x20, 0, ~0u}}) {
            const quint16 tag = quint16(e[0]), perm = quint16(e[1]);
            list += QByteArray(reinterpret_cast<const char*>(&tag), 2);
            list += QByteArray(reinterpret_cast<const char*>(&perm), 2);
            list += QByteArray(reinterpret_cast<const char*>(&e[2]), 4);
        }
        if (!setAccessList(f.file("data/1.txt"), list)) GTEST_SKIP() << "the disk keeps no access lists";
        f.write("data/open.txt", "");
        ASSERT_EQ(::chmod(QFile::encodeName(f.file("data/open.txt")).constData(), 0644), 0);
        const ino_t original = statOf(f.file("data/1.txt")).st_ino;

        Watcher watcher(watcherId, saversGroup), owner(ownerId, filesGroup);
        if (!watcher.opens(QFile::encodeName(f.file("data/open.txt"))))
            GTEST_SKIP() << "another user cannot reach " << data.constData();
        ASSERT_FALSE(watcher.opens(file)) << "the set-up lets the watcher read the file";
        quint32 before = 0;
        const QByteArrayList reached = watcher.opened(before);
        watching = &watcher;
        const ChildOutcome outcome = runInChild([&] {
            if (::setgroups(1, &saversGroup) != 0 || ::setgid(saversGroup) != 0 || ::setuid(saver) != 0)
                GTEST_SKIP() << "cannot save as nobody";
            ::umask(022);
            disk::setPermissionStepForTests(&watchStep);
            c.save(f.file("data/1.txt"));
            disk::setPermissionStepForTests(nullptr);
        });
        watching = nullptr;
        if (outcome == ChildOutcome::Skipped) GTEST_SKIP() << "cannot save as nobody";
        quint32 steps = 0;
        EXPECT_EQ(watcher.opened(steps), reached);
        EXPECT_GE(steps - before, 3u);
        // Every file the routine made beside the file, now that it is done.
        QStringList made;
        for (const QString& name : entries(f.file("data")))
            if (name != "open.txt" && statOf(f.file("data/" + name)).st_ino != original) made << name;
        EXPECT_FALSE(made.isEmpty());
        for (const QString& name : made) {
            EXPECT_FALSE(watcher.opens(QFile::encodeName(f.file("data/" + name)))) << name.toStdString();
            EXPECT_TRUE(owner.opens(QFile::encodeName(f.file("data/" + name)))) << name.toStdString();
        }
    }
}

// A list made anew beside its backups takes the last one's permissions, its owner's reading and
// writing added (invariant 5): a backup marked read-only never makes a list that no later save may
// replace.
TEST_F(WholeFileTest, AFileMadeBesideAReadOnlyBackupStaysItsOwnersToWrite) {
    folder.write("data/1.txt.bak", "kept");
    const QString backup = folder.file("data/1.txt.bak");
    ASSERT_EQ(::chmod(QFile::encodeName(backup).constData(), 0440), 0);
    EXPECT_EQ(reasonOf(writeWholeFile(folder.file("data/1.txt"), "first")), "");
    EXPECT_EQ(statOf(folder.file("data/1.txt")).st_mode & 0777, 0640u);
    EXPECT_EQ(reasonOf(writeWholeFile(folder.file("data/1.txt"), "second")), "");
    EXPECT_EQ(folder.read("data/1.txt"), QByteArray("second"));
}

// As a user whom permissions bind, in a folder everyone may write (invariant 8): a file of root's
// that the user may not write is refused and stays; one the user may write is written in its own
// place and keeps its owner, mode and access list.
TEST_F(WholeFileTest, AFileOfAnotherUserIsReplacedOnlyWhenTheUserMayWriteIt) {
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) GTEST_SKIP() << "needs root to give files to another user";
    struct Case {
        const char* name;
        mode_t mode;
        bool listForNobody;
        QString reason;
    };
    const Case cases[] = {
        {"a.txt", 0644, false, "нет доступа"},
        {"b.txt", 0444, false, "файл только для чтения"},
        {"c.txt", 0600, true, ""},
        {"d.txt", 0666, false, ""},
    };
    ProgramFolder shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0755), 0);
    QDir(shared.path()).mkdir("data");
    ASSERT_EQ(::chmod(QFile::encodeName(shared.file("data")).constData(), 0777), 0);
    for (const Case& c : cases) {
        shared.write(QStringLiteral("data/") + c.name, "old");
        const QString path = shared.file(QStringLiteral("data/") + c.name);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), c.mode), 0);
        if (c.listForNobody && !setAccessList(path, accessList(nobody->pw_uid)))
            GTEST_SKIP() << "no access lists";
    }
    const ChildOutcome outcome = runUnprivileged(folder.path(), [&] {
        for (const Case& c : cases)
            EXPECT_EQ(reasonOf(writeWholeFile(shared.file(QStringLiteral("data/") + c.name), "new")),
                      c.reason)
                << c.name;
    });
    if (outcome == ChildOutcome::Skipped) GTEST_SKIP() << "no user whom permissions bind";
    for (const Case& c : cases) {
        const QString path = shared.file(QStringLiteral("data/") + c.name);
        EXPECT_EQ(shared.read(QStringLiteral("data/") + c.name), c.reason.isEmpty() ? "new" : "old")
            << c.name;
        const struct stat st = statOf(path);
        EXPECT_EQ(st.st_uid, 0u) << c.name;
        EXPECT_EQ(st.st_gid, 0u) << c.name;
        if (c.listForNobody) {
            EXPECT_EQ(st.st_mode & 07777, 0660u) << c.name;
            EXPECT_EQ(accessListOf(path), accessList(nobody->pw_uid)) << c.name;
        } else {
            EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
        }
    }
    EXPECT_EQ(entries(shared.file("data")), (QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}));
}

// prog/data → ../real/data, real/data/1.txt → ../shared/1.txt: the system goes from real/data, so
// the list lies in real/shared, not in the folder prog/shared that a reading of the text would take.
TEST_F(WholeFileTest, AWriteThroughALinkedFolderLandsWhereTheSystemGoes) {
    folder.write("real/shared/1.txt", "old");
    QDir(folder.path()).mkpath("real/data");
    QDir(folder.path()).mkpath("prog/shared");
    ASSERT_TRUE(QFile::link("../real/data", folder.file("prog/data")));
    ASSERT_TRUE(QFile::link("../shared/1.txt", folder.file("real/data/1.txt")));
    ASSERT_TRUE(QFile::link("../shared/2.txt", folder.file("real/data/2.txt")));
    ASSERT_TRUE(QFile::link("3.txt", folder.file("real/data/3.txt")));

    EXPECT_EQ(reasonOf(writeWholeFile(folder.file("prog/data/1.txt"), "new")), "");
    EXPECT_EQ(folder.read("real/shared/1.txt"), QByteArray("new"));
    EXPECT_EQ(readWholeFile(folder.file("prog/data/1.txt")).bytes, QByteArray("new"));
    EXPECT_TRUE(QFileInfo(folder.file("real/data/1.txt")).isSymLink());
    // A link that leads nowhere makes the file it leads to, and stays a link.
    EXPECT_EQ(reasonOf(writeWholeFile(folder.file("prog/data/2.txt"), "first")), "");
    EXPECT_EQ(folder.read("real/shared/2.txt"), QByteArray("first"));
    EXPECT_TRUE(QFileInfo(folder.file("real/data/2.txt")).isSymLink());
    EXPECT_EQ(entries(folder.file("prog/shared")), QStringList{});
    EXPECT_EQ(entries(folder.file("real/shared")), (QStringList{"1.txt", "2.txt"}));
    // A link to itself is refused, and stays.
    EXPECT_EQ(reasonOf(writeWholeFile(folder.file("prog/data/3.txt"), "x")),
              "ссылки в пути к файлу ведут по кругу");
    EXPECT_TRUE(QFileInfo(folder.file("real/data/3.txt")).isSymLink());
}

// A named pipe or a device in a file's place (invariant 8): read and write are refused at once with
// the reason, and the thing stays as it was.
TEST_F(WholeFileTest, WhatIsNoPlainFileIsRefusedAtOnceForReadingAndWriting) {
    QDir(folder.path()).mkdir("data");
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder.file("data/lang.txt")).constData(), 0644), 0);
    ASSERT_TRUE(QFile::link("/dev/null", folder.file("data/1.txt")));
    runInChild([&] {
        ::alarm(20);  // a read that waits for a writer ends the check instead of hanging it
        for (const char* name : {"data/lang.txt", "data/1.txt"}) {
            const Read read = readWholeFile(folder.file(name));
            EXPECT_EQ(read.bytes, QByteArray()) << name;
            EXPECT_TRUE(read.exists) << name;
            EXPECT_EQ(reasonOf(read.failure), "не обычный файл") << name;
            EXPECT_EQ(reasonOf(writeWholeFile(folder.file(name), "Rus\r\n")), "не обычный файл") << name;
        }
    });
    EXPECT_TRUE(S_ISFIFO(statOf(folder.file("data/lang.txt")).st_mode));
    EXPECT_TRUE(QFileInfo(folder.file("data/1.txt")).isSymLink());
    EXPECT_EQ(entries(folder.file("data")), (QStringList{"1.txt", "lang.txt"}));
}

}  // namespace
