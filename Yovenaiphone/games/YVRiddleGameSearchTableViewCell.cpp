/*
 * Builds the views of a riddle row once and lays them out anew for each riddle. The two public
 * setters only pick a constant set of measures and hand it to fill(), which measures face and hint
 * and then works downwards: the hint's place comes from the face's height, the tag's from the
 * hint's middle, the line's from the tag, and the row's height from the line. The static height
 * functions need no cell; they add up constants of their own and don't read what fill() computed.
 */
#include "Yovenaiphone/games/YVRiddleGameSearchTableViewCell.h"

#include <limits>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "Yovenaiphone/widgets/UIFontTextSize.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIImage.h"

// What differs between the two lists' layouts.
struct YVRiddleGameSearchTableViewCell::Fill {
    double faceFont;
    double faceTop;
    double hintGap;  // from the face's height to the hint's top
    const char* tagPicture;
    const char* tagWord;
    // True stretches the line over the cell from x 0. False keeps the x and width the line already
    // has, which are the constructor's 13-point insets as long as setSearchData never filled the
    // same cell.
    bool lineAcrossCell;
};

namespace {
// Used for both lists, whatever the name says.
constexpr double kSearchLineSpacing = 7;
}  // namespace

YVRiddleGameSearchTableViewCell::YVRiddleGameSearchTableViewCell(UITableViewCellStyle style,
                                                                 const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    setBackgroundColor(UIColor::clearColor());
    // Only x 13 of this frame lasts: fill() reads it back and replaces the top and the size with
    // measured ones. Zero lines lets a text wrap to as many as it needs.
    for (auto [label, colour] : {std::pair{&faceLabel, "#695051"}, std::pair{&hintLabel, "#ae9d7b"}})
        *label = yv::makeLabel({.font = UIFont::systemFontOfSize(15),
                                .color = colorFromHexString(colour),
                                .frame = CGRectMake(13, 19, 294, 45),
                                .lines = 0,
                                .background = UIColor::clearColor(),
                                .parent = contentView().get()});

    tipView = YVGamePicture::viewNamed(kTagPicture, {60, 26});
    contentView()->addSubview(tipView);
    tiplabel = std::make_shared<UILabel>(tipView->bounds());
    tiplabel->setFont(UIFont::systemFontOfSize(15));
    tiplabel->setTextColor(colorFromHexString("#b07b26"));
    tiplabel->setText("搜答案");
    tiplabel->setTextAlignment(NSTextAlignment::Center);
    tiplabel->setBackgroundColor(UIColor::clearColor());
    tipView->addSubview(tiplabel);

    lineView = std::make_shared<UIView>(CGRectMake(13, 0, frame().size.width - 26, 0.5));
    lineView->setBackgroundColor(colorFromHexString("#e1d7c4"));
    contentView()->addSubview(lineView);

    // Added last, so it lies above the labels and the tag. It has no target yet; fill() attaches
    // it.
    rightBtn = UIButton::buttonWithType(UIButtonType::Custom);
    rightBtn->setFrame(CGRectMake(0, 0, kRightButtonWidth, kRightButtonWidth));
    contentView()->addSubview(rightBtn);
}

CGSize YVRiddleGameSearchTableViewCell::measure(const std::optional<std::string>& text, double fontSize,
                                                double lineSpacing) {
    // A missing text takes no room, so a riddle without a hint still gets a tag and a line, placed
    // from the hint's top.
    if (!text || text->empty()) return {0, 0};
    yv::TextStyle style;
    style.font = UIFont::systemFontOfSize(fontSize);
    style.lineSpacing = lineSpacing;
    return sizeOfStringwithAttribute(*style.font, *text, kTextWidth, style);
}

void YVRiddleGameSearchTableViewCell::setSearchData(const std::shared_ptr<YVRiddleData>& riddle) {
    static constexpr Fill search{16, 13, 15, "riddleGame_play_tip_short_bg.png", "转发", true};
    fill(riddle, search);
}

void YVRiddleGameSearchTableViewCell::setDataForGameResult(const std::shared_ptr<YVRiddleData>& riddle) {
    static constexpr Fill result{18, 16, 25, "riddleGame_play_tip_bg.png", "搜答案", false};
    fill(riddle, result);
}

void YVRiddleGameSearchTableViewCell::fill(const std::shared_ptr<YVRiddleData>& riddle, const Fill& how) {
    data = riddle;
    const std::optional<std::string> face = riddle ? riddle->face : std::nullopt;
    const std::optional<std::string> hint = riddle ? riddle->hint : std::nullopt;

    faceLabel->setFont(UIFont::systemFontOfSize(how.faceFont));
    const CGSize f = measure(face, how.faceFont, kSearchLineSpacing);
    faceLabel->setFrame(CGRectMake(faceLabel->frame().origin.x, how.faceTop, f.width, f.height));
    faceLabel->setText(face.value_or(""));
    const CGSize h = measure(hint, 15, kSearchLineSpacing);
    // The gap counts from the row's top edge, so it includes faceTop. In the search list a face 20
    // high puts the hint at 20 + 15 = 35, 2 points under the face's end at 33.
    hintLabel->setFrame(CGRectMake(hintLabel->frame().origin.x, f.height + how.hintGap, h.width, h.height));
    hintLabel->setText(hint.value_or(""));

    // The tag keeps the size it was made with, whichever picture it shows.
    tipView->setImage(UIImage::imageNamed(how.tagPicture));
    const CGSize tag = tipView->bounds().size;
    const CGRect hintFrame = hintLabel->frame();
    tipView->setCenter(CGPointMake(bounds().size.width - 14 - tag.width / 2, CGRectGetMidY(hintFrame)));
    tiplabel->setText(how.tagWord);

    // Following that example, a hint 18 high has its middle at 44; a tag 26 high then puts the
    // line at 44 + 13 + 14 = 71 and the height at 73.
    const double lineY = tipView->center().y + tag.height / 2 + 14;
    const CGRect line = lineView->frame();
    if (how.lineAcrossCell)
        lineView->setFrame(CGRectMake(0, lineY, frame().size.width, line.size.height));
    else
        lineView->setFrame(CGRectMake(line.origin.x, lineY, line.size.width, line.size.height));
    height = static_cast<float>(lineY + 2);
    rightBtn->setFrame(CGRectMake(contentView()->frame().size.width - kRightButtonWidth, 0, kRightButtonWidth, height));
    // Adding the same target and action again changes nothing, so every fill may do it.
    rightBtn->addTarget(self<YVRiddleGameSearchTableViewCell>(), &YVRiddleGameSearchTableViewCell::rightBtnClicked,
                        UIControlEventTouchUpInside);
}

double YVRiddleGameSearchTableViewCell::calculateCellHeightWithData(const YVRiddleData& riddle) {
    return measure(riddle.face, 16, 9).height + 10 + 1 + measure(riddle.hint, 15, kSearchLineSpacing).height + 17;
}

double YVRiddleGameSearchTableViewCell::calculateCellHeightForGameResultWithData(const YVRiddleData& riddle) {
    return measure(riddle.face, 18, kSearchLineSpacing).height + 11 + 16 +
           measure(riddle.hint, 15, kSearchLineSpacing).height + 6;
}

void YVRiddleGameSearchTableViewCell::rightBtnClicked() {
    // The delegate may be gone by now, and data is null when the last fill got a null riddle, so
    // the receiver has to check it.
    if (auto d = riddleCelldelegate.lock()) d->YVRiddleGameSearchTableViewCellRightButtonSelected(data);
}
