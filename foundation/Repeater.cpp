/*
 * Keeps each repeater's work in a shared Ticker that the constructor fills and schedules; every
 * timer callback holds the ticker weakly and calls tick, which counts the tick, checks the limits,
 * runs the action and schedules the next tick. Stopping marks the ticker and cancels any pending
 * timer, so a callback already queued does nothing. The destructor stops before running onCancel,
 * so no tick follows onCancel.
 */
#include "foundation/Repeater.hpp"

#include "foundation/NumberFormatting.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

using platform::runtime::MainExecutor;

// Rounds to the nearest nanosecond, the unit of the run loop's clock: 0.25 seconds becomes
// 250000000.
std::uint64_t nanos(double seconds) {
    return static_cast<std::uint64_t>(std::llround(seconds * 1e9));
}

} // namespace

std::string Repeater::defaultName(double every, std::int64_t times) {
    return "every " + description(every) + " seconds for " + std::to_string(times) + " times";
}

// The members are initialised before the body moves `options` into the ticker, so `name_` and
// `onCancel_` still read the caller's values.
Repeater::Repeater(Options options, Callback action)
    : ticker_(std::make_shared<Ticker>()), onCancel_(options.onCancel),
      name_(options.name.value_or(defaultName(options.every, options.times))) {
    // The start is read before the first scheduling, so the first tick falls at start + every.
    ticker_->start = options.on.get().now();
    ticker_->options = std::move(options);
    ticker_->action = std::move(action);
    scheduleNext(ticker_);
}

Repeater::~Repeater() {
    stop();
    if (onCancel_) {
        onCancel_();
    }
}

void Repeater::stop() {
    stop(*ticker_);
}

void Repeater::stop(Ticker& ticker) {
    ticker.stopped = true;
    if (ticker.timer) {
        ticker.options.on.get().cancelTimer(*ticker.timer);
        ticker.timer.reset();
    }
}

// Ticks fall at whole multiples of the interval after creation, so they do not drift;
// multiples missed while the main thread was busy are skipped, not fired in a burst.
void Repeater::scheduleNext(const std::shared_ptr<Ticker>& ticker) {
    MainExecutor& runLoop = ticker->options.on;
    const double every = ticker->options.every;
    const double elapsed =
        every > 0 ? static_cast<double>(runLoop.now() - ticker->start) / (every * 1e9) : 0;
    // The next slot is the later of the next count and the first multiple still ahead. For
    // example, with every 2 s, count 1 and 7 s elapsed, elapsed is 3.5 and slot is max(2, 4) = 4,
    // so the tick fires at 8 s and the slots at 4 s and 6 s are skipped. With every 0, elapsed is
    // 0 and every tick is scheduled at the start.
    const double slot = std::max(static_cast<double>(ticker->count + 1), std::floor(elapsed) + 1);
    const auto firingDate = ticker->start + nanos(ticker->options.every * slot);
    ticker->timer =
        runLoop.schedule(firingDate, [weak = std::weak_ptr<Ticker>(ticker), firingDate] {
            if (const auto strong = weak.lock()) {
                tick(strong, firingDate);
            }
        });
}

void Repeater::tick(const std::shared_ptr<Ticker>& ticker, std::uint64_t firingDate) {
    if (ticker->stopped) {
        return;
    }
    // The timer has fired, so a stop from inside the action has no timer to cancel.
    ticker->timer.reset();
    ticker->count += 1;
    const auto& options = ticker->options;
    const bool timedOut =
        options.timeout && static_cast<double>(firingDate - ticker->start) > *options.timeout * 1e9;
    if (timedOut || (options.times >= 1 && ticker->count >= options.times)) {
        // The repeater is stopped before onFinish, so stopped() already reads true inside it.
        stop(*ticker);
        if (options.onFinish) {
            options.onFinish();
        }
        return;
    }
    ticker->action();
    // The action may have stopped or destroyed the repeater.
    if (!ticker->stopped) {
        scheduleNext(ticker);
    }
}

} // namespace kelvara
