// One writer of a file at a time (whole_file.h, invariants 2 and 3, lock rule 1), whichever way it
// writes: two programs' saves of one file both keep their values, a save waits for another program
// that holds the file, and a file put aside meanwhile is made anew by the save that waited. The
// routine's files are owner-only first (invariant 5).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "common/saved_lists.h"
#include "files/disk.h"
#include "files/waits.h"
#include "files/whole_file.h"
#include "platform/error.h"
#include "platform/program_folder.h"
#include "support/another_program.h"
#include "support/child_process.h"
#include "support/flushes.h"
#include "support/held_file.h"
#include "support/outcome.h"
#include "support/program_folder.h"

using namespace files;

namespace {

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The content the program reads of a list, as its entries.
QStringList entriesOf(const QString& path) {
    return savedlists::read(path).lines;
}

void expectEntries(const QString& path, const std::vector<const char*>& values) {
    const QStringList entries = entriesOf(path);
    EXPECT_EQ(entries.size(), qsizetype(values.size())) << entries.join('|').toStdString();
    for (const char* value : values) EXPECT_TRUE(entries.contains(QString::fromUtf8(value))) << value;
}

// A flush of this process that takes its time as `slow` says, as a disk's does.
std::function<int(int fd)> slowFlushes;  // milliseconds
int slowFlush(int fd) {
    if (slowFlushes) std::this_thread::sleep_for(std::chrono::milliseconds(slowFlushes(fd)));
    return ::fsync(fd);
}

bool canHold(const QString& path) {
    try {
        const HeldFile held(path);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

// One save of two lists, a value merged into each: whether both are done.
bool mergeBothSaved(const QString& a, const char* intoA, const QString& b, const char* intoB) {
    savedlists::ListFile one(a), two(b);
    savedlists::Change first, second;
    const auto outcomes = saveFiles(
        {savedlists::changeInSave(
             a, [&](const Read& now) { return one.merge(now, QString::fromUtf8(intoA)); }, first, true),
         savedlists::changeInSave(
             b, [&](const Read& now) { return two.merge(now, QString::fromUtf8(intoB)); }, second, true)});
    return !outcomes[0] && !outcomes[1] && !first.failure && !second.failure;
}

void rename(const QString& from, const QString& to) {
    ASSERT_EQ(::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

// Two new lists of the folder holding "Старое", the first one's lock before the second's in every
// save's order.
std::pair<QString, QString> twoFilesInLockOrder(ProgramFolder& folder, const char* first,
                                                const char* second) {
    folder.write("one.txt", cp1251("Старое\r\n"));
    folder.write("two.txt", cp1251("Старое\r\n"));
    const bool inOrder = inodeOf(folder.file("one.txt")) < inodeOf(folder.file("two.txt"));
    rename(folder.file(inOrder ? "one.txt" : "two.txt"), folder.file(first));
    rename(folder.file(inOrder ? "two.txt" : "one.txt"), folder.file(second));
    return {folder.file(first), folder.file(second)};
}

void link(const QString& from, const QString& to) {
    ASSERT_EQ(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

// Two program folders share one list, by a hard link (written in its own place) or by links to one
// file elsewhere (replaced whole). A third program reads the list while each presses "Блок" with a
// value of its own: both saves are done, and the list keeps both values.
TEST(OneWriter, TwoProgramsMergingIntoOneSharedListBothKeepTheirValues) {
    for (const bool hardLink : {true, false}) {
        SCOPED_TRACE(hardLink ? "a hard link" : "links to one file");
        ProgramFolder folder;
        QDir(folder.path()).mkpath("x/data");
        QDir(folder.path()).mkpath("y/data");
        const QString x = folder.file("x/data/1.txt"), y = folder.file("y/data/1.txt");
        if (hardLink) {
            folder.write("x/data/1.txt", cp1251("Альфа\r\nБета\r\n"));
            link(x, y);
        } else {
            folder.write("shared/1.txt", cp1251("Альфа\r\nБета\r\n"));
            ASSERT_TRUE(QFile::link(folder.file("shared/1.txt"), x));
            ASSERT_TRUE(QFile::link(folder.file("shared/1.txt"), y));
        }
        const int reader = ::open(QFile::encodeName(x).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(reader, LOCK_SH), 0);
        const auto save = [&](const QString& list, const QString& value) {
            return startProgram([=] {
                // The reader's lock is its own: a forked copy of its descriptor would share it.
                ::close(reader);
                return mergeSaved(list, value);
            });
        };
        const pid_t fromX = save(x, "FROMX"), fromY = save(y, "FROMY");
        // Long enough for both to have read the list, were a read not held up until the write.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(reader);
        EXPECT_TRUE(succeeded(fromX));
        EXPECT_TRUE(succeeded(fromY));
        const QStringList entries = savedlists::read(x).lines;
        EXPECT_EQ(entries.size(), 4) << entries.join('|').toStdString();
        for (const char* value : {"Альфа", "Бета", "FROMX", "FROMY"})
            EXPECT_TRUE(entries.contains(QString::fromUtf8(value))) << value;
    }
}

// Another program holds a file that is replaced whole (a single name, the student base): the save
// waits for it as a write in place does, and one held for longer than the action may wait is busy
// and stays as it was. Once free, the save goes through.
TEST(OneWriter, ASaveThatReplacesAFileWaitsForAnotherProgramsLock) {
    const ShortFileWaits shortWaits;
    ProgramFolder folder;
    folder.write("2.xml", "old");
    auto held = std::make_unique<HeldFile>(folder.file("2.xml"));
    {
        const files::FileWaitScope action;
        EXPECT_EQ(reasonOf(writeWholeFile(folder.file("2.xml"), "new")), ui::busyReason());
    }
    EXPECT_EQ(folder.read("2.xml"), QByteArray("old"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"2.xml"});
    held.reset();
    EXPECT_EQ(reasonOf(writeWholeFile(folder.file("2.xml"), "new")), "");
    EXPECT_EQ(folder.read("2.xml"), QByteArray("new"));
}

// A start puts a file aside while a save of it waits for its lock (the file renamed away, or, where it
// has other names, this name removed). The save that waited finds its name free and makes the file
// anew: what it reports done stays under the name, and the bytes put aside stay as they were.
TEST(OneWriter, ASaveThatWaitedWhileItsFileWasPutAsideMakesItAnew) {
    for (const bool otherNames : {false, true}) {
        SCOPED_TRACE(otherNames ? "with other names" : "one name");
        ProgramFolder folder;
        folder.write("data/5.txt", "old\r\n");
        const QString file = folder.file("data/5.txt");
        if (otherNames) link(file, folder.file("data/5-other.txt"));
        auto held = std::make_unique<HeldFile>(file);
        QString failure = "not yet";
        std::thread save([&] { failure = reasonOf(writeWholeFile(file, "new\r\n")); });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (otherNames)
            ASSERT_TRUE(QFile::remove(file));
        else
            ASSERT_TRUE(QFile::rename(file, folder.file("data/5.txt.bak")));
        held.reset();
        save.join();
        EXPECT_EQ(failure, "");
        EXPECT_EQ(folder.read("data/5.txt"), QByteArray("new\r\n"));
        EXPECT_EQ(folder.read(otherNames ? "data/5-other.txt" : "data/5.txt.bak"), QByteArray("old\r\n"));
    }
}

// The routine's own files (new contents, copies, backups, files put aside) are made owner-only
// (invariant 5), even where the umask would let everyone read them; a first file then gets what the
// umask leaves.
TEST(OneWriter, TheRoutinesOwnFilesAreMadeOwnerOnly) {
    ProgramFolder folder;
    folder.write("2.xml", "students");
    ASSERT_EQ(::chmod(QFile::encodeName(folder.file("2.xml")).constData(), 0600), 0);
    runInChild([&] {
        ::umask(0);
        QByteArray name;
        const int fd = disk::makeOwnFile(QFile::encodeName(folder.file("2.xml")), disk::kNewEnding, name);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(::fstat(fd, &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        ::close(fd);
        ::unlink(name.constData());
        EXPECT_EQ(disk::firstFileMode(), 0666u);
        const NewFile written = writeNewWholeFile([&](int n) { return backupName(folder.file("2.xml"), n); },
                                                  "students", folder.file("2.xml"));
        EXPECT_EQ(reasonOf(written.failure), "");
        struct stat backup {};
        ASSERT_EQ(::stat(QFile::encodeName(written.path).constData(), &backup), 0);
        EXPECT_EQ(backup.st_mode & 07777, 0600u);
    });
}

// Two program folders whose lists are links to one file not made yet (the first "Блок" on a shared
// data folder) save at the same instant, each having read that there is no file: one save makes the
// file by a rename that replaces nothing, the other finds it made, reads it and builds again
// (invariant 3, step R4). Both are done, and the file keeps both values.
TEST(OneWriter, TwoProgramsMakingOneListNotThereYetBothKeepTheirValues) {
    ProgramFolder folder;
    QDir(folder.path()).mkpath("x/data");
    QDir(folder.path()).mkpath("y/data");
    QDir(folder.path()).mkpath("shared");
    const QString shared = folder.file("shared/1.txt");
    const QString x = folder.file("x/data/1.txt"), y = folder.file("y/data/1.txt");
    ASSERT_TRUE(QFile::link(shared, x));
    ASSERT_TRUE(QFile::link(shared, y));
    const auto save = [&](const QString& list, const char* value, const char* mine, const char* other) {
        return startProgram([&, list, value, mine, other] {
            return mergeSaved(list, QString::fromUtf8(value), [&] {
                // Neither writes before both have read.
                folder.write(mine, "");
                waitUntil([&] { return folder.exists(other); });
            });
        });
    };
    const pid_t fromX = save(x, "FROMX", "read-x", "read-y"), fromY = save(y, "FROMY", "read-y", "read-x");
    EXPECT_TRUE(succeeded(fromX));
    EXPECT_TRUE(succeeded(fromY));
    expectEntries(shared, {"FROMX", "FROMY"});
}

// Two lists of one program folder are links to one file not made yet: the save finds them one file
// and writes it once, with both values.
TEST(OneWriter, TwoNamesOfOneFileNotThereYetAreFoundOnceInOneSave) {
    ProgramFolder folder;
    QDir(folder.path()).mkpath("data");
    ASSERT_TRUE(QFile::link("shared.txt", folder.file("data/1.txt")));
    ASSERT_TRUE(QFile::link(folder.file("data/shared.txt"), folder.file("data/2.txt")));
    static std::atomic<int> flushesOfTheFile{0};
    setFlushForTests([](int fd) {
        if (flushedName(fd).startsWith("shared.txt.~")) ++flushesOfTheFile;
        return ::fsync(fd);
    });
    savedlists::ListFile one(folder.file("data/1.txt")), two(folder.file("data/2.txt"));
    savedlists::Change first, second;
    const auto outcomes =
        saveFiles({savedlists::changeInSave(
                       one.path(), [&](const Read& now) { return one.merge(now, "ONE"); }, first, true),
                   savedlists::changeInSave(
                       two.path(), [&](const Read& now) { return two.merge(now, "TWO"); }, second, true)});
    setFlushForTests(nullptr);
    EXPECT_FALSE(outcomes[0]);
    EXPECT_FALSE(outcomes[1]);
    EXPECT_EQ(entriesOf(folder.file("data/shared.txt")), (QStringList{"ONE", "TWO"}));
    EXPECT_EQ(flushesOfTheFile, 1);
}

// X's two lists are one file by a link, which Y's list is a link to too. X's save writes the file
// once and holds it, the file it made included, until the save is done, its folder's flush slow
// as a real disk's; Y's save, which starts the moment X's file takes the name and is slower still
// to flush, waits for it and builds on what X wrote. Every value is kept.
TEST(OneWriter, ListsJoinedByLinksKeepEveryValueWhileAnotherProgramSavesTheFile) {
    ProgramFolder folder;
    folder.write("x/data/1.txt", cp1251("Альфа\r\n"));
    QDir(folder.path()).mkpath("y/data");
    const QString x1 = folder.file("x/data/1.txt"), x2 = folder.file("x/data/2.txt");
    ASSERT_TRUE(QFile::link("1.txt", x2));
    ASSERT_TRUE(QFile::link(x1, folder.file("y/data/1.txt")));
    const ino_t before = inodeOf(x1);
    const pid_t fromY = startProgram([&] {
        if (!waitUntil([&] { return inodeOf(x1) != before; })) return false;
        slowFlushes = [](int fd) { return flushedName(fd).endsWith('/') ? 0 : 900; };
        setFlushForTests(&slowFlush);
        return mergeSaved(folder.file("y/data/1.txt"), "FROMY");
    });
    slowFlushes = [](int fd) { return flushedName(fd).endsWith('/') ? 300 : 0; };
    setFlushForTests(&slowFlush);
    savedlists::ListFile one(x1), two(x2);
    savedlists::Change first, second;
    const auto outcomes =
        saveFiles({savedlists::changeInSave(
                       x1, [&](const Read& now) { return one.merge(now, "FROMX1"); }, first, true),
                   savedlists::changeInSave(
                       x2, [&](const Read& now) { return two.merge(now, "FROMX2"); }, second, true)});
    setFlushForTests(nullptr);
    EXPECT_FALSE(outcomes[0]);
    EXPECT_FALSE(outcomes[1]);
    EXPECT_TRUE(succeeded(fromY));
    expectEntries(x1, {"Альфа", "FROMX1", "FROMX2", "FROMY"});
}

// A reader of another program holds a list a little longer than the action may wait, and lets go
// just after the save gave up on it; a third program then saves the list. The file the save could
// not lock read as busy, and the save never writes it, even where its caller builds a content all
// the same (invariant 3): the third program's save stays.
TEST(OneWriter, AFileTheSaveCouldNotLockIsNeverWrittenThoughItsReaderLetsGoMeanwhile) {
    const ShortFileWaits waits;
    ProgramFolder folder;
    folder.write("2.txt", "old\r\n");
    const QString file = folder.file("2.txt");
    auto reader = std::make_unique<HeldFile>(file);
    const files::FileWaitScope action;
    const std::optional<ui::Error> outcome =
        saveFiles({{file,
                    [&](const Read& now) {
                        EXPECT_TRUE(now.failure && now.failure->busy());
                        reader.reset();
                        EXPECT_EQ(reasonOf(writeWholeFile(file, "third\r\n")), "");
                        return std::optional<QByteArray>("mine\r\n");
                    }}})
            .front();
    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->busy());
    EXPECT_EQ(outcome->file(), file);
    EXPECT_EQ(folder.read("2.txt"), QByteArray("third\r\n"));
}

// Which file a name leads to is told only under the hold's locks (invariant 3, lock rule 4). A save of
// [a, b] waits for b, which another program holds; meanwhile a hand moves a over b. The save locks
// what b leads to then, a's old file, and finds a missing: a's value goes to a, made anew, and b's to
// b, never both into one file.
TEST(OneWriter, AValueLandsInTheFileItsNameLeadsToUnderTheLock) {
    ProgramFolder folder;
    const auto [b, a] = twoFilesInLockOrder(folder, "b.txt", "a.txt");
    auto held = std::make_unique<HeldFile>(b);
    std::thread hand([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        rename(a, b);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        held.reset();
    });
    const bool done = mergeBothSaved(a, "FORA", b, "FORB");
    hand.join();
    EXPECT_TRUE(done);
    expectEntries(a, {"FORA"});
    expectEntries(b, {"Старое", "FORB"});
    EXPECT_FALSE(entriesOf(b).contains("FORA"));
}

// No save waits for a lock out of order while it holds others (lock rule 1). P saves [x, y] while y
// is missing and x held; y then appears before x in the order, and another program holds it and waits
// for x. P, once it has x, only tries y, lets go of x for the other program, and then saves both.
TEST(OneWriter, ASaveLetsGoOfItsHoldForAFileOutOfOrderAndStartsAgain) {
    ProgramFolder folder;
    const auto [madeLater, x] = twoFilesInLockOrder(folder, "y-made-later.txt", "x.txt");
    const QString y = folder.file("y.txt");
    auto heldX = std::make_unique<HeldFile>(x);
    const pid_t p = startProgram([&] {
        // The test's lock is its own: this copy of its descriptor would share it.
        heldX->release();
        folder.write("p-started", "");
        return mergeBothSaved(x, "FROMP-X", y, "FROMP-Y");
    });
    ASSERT_TRUE(waitUntil([&] { return folder.exists("p-started"); }));
    // Long enough for P to have looked, found y missing, and be waiting for x.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rename(madeLater, y);
    HeldFile heldY(y);
    heldX.reset();
    // Long enough for P to have x and to have met y held: the other program, holding y, then waits
    // for x, and P must let it go.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(waitUntil([&] { return canHold(x); }));
    heldY.release();
    EXPECT_TRUE(succeeded(p));
    expectEntries(x, {"Старое", "FROMP-X"});
    expectEntries(y, {"Старое", "FROMP-Y"});
}

// A name that another program replaces again and again while the save waits for it is tried again
// for as long as the action may wait (lock rule 4): the save is done, never named busy for it.
TEST(OneWriter, ANameReplacedAgainAndAgainWhileTheSaveWaitsIsSavedNotBusy) {
    ProgramFolder folder;
    folder.write("data/1.txt", cp1251("Старое\r\n"));
    const QString list = folder.file("data/1.txt");
    auto held = std::make_unique<HeldFile>(list);
    std::thread other([&] {
        for (int round = 0; round < 6; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            const QString next = folder.file(QStringLiteral("data/next-%1").arg(round));
            folder.write(QStringLiteral("data/next-%1").arg(round), cp1251("Старое\r\n"));
            auto nextHeld = std::make_unique<HeldFile>(next);
            rename(next, list);
            held = std::move(nextHeld);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        held.reset();
    });
    const bool done = mergeSaved(list, "НОВОЕ");
    other.join();
    EXPECT_TRUE(done);
    expectEntries(list, {"Старое", "НОВОЕ"});
}

// Six programs, started together, each make one list not there yet through a link of its own, round
// after round: every save is done, none named busy while the others were at the file, and the list
// keeps every value.
TEST(OneWriter, SixProgramsMakingOneMissingListTogetherAllKeepTheirValues) {
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        ProgramFolder folder;
        const QString shared = folder.file("shared/1.txt");
        QDir(folder.path()).mkpath("shared");
        std::vector<pid_t> programs;
        std::vector<QByteArray> values;
        for (int p = 0; p < 6; ++p) {
            const QString list = folder.file(QStringLiteral("p%1/data/1.txt").arg(p));
            QDir(folder.path()).mkpath(QStringLiteral("p%1/data").arg(p));
            ASSERT_TRUE(QFile::link(shared, list));
            values.push_back("FROM" + QByteArray::number(p));
            programs.push_back(startProgram([&, list, value = values.back()] {
                waitUntil([&] { return folder.exists("go"); });
                return mergeSaved(list, QString::fromLatin1(value));
            }));
        }
        folder.write("go", "");
        for (const pid_t p : programs) EXPECT_TRUE(succeeded(p));
        std::vector<const char*> expected;
        for (const QByteArray& v : values) expected.push_back(v.constData());
        expectEntries(shared, expected);
    }
}

// A disk that takes neither the no-replace rename nor a second name (a stick's FAT): a missing list is
// made and a backup takes the first free name, and neither ever replaces a file that is there.
TEST(OneWriter, ADiskWithoutNoReplaceRenamesOrLinksStillMakesFilesAndReplacesNone) {
    ProgramFolder folder;
    folder.write("2.xml", "base");
    folder.write("2.xml.bak", "kept");
    disk::setNoReplaceRefusedForTests(true);
    const bool listMade = mergeSaved(folder.file("data/1.txt"), "Первое");
    const NewFile backup = writeNewWholeFile([&](int n) { return backupName(folder.file("2.xml"), n); },
                                             "base", folder.file("2.xml"));
    QByteArray temporary;
    const Descriptor fd(disk::makeOwnFile(QFile::encodeName(folder.file("x")), disk::kNewEnding, temporary));
    const int overExisting = disk::renameNoReplace(temporary, QFile::encodeName(folder.file("2.xml")));
    disk::setNoReplaceRefusedForTests(false);
    EXPECT_TRUE(listMade);
    expectEntries(folder.file("data/1.txt"), {"Первое"});
    EXPECT_EQ(reasonOf(backup.failure), "");
    EXPECT_EQ(backup.path, folder.file("2.xml.1.bak"));
    EXPECT_EQ(folder.read("2.xml.1.bak"), QByteArray("base"));
    EXPECT_EQ(folder.read("2.xml.bak"), QByteArray("kept"));
    EXPECT_EQ(overExisting, EEXIST);
    EXPECT_EQ(folder.read("2.xml"), QByteArray("base"));
    ::unlink(temporary.constData());
}

}  // namespace
