#include "Yovenaiphone/games/YVFestivalViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/games/YVAcrosticViewController.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIImage.h"
#include "platform/graphics/UIImageEffects.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
// The blackboard's height: the heading and a greeting of eight lines.
constexpr double kBoardHeight = 266;
}  // namespace

YVFestivalViewController::YVFestivalViewController() {
    // The layout file: the picture over the whole page, the title in a bar-high strip with "返回",
    // the heading and the greeting written in chalk on a blackboard (an opaque panel in a wooden
    // frame) over the picture's wall, the two buttons side by side on the picture's desk. The
    // strip has a colour of its own (the board's frame brown), so its white texts and the status
    // bar read over any picture; the board is opaque, so nothing of the picture shows through the
    // greeting, and it ends above the still life the festival's picture keeps for the space
    // between the board and the desk.
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double W = screen.size.width;
    backGroundImg = std::make_shared<YVImageView>(CGRectMake(0, 0, W, screen.size.height));
    backGroundImg->setContentMode(UIViewContentMode::ScaleAspectFill);
    backGroundImg->setClipsToBounds(true);
    const yv::ButtonOptions pageButtonLook{.font = UIFont::systemFontOfSize(17),
                                           .color = colorFromHexString("#333333"),
                                           .background = UIColor::colorWithWhite(1, 0.85)};
    backBtn = yv::makeButton(pageButtonLook, {.title = "返回", .frame = CGRectMake(8, 27, 50, 30)});
    backBtn->setBackgroundColor(UIColor::clearColor());
    backBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    titleBar = std::make_shared<UIView>(CGRectMake(0, 0, W, 64));
    titleBar->setBackgroundColor(colorFromHexString("#7A4E2D"));
    panel = std::make_shared<UIView>(CGRectMake(12, 78, W - 24, kBoardHeight));
    panel->setBackgroundColor(colorFromHexString("#2f5d4a"));
    panel->layer()->setBorderWidth(6);
    panel->layer()->setBorderColor(colorFromHexString("#8a5a33"));
    panel->layer()->setCornerRadius(6);
    titleLabel = std::make_shared<UILabel>(CGRectMake(60, 27, W - 120, 30));
    titleLabel->setFont(UIFont::boldSystemFontOfSize(18));
    titleLabel->setTextAlignment(NSTextAlignment::Center);
    titleLabel->setTextColor(UIColor::whiteColor());
    contentTitleLabel = std::make_shared<UILabel>(CGRectMake(26, 94, W - 52, 24));
    contentTitleLabel->setFont(UIFont::boldSystemFontOfSize(18));
    contentTitleLabel->setTextColor(colorFromHexString("#f3d36b"));  // yellow chalk
    contentView = std::make_shared<UITextView>(CGRectMake(26, 126, W - 52, kBoardHeight - 60));
    contentView->editable = false;
    contentView->setBackgroundColor(UIColor::clearColor());
    contentView->setTextColor(colorFromHexString("#f4f1e6"));  // white chalk
    moreBtn = yv::makeButton(pageButtonLook, {.title = "了解更多", .frame = CGRectMake(20, 456, (W - 50) / 2, 40)});
    poemBtn =
        yv::makeButton(pageButtonLook, {.title = "", .frame = CGRectMake(30 + (W - 50) / 2, 456, (W - 50) / 2, 40)});
}

void YVFestivalViewController::loadView() {
    UIViewController::loadView();
    auto root = view();
    root->setBackgroundColor(colorFromHexString("#F1F1F1"));
    for (const std::shared_ptr<UIView>& part : std::initializer_list<std::shared_ptr<UIView>>{
             backGroundImg, titleBar, backBtn, titleLabel, panel, contentTitleLabel, contentView, moreBtn, poemBtn})
        root->addSubview(part);
}

void YVFestivalViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The layout file's connections.
    backBtn->addTarget(self<YVFestivalViewController>(), &YVFestivalViewController::popBtn,
                       UIControlEventTouchUpInside);
    moreBtn->addTarget(self<YVFestivalViewController>(), &YVFestivalViewController::seeDetailBtnClick,
                       UIControlEventTouchUpInside);
    poemBtn->addTarget(self<YVFestivalViewController>(), &YVFestivalViewController::giftBtnClick,
                       UIControlEventTouchUpInside);

    if (image) {
        // Blurred at the pixels the background covers, however large the picture.
        const double screenScale = UIScreen::mainScreen()->scale();
        const CGSize shown = backGroundImg->bounds().size;
        backGroundImg->setImage(applyBlurWithRadius(*image, 10, UIColor::colorWithWhite(1, 0.2), 1.8, nullptr,
                                                    {shown.width * screenScale, shown.height * screenScale}));
    } else if (imageUrl)
        backGroundImg->setImageWithURL(imageUrl);
    titleLabel->setText(name.value_or(""));
    contentTitleLabel->setText(titleBeforeDetail.value_or(""));
    contentView->setContentInset(UIEdgeInsetsMake(0, 0, 0, 0));
    contentView->setFont(UIFont::systemFontOfSize(17));
    contentView->setLayoutManagerDelegate(self<YVFestivalViewController>());
    contentView->setText(detail.value_or(""));
    contentView->setFont(UIFont::systemFontOfSize(17));
    moreBtn->setTitleColor(colorFromHexString("#0c82da"), UIControlStateNormal);
    poemBtn->setTitle(kPoemButtonTitle, UIControlStateNormal);
}

void YVFestivalViewController::popBtn(UIButton*) {
    auto nav = navigationController();
    if (nav && nav->viewControllers().size() > 1 && nav->topViewController().get() == this) {
        // Pushed rather than presented: back the way it came.
        nav->popViewControllerAnimated(true);
    } else if (nav && nav->presentingViewController()) {
        nav->dismissViewControllerAnimated(true);
    } else if (presentingViewController()) {
        dismissViewControllerAnimated(true);
    }
}

void YVFestivalViewController::seeDetailBtnClick(UIButton*) {
    auto robot = std::make_shared<YVNewQAViewController>();
    robot->setQString(name.value_or(""));
    if (auto nav = navigationController()) nav->pushViewController(robot, true);
}

void YVFestivalViewController::giftBtnClick(UIButton*) {
    auto writer = YVAcrosticViewController::createWithTextWithToWhomTypeWithFormatType(kPoemText, 0, 0);
    if (auto nav = navigationController()) nav->pushViewController(writer, true);
}

double YVFestivalViewController::layoutManagerLineSpacingAfterGlyphAtIndexWithProposedLineFragmentRect(UITextView*,
                                                                                                       uint64_t,
                                                                                                       const CGRect&) {
    return kLineSpacing;
}
