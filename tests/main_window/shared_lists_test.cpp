// Lists that several names lead to, and several programs save: two program folders sharing a data
// folder by links, lists of one folder joined by links, a reader of another program. Every "Блок"
// that says it is done keeps its value, and a file the save could not hold is named, never written.
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <functional>
#include <thread>

#include "common/saved_lists.h"
#include "files/waits.h"
#include "files/whole_file.h"
#include "main_window/vazed_fixture.h"
#include "platform/dispatch.h"
#include "support/another_program.h"
#include "support/flushes.h"
#include "support/held_file.h"
#include "support/outcome.h"

using velmox::Vazed;

namespace {

ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

void block(Vazed& v) {
    ui::dispatchEvent([&v] { v.Image15_Click(); });
}

// What this process's flushes do besides flushing, as a test sets it: a disk slow to flush, or
// another program let in at that moment.
std::function<void(int fd)> atFlush;
int flushWithStep(int fd) {
    if (atFlush) atFlush(fd);
    return ::fsync(fd);
}

class SharedListsTest : public VazedTest {
protected:
    void SetUp() override {
        VazedTest::SetUp();
        files::setFlushForTests(&flushWithStep);
    }
    void TearDown() override {
        files::setFlushForTests(nullptr);
        atFlush = nullptr;
        VazedTest::TearDown();
    }

    // A second program folder, whose files another program saves.
    ProgramFolder other;
};

// The first "Блок" on a data folder that two program folders share: list 1 is not there yet. The
// other program makes it while this one's save, which found no file, is flushing its own: this save
// then reads the file the other made and builds again. Neither value is lost, and nothing is said.
TEST_F(SharedListsTest, TheFirstBlockOfTwoProgramFoldersOnAListNotThereYetKeepsBothValues) {
    ProgramFolder shared;
    QDir(folder.path()).mkpath("data");
    QDir(other.path()).mkpath("data");
    ASSERT_TRUE(QFile::link(shared.file("1.txt"), folder.file("data\\1.txt")));
    ASSERT_TRUE(QFile::link(shared.file("1.txt"), other.file("data/1.txt")));
    Vazed& v = start();
    ASSERT_TRUE(services->messages.empty());
    const pid_t y = startProgram([&] {
        return waitUntil([&] { return other.exists("go"); }) &&
               mergeSaved(other.file("data/1.txt"), QStringLiteral("Из второй папки"));
    });
    atFlush = [&](int fd) {
        if (!flushedName(fd).startsWith("1.txt.~") || other.exists("go")) return;
        other.write("go", "");
        waitUntil([&] { return shared.exists("1.txt"); });
    };
    v.Combo2.setText(QStringLiteral("Из первой папки"));
    block(v);
    EXPECT_TRUE(succeeded(y));
    EXPECT_TRUE(services->messages.empty()) << services->messages.front().all().toStdString();
    EXPECT_EQ(textfile::readLines(shared.file("1.txt")).lines,
              (QStringList{QStringLiteral("Из второй папки"), QStringLiteral("Из первой папки")}));
}

// Lists 1 and 2 are links to one file not made yet: one save finds them one file and keeps both
// values.
TEST_F(SharedListsTest, TwoListsThatAreLinksToOneFileNotThereYetKeepBothValues) {
    QDir(folder.path()).mkpath("data");
    ASSERT_TRUE(QFile::link("shared.txt", folder.file("data\\1.txt")));
    ASSERT_TRUE(QFile::link("shared.txt", folder.file("data\\2.txt")));
    Vazed& v = start();
    v.Combo2.setText(QStringLiteral("Из первого"));
    v.Combo3.setText(QStringLiteral("Из второго"));
    block(v);
    EXPECT_TRUE(services->messages.empty());
    EXPECT_EQ(lines("data\\shared.txt"),
              (QStringList{QStringLiteral("Из первого"), QStringLiteral("Из второго")}));
    EXPECT_EQ(v.Combo3.listCount(), 2);
}

// List 2 of this folder is a link to its list 1, and the other program folder's list 1 leads to the
// same file. "Блок" here, on a disk slow to flush its folders; the other program's save starts the
// moment this one's file takes the name, and is slower still to flush its file. It waits for this
// save and builds on it, and this save never builds on a file the other then replaces: every value
// is kept.
TEST_F(SharedListsTest, ListsJoinedByLinksKeepEveryValueWhileAnotherProgramSavesTheList) {
    folder.write("data\\1.txt", cp1251(QStringLiteral("Альфа\r\n")));
    ASSERT_TRUE(QFile::link("1.txt", folder.file("data\\2.txt")));
    QDir(other.path()).mkpath("data");
    ASSERT_TRUE(QFile::link(folder.file("data\\1.txt"), other.file("data/1.txt")));
    Vazed& v = start();
    const QString list = folder.file("data\\1.txt");
    const ino_t before = inodeOf(list);
    const pid_t y = startProgram([&] {
        if (!waitUntil([&] { return inodeOf(list) != before; })) return false;
        atFlush = [](int fd) {
            if (!flushedName(fd).endsWith('/')) std::this_thread::sleep_for(std::chrono::milliseconds(900));
        };
        return mergeSaved(other.file("data/1.txt"), QStringLiteral("Из второй папки"));
    });
    atFlush = [](int fd) {
        if (flushedName(fd).endsWith('/')) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    v.Combo2.setText(QStringLiteral("Из первого"));
    v.Combo3.setText(QStringLiteral("Из второго"));
    block(v);
    atFlush = nullptr;
    EXPECT_TRUE(succeeded(y));
    EXPECT_TRUE(services->messages.empty());
    const QStringList entries = lines("data\\1.txt");
    EXPECT_EQ(entries.size(), 4) << entries.join('|').toStdString();
    for (const char* value : {"Альфа", "Из первого", "Из второго", "Из второй папки"})
        EXPECT_TRUE(entries.contains(QString::fromUtf8(value))) << value;
}

// Another program reads "2.txt" a little longer than "Блок" may wait, and lets go once the save gave
// up on it, while the save builds the file's new content; a third program then writes the file. The
// save never writes a file it could not hold: it names "2.txt" as busy, and the third program's
// content stays.
TEST_F(SharedListsTest, ABlockNeverWritesAFileItCouldNotHoldThoughItsReaderLetsGoMeanwhile) {
    const ShortFileWaits waits;
    folder.write("2.txt", crlf(lastValues()));
    Vazed& v = start();
    auto reader = std::make_unique<HeldFile>(folder.file("2.txt"));
    bool third = false;
    // The last values' joined text goes into this box while their new content is built.
    v.Text23.onChange = [&] {
        if (!reader) return;
        reader.reset();
        third = reasonOf(files::writeWholeFile(folder.file("2.txt"), "third\r\n")).isEmpty();
    };
    v.Text9.setText(QStringLiteral("Петров П.П."));
    block(v);
    EXPECT_TRUE(third);
    EXPECT_EQ(folder.read("2.txt"), QByteArray("third\r\n"));
    ASSERT_EQ(services->messages.size(), 1u);
    EXPECT_TRUE(services->messages[0].all().contains(ui::busyReason()))
        << services->messages[0].all().toStdString();
}

}  // namespace
