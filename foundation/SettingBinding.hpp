#pragma once

#include "platform/defaults/Key.hpp"
#include "platform/reactive/ObservableObject.hpp"
#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"

#include <map>
#include <memory>
#include <string>

namespace kelvara {

// Announces every change of one settings key, from any writer, as a change of this object,
// so that views reading the key evaluate again. One per key name, kept for the process.
class SettingsKeyObservation final : public platform::reactive::ObservableObject {
public:
    template <class T>
    static std::shared_ptr<SettingsKeyObservation> of(const platform::defaults::Key<T>& key) {
        static auto* observations =
            new std::map<std::string, std::shared_ptr<SettingsKeyObservation>>;
        auto& slot = (*observations)[key.name()];
        if (!slot) {
            slot = std::make_shared<SettingsKeyObservation>();
            auto* self = slot.get();
            slot->token_ = platform::defaults::Defaults::publisher(key).sink(
                [self](const auto&) { self->sendObjectWillChange(); });
        }
        return slot;
    }

private:
    platform::reactive::AnyCancellable token_;
};

// A view's two-way binding of a settings key: reads the store at each call, and the view
// evaluates again whenever the key changes, whoever wrote it. Writes go through the
// store's notifying path, so every subscriber of the key hears of them.
template <class T>
platform::ui::Binding<T> settingBinding(platform::ui::Context& context,
                                        const platform::defaults::Key<T>& key) {
    context.observe(SettingsKeyObservation::of(key));
    return platform::ui::Binding<T>(
        [key] { return platform::defaults::Defaults::get(key); },
        [key](const T& value) { platform::defaults::Defaults::set(key, value); });
}

} // namespace kelvara
