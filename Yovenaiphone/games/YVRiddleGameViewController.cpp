/*
 * Builds the whole menu once in viewDidLoad and turns each tap into a navigation step. The next
 * screen is created at the tap and handed to the navigation controller with no reference kept
 * here, so each visit gets a fresh one. Without a navigation controller no screen changes, though
 * the two menu taps are still recorded.
 */
#include "Yovenaiphone/games/YVRiddleGameViewController.h"

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/games/YVGamePicture.h"
#include "Yovenaiphone/games/YVRiddleGameMenuViewController.h"
#include "Yovenaiphone/games/YVRiddleGameSearchViewController.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

void YVRiddleGameViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    auto me = self<YVRiddleGameViewController>();
    const double W = root->bounds().size.width;

    // Added first so that the buttons lie above it and stay visible.
    root->addSubview(YVGamePicture::viewNamed("riddleGame_menu_bg.png", {320, 568}));

    closeButton = UIButton::buttonWithType(UIButtonType::Custom);
    auto close = UIImage::imageNamed("riddleGame_menu_close_btn.png");
    const CGSize closeSize = close ? close->size() : CGSize{22, 22};
    closeButton->setImage(close, UIControlStateNormal);
    // The frame is 10 points larger than the picture each way, giving the finger more room. A
    // 22-point picture gets a 32-point button that ends 5 points from the right edge.
    closeButton->setFrame(CGRectMake(W - closeSize.width - 15, 27, closeSize.width + 10, closeSize.height + 10));
    closeButton->addTarget(me, &YVRiddleGameViewController::popSelf, UIControlEventTouchUpInside);
    root->addSubview(closeButton);

    auto background = UIImage::imageNamed("riddleGame_menu_start_btn.png");
    // The fallback keeps a button its title and a tappable area when the picture can't be loaded.
    const CGSize size = background ? background->size() : CGSize{180, 44};
    auto menuButton = [&](const char* title, void (YVRiddleGameViewController::*action)(UIButton*)) {
        auto b = UIButton::buttonWithType(UIButtonType::Custom);
        b->setBackgroundImage(background, UIControlStateNormal);
        b->setTitle(title, UIControlStateNormal);
        b->titleLabel()->setFont(UIFont::systemFontOfSize(19));
        b->setTitleColor(colorFromHexString("#efcb97"), UIControlStateNormal);
        b->addTarget(me, action, UIControlEventTouchUpInside);
        root->addSubview(b);
        return b;
    };
    searchButton = menuButton("出谜语", &YVRiddleGameViewController::searchButtonClicked);
    playButton = menuButton("猜谜语", &YVRiddleGameViewController::playButtonClicked);

    const CGSize pixels = UIScreen::mainScreen()->currentMode().size;
    const bool shortScreen = pixels.width == 640 && pixels.height == 960;
    // A 640 by 960 mode is 480 points high at double scale. With 44-point buttons the normal
    // layout puts the second at 381 + 44 + 27 = 452, ending at 496 and off that screen; from 424
    // it ends at 468.
    const double searchTop = shortScreen ? 351 : 381;
    const double playTop = shortScreen ? 424 : searchTop + size.height + 27;
    searchButton->setFrame(CGRectMake((W - size.width) / 2, searchTop, size.width, size.height));
    playButton->setFrame(CGRectMake((W - size.width) / 2, playTop, size.width, size.height));
}

void YVRiddleGameViewController::searchButtonClicked(UIButton*) {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<YVRiddleGameSearchViewController>(), true);
    YVStatisticsManager::buttonClickedAtPageExtra("riddleGameSearch", kPageName, std::nullopt);
}

void YVRiddleGameViewController::playButtonClicked(UIButton*) {
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<YVRiddleGameMenuViewController>(), true);
    YVStatisticsManager::buttonClickedAtPageExtra("riddleGameGuess", kPageName, std::nullopt);
}

void YVRiddleGameViewController::popSelf() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
