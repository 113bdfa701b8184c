#include "foundation/Repeater.hpp"

#include <charconv>
#include <cmath>

namespace kelvara {

namespace {

using platform::runtime::MainExecutor;

std::uint64_t nanos(double seconds) {
    return static_cast<std::uint64_t>(std::llround(seconds * 1e9));
}

// The shortest text that reads back as the same double, always with a fraction or an
// exponent: 1 is "1.0", 0.5 is "0.5", 1e16 is "1e+16".
std::string shortestText(double value) {
    char buffer[64];
    const bool plain = value == 0 || (std::fabs(value) >= 1e-4 && std::fabs(value) < 0x1p53);
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value,
                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    if (plain && text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

} // namespace

std::string Repeater::defaultName(double every, std::int64_t times) {
    return "every " + shortestText(every) + " seconds for " + std::to_string(times) + " times";
}

Repeater::Repeater(Options options, Callback action)
    : ticker_(std::make_shared<Ticker>()), onCancel_(options.onCancel),
      name_(options.name.value_or(defaultName(options.every, options.times))) {
    ticker_->start = MainExecutor::shared().now();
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
        MainExecutor::shared().cancelTimer(*ticker.timer);
        ticker.timer.reset();
    }
}

// Ticks fall at whole multiples of the interval after creation, so they do not drift.
void Repeater::scheduleNext(const std::shared_ptr<Ticker>& ticker) {
    const auto firingDate =
        ticker->start + nanos(ticker->options.every * static_cast<double>(ticker->count + 1));
    ticker->timer = MainExecutor::shared().schedule(
        firingDate, [weak = std::weak_ptr<Ticker>(ticker), firingDate] {
            if (const auto strong = weak.lock()) {
                tick(strong, firingDate);
            }
        });
}

void Repeater::tick(const std::shared_ptr<Ticker>& ticker, std::uint64_t firingDate) {
    if (ticker->stopped) {
        return;
    }
    ticker->timer.reset();
    ticker->count += 1;
    const auto& options = ticker->options;
    const bool timedOut =
        options.timeout && static_cast<double>(firingDate - ticker->start) > *options.timeout * 1e9;
    if (timedOut || (options.times >= 1 && ticker->count >= options.times)) {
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
