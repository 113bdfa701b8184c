#include "platform/defaults/StorableValue.hpp"

#include "platform/defaults/DomainText.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace platform::defaults {

namespace {

bool allASCII8(const unsigned char* bytes) {
    uint64_t eight;
    std::memcpy(&eight, bytes, sizeof eight);
    return (eight & 0x8080808080808080u) == 0;
}

} // namespace

bool isValidUTF8(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        // Eight plain ASCII bytes at a time: settings text is mostly ASCII.
        if (n - i >= 8 && allASCII8(s + i)) {
            i += 8;
            continue;
        }
        const unsigned char c = s[i];
        size_t length;
        uint32_t low; // the smallest code point this length may spell (no overlong forms)
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2, low = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, low = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, low = 0x10000;
        } else {
            return false;
        }
        if (n - i < length) {
            return false;
        }
        uint32_t code = c & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (s[i + k] & 0x3F);
        }
        if (code < low || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

namespace {

// Walks the value once, adding up roughly what its text takes, and stops at the first fault.
class StorableCheck {
public:
    // `depth` counts the arrays and dictionaries the value sits in, the domain's own included.
    std::optional<std::string> check(const PlistValue& value, int depth) {
        const bool container =
            value.getIf<PlistValue::Array>() || value.getIf<PlistValue::Dictionary>();
        if (container && depth + 1 > StoreLimits::maxDepth) {
            return "nested deeper than " + std::to_string(StoreLimits::maxDepth) + " levels";
        }
        auto problem =
            std::visit([&](const auto& v) { return checkOne(v, depth); }, value.storage());
        if (!problem && bytes_ > StoreLimits::maxValueBytes) {
            problem = "larger than " + std::to_string(StoreLimits::maxValueBytes) + " bytes";
        }
        return problem;
    }

    // One entry of a dictionary that sits in `depth` arrays and dictionaries.
    std::optional<std::string> checkEntry(const std::string& key, const PlistValue& item,
                                          int depth) {
        bytes_ += key.size() + 4;
        if (!isValidUTF8(key)) {
            return "a key that is not valid UTF-8";
        }
        return check(item, depth + 1);
    }

    // What the values checked so far take, by the measure of the size limit.
    size_t bytes() const { return bytes_; }

private:
    using Problem = std::optional<std::string>;

    Problem checkOne(bool, int) {
        bytes_ += 5;
        return std::nullopt;
    }
    Problem checkOne(int64_t, int) {
        bytes_ += 20;
        return std::nullopt;
    }
    Problem checkOne(uint64_t, int) {
        bytes_ += 20;
        return std::nullopt;
    }
    Problem checkOne(double v, int) {
        bytes_ += 24;
        return std::isfinite(v) ? Problem() : Problem("a number that is not finite");
    }
    Problem checkOne(const Date& v, int) {
        bytes_ += 36;
        return std::isfinite(v.secondsSince1970) ? Problem() : Problem("a date that is not finite");
    }
    Problem checkOne(const Data& v, int) {
        bytes_ += 2 * v.bytes.size() + 12;
        return std::nullopt;
    }
    Problem checkOne(const std::string& v, int) {
        bytes_ += v.size() + 2;
        return isValidUTF8(v) ? Problem() : Problem("text that is not valid UTF-8");
    }
    Problem checkOne(const PlistValue::Array& v, int depth) {
        for (const auto& item : v) {
            if (auto problem = check(item, depth + 1)) {
                return problem;
            }
        }
        return std::nullopt;
    }
    Problem checkOne(const PlistValue::Dictionary& v, int depth) {
        if (v.size() == 1 && isTag(v.begin()->first)) {
            return "a dictionary whose only key is " + v.begin()->first;
        }
        for (const auto& [key, item] : v) {
            if (auto problem = checkEntry(key, item, depth)) {
                return problem;
            }
        }
        return std::nullopt;
    }

    size_t bytes_ = 0;
};

} // namespace

std::optional<std::string> whyNotStorable(const PlistValue& value, size_t* bytes) {
    // The domain's own dictionary is the first level of the file.
    StorableCheck storable;
    auto problem = storable.check(value, 1);
    if (bytes) {
        *bytes = storable.bytes();
    }
    return problem;
}

std::optional<std::string> whyNotStorableEntry(const std::string& key, const PlistValue& value,
                                               size_t& bytes) {
    // The dictionary is a key's value: it sits in the domain's own dictionary.
    StorableCheck storable;
    auto problem = storable.checkEntry(key, value, 1);
    bytes = storable.bytes();
    return problem;
}

} // namespace platform::defaults
