/*
 * A hotkey holding an identifier, a key combination, a handler and the queue the handler runs on.
 * make creates it in a shared_ptr, which the self-references in invoke and registration rely on.
 * invoke runs the handler inline on the session queue or posts it to the main executor, and
 * reports whether the event was handled. Registration goes through the shared hotkey center.
 */
#include "hotkeys/tavrel/HotKey.hpp"

#include "hotkeys/tavrel/HotKeyCenter.hpp"
#include "platform/runtime/MainExecutor.hpp"

namespace tavrel {

using platform::keyboard::eventNotHandledErr;
using platform::keyboard::noErr;

HotKeyPtr HotKey::make(std::string identifier, KeyCombo keyCombo, ActionQueue actionQueue,
                       bool detectKeyHold, Handler handler) {
    return std::make_shared<HotKey>(std::move(identifier), keyCombo, actionQueue, detectKeyHold,
                                    std::move(handler));
}

HotKey::HotKey(std::string identifier, KeyCombo keyCombo, ActionQueue actionQueue,
               bool detectKeyHold, Handler callback)
    : detectKeyHold(detectKeyHold), identifier_(std::move(identifier)), keyCombo_(keyCombo),
      callback_(std::move(callback)), actionQueue_(actionQueue) {}

OSStatus HotKey::invoke() {
    // The weak pointer keeps a posted task from holding the hotkey alive; if it is gone by then,
    // nothing runs.
    std::weak_ptr<HotKey> weak = weak_from_this();
    if (callback_) {
        run([weak] {
            if (auto self = weak.lock()) {
                self->callback_(*self);
            }
        });
        // On the main queue the posted handler has not run yet, so a forwardNextEvent it sets
        // applies to the next invoke; that press is reported as not handled and the flag is reset.
        if (forwardNextEvent) {
            forwardNextEvent = false;
            return eventNotHandledErr;
        }
        return noErr;
    }
    return eventNotHandledErr;
}

void HotKey::run(std::function<void()> work) {
    if (actionQueue_ == ActionQueue::session) {
        work();
    } else {
        platform::runtime::MainExecutor::shared().post(std::move(work));
    }
}

bool HotKey::register_() {
    // shared_from_this requires the hotkey to be owned by a shared_ptr, as make ensures.
    return HotKeyCenter::shared().register_(shared_from_this());
}

void HotKey::unregister() {
    HotKeyCenter::shared().unregister(shared_from_this());
}

bool HotKey::operator==(const HotKey& other) const {
    // The handler and queue take no part in equality; the center's id and reference do.
    return identifier_ == other.identifier_ && keyCombo_ == other.keyCombo_ &&
           hotKeyId == other.hotKeyId && hotKeyRef == other.hotKeyRef;
}

} // namespace tavrel
