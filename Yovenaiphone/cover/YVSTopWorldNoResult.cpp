/*
 * Lays out the two fixed text lines of the empty search result in a 320 × 120 view; only the
 * interface-file initializer creates the labels, so code that uses them must get the view from the
 * factory.
 */
#include "Yovenaiphone/cover/YVSTopWorldNoResult.h"

#include "platform/graphics/UIFont.h"
#include "platform/uikit/UILabel.h"

std::shared_ptr<YVSTopWorldNoResult> YVSTopWorldNoResult::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVSTopWorldNoResult>(CGRectMake(0, 0, 320, 120));
}

YVSTopWorldNoResult::YVSTopWorldNoResult(yv::InterfaceFile file) : UIView(file.frame) {
    // The interface file: two centred lines, the first larger.
    title1 = std::make_shared<UILabel>(CGRectMake(0, 36, 320, 22));
    title1->setFont(UIFont::systemFontOfSize(16));
    title1->setTextAlignment(NSTextAlignment::Center);
    title1->setText("没有找到相关的世界之最");
    addSubview(title1);
    // The first line ends at 36 + 22 = 58, which leaves a gap of 6 points.
    title2 = std::make_shared<UILabel>(CGRectMake(0, 64, 320, 18));
    title2->setFont(UIFont::systemFontOfSize(13));
    title2->setTextAlignment(NSTextAlignment::Center);
    title2->setText("换个关键词试试吧");
    addSubview(title2);
}
