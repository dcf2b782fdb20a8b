/*
 * Fills a fixed 320-point layout with two hint lines, a separator and a button, and turns the
 * button's tap into a notification. Construction sets just the frame; the contents come from
 * awakeFromNib. The view knows no controller, so opening the keyword editor is left to whoever
 * observes the notification.
 */
#include "Yovenaiphone/answertab/YVDadaContentSetKeywordsView.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

YVDadaContentSetKeywordsView::YVDadaContentSetKeywordsView(const CGRect& frame) : UIView(frame) {}

YVDadaContentSetKeywordsView::YVDadaContentSetKeywordsView(yv::InterfaceFile file) : UIView(file.frame) {}

std::shared_ptr<YVDadaContentSetKeywordsView> YVDadaContentSetKeywordsView::loadFromInterfaceFile() {
    return yv::loadFromInterfaceFile<YVDadaContentSetKeywordsView>(CGRectMake(0, 0, 320, kHeight));
}

void YVDadaContentSetKeywordsView::awakeFromNib() {
    setBackgroundColor(UIColor::whiteColor());
    // The look shared by both hints. It names this view as the parent, which is why the labels
    // have no addSubview call here while the separator and the button do.
    const yv::LabelOptions hintLook{.font = UIFont::systemFontOfSize(14),
                                    .color = colorFromHexString("#999999"),
                                    .alignment = NSTextAlignment::Center,
                                    .background = UIColor::clearColor(),
                                    .parent = this};
    defaultLabel1 =
        yv::makeLabel(hintLook, {.text = "现在看到的是我们猜你喜欢的问题", .frame = CGRectMake(20, 22, 280, 20)});
    defaultLabel2 =
        yv::makeLabel(hintLook, {.text = "添加擅长关键词，只看你最拿手的问题", .frame = CGRectMake(20, 46, 280, 20)});
    // Half a point is one pixel on a screen of scale 2, which gives a hairline.
    seperateLineView = std::make_shared<UIView>(CGRectMake(20, 82, 280, 0.5));
    seperateLineView->setBackgroundColor(colorFromHexString("#c8c8c8"));
    addSubview(seperateLineView);
    addKeyWordsButton = UIButton::buttonWithType(UIButtonType::Custom);
    // Centred by its numbers: 85 + 150 + 85 = 320. It ends at 92 + 36 = 128, inside the height of
    // 140, so a change to either frame has to keep this sum in mind.
    addKeyWordsButton->setFrame(CGRectMake(85, 92, 150, 36));
    addKeyWordsButton->setTitle("添加擅长关键词", UIControlStateNormal);
    addKeyWordsButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    addKeyWordsButton->setTitleColor(colorFromHexString("#30a0d7"), UIControlStateNormal);
    addKeyWordsButton->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
    addKeyWordsButton->addTarget(self<YVDadaContentSetKeywordsView>(), &YVDadaContentSetKeywordsView::setKeyWordsBtn,
                                 UIControlEventTouchUpInside);
    addSubview(addKeyWordsButton);
}

void YVDadaContentSetKeywordsView::setKeyWordsBtn() {
    // The text travels wrapped in a TextObject because a notification carries an object; an
    // observer gets it back with TextObject::textOf.
    NSNotificationCenter::defaultCenter().postNotificationName(kGotoAddKeyWordsNotification,
                                                               std::make_shared<yv::TextObject>(kGuessText));
}
