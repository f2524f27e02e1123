/*
 * Builds the Russian texts of the file error messages and shows them through ui::showError. report
 * puts the verb, the shown path and an optional consequence on one summary line, and the reason,
 * prefixed with "Причина:", in the details. The reportUnreadable and reportUnwritable overloads
 * only choose the verb. reportUnsaved falls back to reportUnwritable for a lone failure that names
 * its file; otherwise it counts the failures and lists each one's own text.
 */
#include "common/file_messages.h"

#include <QStringList>

#include "platform/program_folder.h"
#include "platform/services.h"

namespace filemsg {

namespace {
void report(const QString& what, const QString& path, const QString& reason, const QString& consequence) {
    QString summary = QStringLiteral("Не удалось %1 файл «%2».").arg(what, ui::shownPath(path));
    if (!consequence.isEmpty()) summary += u' ' + consequence;
    // An empty reason leaves the details empty rather than showing a bare "Причина: ".
    ui::showError(summary, reason.isEmpty() ? QString() : QStringLiteral("Причина: %1").arg(reason));
}
}  // namespace

QString notANumber(qsizetype line, const QString& text) {
    // Text longer than this is cut. A 25-character line, for example, keeps its first 20
    // characters followed by "…".
    constexpr qsizetype kLongest = 20;
    const QString quoted = text.size() <= kLongest ? text : text.left(kLongest) + QStringLiteral("…");
    return QStringLiteral("в строке %1 не число: «%2»").arg(line).arg(quoted);
}

QString unreadInSave(const ui::Error& readFailure) {
    // A busy failure's reason is passed on as it is, without the "файл не читается" prefix.
    if (readFailure.busy()) return readFailure.reason();
    return QStringLiteral("файл не читается: %1").arg(readFailure.reason());
}

QString failureLine(const QString& path, const QString& reason) {
    return QStringLiteral("%1: %2").arg(ui::shownPath(path), reason);
}

void reportUnreadable(const QString& path, const QString& reason, const QString& consequence) {
    report(QStringLiteral("прочитать"), path, reason, consequence);
}

void reportUnreadable(const ui::Error& failure, const QString& consequence) {
    reportUnreadable(failure.file(), failure.reason(), consequence);
}

void reportUnwritable(const QString& path, const QString& reason, const QString& consequence) {
    report(QStringLiteral("записать"), path, reason, consequence);
}

void reportSetAside(const QString& path, const QString& backup, const QStringList& copies) {
    QString details = QStringLiteral(
        "Причина: запись файла прервана, а копии его прежнего содержимого нет: "
        "её удалили или изменили.");
    // The fixed reason is always shown. Any copies go on a new line, each quoted by its shown path
    // and joined with commas.
    if (!copies.isEmpty()) {
        QStringList shown;
        for (const QString& copy : copies) shown << QStringLiteral("«%1»").arg(ui::shownPath(copy));
        details += QStringLiteral(
                       "\nРядом остались копии прежнего содержимого, которые программа не "
                       "смогла взять (обрезанные или изменённые); в них может быть прежний "
                       "текст: %1.")
                       .arg(shown.join(QStringLiteral(", ")));
    }
    ui::showError(QStringLiteral("Файл «%1» не дописан и отложен рядом под именем «%2»; при сохранении "
                                 "программа запишет его заново.")
                      .arg(ui::shownPath(path), ui::shownPath(backup)),
                  details);
}

void reportUnsaved(const std::vector<ui::Error>& failures) {
    if (failures.empty()) return;
    // A lone failure with an empty file name falls through to the box below, whose summary then
    // carries no count.
    if (failures.size() == 1 && !failures.front().file().isEmpty()) {
        reportUnwritable(failures.front().file(), failures.front().reason());
        return;
    }
    // The summary points to no details: inside an action's combined box it stands as one of its
    // lines, with these below it.
    QStringList lines;
    // Each line is the error's what() text, decoded as UTF-8.
    for (const ui::Error& e : failures) lines << QString::fromUtf8(e.what());
    ui::showError(failures.size() == 1
                      ? QStringLiteral("Не всё удалось сохранить.")
                      : QStringLiteral("Не всё удалось сохранить, ошибок: %1.").arg(failures.size()),
                  lines.join(u'\n'));
}

}  // namespace filemsg
