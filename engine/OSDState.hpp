#pragma once

#include "platform/reactive/Cancellable.hpp"
#include "platform/reactive/ObservableObject.hpp"
#include "platform/reactive/Published.hpp"
#include "platform/ui/DrawingValues.hpp"

#include <memory>
#include <optional>
#include <string>

namespace noctavo {

// What one display's on-screen display shows. Every assignment is announced to the
// subscribers of the property and to views observing the whole state. The parts of the OSD's
// view each observe one part of the state instead (`symbol`, `level`), announced only when
// what that part shows changes, so a press, which assigns all five properties, re-evaluates the
// level bar alone.
class OSDState : public platform::reactive::ObservableObject {
public:
    OSDState();
    OSDState(const OSDState&) = delete;
    OSDState& operator=(const OSDState&) = delete;

    platform::reactive::Published<std::string> image{"sun.max", this};
    platform::reactive::Published<float> value{1.0f, this};
    platform::reactive::Published<std::string> text{"", this};
    platform::reactive::Published<std::optional<platform::ui::Color>> color{std::nullopt, this};
    platform::reactive::Published<double> glowRadius{5.0, this};

    // The symbol and the word under it.
    const std::shared_ptr<platform::reactive::ObservableObject>& symbol() const { return symbol_; }
    // The level bar: the value, its colour and its glow.
    const std::shared_ptr<platform::reactive::ObservableObject>& level() const { return level_; }

private:
    template <class T>
    void announceChanges(const platform::reactive::Published<T>& property,
                         const platform::reactive::ObservableObject& part);

    std::shared_ptr<platform::reactive::ObservableObject> symbol_ =
        std::make_shared<platform::reactive::ObservableObject>();
    std::shared_ptr<platform::reactive::ObservableObject> level_ =
        std::make_shared<platform::reactive::ObservableObject>();
    platform::reactive::CancellableSet observers_;
};

// The side of the on-screen display, in points.
inline constexpr double osdSize = 200.0;

} // namespace noctavo
