/*
 * Runs test code in a forked copy of the process and reads back its exit status, merges one value
 * into a list file through a single save, and polls a condition for up to ten seconds.
 */
#include "support/another_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "common/saved_lists.h"

pid_t startProgram(const std::function<bool()>& body) {
    // Flushed before the fork so that buffered output is not written by both copies.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const bool done = body();
        std::fflush(nullptr);
        ::_exit(done ? 0 : 1);
    }
    return pid;
}

bool succeeded(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool mergeSaved(const QString& path, const QString& value, const std::function<void()>& read) {
    savedlists::ListFile file(path);
    savedlists::Change change;
    bool first = true;
    const auto merge = [&](const files::Read& now) {
        // The save may call the merge more than once, and first limits read to the first call.
        if (first && read) read();
        first = false;
        return file.merge(now, value);
    };
    return !files::saveFiles({savedlists::changeInSave(path, merge, change, true)}).front() &&
           !change.failure;
}

bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}
