/*
 * Fills the screen with a picture and lays a close button and two mode buttons over it. The mode
 * buttons are placed from the bottom edge upwards, with a margin that depends on the screen. A tap
 * on either pushes a new input screen with a title and a mode number, 1 for search and 0 for
 * solitaire, and then reports the click.
 */
#include "Yovenaiphone/games/YVIdiomGameViewController.h"

#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "Yovenaiphone/games/YVIdiomInputViewController.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
// Compares pixels, not points: 640 by 960 is a 320 by 480 point screen at scale 2. The answer
// picks both the background picture and the bottom margin.
bool smallScreen() {
    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    return pixels.width == 640 && pixels.height == 960;
}

}  // namespace

void YVIdiomGameViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    const double W = root->bounds().size.width, H = root->bounds().size.height;
    // Added first so that the buttons lie above it; W and H only serve as its size when the
    // picture is not found.
    root->addSubview(
        YVGamePicture::viewNamed(smallScreen() ? "idiomFirstPageBG_ip4.jpg" : "idiomFirstPageBG.jpg", {W, H}));

    auto close = UIButton::buttonWithType(UIButtonType::Custom);
    close->setImage(UIImage::imageNamed("idiomCloseButton.png"), UIControlStateNormal);
    close->setFrame(CGRectMake(W - 50, 20, 50, 50));
    close->addTarget(self<YVIdiomGameViewController>(), &YVIdiomGameViewController::CloseButtonClicked,
                     UIControlEventTouchUpInside);
    root->addSubview(close);
    root->bringSubviewToFront(close.get());

    const double margin = smallScreen() ? 24 : 64;
    const yv::ButtonOptions modeButtonLook{.background = UIColor::clearColor()};
    auto solitaire = yv::makeButton(modeButtonLook, {.frame = CGRectMake(0, 0, W - 20, 58),
                                                     .image = "idiomFirstPageBtnSolitaireNormal.png",
                                                     .highlightedImage = "idiomFirstPageBtnSolitaireHL.png"});
    // 29 is half the button's height, so its lower edge sits exactly the margin above the bottom:
    // with H = 480 and a margin of 24 the centre is 427 and the edge 456.
    solitaire->setCenter(CGPointMake(W / 2, H - margin - 29));
    solitaire->addTarget(self<YVIdiomGameViewController>(), &YVIdiomGameViewController::chainsBtnClicked,
                         UIControlEventTouchUpInside);
    root->addSubview(solitaire);
    auto search = yv::makeButton(modeButtonLook, {.frame = CGRectMake(0, 0, 242, 58),
                                                  .image = "idiomFirstPageBtnSearchNormal.png",
                                                  .highlightedImage = "idiomFirstPageBtnSearchHL.png"});
    // Centres 70 points apart leave a 12-point gap between two buttons 58 points high.
    search->setCenter(CGPointMake(W / 2, solitaire->center().y - 70));
    search->addTarget(self<YVIdiomGameViewController>(), &YVIdiomGameViewController::searchBtnClicked,
                      UIControlEventTouchUpInside);
    root->addSubview(search);
}

void YVIdiomGameViewController::searchBtnClicked() {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<YVIdiomInputViewController>("成语查询", 1), true);
    // Reported whether or not there was a navigation controller to push on.
    YVStatisticsManager::buttonClickedAtPageExtra("idiomSearchBtn", kPageName, std::nullopt);
}

void YVIdiomGameViewController::chainsBtnClicked() {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<YVIdiomInputViewController>("接龙试玩", 0), true);
    YVStatisticsManager::buttonClickedAtPageExtra("idiomSolitaireBtn", kPageName, std::nullopt);
}

void YVIdiomGameViewController::CloseButtonClicked() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
