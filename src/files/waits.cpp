/*
 * Keeps one process-wide wait budget in atomics: the first FileWaitScope to open zeroes the time
 * spent, fileWaited adds to it while any scope lives, and fileWaitLeft returns what remains, or
 * zero on a thread holding a FileTriesOnly.
 */
#include "files/waits.h"

#include <algorithm>
#include <atomic>

namespace files {

namespace {
std::atomic<int> depth{0};
std::atomic<long long> spentNs{0};
std::atomic<long long> budgetNs{std::chrono::nanoseconds(kFileWaitBudget).count()};
thread_local int triesOnly = 0;
}  // namespace

FileTriesOnly::FileTriesOnly() {
    ++triesOnly;
}

FileTriesOnly::~FileTriesOnly() {
    --triesOnly;
}

FileWaitScope::FileWaitScope() {
    // Only the outermost scope resets the spent time, so nested scopes share one budget.
    if (depth.fetch_add(1) == 0) spentNs = 0;
}

FileWaitScope::~FileWaitScope() {
    depth.fetch_sub(1);
}

std::chrono::nanoseconds fileWaitLeft() {
    if (triesOnly > 0) return std::chrono::nanoseconds(0);
    const std::chrono::nanoseconds whole(budgetNs.load());
    if (depth.load() == 0) return whole;
    // Clipped at zero: a 5 s budget with 6 s spent gives 0, not −1 s.
    return std::max(std::chrono::nanoseconds(0), whole - std::chrono::nanoseconds(spentNs.load()));
}

void fileWaited(std::chrono::nanoseconds spent) {
    if (depth.load() > 0) spentNs += spent.count();
}

void setFileWaitBudgetForTests(std::chrono::milliseconds budget) {
    budgetNs = budget.count() > 0 ? std::chrono::nanoseconds(budget).count()
                                  : std::chrono::nanoseconds(kFileWaitBudget).count();
}

}  // namespace files
