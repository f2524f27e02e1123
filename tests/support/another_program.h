#pragma once
// Another program at work on the same files: a forked copy of the test process, with no destructor
// of the test's own run and every lock it takes its own, and the "Блок" of one list as it makes it.
#include <sys/types.h>

#include <QString>
#include <functional>

// Starts `body` in a forked copy of this process; the copy ends with status 0 where it returns true.
pid_t startProgram(const std::function<bool()>& body);
// Waits for the program; whether it ended with status 0.
bool succeeded(pid_t pid);

// The merge of `value` into the list file `path` through one save, as "Блок" makes it. True once the
// save says it is done. `read` (optional) runs once the save has read the file, the first time.
bool mergeSaved(const QString& path, const QString& value, const std::function<void()>& read = {});

// Waits, ten seconds at most, until `done` says so; whether it did.
bool waitUntil(const std::function<bool()>& done);
