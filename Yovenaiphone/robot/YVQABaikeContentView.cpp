/*
 * Fills a row with equally wide, tappable titles and reports the index of the one tapped. The
 * index travels in the label's tag, from fillContentWithTextArray through the tap recognizer to
 * labelClick. Filling adds to what is already there, so resetSubView has to come first when the
 * titles change.
 */
#include "Yovenaiphone/robot/YVQABaikeContentView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/robot/YVQACardView.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

void YVQABaikeContentView::fillContentWithTextArray(const std::vector<std::string>& texts) {
    const auto n = static_cast<int64_t>(texts.size());
    if (n == 0) return;
    const double w = frame().size.width, h = frame().size.height;
    // With a width of 302 and 3 texts, b is 100: labels start at 0, 101 and 202, and separators
    // stand at 100 and 201. The empty list has returned already, so n is never zero here.
    const double b = (w - static_cast<double>(n - 1)) / static_cast<double>(n);
    auto me = self<YVQABaikeContentView>();
    for (int64_t i = 0; i < n; ++i) {
        const auto x = static_cast<double>(i);
        auto label = std::make_shared<UILabel>(CGRectMake(x * (b + 1), 0, b, h));
        label->setText(YVQACardView::clipped(texts[static_cast<size_t>(i)], kTitleLength));
        label->setBackgroundColor(UIColor::clearColor());
        label->setTextColor(colorFromHexString("#0c82da"));
        label->setFont(UIFont::systemFontOfSize(14));
        label->setTextAlignment(NSTextAlignment::Center);
        // Labels ignore touches by default, so the recognizer would not fire without this.
        label->setUserInteractionEnabled(true);
        label->setTag(i);
        label->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>(me, &YVQABaikeContentView::labelClick));
        addSubview(label);
        if (i > 0) {
            auto separator = std::make_shared<UIImageView>(UIImage::imageNamed("contentSep.png"));
            separator->setFrame(CGRectMake(x * b + (x - 1), 2, 1, 15));
            addSubview(separator);
        }
    }
}

void YVQABaikeContentView::labelClick(UIGestureRecognizer* recognizer) {
    if (!recognizer || !recognizer->view()) return;
    if (auto d = delegate.lock()) d->contentLabelClick(recognizer->view()->tag());
}

void YVQABaikeContentView::resetSubView() {
    // A copy of the list, so that removing views does not disturb the loop.
    const auto blocks = subviews();
    for (auto& v : blocks) v->removeFromSuperview();
}
