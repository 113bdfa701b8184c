#pragma once

#include "platform/ui/View.hpp"

#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

// One run of a text: its characters and what it sets of its own.
struct TextPiece {
    std::string text;
    std::optional<Font> font;
    std::optional<FontWeight> weight;
    std::optional<FontDesign> design;
    std::optional<bool> italic;
    std::optional<Color> color;
    bool operator==(const TextPiece&) const = default;
};

// Text shown as given. Texts concatenate with +; each part keeps its own font and colour.
// The environment supplies what a part does not set (font, colour, line limit,
// truncation, scale to fit).
class Text : public View {
public:
    Text() : Text(std::string()) {}
    explicit Text(std::string text);
    explicit Text(const char* text) : Text(std::string(text)) {}

    Text font(const Font& font) const;
    Text fontWeight(FontWeight weight) const;
    Text bold() const { return fontWeight(FontWeight::bold); }
    Text fontDesign(FontDesign design) const;
    Text italic() const;
    Text foregroundColor(const Color& color) const;

    Text operator+(const Text& other) const;
    Text& operator+=(const Text& other);

    // All characters of all parts.
    std::string string() const;
    const std::vector<TextPiece>& pieces() const { return pieces_; }
    bool operator==(const Text& other) const { return pieces_ == other.pieces_; }

private:
    explicit Text(std::vector<TextPiece> pieces);
    Text changingAll(const std::function<void(TextPiece&)>& change) const;

    std::vector<TextPiece> pieces_;
};

} // namespace platform::ui
