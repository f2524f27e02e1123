#pragma once
// The program folder's small files that may be missing on a first start: settings of one line
// ("data\lang.txt", "data\Skin.txt", "qr_tlwh.txt") and lists of lines.
#include <QString>
#include <QStringList>
#include <functional>

#include "common/text_file.h"
#include "platform/form.h"
#include "platform/text_box.h"

namespace settings {

// The file as read, its lines and its failure; a missing file is an ordinary first start and reads as
// none, a file that is there but cannot be read reads as none and is reported, once in a run for as long
// as it fails the same way: each window reads the settings files at its load, and the operator was told
// at the first. So is a file another program held for longer than the action could wait: once told busy,
// it is only tried, never waited for, by each later read until it reads (or fails in another way). The
// failure tells which, and its kind whether the file was only held so. The message says `consequence`
// (optional: what the caller takes instead) after the file's name.
textfile::ReadResult readLinesOrReport(const QString& path, textfile::LoneLf lf = textfile::LoneLf::InLine,
                                       const QString& consequence = {});

// The first line of a one-value settings file named relative to the program folder, read as above;
// a lone LF ends the line there.
textfile::FirstLine readLine(const QString& name, const QString& consequence = {});

// A window's box that takes a setting: where it is now, or null once its window has gone.
using SettingBox = std::function<ui::TextBox*()>;

// Reads a setting into a window's box as readLine does, whose change handler applies it; false when the
// file was there but could not be read. A file another program held is read again at the start of each
// later action, only tried, until it reads: its line then goes into the box, unless the box was written
// since or its window has gone, and `read` (optional) runs while the window is there, for a window
// that keeps apart what it could not read.
bool readLineInto(const QString& name, const SettingBox& box, const std::function<void()>& read = {});

// The same for box `box` of window `w`.
template <class W>
bool readLineInto(W& w, ui::TextBox W::*box, const QString& name, const std::function<void()>& read = {}) {
    // The address is only compared: a window closed since is never reached through it.
    return readLineInto(
        name,
        [window = &w, box]() -> ui::TextBox* {
            return ui::formLoaded<W>() && &ui::form<W>() == window ? &(window->*box) : nullptr;
        },
        read);
}

// A start tells of every file it cannot read, whatever an earlier run in this process said.
void forgetTold();

}  // namespace settings
