/*
 * Keeps the current transaction per thread and swaps it in around a block of changes, restoring
 * the previous one afterwards, even when the changes throw, so nested calls unwind in order. The
 * immediate-completion flag is shared by all threads.
 */
#include "platform/ui/Transaction.hpp"

#include <atomic>

namespace platform::ui {

namespace {

thread_local Transaction currentTransaction;
std::atomic<bool> completeImmediately{false};

} // namespace

const Transaction& Transaction::current() {
    return currentTransaction;
}

void withTransaction(const Transaction& transaction, const std::function<void()>& changes) {
    const Transaction saved = currentTransaction;
    currentTransaction = transaction;
    try {
        changes();
    } catch (...) {
        currentTransaction = saved;
        throw;
    }
    currentTransaction = saved;
}

void withAnimation(std::optional<Animation> animation, const std::function<void()>& changes) {
    // A fresh transaction, so an enclosing one that disables animations has no say.
    Transaction t;
    t.animation = std::move(animation);
    withTransaction(t, changes);
}

void setAnimationsCompleteImmediately(bool immediately) {
    completeImmediately = immediately;
}
bool animationsCompleteImmediately() {
    return completeImmediately;
}

} // namespace platform::ui
