/*
 * Makes a whole-file write stop at a chosen flush inside a child process, and names the file
 * behind a flushed descriptor.
 */
#include "support/flushes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdio>

#include "files/whole_file.h"
#include "support/child_process.h"

namespace {
std::atomic<int> flushesLeft{0};

int flushOrEnd(int fd) {
    // Counts the flushes down: with flush 2, the first call syncs and the second ends the process
    // before syncing, as a crash at that point would.
    if (--flushesLeft == 0) {
        std::fflush(nullptr);
        ::_exit(0);
    }
    return ::fsync(fd);
}
}  // namespace

void killSaveAtFlush(const QString& path, const QByteArray& bytes, int flush) {
    runInChild([&] {
        flushesLeft = flush;
        files::setFlushForTests(&flushOrEnd);
        (void)files::writeWholeFile(path, bytes);
        std::fflush(nullptr);
        ::_exit(0);
    });
}

QString flushedName(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    const QString path = QFile::decodeName(QByteArray(target, n > 0 ? n : 0));
    struct stat st {};
    ::fstat(fd, &st);
    // A directory comes back as its full path with a trailing slash, and a file as its bare name.
    return S_ISDIR(st.st_mode) ? path + "/" : QFileInfo(path).fileName();
}
