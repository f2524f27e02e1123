// Start-up, the last-values file and the shutdown, on throw-away program folders.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

#include "common/text_file.h"
#include "main_window/vazed_fixture.h"
#include "main_window/vazed_tables.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "settings/nastroiki.h"
#include "support/child_process.h"
#include "workbook/ziruduzizozod.h"

using velmox::kLastValueLines;
using velmox::kPrintFields;
using velmox::Vazed;

namespace {
// Records, at each message box, whether this copy still holds the program folder and has not ended.
struct HoldProbe : ui::ScriptedServices {
    // Path of the lock file that the probe tries to take at each box. Each test that installs the
    // probe sets it before the start or close runs.
    QString lockFile;
    // One entry per message box, in the order the boxes came. heldAtBox is true when the lock
    // could not be taken at that moment, which these tests read as this copy still holding it.
    // endedAtBox is true once an end had already been recorded.
    std::vector<bool> heldAtBox, endedAtBox;
    using ScriptedServices::messageBox;
    void messageBox(const QString& text, const QString& title, const QString& details) override {
        // The base records the message first, so the message lists the tests read stay complete
        // even with the probe installed.
        ScriptedServices::messageBox(text, title, details);
        // Taking the lock from inside the box is the probe itself: a null result means the lock is
        // already taken. The returned handle is a temporary that goes away at the end of this
        // statement.
        heldAtBox.push_back(ui::acquireInstanceLock(lockFile) == nullptr);
        endedAtBox.push_back(!endedWith.empty());
    }
};

// What this process opens and removes in the program folder and its data folder, in the order it
// does: "open data/Skin.txt", "open ." (a folder itself), "gone data/1.txt.~0000abc.new".
class FolderWatch {
public:
    // The descriptor is non-blocking, so events() can drain what is queued and stop when a read
    // finds nothing, instead of waiting.
    explicit FolderWatch(const QString& root) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // Only the folder itself and its data subfolder are watched, not deeper ones. If either
        // watch fails, watching() reports false.
        for (const QString& sub : {QStringLiteral("."), QStringLiteral("data")}) {
            const int wd = inotify_add_watch(fd_, QFile::encodeName(root + u'/' + sub).constData(),
                                             IN_OPEN | IN_DELETE | IN_MOVED_FROM);
            // The watch descriptor maps back to the subfolder name, which events() uses as the
            // prefix of each path.
            if (wd >= 0) folders_.insert(wd, sub);
        }
    }
    ~FolderWatch() { ::close(fd_); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Tests assert this first. A missing data folder or a failed inotify_init1 would make events()
    // report nothing, and a check that something was never opened would then pass on no evidence.
    bool watching() const { return fd_ >= 0 && folders_.size() == 2; }
    // What happened since the watch began, or since the last call.
    QStringList events() {
        QStringList out;
        // The buffer is aligned for inotify_event so the casts below read each header in place,
        // and it is large enough for many events per read.
        alignas(inotify_event) char buffer[64 * 1024];
        // Keeps reading until the non-blocking descriptor has nothing left. Each read returns
        // whole events only.
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString folder = folders_.value(e->wd);
                const QString name = e->len ? QFile::decodeName(e->name) : QString();
                // An event on a watched folder itself carries no name and is reported as that
                // folder, as in "open .". A name in the top folder stands alone, as in "open
                // Velmox.lock". A name in data gets the prefix, as in "open data/Skin.txt".
                const QString path = name.isEmpty() ? folder : folder == u'.' ? name : folder + u'/' + name;
                // Only IN_OPEN is reported as open. Deletions and moves out both count as gone, so
                // a temporary file renamed onto its target also shows as gone under its temporary
                // name.
                out << ((e->mask & IN_OPEN) ? QStringLiteral("open ") : QStringLiteral("gone ")) + path;
                // Each record is the fixed header plus len bytes of name, padding included, so
                // this steps exactly to the next record.
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        return out;
    }

private:
    int fd_;
    QMap<int, QString> folders_;
};

// Lists every entry below path, hidden ones too, as name:size:modification time to the
// millisecond, with each folder's contents right after its own line. Two listings compare equal
// only if no entry appeared, vanished, changed size or had its time changed.
QStringList folderListing(const QString& path) {
    QStringList out;
    QDir d(path);
    for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        out << fi.fileName() + ":" + QString::number(fi.size()) + ":" +
                   fi.lastModified().toString(Qt::ISODateWithMs);
        if (fi.isDir()) out << folderListing(fi.filePath());
    }
    return out;
}
}  // namespace

