#include "files/copies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <utility>

#include "files/disk.h"
#include "platform/error.h"
#include "platform/program_folder.h"

namespace files::copies {

using namespace disk;

namespace {

// The mark's form (whole_file.h's WORDS). No text file of the program's holds a NUL byte.
constexpr std::string_view kMarkHead{"\0velmox: old content in ", 24};
constexpr std::string_view kMarkEnd{"\0velmox\0", 8};
// The head (whole_file.h's WORDS): "velmox copy <token> <device> <inode> <length> <checksum>". The
// token holds wherever the folder is moved or copied to; a copy cut or changed since is not whole,
// and never put back (invariant 6).
constexpr std::string_view kCopyHead{"velmox copy "};
constexpr qint64 kLongestCopyHead = 256;

QByteArray bytesOf(std::string_view s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

QByteArray checksum(const QByteArray& content) {
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

std::optional<Head> headOf(int copy, int& error) {
    const std::optional<QByteArray> first = readAt(copy, 0, kLongestCopyHead, error);
    if (!first || !first->startsWith(bytesOf(kCopyHead))) return std::nullopt;
    const qsizetype end = first->indexOf('\n');
    if (end < 0) return std::nullopt;
    const QList<QByteArray> fields =
        first->mid(qsizetype(kCopyHead.size()), end - qsizetype(kCopyHead.size())).split(' ');
    // A head of three fields is an earlier version's, without length and checksum: its copy is taken
    // as whole, as that version took it.
    if ((fields.size() != 5 && fields.size() != 3) || fields[0].isEmpty() || fields.back().isEmpty())
        return std::nullopt;
    Head head;
    bool devOk = false, inoOk = false, lengthOk = fields.size() == 3;
    head.token = fields[0];
    head.file.st_dev = dev_t(fields[1].toULongLong(&devOk));
    head.file.st_ino = ino_t(fields[2].toULongLong(&inoOk));
    if (fields.size() == 5) {
        head.length = fields[3].toLongLong(&lengthOk);
        head.checksum = fields[4];
    }
    head.size = end + 1;
    if (!devOk || !inoOk || !lengthOk) return std::nullopt;
    return head;
}

// The file named `name` through no link, as marks and copies name it.
QByteArray realName(const QByteArray& name) {
    QByteArray file = name;
    (void)resolveLinks(file);
    return fromRoot(file);
}

}  // namespace

QByteArray newToken() {
    return QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
}

QByteArray fromRoot(const QByteArray& path) {
    return realFolder(folderOf(path)) + '/' + nameOf(path);
}

QByteArray markFor(const QByteArray& copy, const QByteArray& token) {
    return bytesOf(kMarkHead) + copy + '\0' + token + bytesOf(kMarkEnd);
}

std::optional<Mark> markOf(int fd, qint64 size) {
    const qint64 longest = qint64(kMarkHead.size() + PATH_MAX + 32 + kMarkEnd.size());
    const qint64 from = std::max<qint64>(0, size - longest);
    int error = 0;
    const std::optional<QByteArray> tail = readAt(fd, from, size - from, error);
    if (!tail || !tail->endsWith(bytesOf(kMarkEnd))) return std::nullopt;
    const qsizetype head = tail->lastIndexOf(bytesOf(kMarkHead));
    if (head < 0) return std::nullopt;
    const qsizetype start = head + qsizetype(kMarkHead.size());
    const QList<QByteArray> parts =
        tail->mid(start, tail->size() - qsizetype(kMarkEnd.size()) - start).split('\0');
    if (parts.size() != 2 || !parts[0].startsWith('/') || parts[1].isEmpty()) return std::nullopt;
    return Mark{parts[0], parts[1]};
}

QByteArray headFor(const QByteArray& token, const struct stat& file, const QByteArray& content) {
    return bytesOf(kCopyHead) + token + ' ' + QByteArray::number(quint64(file.st_dev)) + ' ' +
           QByteArray::number(quint64(file.st_ino)) + ' ' + QByteArray::number(content.size()) + ' ' +
           checksum(content) + '\n';
}

std::optional<QByteArray> Copy::content(int& error) const {
    error = 0;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        error = errno;
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = readAt(fd.get(), head.size, st.st_size - head.size, error);
    if (!bytes) return std::nullopt;
    if (head.checksum.isEmpty()) return bytes;  // an earlier version's copy
    if (bytes->size() != head.length || checksum(*bytes) != head.checksum) return std::nullopt;
    return bytes;
}

Copy openCopy(const QByteArray& path, int* error) {
    Copy copy;
    int failure = 0;
    QString refusal;
    copy.fd.reset(openPlainFile(path, O_RDONLY | O_NOFOLLOW, failure, refusal));
    if (!copy.fd.isOpen()) {
        // A copy is never a link: a link of its name (a note, in the program folder) is none.
        if (error && failure != ENOENT && failure != ENOTDIR && failure != ELOOP) *error = failure;
        return copy;
    }
    int readError = 0;
    if (std::optional<Head> head = headOf(copy.fd.get(), readError)) {
        copy.path = path;
        copy.head = *std::move(head);
    } else {
        if (error) *error = readError;
        copy.fd.reset();
    }
    return copy;
}

QString unreadableCopy(const Found& found) {
    return QStringLiteral("его прежнее содержимое хранит копия «%1», а она не читается: %2")
        .arg(ui::shownPath(QFile::decodeName(found.errorPath)), ui::systemReason(found.error));
}

Found copyNamedBy(const Mark& mark, const QByteArray& name) {
    Found found;
    for (const QByteArray& path : {folderOf(realName(name)) + '/' + nameOf(mark.copy), mark.copy}) {
        int error = 0;
        Copy copy = openCopy(path, &error);
        // What lies under the copy's name but could not be looked into may be it.
        if (error) {
            found.error = error;
            found.errorPath = path;
        }
        if (!copy.fd.isOpen() || copy.head.token != mark.token) continue;
        std::optional<QByteArray> content = copy.content(error);
        // A copy taken of a file that itself bore a mark whose copy was gone holds no whole content.
        if (content && !markOf(copy.fd.get(), content->size() + copy.head.size)) {
            copy.head.length = content->size();
            found.copy = std::move(copy);
            found.content = *std::move(content);
            found.error = 0;
            found.errorPath.clear();
            return found;
        }
        if (error) {
            found.error = error;
            found.errorPath = path;
        }
    }
    return found;
}

bool isOwnCopy(const Copy& copy, const QByteArray& name, const struct stat& file) {
    if (sameFile(copy.head.file, file)) return true;
    const QByteArray real = realName(name);
    const std::optional<OwnName> own = ownNameOf(nameOf(copy.path));
    return own && folderOf(copy.path) == folderOf(real) && own->file == nameOf(real);
}

QByteArray noteOf(const QByteArray& copy) {
    const QByteArray program = realFolder(QFile::encodeName(ui::programFolder()));
    const QByteArray folder = folderOf(copy);
    if (folder == program || folder == realFolder(program + "/data")) return {};
    return program + '/' + nameOf(copy);
}

namespace {
void dropNoteOf(const QByteArray& path) {
    const QByteArray note = noteOf(path);
    if (note.isEmpty()) return;
    if (linkText(note) == path) ::unlink(note.constData());
}
}  // namespace

void unlinkCopy(const QByteArray& path) {
    ::unlink(path.constData());
    dropNoteOf(path);
}

void makeNote(const QByteArray& copy) {
    const QByteArray note = noteOf(copy);
    if (note.isEmpty() || ::symlink(copy.constData(), note.constData()) != 0) return;
    (void)flushFolder(folderOf(note));
}

void removeUnheldCopyIf(const QByteArray& path, const std::function<bool(const Head&)>& stale) {
    const Copy copy = openCopy(path);
    if (copy.fd.isOpen() && stale(copy.head) && removeUnheld(path, copy.fd.get())) dropNoteOf(path);
}

void removeCopyWithToken(const QByteArray& copyPath, const QByteArray& token) {
    removeUnheldCopyIf(copyPath, [&](const Head& head) { return head.token == token; });
}

int rewrite(int fd, const QByteArray& content) {
    int error = writeAt(fd, content, 0);
    if (!error) error = flush(fd);
    if (!error) error = cut(fd, content.size());
    if (!error) error = flush(fd);
    return error;
}

std::optional<MarkedCopy> copyMarkedIn(int fd, const struct stat& st, const QByteArray& path) {
    const std::optional<Mark> mark = markOf(fd, st.st_size);
    if (!mark) return std::nullopt;
    const Found found = copyNamedBy(*mark, path);
    if (!found.copy.fd.isOpen() || !isOwnCopy(found.copy, path, st)) return std::nullopt;
    return MarkedCopy{found.copy.path, found.copy.head.token};
}

Content contentOf(int fd, const struct stat& st, const QByteArray& name) {
    const std::optional<Mark> mark = markOf(fd, st.st_size);
    if (!mark) return {fd, 0, st.st_size, {}};
    Found found = copyNamedBy(*mark, name);
    if (found.error) return {-1, 0, 0, ui::Error(unreadableCopy(found))};
    if (!found.copy.fd.isOpen())
        return {-1, 0, 0,
                ui::Error(
                    QStringLiteral("файл не дописан: его запись прервана, а копии прежнего содержимого нет")),
                true};
    return {found.copy.fd.release(), found.copy.head.size, found.copy.head.length, {}};
}

std::vector<QByteArray> copiesBeside(const QByteArray& name) {
    const QByteArray folder = realFolder(folderOf(name));
    const QByteArray file = nameOf(name);
    std::vector<QByteArray> copies;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return copies;
    while (const dirent* entry = ::readdir(dir)) {
        const std::optional<OwnName> own = ownNameOf(entry->d_name);
        if (own && own->isCopy && own->file == file) copies.push_back(folder + '/' + entry->d_name);
    }
    ::closedir(dir);
    return copies;
}

}  // namespace files::copies
