/*
 * Builds the profile card's views in code and refills them from a user record. Construction
 * through the interface file lays out the background, photo, texts and the three number captions
 * from the frame's width; awakeFromNib then registers for profile changes. Each change, like a
 * direct call, goes through updateContent, which overwrites texts, pictures and some frames in
 * place. The digit views are made by the first updateContent and centred on captions that already
 * exist, so the layout has to come before any filling. Rounding the photo and shadowing the labels
 * are left to drawRect.
 */
#include "Yovenaiphone/usercenter/YVUserHeaderView.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/NSStringClip.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVNumberView.h"
#include "Yovenaiphone/widgets/YVPortraitView.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

namespace {
// The photo sits on a ring 6 points larger, so 3 points of the ring show on every side: ring from
// x 20 to 74, photo from 23 to 71.
constexpr double kPhotoSize = 48;
// Leaves 14 points between the ring's right edge (20 + 54 = 74) and the texts.
constexpr double kTextLeft = 88;
// The tab shows the header's lower 190 points (175 on a 480-point screen), the top 20 of them
// under the status bar; more shows when the list is pulled down. The photo and the texts start
// below the status bar in both, and end above the numbers, which stand 160 points down.
constexpr double kCardTop = 98;
// The introduction ends at 98 + 39 + 16 = 153 and the numbers start at 160, so the line has to
// stay between those two.
constexpr double kSeparatorTop = 155;

// A decimal count as the service writes it ("12"); anything else counts as 0.
double headerCountOf(const std::string& text) {
    // stod throws on a text with no leading number, the empty text included, and on one out of
    // double's range; both end in the catch as 0. It stops at the first character that cannot
    // belong to the number.
    try {
        size_t used = 0;
        const double value = std::stod(text, &used);
        return used > 0 ? value : 0;
    } catch (...) {
        return 0;
    }
}
}  // namespace

std::shared_ptr<YVUserHeaderView> YVUserHeaderView::loadFromInterfaceFile(double width) {
    return yv::loadFromInterfaceFile<YVUserHeaderView>(CGRectMake(0, 0, width, kHeight));
}

YVUserHeaderView::YVUserHeaderView(yv::InterfaceFile file) : UIView(file.frame) { buildFromInterfaceFile(); }

YVUserHeaderView::YVUserHeaderView(const CGRect& frame) : UIView(frame) {}

