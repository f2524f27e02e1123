#include "common/settings_file.h"

#include <QHash>
#include <optional>
#include <utility>
#include <vector>

#include "common/file_messages.h"
#include "files/waits.h"
#include "platform/dispatch.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace settings {

namespace {
// The files the operator has been told of in this run, with the reason told. A file told busy is
// kept under the busy reason until it reads, or fails in another way.
QHash<QString, QString>& toldFailures() {
    static QHash<QString, QString> told;
    return told;
}

bool toldBusy(const QString& path) {
    return toldFailures().value(path) == ui::busyReason();
}

// A read, with its failure told as readLinesOrReport tells it.
textfile::ReadResult reported(const QString& path, textfile::ReadResult r, const QString& consequence) {
    if (!r.failure) {
        // A good read, or a missing file: the next failure is news again.
        toldFailures().remove(path);
        return r;
    }
    // A file another program held is told once, and read again, without a wait, by each later window
    // and action until it reads.
    if (r.failure->busy()) {
        if (toldBusy(path)) return r;
        toldFailures().insert(path, ui::busyReason());
        const QString again = QStringLiteral("Он будет прочитан снова, когда понадобится.");
        filemsg::reportUnreadable(*r.failure, consequence.isEmpty() ? again : consequence + u' ' + again);
        return r;
    }
    const auto told = toldFailures().constFind(path);
    if (told == toldFailures().cend() || *told != r.failure->reason()) {
        toldFailures().insert(path, r.failure->reason());
        filemsg::reportUnreadable(*r.failure, consequence);
    }
    return r;
}

// A box that a busy setting did not reach, and the text the read left in it.
struct Missed {
    QString name;
    SettingBox box;
    QString left;
    std::function<void()> read;
};

std::vector<Missed>& missed() {
    static std::vector<Missed> m;
    return m;
}

// At an action's start: every busy setting is tried once more, each file read once, and goes into the
// boxes it missed, in the order they missed it. One still held stays for the next action, unsaid: the
// box of its read said that it would be read again.
void readMissedAgain() {
    if (missed().empty()) return;
    std::vector<Missed> pending = std::exchange(missed(), {});
    std::vector<Missed> still;
    struct Late {
        QString line;
        bool read = false;  // false: unreadable in a way of its own
    };
    QHash<QString, std::optional<Late>> lines;  // by file; nothing: still held
    {
        const files::FileTriesOnly tries;
        for (const Missed& m : pending) {
            if (lines.contains(m.name)) continue;
            const QString path = ui::programPath(m.name);
            textfile::ReadResult r = textfile::readLines(path, textfile::LoneLf::EndsLine);
            if (r.failure && r.failure->busy()) {
                lines.insert(m.name, std::nullopt);
                continue;
            }
            // Read now, or unreadable in a way of its own, which is told as at any read.
            const bool read = !r.failure;
            lines.insert(m.name, Late{reported(path, std::move(r), {}).lines.value(0), read});
        }
    }
    for (const Missed& m : pending) {
        const std::optional<Late>& late = lines.value(m.name);
        if (!late) {
            still.push_back(m);
            continue;
        }
        ui::TextBox* box = m.box();
        if (box && box->text() == m.left) box->setText(late->line);
        // The box's change handler may have closed its window.
        if (late->read && m.read && m.box()) m.read();
    }
    // Boxes that missed a setting while these were written wait behind those that missed it before.
    still.insert(still.end(), missed().begin(), missed().end());
    missed() = std::move(still);
}
}  // namespace

textfile::ReadResult readLinesOrReport(const QString& path, textfile::LoneLf lf, const QString& consequence) {
    std::optional<files::FileTriesOnly> tries;
    if (toldBusy(path)) tries.emplace();
    textfile::ReadResult r = textfile::readLines(path, lf);
    tries.reset();
    return reported(path, std::move(r), consequence);
}

textfile::FirstLine readLine(const QString& name, const QString& consequence) {
    textfile::ReadResult r =
        readLinesOrReport(ui::programPath(name), textfile::LoneLf::EndsLine, consequence);
    return {r.lines.value(0), std::move(r.failure)};
}

bool readLineInto(const QString& name, const SettingBox& box, const std::function<void()>& read) {
    const textfile::ReadResult r = readLinesOrReport(ui::programPath(name), textfile::LoneLf::EndsLine);
    ui::TextBox* b = box();
    b->setText(r.lines.value(0));
    if (!r.failure) return true;
    if (!r.failure->busy()) return false;
    static const bool registered = [] {
        ui::atEachActionStart(readMissedAgain);
        return true;
    }();
    (void)registered;
    missed().push_back({name, box, b->text(), read});
    return false;
}

void forgetTold() {
    toldFailures().clear();
    // The boxes of an earlier run's windows are no concern of this one.
    missed().clear();
}

}  // namespace settings
