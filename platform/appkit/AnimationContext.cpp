/*
 * Runs animations as timed steps on the main executor's clock. runAnimationGroup pushes a context
 * onto a static stack while its changes run. animate reads the top context, counts the new
 * animation in that context's group and starts it. Each animation keeps itself alive while its
 * timer is pending. When it ends it decrements the group, and the group posts its completion once
 * the body has returned and nothing is pending.
 */
#include "platform/appkit/AnimationContext.hpp"

#include "platform/runtime/MainExecutor.hpp"

#include <utility>
#include <vector>

namespace platform::appkit {

// Shared by the context and every animation the context starts. pending counts animations that
// have not ended yet.
struct AnimationContext::Group {
    int pending = 0;
    bool bodyDone = false;
    std::function<void()> completion;

    void finishOne() {
        --pending;
        completeIfDone();
    }
    void completeIfDone() {
        if (bodyDone && pending == 0 && completion) {
            // Exchanging the completion leaves it empty, so it is posted at most once even if
            // completeIfDone is reached again.
            runtime::MainExecutor::shared().post(std::exchange(completion, {}));
        }
    }
};

namespace {

constexpr uint64_t kStepNanos = 10'000'000;

// Nested groups push onto this stack, and the top entry is the current context. Entries point to
// stack-local contexts and are valid only while their changes run.
std::vector<AnimationContext*>& stack() {
    static std::vector<AnimationContext*> contexts;
    return contexts;
}

class SteppedAnimation final : public PropertyAnimation,
                               public std::enable_shared_from_this<SteppedAnimation> {
public:
    SteppedAnimation(double duration, TimingFunctionPtr curve, std::function<void(double)> step,
                     std::shared_ptr<AnimationContext::Group> group)
        : span_(static_cast<uint64_t>(duration * 1e9)), curve_(std::move(curve)),
          step_(std::move(step)), group_(std::move(group)) {}

    void start() {
        start_ = runtime::MainExecutor::shared().now();
        // A span of zero (duration 0, or under 1 ns after truncation) steps to 1 and ends at once,
        // without a timer.
        if (span_ == 0) {
            step_(1);
            end();
            return;
        }
        scheduleNext();
    }
    void cancel() override {
        if (!finished_) {
            runtime::MainExecutor::shared().cancelTimer(timer_);
            end();
        }
    }
    bool isFinished() const override { return finished_; }

private:
    void scheduleNext() {
        auto& executor = runtime::MainExecutor::shared();
        // The deadline is capped at the end of the span, so the last tick lands exactly on it. For
        // example, with a 25 ms span the ticks fall near 10, 20 and 25 ms.
        const uint64_t next = std::min(executor.now() + kStepNanos, start_ + span_);
        // The lambda captures only a weak pointer. keepAlive_ alone holds the animation until
        // end() drops it, so a finished or cancelled animation does not keep itself alive.
        std::weak_ptr<SteppedAnimation> weak = shared_from_this();
        timer_ = executor.schedule(next, [weak] {
            if (auto self = weak.lock()) {
                self->tick();
            }
        });
        keepAlive_ = shared_from_this();
    }
    void tick() {
        const uint64_t elapsed = runtime::MainExecutor::shared().now() - start_;
        // Once the span is reached, step gets exactly 1 rather than a curve value computed from an
        // overshoot.
        if (elapsed >= span_) {
            step_(1);
            end();
            return;
        }
        const double t = static_cast<double>(elapsed) / static_cast<double>(span_);
        step_(curve_ ? curve_->valueAt(t) : t);
        scheduleNext();
    }
    void end() {
        finished_ = true;
        if (group_) {
            // Exchanging the group pointer makes end() report to the group at most once, even if
            // cancel follows a natural end.
            std::exchange(group_, nullptr)->finishOne();
        }
        keepAlive_.reset();
    }

    uint64_t span_;
    uint64_t start_ = 0;
    TimingFunctionPtr curve_;
    std::function<void(double)> step_;
    std::shared_ptr<AnimationContext::Group> group_;
    runtime::MainExecutor::TimerId timer_ = 0;
    bool finished_ = false;
    std::shared_ptr<SteppedAnimation> keepAlive_; // alive while its timer is pending
};

} // namespace

void AnimationContext::runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                         std::function<void()> completion) {
    AnimationContext context;
    context.group_ = std::make_shared<Group>();
    context.group_->completion = std::move(completion);
    stack().push_back(&context);
    changes(context);
    stack().pop_back();
    // bodyDone is set only after the changes return, so animations that end synchronously inside
    // the body cannot fire the completion early. If no animation is pending, the completion is
    // posted from here.
    context.group_->bodyDone = true;
    context.group_->completeIfDone();
}

AnimationContext& AnimationContext::current() {
    static AnimationContext defaultContext;
    return stack().empty() ? defaultContext : *stack().back();
}

std::shared_ptr<PropertyAnimation> AnimationContext::animate(std::function<void(double)> step) {
    auto& context = current();
    if (context.group_) {
        // The count goes up before start(), because a zero-duration animation ends, and
        // decrements, inside start() itself.
        ++context.group_->pending;
    }
    // The duration and curve are read from the context now. Changing the context later does not
    // affect a running animation.
    auto animation = std::make_shared<SteppedAnimation>(context.duration, context.timingFunction,
                                                        std::move(step), context.group_);
    animation->start();
    return animation;
}

} // namespace platform::appkit
