/*
 * Makes the Text view: a list of pieces whose modifiers return new Texts, and a view
 * implementation that measures and draws them through the shared text engine. Both sizeThatFits
 * and draw build a spec from the pieces and the node's environment. They then look in the node's
 * draw cache for a matching laid-out text before asking the engine for a new one. The cache keeps
 * up to four layouts, newest first, so measuring at several widths and then drawing at the chosen
 * one reuses earlier work.
 */
#include "platform/ui/Text.hpp"

#include "platform/render/Canvas.hpp"
#include "platform/render/TextEngine.hpp"
#include "platform/ui/DrawContext.hpp"
#include "platform/ui/Node.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace platform::ui {

namespace {

// Line limit, truncation, alignment, scaling and tightening come from the environment for the
// whole text; each piece becomes one run, in order.
render::TextSpec specFor(const std::vector<TextPiece>& pieces, const EnvironmentValues& env) {
    render::TextSpec spec;
    spec.font = env.fontOrBody();
    spec.lineLimit = env.lineLimit;
    spec.truncation = env.truncationMode;
    spec.alignment = env.multilineTextAlignment;
    spec.minimumScaleFactor = env.minimumScaleFactor;
    spec.allowsTightening = env.allowsTightening;
    for (const auto& piece : pieces) {
        render::TextRun run;
        run.text = piece.text;
        // A run gets a font only when its piece sets some part of one: the piece's font, else the
        // environment's, with the piece's weight, design and italic laid over it. Example: a piece
        // setting only bold gets the environment font made bold; a piece setting nothing leaves
        // run.font empty.
        if (piece.font || piece.weight || piece.design || piece.italic) {
            Font f = piece.font.value_or(env.fontOrBody());
            if (piece.weight)
                f.weight = *piece.weight;
            if (piece.design)
                f.design = *piece.design;
            if (piece.italic)
                f.italic = *piece.italic;
            run.font = f;
        }
        if (piece.color) {
            // Resolved now for the environment's appearance, so the run holds a concrete colour.
            run.color = piece.color->resolve(env.appearance);
        }
        spec.runs.push_back(std::move(run));
    }
    return spec;
}

// The laid-out texts a text node keeps, the most recent first: a few, for the widths its
// layout asks about and the one it is drawn at.
using LaidOutTexts = std::vector<std::shared_ptr<const render::LaidOutText>>;
constexpr size_t kKeptLayouts = 4;

LaidOutTexts& laidOutTexts(const Node& node) {
    // Kept in the node's drawCache, shared by measuring and drawing.
    return keptAs<LaidOutTexts>(node.drawCache);
}

const render::LaidOutText& keep(LaidOutTexts& texts,
                                std::shared_ptr<const render::LaidOutText> text) {
    // The new layout goes first, and the oldest drops out once there are more than four: the fifth
    // distinct layout pushes out the first one made.
    texts.insert(texts.begin(), std::move(text));
    if (texts.size() > kKeptLayouts) {
        texts.pop_back();
    }
    return *texts.front();
}

class TextImpl final : public ViewImpl {
public:
    explicit TextImpl(std::vector<TextPiece> pieces) : pieces_(std::move(pieces)) {}

