#pragma once

namespace platform::graphics {

// Where text that does not fit its line limit loses characters.
enum class TruncationMode { head, middle, tail };
// How the lines of a paragraph line up with each other.
enum class TextAlignment { leading, center, trailing };

} // namespace platform::graphics
