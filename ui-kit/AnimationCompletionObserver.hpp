#pragma once

#include "platform/runtime/MainExecutor.hpp"

#include <functional>
#include <utility>

namespace kelvara {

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

private:
    T animatableData_;
    T targetValue_;
    std::function<void()> completion_;
};

} // namespace kelvara