    bool equals(const ViewImpl& o) const override {
        // Precondition: o is a TextImpl; the cast is unchecked.
        return pieces_ == static_cast<const TextImpl&>(o).pieces_;
    }
    bool drawsLike(const ViewImpl& previous, bool environmentChanged) const override {
        // Fonts and colours also come from the environment, so any environment change forces a
        // redraw.
        return !environmentChanged && equals(previous);
    }
    // The same characters in the same fonts take the same room, whatever their colours.
    bool laysOutLike(const ViewImpl& previous) const override {
        const auto& p = static_cast<const TextImpl&>(previous).pieces_;
        // Same precondition for previous; the pieces must match one by one, in number and order.
        return std::equal(pieces_.begin(), pieces_.end(), p.begin(), p.end(),
                          [](const TextPiece& a, const TextPiece& b) {
                              return a.text == b.text && a.font == b.font && a.weight == b.weight &&
                                     a.design == b.design && a.italic == b.italic;
                          });
    }
    // Drawn within a clip a point beyond the frame.
    std::optional<double> paintedMargin(const Node&) const override { return 1; }
    Size sizeThatFits(Node& node, ProposedSize proposal) const override {
        const render::TextSpec spec = specFor(pieces_, node.environment());
        std::optional<double> width = proposal.width;
        // An infinite width counts as no width, so unconstrained proposals share one cached
        // layout.
        if (width && !std::isfinite(*width)) {
            width.reset();
        }
        auto& texts = laidOutTexts(node);
        for (const auto& text : texts) {
            // A cached layout answers only when both width and spec match; an environment change
            // of font or line limit makes a new spec and so a new layout.
            if (text->width() == width && text->spec() == spec) {
                return text->size();
            }
        }
        return keep(texts, render::TextEngine::shared().layOut(spec, width)).size();
    }
    void place(Node& node, Rect frame) const override { node.setFrame(frame); }
    void draw(const Node& node, DrawContext& context) const override {
        const auto& env = node.environment();
        const render::TextSpec spec = specFor(pieces_, env);
        const Rect rect = node.presentedFrame();
        auto& texts = laidOutTexts(node);
        const render::LaidOutText* drawn = nullptr;
        for (const auto& text : texts) {
            // Drawing uses the presented frame's width; a layout that drawsAs accepts is reused,
            // otherwise a layout made for drawing joins the cache.
            if (text->drawsAs(spec, rect.width())) {
                drawn = text.get();
                break;
            }
        }
        if (!drawn) {
            drawn = &keep(texts, render::TextEngine::shared().layOutForDrawing(spec, rect.width()));
        }
        render::TextEngine::shared().draw(context.canvas.cairo(), *drawn, rect,
                                          env.foreground().resolve(env.appearance));
    }
    bool hitTest(Node& node, Point point, std::vector<Node*>& path) const override {
        return node.hitWithinFrame(point, path);
    }

private:
    std::vector<TextPiece> pieces_;
};

// One run of the characters, setting nothing of its own.
std::vector<TextPiece> plainPieces(std::string text) {
    TextPiece piece;
    piece.text = std::move(text);
    return {std::move(piece)};
}

} // namespace

Text::Text(std::string text) : Text(plainPieces(std::move(text))) {}

// The View base is built before pieces_, so TextImpl copies the pieces before they are moved into
// pieces_.
Text::Text(std::vector<TextPiece> pieces)
    : View(std::make_shared<const TextImpl>(pieces)), pieces_(std::move(pieces)) {}

Text Text::changingAll(const std::function<void(TextPiece&)>& change) const {
    auto pieces = pieces_;
    for (auto& p : pieces) {
        change(p);
    }
    return Text(std::move(pieces));
}

// Only pieces without a font get this one, so settings made earlier on an inner part win: in
// (Text("a").font(f1) + Text("b")).font(f2), "a" stays in f1 and "b" takes f2. The modifiers below
// follow the same rule.
Text Text::font(const Font& font) const {
    return changingAll([&](TextPiece& p) {
        if (!p.font)
            p.font = font;
    });
}
Text Text::fontWeight(FontWeight weight) const {
    return changingAll([&](TextPiece& p) {
        if (!p.weight)
            p.weight = weight;
    });
}
Text Text::fontDesign(FontDesign design) const {
    return changingAll([&](TextPiece& p) {
        if (!p.design)
            p.design = design;
    });
}
Text Text::italic() const {
    return changingAll([](TextPiece& p) {
        if (!p.italic)
            p.italic = true;
    });
}
Text Text::foregroundColor(const Color& color) const {
    return changingAll([&](TextPiece& p) {
        if (!p.color)
            p.color = color;
    });
}

// This text's pieces come first, then the other's, each keeping its own settings.
Text Text::operator+(const Text& other) const {
    auto pieces = pieces_;
    pieces.insert(pieces.end(), other.pieces_.begin(), other.pieces_.end());
    return Text(std::move(pieces));
}

Text& Text::operator+=(const Text& other) {
    *this = *this + other;
    return *this;
}

std::string Text::string() const {
    std::string all;
    for (const auto& p : pieces_) {
        all += p.text;
    }
    return all;
}

} // namespace platform::ui