TEST_F(VazedTest, StartThenCloseBringsEveryValueBackAndWritesTheLastValuesFileInWindows1251) {
    const QStringList values = lastValues({{1, QStringLiteral("  Иванов  ")},
                                           {2, QString()},
                                           {3, QStringLiteral("2019")},
                                           {4, QStringLiteral("Колледж №1")},
                                           {23, QStringLiteral("А-123")},
                                           {47, QStringLiteral(" ")}});
    folder.write("2.txt", crlf(values));
    Vazed& v = start();
    ASSERT_TRUE(services->messages.empty()) << services->messages.front().text.toStdString();
    // Each of the 47 lines lands in its own control, in file order.
    for (int i = 0; i < 47; ++i) EXPECT_EQ(kLastValueLines[i].get(v), values[i]) << "line " << i + 1;
    // Every print field's label already mirrors its entry's value right after the start, with no
    // edit by the operator.
    for (const auto& f : kPrintFields) EXPECT_EQ((v.*f.label).caption(), f.entry.get(v)) << f.key;
    // The three shared boxes feed a label on each half.
    EXPECT_EQ(v.Label3.caption(), QStringLiteral("2019"));
    EXPECT_EQ(v.Label26.caption(), QStringLiteral("2019"));
    EXPECT_EQ(v.Label23.caption(), QStringLiteral("А-123"));
    EXPECT_EQ(v.Label44.caption(), QStringLiteral("А-123"));
    // Text5 also feeds both halves. Its value is compared to the labels rather than spelled out.
    EXPECT_EQ(v.Label6.caption(), v.Text5.text());
    EXPECT_EQ(v.Label30.caption(), v.Text5.text());
    EXPECT_TRUE(v.isShown());

    v.Text9.setText(QStringLiteral("Петров П.П."));
    close();
    // A normal close ends the program with exit code 0.
    ASSERT_EQ(services->endedWith, std::vector<int>{0});
    QStringList expected = values;
    expected[16] = QStringLiteral("Петров П.П.");
    // The whole file is compared as bytes: Windows-1251 text with CRLF after every line, the last
    // one included.
    EXPECT_EQ(folder.read("2.txt"), cp1251(expected.join("\r\n") + "\r\n"));

    // A second start in the same test reads what the close just wrote.
    Vazed& again = start();
    EXPECT_EQ(again.Text9.text(), QStringLiteral("Петров П.П."));
    EXPECT_EQ(again.Label17.caption(), QStringLiteral("Петров П.П."));
    EXPECT_EQ(again.Combo25.text(), QStringLiteral(" "));
}

TEST_F(VazedTest, FirstStartWithoutSettingsOrLastValuesIsSilentAndShowsEmptyFields) {
    // Removing data takes away both the settings and every list file, as on a first start.
    QDir(folder.file("data")).removeRecursively();
    Vazed& v = start();
    EXPECT_TRUE(services->messages.empty());
    EXPECT_TRUE(v.isShown());
    for (const auto& f : kPrintFields) EXPECT_EQ((v.*f.label).caption(), QString()) << f.key;
    // With no settings file, the font box shows this font name.
    EXPECT_EQ(v.Combo22.text(), QStringLiteral("Times New Roman"));
    close();
    // The close writes the last values (47 empty lines but the font name) and creates nothing else.
    EXPECT_EQ(lines("2.txt").size(), 47);
    EXPECT_FALSE(folder.exists("data\\1.txt"));
}

