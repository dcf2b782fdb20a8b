/*
 * Small stateless steps that the question detail views call while laying themselves out: measuring
 * and cutting text, turning a counter into a title, masking corners, moving a view and building or
 * marking action bar buttons. Each works only on its arguments and keeps nothing between calls.
 */
#include "Yovenaiphone/detail/YVDetailGeometry.h"

#include <utility>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CAShapeLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIView.h"

namespace yv {

double oneLineTextWidth(const std::string& text, const UIFontRef& font) {
    TextStyle style;
    style.font = font;
    style.numberOfLines = 1;
    return TextLayout::measure(text, style, {0, 0}).width;
}

// The mask takes the bounds as they are at this call and does not follow a later resize, so set
// the view's final size first.
void maskCorners(UIView& view, uint32_t corners, double radius) {
    auto mask = CAShapeLayer::layer();
    CGRect b = view.bounds();
    mask->setFrame(b);
    mask->setRoundedRectPath({{0, 0}, b.size}, corners, radius);
    view.layer()->setMask(mask);
}

// The limit decides whether to cut and the units say how much stays. With limit 10 and units 8, a
// text of 10 units comes back whole, while one of 11 becomes its first 8 units plus the tail.
std::string cutText(const std::string& text, size_t limit, size_t units, const std::string& tail) {
    if (Text::utf16Length(text) <= limit) return text;
    return Text::utf16Prefix(text, units) + tail;
}

std::string counterTitle(const std::optional<std::string>& value) {
    if (!value || *value == "0") return {};
    return *value;
}

void moveViewToY(UIView& view, double y) {
    CGRect f = view.frame();
    view.setFrame(CGRectMake(f.origin.x, y, f.size.width, f.size.height));
}

std::shared_ptr<UIButton> addAnswerBarButton(UIView& bar, double x, double width, const char* image,
                                             const std::string& title) {
    return yv::makeButton({.title = title,
                           .font = UIFont::systemFontOfSize(12),
                           .color = colorWithRGBHex(0x81c0e7),
                           .frame = CGRectMake(x, 0, width, 36),
                           .image = image,
                           .parent = &bar});
}

void showVoteGiven(UIButton& agree, UIButton& disagree, bool agreed, bool disagreed) {
    // A closed button draws its picture faint unless it has one of its own for its state: the
    // given vote has one, so it reads as given, not as unavailable.
    constexpr UIControlState kGiven = UIControlStateSelected | UIControlStateDisabled;
    const std::pair<UIButton*, const char*> buttons[] = {{&agree, "answerAgreeGiven.png"},
                                                         {&disagree, "answerDisagreeGiven.png"}};
    for (const auto& [button, picture] : buttons) {
        button->setImage(UIImage::imageNamed(picture), kGiven);
        button->setTitleColor(colorFromHexString("#0c82da"), kGiven);
    }
    // Both flags are written on every call, so a second call with other values moves the mark.
    agree.setSelected(agreed);
    disagree.setSelected(disagreed);
}

}  // namespace yv
