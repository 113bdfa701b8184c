#pragma once

#include "platform/ui/Binding.hpp"
#include "platform/ui/Context.hpp"
#include "platform/ui/Geometry.hpp"
#include "platform/ui/View.hpp"

#include <functional>

namespace kelvara {

using platform::ui::Binding;
using platform::ui::Size;
using platform::ui::View;

// The preference a measured size travels up by. Combining keeps the first value gathered:
// further values are read and dropped.
struct SizePreferenceKey {
    using Value = Size;
    static Value defaultValue();
    static void reduce(Value& value, const std::function<Value()>& next);
};

// Shows its content unchanged and writes the size the content is laid out at into the
// binding on every layout that changes it. Before the first layout the binding keeps what
// it held.
struct ChildSizeReader {
    Binding<Size> size;
    std::function<View()> content;

    View body(platform::ui::Context& context) const;
};

// `view.sizeReader(size)`: the view inside a ChildSizeReader.
View sizeReader(const View& view, Binding<Size> size);

} // namespace kelvara
