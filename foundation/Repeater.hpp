#pragma once

#include "platform/runtime/MainExecutor.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kelvara {

// Runs an action at a fixed interval on a run loop (the main one unless told otherwise), a
// limited number of times or until a time limit passes, then stops by itself and reports
// that it finished.
//
// With a limit of n ticks the action runs n − 1 times: the n-th tick ends the repeater
// without running it (a limit of 1 ends it on the first tick). Ticks fall at creation + k ×
// `every` on the run loop's clock. Ticks, the action and `onFinish` run on the run loop's
// thread; create, stop and destroy the repeater on that thread too.
class Repeater {
public:
    using Callback = std::function<void()>;

    struct Options {
        double every = 1.0;     // seconds between ticks
        std::int64_t times = 0; // 0 or less: no limit
        std::optional<std::string> name = std::nullopt;
        std::optional<double> timeout = std::nullopt; // seconds after creation
        // Accepted for callers; the executor fires timers on their deadline, never late.
        std::optional<double> tolerance = std::nullopt;
        Callback onFinish = nullptr; // run when `times` or `timeout` ends it
        Callback onCancel = nullptr; // run when it is destroyed
        // The run loop whose thread delivers the ticks; it must outlive the repeater.
        std::reference_wrapper<platform::runtime::MainExecutor> on =
            platform::runtime::MainExecutor::shared();
    };

    Repeater(Options options, Callback action);
    ~Repeater();
    Repeater(const Repeater&) = delete;
    Repeater& operator=(const Repeater&) = delete;

    const std::string& name() const { return name_; }
    bool stopped() const { return ticker_->stopped; }
    // No further tick arrives. Runs neither `onFinish` nor `onCancel`; harmless to repeat.
    void stop();

    // "every 1.0 seconds for 10 times"
    static std::string defaultName(double every, std::int64_t times);

private:
    // What the timer's ticks work on. The repeater owns it; scheduled ticks hold it weakly,
    // so a pending tick does not keep a destroyed repeater's work alive.
    struct Ticker {
        Options options;
        Callback action;
        std::uint64_t start = 0; // creation on the run loop's clock, nanoseconds
        std::int64_t count = 0;
        bool stopped = false;
        std::optional<platform::runtime::MainExecutor::TimerId> timer;
    };
    static void scheduleNext(const std::shared_ptr<Ticker>& ticker);
    static void tick(const std::shared_ptr<Ticker>& ticker, std::uint64_t firingDate);
    static void stop(Ticker& ticker);

    std::shared_ptr<Ticker> ticker_;
    Callback onCancel_;
    std::string name_;
};

} // namespace kelvara
