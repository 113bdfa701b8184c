#include "platform/defaults/DomainText.hpp"

#include "platform/defaults/JsonPointer.hpp"
#include "platform/defaults/OverflowingNumbers.hpp"
#include "platform/defaults/StorableValue.hpp"
#include "platform/defaults/StoreLog.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

namespace platform::defaults {

namespace {

using nlohmann::json;

constexpr const char* kDataTag = "$data";
constexpr const char* kDateTag = "$date";

std::string hex(const std::vector<uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::optional<std::vector<uint8_t>> unhex(const std::string& text) {
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = nibble(text[i]), low = nibble(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

// A tagged object's value, or nothing when the object is not a well-formed tagged value.
std::optional<PlistValue> untag(PlistValue::Dictionary& object) {
    auto& [tag, member] = *object.begin();
    if (tag == kDataTag) {
        const auto* text = member.getIf<std::string>();
        auto bytes = text ? unhex(*text) : std::nullopt;
        return bytes ? std::optional<PlistValue>(Data{std::move(*bytes)}) : std::nullopt;
    }
    const auto* seconds = member.getIf<double>();
    const auto* whole = member.getIf<int64_t>();
    const auto* large = member.getIf<uint64_t>();
    if (seconds)
        return PlistValue(Date{*seconds});
    if (whole)
        return PlistValue(Date{static_cast<double>(*whole)});
    if (large)
        return PlistValue(Date{static_cast<double>(*large)});
    return std::nullopt;
}

// Builds the domain's dictionary from the parser's events with an explicit stack. A value
// that cannot be read costs the entry of the innermost dictionary or array that holds it.
class DomainBuilder : public nlohmann::json_sax<json> {
public:
    bool null() override { return drop(); }
    bool boolean(bool v) override { return add(PlistValue(v)); }
    bool number_integer(number_integer_t v) override { return add(PlistValue(int64_t{v})); }
    // Whole up to the largest unsigned 64-bit integer; the parser reads a larger one as the
    // nearest double.
    bool number_unsigned(number_unsigned_t v) override { return add(PlistValue(uint64_t{v})); }
    bool number_float(number_float_t v, const string_t&) override {
        return std::isfinite(v) ? add(PlistValue(v)) : drop();
    }
    bool string(string_t& v) override { return add(PlistValue(std::move(v))); }
    bool binary(binary_t&) override { return drop(); }

    bool start_object(std::size_t) override { return open(Frame{PlistValue::Dictionary{}, {}}); }
    bool key(string_t& v) override {
        if (skipping_ == 0) {
            frames_.back().key = std::move(v);
        }
        return true;
    }
    bool end_object() override {
        if (skipping_ > 0) {
            return leaveSkipped();
        }
        Frame frame = std::move(frames_.back());
        frames_.pop_back();
        auto& object = std::get<PlistValue::Dictionary>(frame.container);
        if (frames_.empty()) {
            reading_.values = std::move(object);
            return true;
        }
        // A lone tag makes the object a tagged value. An object that lost its tag, or kept a
        // tag alone by losing its other entries, can no longer be read as what it was.
        const bool loneTag = object.size() == 1 && isTag(object.begin()->first);
        if (loneTag && !frame.lostEntry) {
            auto value = untag(object);
            return value ? add(std::move(*value)) : drop();
        }
        if (loneTag || (object.empty() && frame.lostTag)) {
            reading_.dropped.resize(frame.dropsBefore); // reported once, as the whole object
            return drop();
        }
        return add(PlistValue(std::move(object)));
    }
    bool start_array(std::size_t) override { return open(Frame{PlistValue::Array{}, {}}); }
    bool end_array() override {
        if (skipping_ > 0) {
            return leaveSkipped();
        }
        auto array = std::move(std::get<PlistValue::Array>(frames_.back().container));
        frames_.pop_back();
        return add(PlistValue(std::move(array)));
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        error_ = e.what();
        overflow_ = e.id == 406; // a number beyond a double
        return false;
    }

    DomainReading take() { return std::move(reading_); }
    const std::string& error() const { return error_; }
    bool stoppedAtAnOverflow() const { return overflow_; }

private:
    struct Frame {
        std::variant<PlistValue::Array, PlistValue::Dictionary> container;
        std::string key;        // of a dictionary: the entry being read
        size_t place = 0;       // of an array: the entry being read, as the file places it
        bool lostEntry = false; // an entry was dropped
        bool lostTag = false;   // an entry named by a tag was dropped
        size_t dropsBefore = 0; // the values dropped before this level opened
    };

    bool open(Frame frame) {
        if (skipping_ > 0) {
            ++skipping_;
            return true;
        }
        if (frames_.empty() && !std::holds_alternative<PlistValue::Dictionary>(frame.container)) {
            error_ = "the file holds no dictionary";
            return false;
        }
        if (static_cast<int>(frames_.size()) >= StoreLimits::maxDepth) {
            drop();
            skipping_ = 1; // the level being opened goes with all it holds
            return true;
        }
        frame.dropsBefore = reading_.dropped.size();
        frames_.push_back(std::move(frame));
        return true;
    }
    // Leaves one level of a dropped part.
    bool leaveSkipped() {
        --skipping_;
        return true;
    }
    // The value being read is lost: it costs its entry in the innermost open level.
    bool drop() {
        if (skipping_ > 0) {
            return true; // inside a part already dropped
        }
        if (frames_.empty()) {
            error_ = "the file holds no dictionary";
            return false;
        }
        DroppedEntry entry{frames_.front().key, {}};
        for (size_t level = 1; level < frames_.size(); ++level) {
            const auto& frame = frames_[level];
            const bool array = std::holds_alternative<PlistValue::Array>(frame.container);
            entry.within += array ? "/" + std::to_string(frame.place) : jsonPointerStep(frame.key);
        }
        auto& innermost = frames_.back();
        ++innermost.place;
        innermost.lostEntry = true;
        innermost.lostTag = innermost.lostTag ||
                            (std::holds_alternative<PlistValue::Dictionary>(innermost.container) &&
                             isTag(innermost.key));
        reading_.dropped.push_back(std::move(entry));
        return true;
    }
    bool add(PlistValue value) {
        if (skipping_ > 0) {
            return true;
        }
        if (frames_.empty()) {
            error_ = "the file holds no dictionary";
            return false;
        }
        auto& frame = frames_.back();
        ++frame.place;
        if (auto* array = std::get_if<PlistValue::Array>(&frame.container)) {
            array->push_back(std::move(value));
        } else {
            std::get<PlistValue::Dictionary>(frame.container)[frame.key] = std::move(value);
        }
        return true;
    }

    std::vector<Frame> frames_;
    int skipping_ = 0; // levels open inside a dropped part
    DomainReading reading_;
    std::string error_;
    bool overflow_ = false;
};

json toJson(const PlistValue& value) {
    return std::visit(
        [](const auto& v) -> json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, Data>) {
                return json{{kDataTag, hex(v.bytes)}};
            } else if constexpr (std::is_same_v<V, Date>) {
                return json{{kDateTag, v.secondsSince1970}};
            } else if constexpr (std::is_same_v<V, PlistValue::Array>) {
                json array = json::array();
                for (const auto& item : v)
                    array.push_back(toJson(item));
                return array;
            } else if constexpr (std::is_same_v<V, PlistValue::Dictionary>) {
                json object = json::object();
                for (const auto& [key, item] : v)
                    object[key] = toJson(item);
                return object;
            } else {
                return json(v);
            }
        },
        value.storage());
}

} // namespace

bool isTag(std::string_view key) {
    return key == kDataTag || key == kDateTag;
}

void reportDropped(const std::string& file, const std::vector<DroppedEntry>& dropped) {
    const std::string holds = "the settings file " + file + " holds ";
    logBounded(
        dropped.size(),
        [&](size_t i) {
            const auto& entry = dropped[i];
            return holds + "an unreadable value for \"" + entry.key + "\"" +
                   (entry.within.empty() ? "; the key reads as unset"
                                         : " at " + entry.within + "; that entry is left out");
        },
        [&](size_t rest) {
            return holds + std::to_string(rest) +
                   " more unreadable values; each costs only its key or entry";
        });
}

std::optional<DomainReading> readDomainText(std::string_view text, std::string* error) {
    if (text.size() > StoreLimits::maxFileBytes) {
        if (error)
            *error =
                "the file is larger than " + std::to_string(StoreLimits::maxFileBytes) + " bytes";
        return std::nullopt;
    }
    // The parser takes a NUL for the end of the text and would read what stands before it
    // alone, whatever follows; JSON holds none, not even in a string.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        if (error)
            *error = "a NUL byte at byte " + std::to_string(nul) + ", which JSON never holds";
        return std::nullopt;
    }
    DomainBuilder builder;
    if (json::sax_parse(text.begin(), text.end(), &builder)) {
        return builder.take();
    }
    if (builder.stoppedAtAnOverflow()) {
        // The parser stops at a number beyond a double: read again with each one spelt as
        // null, which costs that number's entry alone.
        const auto spelt = withOverflowingNumbersAsNull(text);
        builder = DomainBuilder();
        if (json::sax_parse(spelt.begin(), spelt.end(), &builder)) {
            return builder.take();
        }
    }
    if (error)
        *error = builder.error().empty() ? "the file is not valid JSON" : builder.error();
    return std::nullopt;
}

std::optional<std::string> domainText(const PlistValue::Dictionary& values) {
    try {
        return toJson(PlistValue(values)).dump(2);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

} // namespace platform::defaults
