#pragma once

#include <atomic>
#include <memory>

namespace kelvara {

// A value in a heap-allocated atomic cell, used like a plain field. Reads are relaxed loads,
// writes sequentially consistent stores. Copies share the cell. An in-place change is a load
// and a later store, not one atomic read-modify-write: only single reads and writes are
// relied on across threads.
template <class T>
class Atomic {
public:
    Atomic(T initial) : cell_(std::make_shared<std::atomic<T>>(initial)) {}

    T load() const { return cell_->load(std::memory_order_relaxed); }
    operator T() const { return load(); }

    void store(T value) { cell_->store(value, std::memory_order_seq_cst); }
    Atomic& operator=(T value) {
        store(value);
        return *this;
    }

    // Applies the change to a copy and stores the copy back, even when the change throws.
    template <class Change>
    void modify(Change&& change) {
        T temporary = load();
        struct StoreBack {
            Atomic& cell;
            T& value;
            ~StoreBack() { cell.store(value); }
        } storeBack{*this, temporary};
        change(temporary);
    }

private:
    std::shared_ptr<std::atomic<T>> cell_;
};

} // namespace kelvara
