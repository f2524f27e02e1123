#pragma once
// A file routine's outcome as the tests compare it: "" for a file done, else the reason told.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/error.h"

inline QString reasonOf(const std::optional<ui::Error>& outcome) {
    return outcome ? outcome->reason() : QString();
}

inline QStringList reasonsOf(const std::vector<std::optional<ui::Error>>& outcomes) {
    QStringList reasons;
    for (const std::optional<ui::Error>& outcome : outcomes) reasons << reasonOf(outcome);
    return reasons;
}
