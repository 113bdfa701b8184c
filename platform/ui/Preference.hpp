#pragma once

#include <any>
#include <functional>

namespace platform::ui {

// How the values of one preference key combine and compare, independent of its type.
struct PreferenceOps {
    std::function<std::any()> defaultValue;
    std::function<void(std::any&, const std::any&)> reduce;
    std::function<bool(const std::any&, const std::any&)> equals;
};

// A preference key is a type with `using Value`, `static Value defaultValue()` and
// `static void reduce(Value& value, const std::function<Value()>& next)`; its values must
// compare with ==.
template <class Key>
const PreferenceOps& preferenceOps() {
    using V = typename Key::Value;
    static const PreferenceOps ops{[] { return std::any(Key::defaultValue()); },
                                   [](std::any& value, const std::any& next) {
                                       V& v = std::any_cast<V&>(value);
                                       const V& n = std::any_cast<const V&>(next);
                                       Key::reduce(v, [&n] { return n; });
                                   },
                                   [](const std::any& a, const std::any& b) {
                                       return std::any_cast<const V&>(a) ==
                                              std::any_cast<const V&>(b);
                                   }};
    return ops;
}

} // namespace platform::ui