// Creates the subviews that updateContent later dereferences without checking, so a header must
// have gone through here before it is filled. Subviews are added back to front: the ring before
// the photo, the badge before the level text.
void YVUserHeaderView::buildFromInterfaceFile() {
    const double width = frame().size.width;
    // The header's blue (and its picture's) is dark enough for the white texts over it (4.5:1).
    setBackgroundColor(colorWithRGBHex(0x1769A6));
    userBgImgView = std::make_shared<UIImageView>(CGRectMake(0, 0, width, kHeight));
    userBgImgView->setImage(UIImage::imageNamed("userHeaderBG.png"));
    addSubview(userBgImgView);

    protraitBgImgView = std::make_shared<UIImageView>(CGRectMake(20, kCardTop, kPhotoSize + 6, kPhotoSize + 6));
    protraitBgImgView->setBackgroundColor(UIColor::colorWithWhite(1, 0.6));
    // Half of the 54-point side, 27, turns the square into a circle.
    protraitBgImgView->layer()->setCornerRadius((kPhotoSize + 6) / 2);
    addSubview(protraitBgImgView);
    userPortraitImgView =
        yv::loadFromInterfaceFile<YVPortraitView>(CGRectMake(23, kCardTop + 3, kPhotoSize, kPhotoSize));
    addSubview(userPortraitImgView);

    const yv::LabelOptions headerLabelLook{.color = UIColor::whiteColor(), .background = UIColor::clearColor()};
    // The name ends at width - 40, which keeps 4 points free before the gender sign at width - 36.
    // On a 320-point header that leaves 320 - 88 - 40 = 192 points for it.
    userNameLabel =
        yv::makeLabel(headerLabelLook, {.font = UIFont::boldSystemFontOfSize(17),
                                        .frame = CGRectMake(kTextLeft, kCardTop, width - kTextLeft - 40, 20)});
    addSubview(userNameLabel);
    userSexy = std::make_shared<UIImageView>(CGRectMake(width - 36, kCardTop + 3, 14, 14));
    // Hidden until a record with a gender arrives; updateContent decides it again at each fill.
    userSexy->setHidden(true);
    addSubview(userSexy);

    levelImgView = std::make_shared<UIImageView>(CGRectMake(kTextLeft, kCardTop + 22, 30, 16));
    addSubview(levelImgView);
    // Starts 5 points inside the badge, half of the 10 points that updateContent adds to the
    // text's width. Change both together or the text goes off centre.
    userLevel = yv::makeLabel(headerLabelLook, {.font = UIFont::boldSystemFontOfSize(11),
                                                .frame = CGRectMake(kTextLeft + 5, kCardTop + 22, 20, 16)});
    addSubview(userLevel);

    userIntroduce =
        yv::makeLabel(headerLabelLook, {.font = UIFont::systemFontOfSize(12),
                                        .frame = CGRectMake(kTextLeft, kCardTop + 39, width - kTextLeft - 10, 16)});
    addSubview(userIntroduce);

    sepImgView = std::make_shared<UIImageView>(CGRectMake(0, kSeparatorTop, width, 0.5));
    sepImgView->setBackgroundColor(UIColor::colorWithWhite(1, 0.4));
    addSubview(sepImgView);

    // Three equal columns under the numbers, in the order wealth, adoption rate, people helped.
    const double column = width / 3;
    const char* captions[] = {"财富值", "采纳率", "帮助人数"};
    // Slots and captions are paired by index, so both arrays have to keep the same order.
    std::shared_ptr<UILabel>* slots[] = {&userWealthLabel, &userAdoptionLabel, &userHelpPersonNumLabel};
    for (int i = 0; i < 3; ++i) {
        auto caption = yv::makeLabel(
            headerLabelLook, {.font = UIFont::systemFontOfSize(12), .frame = CGRectMake(column * i, 188, column, 16)});
        caption->setTextAlignment(NSTextAlignment::Center);
        caption->setText(captions[i]);
        addSubview(caption);
        *slots[i] = caption;
    }
}

// Registers only after the constructor has built the subviews, so a notification cannot reach
// labels that do not exist yet.
void YVUserHeaderView::awakeFromNib() { observeInfoChanged(); }

void YVUserHeaderView::observeInfoChanged() {
    // Kept for the header's life: a profile edit refreshes the card even while the tab is hidden.
    NSNotificationCenter::defaultCenter().addObserver(
        self<YVUserHeaderView>(), kYVInfoChangedNotification, yv::weakBind(this, [](YVUserHeaderView& header) {
            // The record is read when the notification arrives, not when the observer is
            // registered. With no record at that moment updateContent returns at once and the card
            // keeps its old content.
            header.updateContent(YVLoginManager::sharedLoginManager()->userObject);
        }));
}

void YVUserHeaderView::drawRect(const CGRect& rect) {
    UIView::drawRect(rect);
    if (userPortraitImgView) {
        // Recomputed from the current width at every draw, so the photo stays round if its frame
        // changes; 48 points give a radius of 24.
        userPortraitImgView->layer()->setCornerRadius(userPortraitImgView->frame().size.width / 2);
        userPortraitImgView->layer()->setMasksToBounds(true);
    }
    // Pointers to the members avoid copying the shared pointers. Members not yet created are
    // skipped by addShadowblur, so drawing also works on a header without labels.
    for (auto* label : {&userIntroduce, &userWealthLabel, &userAdoptionLabel, &userHelpPersonNumLabel, &userNameLabel})
        addShadowblur(*label);
}

void YVUserHeaderView::addShadowblur(const std::shared_ptr<UILabel>& label) {
    if (!label) return;
    label->layer()->setShadowColor(UIColor::blackColor());
    label->layer()->setShadowOpacity(0.3);
    label->layer()->setShadowOffset(CGSizeMake(0, 1));
    label->layer()->setShadowRadius(2);
}

