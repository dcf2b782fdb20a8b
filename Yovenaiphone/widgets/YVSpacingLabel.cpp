/*
 * Routes the ordinary setText through the spaced version, so that plain callers get the default
 * line spacing too.
 */
#include "Yovenaiphone/widgets/YVSpacingLabel.h"

void YVSpacingLabel::setText(const std::string& text) { setTextWithSpaceHeight(text, kDefaultSpacing); }

void YVSpacingLabel::setTextWithSpaceHeight(const std::optional<std::string>& text, double spacing) {
    if (!text || text->empty()) return;
    setAttributedText(yv::AttributedText{yv::TextRun{*text, nullptr, nullptr}}, spacing);
}
