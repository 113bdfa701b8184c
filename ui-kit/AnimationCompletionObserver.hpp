#pragma once

#include "platform/runtime/MainExecutor.hpp"
#include "platform/ui/GeometryEffect.hpp"
#include "platform/ui/View.hpp"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelvara {

// How a value the view layer animates is handed to it and back: a number, or a list of them.
template <class T>
struct AnimatableData;
template <class T>
requires std::is_arithmetic_v<T>
struct AnimatableData<T> {
    static std::vector<double> values(T value) { return {static_cast<double>(value)}; }
    static T from(const std::vector<double>& values) { return static_cast<T>(values.at(0)); }
};
template <>
struct AnimatableData<std::vector<double>> {
    static std::vector<double> values(std::vector<double> value) { return value; }
    static std::vector<double> from(const std::vector<double>& values) { return values; }
};

// Watches a value the framework animates: every frame's value is stored through
// `setAnimatableData`, and each store of the target value schedules the completion on the
// main queue.
template <class T>
class AnimationCompletionObserver {
public:
    AnimationCompletionObserver(T observed, std::function<void()> completion)
        : animatableData_(observed), targetValue_(std::move(observed)),
          completion_(std::move(completion)) {}

    const T& animatableData() const { return animatableData_; }
    const T& targetValue() const { return targetValue_; }

    void setAnimatableData(T value) {
        animatableData_ = std::move(value);
        if (animatableData_ == targetValue_ && completion_) {
            auto completion = completion_;
            platform::runtime::MainExecutor::shared().post([completion] { completion(); });
        }
    }

    // The view with this observer storing the frames of the observed value.
    platform::ui::View apply(const platform::ui::View& content) const {
        auto observer = std::make_shared<AnimationCompletionObserver>(*this);
        return platform::ui::animationFrames(content, AnimatableData<T>::values(targetValue_),
                                             [observer](const std::vector<double>& frame) {
                                                 observer->setAnimatableData(
                                                     AnimatableData<T>::from(frame));
                                             });
    }

private:
    T animatableData_;
    T targetValue_;
    std::function<void()> completion_;
};

// The view, running `completion` on the main queue whenever a change of `observed` that the
// view layer animates (or shows at once) arrives at this value.
template <class T>
platform::ui::View onAnimationCompleted(const platform::ui::View& view, T observed,
                                        std::function<void()> completion) {
    return AnimationCompletionObserver<T>(std::move(observed), std::move(completion)).apply(view);
}

} // namespace kelvara