// "3" best answers of "8" give 3 / 8 × 100 = "37.5%", and "1" of "3" gives "33.3%".
std::string YVUserHeaderView::adoptionRateText(const std::string& bestAnswers, const std::string& answers) {
    const double best = headerCountOf(bestAnswers);
    const double all = headerCountOf(answers);
    // A floating-point division by zero gives NaN or infinity instead of stopping the program,
    // which lets one test afterwards cover every such case.
    double rate = best / all * 100;
    // No answers gives no finite rate (0 of 0, or best answers counted without answers): 0.0%.
    if (!std::isfinite(rate)) rate = 0;
    char text[64];
    // The size argument bounds the write: a very large rate is cut short instead of running past
    // the buffer.
    std::snprintf(text, sizeof text, "%.1f%%", rate);
    return text;
}

void YVUserHeaderView::showNumber(std::shared_ptr<YVNumberView>& slot, const std::string& number, bool scale,
                                  const std::shared_ptr<UILabel>& caption) {
    // The slot is a reference to the header's member, so the view made here is kept and reused by
    // later calls instead of stacking a new one at each refresh.
    if (!slot) {
        slot = std::make_shared<YVNumberView>(CGRectMake(0, kNumberTop, 0, YVNumberView::kDigitHeight));
        addSubview(slot);
    }
    slot->setNumber(number, scale);
    // Read after setNumber, so the vertical centre is the one that call leaves. Only x is
    // replaced, with the caption's; without a caption the view stays where it is.
    CGPoint centre = slot->center();
    centre.x = caption ? caption->center().x : centre.x;
    slot->setCenter(centre);
}

void YVUserHeaderView::updateContent(const std::shared_ptr<YVUserObject>& user) {
    if (!user) return;
    // On systems before 7 the name starts at 104 instead of 98. The value is absolute, so repeated
    // fills do not move it further.
    if (!YVSystemVersionAtLeast7()) {
        CGRect name = userNameLabel->frame();
        name.origin.y = 104;
        userNameLabel->setFrame(name);
    }
    userPortraitImgView->setImageWithURL(user->photo, UIImage::imageNamed("defaultAvatarLarge.png"));

    const std::string score = std::to_string(static_cast<int32_t>(user->score));
    // Without stats, or without this count, the number view gets an empty text rather than "0",
    // while the rate falls back to "0.0%".
    const std::string helped = user->stats ? user->stats->numOfHelpedPeople.value_or("") : "";
    // A score of 99999 keeps full size; 100000 shrinks all three. A minus sign counts as a
    // character. The rate is left out of the test, so "100.0%" with its six characters does not
    // shrink the row by itself.
    const bool scale = yv::Text::utf16Length(score) > 5 || yv::Text::utf16Length(helped) > 5;
    showNumber(scoreNumberView, score, scale, userWealthLabel);
    const std::string rate = user->stats ? adoptionRateText(user->stats->numOfBestAnswers.value_or(""),
                                                            user->stats->numOfAnswers.value_or(""))
                                         : adoptionRateText("", "");
    showNumber(numberView, rate, scale, userAdoptionLabel);
    showNumber(peopleNumberView, helped, scale, userHelpPersonNumLabel);

    // Only an absent introduction brings the invitation; one that is present but empty is treated
    // as the user's own text.
    if (user->introduction)
        userIntroduce->setText(clipStringWithLength(*user->introduction, kIntroductionLength)->string);
    else
        userIntroduce->setText(YVLocalizedString("点击编辑个人简介"));

    userLevel->setText("LV" + user->level.value_or(""));
    CGRect level = userLevel->frame();
    // Measured after the new text is set. A text 25 points wide gives a 35-point badge from x 88
    // to 123, with the text from 93 to 118.
    level.size.width = userLevel->sizeThatFits(CGSizeMake(1000, level.size.height)).width;
    userLevel->setFrame(level);
    CGRect badge = levelImgView->frame();
    badge.size.width = level.size.width + 10;
    levelImgView->setFrame(badge);
    // The 10-point caps at the left and right are not stretched, so the badge's ends keep their
    // shape while its middle follows the level text.
    if (auto picture = UIImage::imageNamed("bgLevel.png"))
        levelImgView->setImage(picture->resizableImageWithCapInsets(UIEdgeInsetsMake(5, 10, 50, 10)));

    // The sign is hidden or shown at each fill, so a gender removed from the profile does not
    // leave the old sign behind.
    userSexy->setHidden(!user->gender);
    if (user->gender) userSexy->setImage(UIImage::imageNamed(*user->gender == "男" ? "male.png" : "female.png"));

    userNameLabel->setText(user->name.value_or(""));
}
