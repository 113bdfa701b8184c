#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/ParagraphStyle.hpp"
#include "platform/ui/Text.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kelvara {

using platform::ui::Binding;

// The two shared constant truth-value bindings (`Binding.true`, `Binding.false`), made once;
// each read hands out a copy sharing the same callbacks. Writes are ignored.
Binding<bool> trueBinding();
Binding<bool> falseBinding();

// A binding from a getter; writes are ignored.
template <class T>
Binding<T> readOnly(std::function<T()> get) {
    return Binding<T>(std::move(get), [](const T&) {});
}

// The binding's value as a present optional, read at each call; writes are ignored.
template <class T>
Binding<std::optional<T>> optional(const Binding<T>& binding) {
    return Binding<std::optional<T>>([binding] { return std::optional<T>(binding.get()); },
                                     [](const std::optional<T>&) {});
}

// An integer shown as a 32-bit float: reads convert to the nearest float; writes round to
// the nearest whole number, halves away from zero. A float that is not a number writes
// nothing; one beyond the integer range writes the nearest end of the range.
Binding<float> asFloat(const Binding<int64_t>& binding);

// A new paragraph style, centred, every other attribute at its default.
std::shared_ptr<platform::ui::ParagraphStyle> centeredParagraphStyle();

// The zero of text arithmetic: an empty text.
platform::ui::Text zeroText();

} // namespace kelvara

// Text arithmetic of the library: a text has no difference, so subtracting concatenates,
// like adding. Declared with the text type so that they are found wherever texts are.
namespace platform::ui {
inline Text operator-(const Text& a, const Text& b) {
    return a + b;
}
inline Text& operator-=(Text& a, const Text& b) {
    return a += b;
}
} // namespace platform::ui