// The program folder as shipped holds what its first close would write, and the lock is never
// written, so a first start that changes nothing and closes writes nothing at all.
TEST_F(VazedTest, TheShippedFolderStartedAndClosedUnchangedWritesNothing) {
    // A fresh folder built the way the program is shipped, so the fixture's own folder plays no
    // part.
    ProgramFolder shipped;
    const QDir dist(QStringLiteral(VELMOX_SOURCE_DIR "/dist"));
    QDirIterator it(dist.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Build files in dist are skipped. Everything else, hidden files included, is copied under
        // its relative path.
        if (it.fileName() == QLatin1String("CMakeLists.txt") ||
            it.fileName().endsWith(QLatin1String(".cmake")))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        shipped.write(dist.relativeFilePath(path), f.readAll());
    }
    // The images come from the built program folder, not from dist.
    shipped.copyFrom(QStringLiteral(VELMOX_PROGRAM_DIR), QStringLiteral("image"));
    // The copy must already carry the last-values file; otherwise the close would create it and
    // the comparison below could never hold.
    ASSERT_TRUE(shipped.exists("2.txt"));
    // An hour back, so that any write shows in the times as well as in the bytes.
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-3600);
    QDirIterator files(shipped.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile f(files.next());
        // setFileTime works only on an open file, hence the open before it.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(earlier, QFileDevice::FileModificationTime));
    }
    // Every program path in this test now resolves inside the copy.
    ui::setProgramFolder(shipped.path());
    // Maps each file's path, relative to the root, to its bytes. A file that cannot be opened maps
    // to "?" so it still takes part in the comparison.
    const auto bytesOf = [](const QString& root) {
        QMap<QString, QByteArray> out;
        QDirIterator all(root, QDir::Files, QDirIterator::Subdirectories);
        while (all.hasNext()) {
            QFile f(all.next());
            out.insert(QDir(root).relativeFilePath(f.fileName()),
                       f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
        }
        return out;
    };
    const QMap<QString, QByteArray> bytesBefore = bytesOf(shipped.path());
    // The listing adds sizes and the hour-old times, so even a rewrite with identical bytes would
    // change it.
    QStringList before = folderListing(shipped.path());

    Vazed& v = start();
    EXPECT_TRUE(services->messages.empty()) << services->messages.front().all().toStdString();
    EXPECT_EQ(v.Combo22.text(), QStringLiteral("Times New Roman"));
    for (const auto& f : kPrintFields) EXPECT_EQ((v.*f.label).caption(), QString()) << f.key;
    close();
    EXPECT_EQ(services->endedWith, std::vector<int>{0});

    // Both must match: nothing was written, created or removed anywhere below the folder.
    EXPECT_EQ(bytesOf(shipped.path()), bytesBefore);
    EXPECT_EQ(folderListing(shipped.path()), before);
}

TEST_F(VazedTest, ARestoredTextEqualToTheDesignTextStillReachesItsFieldLabel) {
    // The restored values equal what the controls already hold from design, so the controls' texts
    // do not change. Their labels must be filled all the same.
    folder.write("2.txt", crlf(lastValues({{1, QStringLiteral("Text2")}, {4, QStringLiteral("Combo2")}})));
    Vazed& v = start();
    EXPECT_EQ(v.Label1.caption(), QStringLiteral("Text2"));
    EXPECT_EQ(v.Label4.caption(), QStringLiteral("Combo2"));
}

TEST_F(VazedTest, AShortLastValuesFileFillsTheRestWithEmptyTexts) {
    folder.write("2.txt", crlf({QStringLiteral("Иванов"), QStringLiteral("Иван")}));
    Vazed& v = start();
    EXPECT_TRUE(services->messages.empty());
    EXPECT_EQ(v.Text2.text(), QStringLiteral("Иванов"));
    EXPECT_EQ(v.Text3.text(), QStringLiteral("Иван"));
    EXPECT_EQ(v.Text4.text(), QString());
    EXPECT_EQ(v.Label3.caption(), QString());
}

