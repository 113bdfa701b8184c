#pragma once

namespace platform::ui {

enum class ParagraphAlignment { left, right, center, justified, natural };

// A paragraph style of the text system; mutable, shared by reference.
class ParagraphStyle {
public:
    ParagraphAlignment alignment() const { return alignment_; }
    void setAlignment(ParagraphAlignment alignment) { alignment_ = alignment; }
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing) { lineSpacing_ = spacing; }

private:
    ParagraphAlignment alignment_ = ParagraphAlignment::natural;
    double lineSpacing_ = 0;
};

} // namespace platform::ui
