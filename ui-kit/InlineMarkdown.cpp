/*
 * Converts Markdown by running md4c's callback parser with a Builder as user data. Span callbacks
 * raise and lower per-style counters, and text callbacks append pieces styled by whichever
 * counters are open. Leaving a block only marks a break, which is written before the next
 * non-empty text, so no break trails the result. Entities reach the text callback as written and
 * are decoded here.
 */
#include "ui-kit/InlineMarkdown.hpp"

#include "foundation/UnicodeText.hpp"

#include <md4c.h>
#include <string_view>
#include <vector>

namespace kelvara {

namespace ui = platform::ui;

namespace {

// The styles open at the moment, counted so nested spans of one kind close correctly.
struct Builder {
    std::optional<ui::Text> text;
    // Any count above 0 applies the style; counting keeps an outer span styled after a nested one
    // of the same kind closes.
    int emphasis = 0;
    int strong = 0;
    int code = 0;
    int link = 0;
    // Several block ends in a row set this one flag, so they produce a single line break.
    bool pendingBreak = false;

    void append(std::string_view characters) {
        if (characters.empty()) {
            return;
        }
        // Written only when text actually follows, so the text never ends with a break.
        if (pendingBreak) {
            pendingBreak = false;
            add(ui::Text("\n"));
        }
        ui::Text piece{std::string(characters)};
        if (emphasis > 0)
            piece = piece.italic();
        if (strong > 0)
            piece = piece.bold();
        if (code > 0)
            piece = piece.fontDesign(ui::FontDesign::monospaced);
        if (link > 0)
            piece = piece.foregroundColor(ui::Color::system(ui::SystemColor::link));
        add(piece);
    }
    // The first piece starts the text; later ones are concatenated onto it.
    void add(const ui::Text& piece) { text = text ? *text + piece : piece; }
    bool empty() const { return !text || text->string().empty(); }
};

int* counterOf(Builder& b, MD_SPANTYPE type) {
    switch (type) {
    case MD_SPAN_EM:
        return &b.emphasis;
    case MD_SPAN_STRONG:
        return &b.strong;
    case MD_SPAN_CODE:
        return &b.code;
    case MD_SPAN_A:
        return &b.link;
    default:
        // Other span kinds, such as images, change no style; their text is still appended plainly.
        return nullptr;
    }
}

// The characters of an entity: numeric ones and the few named ones short texts use; an
// unknown name stays as written.
std::string entity(std::string_view e) {
    static const std::pair<std::string_view, std::string_view> named[] = {
        {"&amp;", "&"},   {"&lt;", "<"},   {"&gt;", ">"},
        {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", "\u00A0"},
    };
    for (const auto& [name, characters] : named) {
        if (e == name) {
            return std::string(characters);
        }
    }
    // "&#65;" yields the digits "65" in base 10; "&#x41;" yields "41" in base 16. The substring
    // drops the prefix and the closing semicolon.
    if (e.size() > 3 && e[1] == '#') {
        const bool hex = e[2] == 'x' || e[2] == 'X';
        const std::string digits(e.substr(hex ? 3 : 2, e.size() - (hex ? 4 : 3)));
        const unsigned long c = std::stoul(digits, nullptr, hex ? 16 : 10);
        std::string characters;
        // Code point 0 and values that are not Unicode scalars (surrogates, or anything above
        // U+10FFFF) become U+FFFD.
        appendUtf8(characters, c != 0 && isUnicodeScalar(c) ? static_cast<char32_t>(c) : U'\uFFFD');
        return characters;
    }
    return std::string(e);
}

int enterBlock(MD_BLOCKTYPE, void*, void*) {
    return 0;
}

int leaveBlock(MD_BLOCKTYPE type, void*, void* userdata) {
    auto& b = *static_cast<Builder*>(userdata);
    // Leaf blocks end a line of their own; the next block's text starts on a new one.
    if (type != MD_BLOCK_DOC && !b.empty()) {
        b.pendingBreak = true;
    }
    return 0;
}

int enterSpan(MD_SPANTYPE type, void*, void* userdata) {
    if (int* counter = counterOf(*static_cast<Builder*>(userdata), type)) {
        ++*counter;
    }
    return 0;
}

int leaveSpan(MD_SPANTYPE type, void*, void* userdata) {
    if (int* counter = counterOf(*static_cast<Builder*>(userdata), type)) {
        --*counter;
    }
    return 0;
}

int text(MD_TEXTTYPE type, const MD_CHAR* characters, MD_SIZE size, void* userdata) {
    auto& b = *static_cast<Builder*>(userdata);
    const std::string_view view(characters, size);
    switch (type) {
    case MD_TEXT_NULLCHAR:
        b.append("\uFFFD");
        break;
    case MD_TEXT_BR:
        b.append("\n");
        break;
    case MD_TEXT_SOFTBR:
        // A soft line break inside a paragraph joins its lines with a space.
        b.append(" ");
        break;
    case MD_TEXT_ENTITY:
        b.append(entity(view));
        break;
    default:
        b.append(view);
        break;
    }
    return 0;
}

} // namespace

std::optional<ui::Text> markdownText(const std::string& markdown) {
    MD_PARSER parser{};
    parser.abi_version = 0;
    parser.flags = MD_DIALECT_COMMONMARK;
    parser.enter_block = enterBlock;
    parser.leave_block = leaveBlock;
    parser.enter_span = enterSpan;
    parser.leave_span = leaveSpan;
    parser.text = text;
    Builder builder;
    // A nonzero result means the parser stopped; any partly built text is discarded.
    if (md_parse(markdown.data(), static_cast<MD_SIZE>(markdown.size()), &parser, &builder) != 0) {
        return std::nullopt;
    }
    // Input that produces no characters gives an empty text, not nullopt.
    return builder.text.value_or(ui::Text());
}

} // namespace kelvara