TEST_F(VazedTest, AValueWithALineBreakOrAKazakhLetterKeepsTheFileAt47Lines) {
    Vazed& v = start();
    v.Text4.setText(QStringLiteral("2020"));
    // A CR LF inside a value must not split it. Otherwise the file would grow past 47 lines and
    // every later value would shift down by one.
    v.Text2.setText(QStringLiteral("Первая\r\nвторая"));
    // These Kazakh letters have no place in Windows-1251, yet the value must still come back whole
    // after the close and the next start.
    v.Text3.setText(QStringLiteral("Әлібек Қасымұлы"));
    close();
    const QStringList l = lines("2.txt");
    ASSERT_EQ(l.size(), 47);
    EXPECT_EQ(l[0], QStringLiteral("Первая\nвторая"));
    EXPECT_EQ(l[1], QStringLiteral("Әлібек Қасымұлы"));
    Vazed& again = start();
    EXPECT_EQ(again.Text3.text(), QStringLiteral("Әлібек Қасымұлы"));
    EXPECT_EQ(again.Text4.text(), QStringLiteral("2020"));
}

TEST_F(VazedTest, MissingOrBrokenLayoutWorkbookEndsCleanlyWithOneMessageAndWritesNothing) {
    // The probe replaces the fixture's services. services is pointed at it so that the message and
    // end records below are the probe's.
    auto probe = std::make_unique<HoldProbe>();
    HoldProbe& held = *probe;
    services = probe.get();
    ui::setServices(std::move(probe));
    struct Case {
        const char* what;
        QByteArray layout;   // empty: no file
        const char* reason;  // the message's "Причина:" line
    };
    const Case cases[] = {
        {"missing", {}, "Причина: файл или папка не найдены"},
        {"not XML", "this is not a workbook",
         "Причина: ошибка в разметке XML в строке 1, позиции 23: нет корневого элемента"},
        {"no Sheet1",
         "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Other\"><Table/>"
         "</Worksheet></Workbook>",
         "Причина: в книге нет листа «Sheet1»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so one case's leftovers cannot feed the next.
        ProgramFolder f;
        ui::setProgramFolder(f.path());
        if (!c.layout.isEmpty()) f.write("1.xml", c.layout);
        // Besides the layout file under test, only the language file exists.
        f.write("data\\lang.txt", "Rus\r\n");
        const QStringList before = folderListing(f.path());
        // The records of the previous case are cleared, and the probe is pointed at this case's
        // lock file.
        services->messages.clear();
        services->endedWith.clear();
        held.lockFile = f.file("Velmox.lock");
        held.heldAtBox.clear();
        held.endedAtBox.clear();
        // Form_Initialize is called directly, as at program start.
        velmox::Vazed::Form_Initialize();
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_EQ(held.heldAtBox, std::vector<bool>{true}) << "no second copy starts under the message";
        // No end had been recorded when the box showed, so the box comes before the end.
        EXPECT_EQ(held.endedAtBox, std::vector<bool>{false});
        EXPECT_EQ(services->messages[0].title, QStringLiteral("Ошибка"));
        EXPECT_TRUE(services->messages[0].text.contains(QStringLiteral("1.xml")));
        EXPECT_EQ(
            services->messages[0].text,
            QStringLiteral("Не удалось прочитать файл «1.xml». Программа будет закрыта, ни один файл не "
                           "изменён."));
        EXPECT_EQ(services->messages[0].details, QString::fromUtf8(c.reason));
        // The end carries exit code 1, unlike the 0 of a normal close.
        EXPECT_EQ(services->endedWith, std::vector<int>{1});
        EXPECT_FALSE(ui::form<Vazed>().isShown());
        // The next start must not take the lock for a running copy.
        EXPECT_NE(ui::acquireInstanceLock(f.file("Velmox.lock")), nullptr);
        // Should the close still come, it writes nothing over the operator's files.
        close();
        QStringList after = folderListing(f.path());
        // Any lock-file entry is left out of the comparison. Every other entry must be exactly as
        // before.
        after.removeIf([](const QString& s) { return s.startsWith("Velmox.lock"); });
        EXPECT_EQ(after, before);
        // The layout form is dropped so the next case loads its own layout from scratch.
        ui::discardForm<velmox::Ziruduzizozod>();
    }
}

TEST_F(VazedTest, ASecondCopyEndsSilentlyWithoutTouchingAnyFile) {
    // A valid last-values file, so only the lock decides how the start goes.
    folder.write("2.txt", crlf(lastValues()));
    // What the operator may have done to the first copy's lock file meanwhile.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the lock file as it is", [] {}},
        {"the lock file removed", [&] { ASSERT_TRUE(QFile::remove(folder.file("Velmox.lock"))); }},
        {"the lock file replaced by another",
         [&] {
             ASSERT_TRUE(QFile::remove(folder.file("Velmox.lock")));
             folder.write("Velmox.lock", "");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        services->endedWith.clear();
        // This handle plays the first copy and holds the lock through the whole case.
        const auto firstCopy = ui::acquireInstanceLock(folder.file("Velmox.lock"));
        ASSERT_TRUE(firstCopy);
        // The change happens while the first copy holds the lock. Even with the file removed or
        // replaced, the second copy still ends, so what holds the folder does not rest on that
        // file alone.
        c.change();
        const QStringList before = folderListing(folder.path());
        velmox::Vazed::Form_Initialize();
        // Code 0 and no message: a second copy is not an error.
        EXPECT_EQ(services->endedWith, std::vector<int>{0});
        EXPECT_TRUE(services->messages.empty());
        EXPECT_FALSE(ui::form<Vazed>().isShown());
        EXPECT_EQ(folderListing(folder.path()), before);
        // The form is discarded so the next case initializes a new one.
        ui::discardForm<Vazed>();
    }
}

// The start opens no file of the folder before it holds the folder: not even the skin's, which it
// would like to read early. It takes the lock first, then clears what killed saves left, and only then
// reads. A second copy opens nothing but the folder, whose lock it finds taken.
TEST_F(VazedTest, TheStartReadsNothingBeforeItHoldsTheFolderAndHasClearedIt) {
    folder.write("data\\Skin.txt", cp1251(QStringLiteral("Темный скин\r\n")));
    folder.write("2.txt", crlf(lastValues()));
    // The kind of file a killed save leaves next to its target. The start must remove it.
    const QString leftover = QStringLiteral("data/Skin.txt.~0000abc.new");
    folder.write(leftover, "leftover");
    // The first two events of any start that gets the folder: the folder itself, then its lock
    // file.
    const QStringList held = {QStringLiteral("open ."), QStringLiteral("open Velmox.lock")};

    {
        SCOPED_TRACE("a second copy");
        // The lock is taken before the watch begins, so taking it is not among the events.
        const auto firstCopy = ui::acquireInstanceLock(folder.file("Velmox.lock"));
        ASSERT_TRUE(firstCopy);
        FolderWatch watch(folder.path());
        ASSERT_TRUE(watch.watching());
        Vazed::Form_Initialize();
        EXPECT_EQ(services->endedWith, std::vector<int>{0});
        // The second copy opens only the folder, nothing inside it, not even the lock file.
        EXPECT_EQ(watch.events(), QStringList{held.front()});
        ui::discardForm<Vazed>();
        // Cleared so that the real start below begins with no recorded end.
        services->endedWith.clear();
    }

    // A fresh watch, created after the inner scope has ended, so its events are the real start's
    // alone.
    FolderWatch watch(folder.path());
    ASSERT_TRUE(watch.watching());
    Vazed& v = start();
    EXPECT_TRUE(services->messages.empty());
    // The skin was read after all, so its absence before the clearing is a matter of order, not of
    // a skipped read.
    EXPECT_EQ(v.Text47.text(), QStringLiteral("Темный скин"));
    const QStringList events = watch.events();
    ASSERT_GE(events.size(), held.size());
    EXPECT_EQ(events.mid(0, held.size()), held) << events.join(u'\n').toStdString();
    // The point where the leftover is removed splits the events into before and after.
    const qsizetype cleared = events.indexOf(QStringLiteral("gone ") + leftover);
    ASSERT_GE(cleared, 0) << events.join(u'\n').toStdString();
    const QStringList beforeCleared = events.mid(0, cleared);
    EXPECT_FALSE(beforeCleared.contains(QStringLiteral("open data/Skin.txt")))
        << beforeCleared.join(u'\n').toStdString();
}

TEST_F(VazedTest, WhatStandsInTheLockFilesPlaceIsNamedAndTheStartEndsTouchingNothing) {
    folder.write("2.txt", crlf(lastValues()));
    ProgramFolder elsewhere;
    // A file outside the program folder that a link at the lock's place points to. It must come
    // out unchanged.
    const QByteArray victim = "a file of the operator's, elsewhere\n";
    elsewhere.write("victim.txt", victim);
    // Each case puts something other than a regular file at this path.
    const QByteArray lock = QFile::encodeName(folder.file("Velmox.lock"));
    const struct {
        const char* what;
        std::function<int()> make;
        const char* reason;
    } cases[] = {
        {"a link to a file elsewhere",
         [&] {
             return ::symlink(QFile::encodeName(elsewhere.file("victim.txt")).constData(), lock.constData());
         },
         "на месте файла находится ссылка"},
        {"a dangling link",
         [&] {
             // The link points at a file that does not exist. A create that followed it would make
             // made.txt.
             return ::symlink(QFile::encodeName(elsewhere.file("made.txt")).constData(), lock.constData());
         },
         "на месте файла находится ссылка"},
        {"a folder", [&] { return ::mkdir(lock.constData(), 0777); }, "на месте файла находится папка"},
        {"a pipe", [&] { return ::mkfifo(lock.constData(), 0666); }, "не обычный файл"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // errno from symlink, mkdir or mkfifo explains a failed setup.
        ASSERT_EQ(c.make(), 0) << std::strerror(errno);
        const QStringList before = folderListing(folder.path());
        // Cleared here so the checks inside start from empty records.
        services->messages.clear();
        services->endedWith.clear();
        // The checks run inside runInChild, whose outcome is tested below. The folder and the file
        // elsewhere are compared afterwards, outside it.
        const ChildOutcome outcome = runInChild([&] {
            ::alarm(30);  // a start that hangs on the pipe ends the check
            velmox::Vazed::Form_Initialize();
            ::alarm(0);
            ASSERT_EQ(services->messages.size(), 1u);
            EXPECT_EQ(services->messages[0].title, QStringLiteral("Ошибка"));
            // The reason fills the %1 of one fixed sentence.
            EXPECT_EQ(services->messages[0].text,
                      QStringLiteral("Не удалось открыть файл «Velmox.lock»: %1. Программа будет закрыта, ни "
                                     "один файл не изменён.")
                          .arg(QString::fromUtf8(c.reason)));
            EXPECT_EQ(services->endedWith, std::vector<int>{1});
            EXPECT_FALSE(ui::form<Vazed>().isShown());
        });
        EXPECT_EQ(outcome, ChildOutcome::Passed);
        EXPECT_EQ(folderListing(folder.path()), before);
        EXPECT_EQ(elsewhere.read("victim.txt"), victim);
        // Shows that the dangling link was not followed to create its target.
        EXPECT_FALSE(elsewhere.exists("made.txt"));
        // The lock path is cleared for the next case: rmdir for the folder, and remove otherwise,
        // which takes away the link itself and not its target.
        QFileInfo(folder.file("Velmox.lock")).isDir() ? QDir().rmdir(folder.file("Velmox.lock"))
                                                      : QFile::remove(folder.file("Velmox.lock"));
    }
}

TEST_F(VazedTest, ALockFileLeftByAnotherComputerOrAKilledCopyHoldsNoStartBack) {
    // First a lock file with another computer's contents, then an empty one. Neither may keep the
    // start from showing.
    for (const QByteArray& left : {QByteArray("4242\nVelmox\nother-pc\n"), QByteArray()}) {
        folder.write("Velmox.lock", left);
        Vazed& v = start();
        EXPECT_TRUE(v.isShown());
        EXPECT_TRUE(services->messages.empty());
        EXPECT_TRUE(services->endedWith.empty());
        // And it is this copy's lock now.
        EXPECT_EQ(ui::acquireInstanceLock(folder.file("Velmox.lock")), nullptr);
        close();
        // Cleared so the second round starts with no recorded end.
        services->endedWith.clear();
    }
}

TEST_F(VazedTest, AFolderWhereTheLockCannotBeTakenIsNamedAndTheStartEndsWritingNothing) {
    folder.write("2.txt", crlf(lastValues()));
    const QStringList before = folderListing(folder.path());
    // The checks run through runUnprivileged. Its outcome decides whether the test is skipped,
    // passes or fails.
    const ChildOutcome outcome = runUnprivileged(folder.path(), [&] {
        // Owner read and execute only: the folder can be listed and entered, but nothing can be
        // created in it, so the lock file cannot be made.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner);
        Vazed& v = start();
        ASSERT_EQ(services->messages.size(), 1u);
        EXPECT_EQ(services->messages[0].title, QStringLiteral("Ошибка"));
        EXPECT_EQ(services->messages[0].text,
                  QStringLiteral("Не удалось создать файл «Velmox.lock»: папка программы недоступна для "
                                 "записи. Программа будет закрыта, ни один файл не изменён."));
        EXPECT_EQ(services->endedWith, std::vector<int>{1});
        EXPECT_FALSE(v.isShown());
        // Write permission comes back so the folder can be changed and removed afterwards.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (outcome == ChildOutcome::Skipped) GTEST_SKIP() << "no user whom permissions bind";
    EXPECT_EQ(outcome, ChildOutcome::Passed);
    // Compared outside, after the permissions are restored.
    EXPECT_EQ(folderListing(folder.path()), before);
}

TEST_F(VazedTest, StartedFromAnotherDirectoryEveryFileStaysInTheProgramFolder) {
    folder.write("data\\1.txt", cp1251(QStringLiteral("Колледж\r\n")));
    QTemporaryDir elsewhere;
    const QString previous = QDir::currentPath();
    // The working directory moves to an empty temporary one, so any file written by a relative
    // path would land there.
    QDir::setCurrent(elsewhere.path());
    Vazed& v = start();
    // The single line of data\1.txt becomes Combo2's only list entry.
    EXPECT_EQ(v.Combo2.listCount(), 1);
    v.Combo2.setText(QStringLiteral("Лицей"));
    // Sets cell c7 of the layout workbook. The next start must show the value as Label7's top.
    ui::form<velmox::Ziruduzizozod>().Spreadsheet1.sheet(u"Sheet1")->setInteger(u"c7", 5000);
    close();
    // Restored before the checks, so later tests run from the previous directory.
    QDir::setCurrent(previous);
    // Nothing reached the working directory.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    // The new value is added after the existing line.
    EXPECT_EQ(lines("data\\1.txt"), (QStringList{QStringLiteral("Колледж"), QStringLiteral("Лицей")}));
    Vazed& again = start();
    EXPECT_EQ(again.Label7.top().value, 5000);
}

TEST_F(VazedTest, EachFailingPieceOfTheCloseIsReportedOnceAndTheOthersStillRun) {
    auto probe = std::make_unique<HoldProbe>();
    // The probe watches the fixture's lock file.
    probe->lockFile = folder.file("Velmox.lock");
    HoldProbe& held = *probe;
    services = probe.get();
    ui::setServices(std::move(probe));
    folder.write("data\\1.txt", cp1251(QStringLiteral("Колледж\r\n")));
    Vazed& v = start();
    v.Combo2.setText(QStringLiteral("Лицей"));
    v.Combo3.setText(QStringLiteral("второй"));
    // A folder where the last-values file belongs: that write fails, the rest goes on.
    QDir().mkpath(folder.file("2.txt"));
    close();
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_EQ(services->messages[0].title, QStringLiteral("Ошибка"));
    // The file name may stand in the text or the details, so all() is searched.
    EXPECT_TRUE(services->messages[0].all().contains(QStringLiteral("«2.txt»")));
    EXPECT_FALSE(services->messages[0].text.contains(u'\n')) << "one summary line, the reason in the details";
    EXPECT_EQ(held.heldAtBox, std::vector<bool>{true}) << "no second copy starts under the message";
    EXPECT_EQ(held.endedAtBox, std::vector<bool>{false});
    // The failed save still ends the program with code 0.
    EXPECT_EQ(services->endedWith, std::vector<int>{0});
    // The other pieces ran. data\1.txt got its new entry, data\2.txt holds Combo3's new value
    // alone, and the layout file is still there.
    EXPECT_EQ(lines("data\\1.txt"), (QStringList{QStringLiteral("Колледж"), QStringLiteral("Лицей")}));
    EXPECT_EQ(lines("data\\2.txt"), QStringList{QStringLiteral("второй")});
    EXPECT_TRUE(folder.exists("1.xml"));
}

// The close's two saves fail together: one box counts them, and each one's own line in its details
// says what it is without pointing at details of its own.
TEST_F(VazedTest, AFailedEntrySaveAndAFailedSettingsSaveShareOneBoxWhoseDetailsReadAsTheyStand) {
    Vazed& v = start();
    // Opens the settings form, so its save joins the close.
    v.Image10_Click();
    ASSERT_TRUE(ui::formLoaded<velmox::Nastroiki>());
    // Folders where the close writes files.
    for (const char* name : {"2.txt", "1.xml", "data/Line.txt"}) {
        // Each file is removed first, because mkpath cannot put a folder where a file stands.
        QFile::remove(folder.file(QString::fromLatin1(name)));
        ASSERT_TRUE(QDir().mkpath(folder.file(QString::fromLatin1(name))));
    }
    // Messages from the start are dropped, so only the close's box is counted.
    services->messages.clear();
    close();
    ASSERT_EQ(services->messages.size(), 1u);
    const ui::ScriptedServices::Message box = services->messages[0];
    // Two errors in the box: the entry save, with its two failed files, counts as one, and the
    // settings save as the other.
    EXPECT_EQ(box.text, QStringLiteral("Не всё удалось сделать, ошибок: 2. Подробности ниже."));
    const QStringList lines = box.details.split(u'\n');
    // Four lines: the entry save's summary, its two indented file lines, then the settings save's
    // own line.
    ASSERT_EQ(lines.size(), 4) << box.details.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Не всё удалось сохранить, ошибок: 2."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("  2.txt: "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("  1.xml: "))) << lines[2].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("Не удалось записать файл «data/Line.txt». Причина: на месте файла "
                                       "находится папка"));
    // No line inside the details points at further details.
    EXPECT_FALSE(box.details.contains(QStringLiteral("Подробности"))) << box.details.toStdString();
}

TEST_F(VazedTest, PositionsThatAreNoNumbersLeaveTheirCoordinateAndAFontSizeThatIsNoNumberIsNotApplied) {
    QByteArray layout = shippedLayout();
    // Row 1's Top becomes a word; its Left stays a number.
    const QByteArray top1 = "<ss:Data ss:Type=\"Number\">3360</ss:Data>";
    ASSERT_TRUE(layout.contains(top1));
    // Only the first occurrence changes. The cell stays in its place but now holds text.
    layout.replace(layout.indexOf(top1), top1.size(), "<ss:Data ss:Type=\"String\">abc</ss:Data>");
    folder.write("1.xml", layout);
    folder.write("2.txt", crlf(lastValues({{44, QStringLiteral("крупно")}})));
    Vazed& v = start();
    EXPECT_TRUE(services->messages.empty());
    EXPECT_EQ(v.Label1.top().value, 3360);  // the design place
    // The Left of the same row is still read from the layout.
    EXPECT_EQ(v.Label1.left().value, 1800);
    EXPECT_EQ(v.Label2.font().size, 9.75f);
}
