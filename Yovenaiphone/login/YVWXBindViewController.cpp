/*
 * Shows a two-page introduction to following the public account and ends the login when it is
 * closed. It opens on page one, scrolls to page two after two seconds, and a second later slides
 * that page's buttons up into view. Scroll callbacks keep the two page markers in step, whether
 * the user or the timer moved the page. The follow button only leads to WeChat; the signed
 * notification then pushes the confirmation screen. Closing depends on bfirstTime: an overlay is
 * detached, a presented screen is dismissed, and both post the login notification.
 */
#include "Yovenaiphone/login/YVWXBindViewController.h"

#include <cmath>

#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/detail/YVPublicInfoViewController.h"
#include "Yovenaiphone/services/QLWeiXinLoginManager.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {
double bindBottom(const UIView& v) { return CGRectGetMaxY(v.frame()); }

// Changes y alone, so views on page two keep the extra W in their x.
void bindSetY(UIView& v, double y) {
    CGRect f = v.frame();
    f.origin.y = y;
    v.setFrame(f);
}

// A free function, so the dismissal's completion can call it without capturing the controller,
// which may be gone by then.
void postBindLogin() { NSNotificationCenter::defaultCenter().postNotificationName(YVLoginManager::kLoginNotification); }
}  // namespace

// The mode is in pixels, not points, and only the portrait order of width and height matches.
bool YVWXBindViewController::isTallScreen() {
    const CGSize mode = UIScreen::mainScreen()->currentMode().size;
    return mode.width == 640 && mode.height == 1136;
}

void YVWXBindViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<YVWXBindViewController>();
    auto v = view();
    const double W = v->frame().size.width, H = v->frame().size.height;
    const bool system7 = YVSystemVersionAtLeast7();
    // The bar is 20 points taller from system 7 on, and the close button moves down by the same 20
    // (27 instead of 7).
    const double B = system7 ? 64 : 44;
    const bool tall = isTallScreen();
    v->setBackgroundColor(colorWithRGBHex(0xF1F1F1));

    m_scrollView = std::make_shared<UIScrollView>(CGRectMake(0, B, W, H - B - 1));
    m_scrollView->pagingEnabled = true;
    m_scrollView->showsHorizontalScrollIndicator = false;
    m_scrollView->alwaysBounceVertical = false;
    m_scrollView->setDelegate(me);
    const double visible = m_scrollView->frame().size.height;
    // Two screens wide for the two pages. On a tall screen the content is 10 points shorter than
    // the visible part: with H 568 and B 64, 493 against 503. The starting offset below is
    // computed from this difference.
    m_scrollView->setContentSize(CGSizeMake(2 * W, tall ? visible - 10 : visible));
    v->addSubview(m_scrollView);

    imgView = yv::makeImageView({.image = "publicInfo1.png", .frame = CGRectMake((W - 264) / 2, 64, 264, 202)});
    m_scrollView->addSubview(imgView);
    // Placed from the picture's bottom edge: 64 + 202 + 57 gives y 323.
    infoImgView = yv::makeImageView({.image = "publicSign.png",
                                     .frame = CGRectMake((W - 247) / 2, bindBottom(*imgView) + 57, 247, 56),
                                     .contentMode = UIViewContentMode::ScaleAspectFit});
    m_scrollView->addSubview(infoImgView);

    imgView1 = yv::makeImageView({.image = "publicInfo2.png", .frame = CGRectMake((W - 264) / 2 + W, 61, 264, 202)});
    m_scrollView->addSubview(imgView1);
    // Measured from page one's picture, so both captions start at y 323 although the second
    // picture sits 3 points higher. Adding W puts it on page two.
    infoImgView1 = yv::makeImageView({.image = "publicSign1.png",
                                      .frame = CGRectMake((W - 247) / 2 + W, bindBottom(*imgView) + 57, 247, 56),
                                      .contentMode = UIViewContentMode::ScaleAspectFit});
    m_scrollView->addSubview(infoImgView1);
    signBtn = UIButton::buttonWithType(UIButtonType::Custom);
    // y is H, below the visible part of the scroll view, so the button stays out of sight until
    // moveInPageTwo lifts it.
    signBtn->setFrame(CGRectMake((W - 205) / 2 + W, H, 205, 43));
    signBtn->setBackgroundColor(colorWithRGBHex(0x4CAAF1));
    signBtn->layer()->setCornerRadius(5);
    signBtn->setClipsToBounds(true);
    signBtn->setTitle("去微信关注", UIControlStateNormal);
    signBtn->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    signBtn->addTarget(me, &YVWXBindViewController::signBtnClick, UIControlEventTouchUpInside);
    m_scrollView->addSubview(signBtn);

    // Coming from the message centre there is no such button, so ignoreBtn stays null and later
    // code has to test it.
    if (!bFromMsgCenter) {
        ignoreBtn = UIButton::buttonWithType(UIButtonType::Custom);
        ignoreBtn->setFrame(CGRectMake((W - 60) / 2 + W, bindBottom(*signBtn) + 25, 60, 17));
        ignoreBtn->setTitle("知道了", UIControlStateNormal);
        ignoreBtn->titleLabel()->setFont(UIFont::systemFontOfSize(15));
        ignoreBtn->setTitleColor(colorWithRGBHex(0x0C82DA), UIControlStateNormal);
        auto arrow = UIImage::imageNamed("publicArrow.png");
        ignoreBtn->setImage(arrow, UIControlStateNormal);
        ignoreBtn->setImage(arrow, UIControlStateHighlighted);
        // The arrow sits at the right end, shown 5 × 9.
        ignoreBtn->setImageEdgeInsets(UIEdgeInsetsMake(4, 57, 4, -3));
        ignoreBtn->addTarget(me, &YVWXBindViewController::closeBtnClick, UIControlEventTouchUpInside);
        m_scrollView->addSubview(ignoreBtn);
    }

    auto bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, W, B));
    if (bFromMsgCenter) {
        // This form gets a back arrow instead of a close button. Its tap arrives in
        // navigationBarShouldPopItem and posts no login notification.
        bar->setLeftArrowBackItemWithWord("返回", "关注公众号", me);
    } else {
        bar->setTitle("关注公众号");
        auto close = UIButton::buttonWithType(UIButtonType::Custom);
        close->setFrame(CGRectMake(10, system7 ? 27 : 7, 46, 30));
        close->setTitle(YVLocalizedString("关闭"), UIControlStateNormal);
        close->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        close->setTitleColor(colorWithRGBHex(0x0C82DA), UIControlStateNormal);
        close->addTarget(me, &YVWXBindViewController::closeBtnClick, UIControlEventTouchUpInside);
        bar->addSubview(close);
    }
    v->addSubview(bar);

    const double markerY = tall ? H - 33 : H - 13;
    // The markers lie on the main view, not in the scroll view, so they stay put while the pages
    // move. The x values suit a 320-point width: the pair runs from 136 to 184, centred on 160.
    pageImgView1 = yv::makeImageView({.image = "publicPage1.png", .frame = CGRectMake(136, markerY, 22, 1)});
    pageImgView2 = yv::makeImageView({.image = "publicPage2.png", .frame = CGRectMake(136 + 22 + 4, markerY, 22, 1)});
    v->addSubview(pageImgView1);
    v->addSubview(pageImgView2);

    // Gives y -10 on a tall screen, which shows the content 10 points lower, and 0 on others.
    m_scrollView->setContentOffset(CGPointMake(0, m_scrollView->contentSize().height - visible), false);
    yv::RunLoop::main().postDelayed(2.0, steps_.bind(this, &YVWXBindViewController::showAnimate));
}

void YVWXBindViewController::showAnimate() {
    if (!m_scrollView) return;
    // Only x changes; keeping y preserves the tall screen's 10-point shift.
    m_scrollView->setContentOffset(CGPointMake(m_scrollView->frame().size.width, m_scrollView->contentOffset().y),
                                   true);
    configPageControl();
    // The second step starts a second after the scroll was begun, so the buttons rise once page
    // two is showing.
    yv::RunLoop::main().postDelayed(1.0, steps_.bind(this, &YVWXBindViewController::moveInPageTwo));
}

void YVWXBindViewController::moveInPageTwo() {
    if (!imgView1 || !infoImgView1 || !signBtn) return;
    const bool tall = isTallScreen();
    // The block holds the views themselves and not the controller, so it does not depend on the
    // controller's lifetime.
    UIView::animateWithDuration(0.2,
                                [picture = imgView1, caption = infoImgView1, sign = signBtn, ignore = ignoreBtn, tall] {
                                    // Each view is placed from the new bottom of the one above, so
                                    // the order matters. On a tall screen the y values become 31,
                                    // 260, 363 and 431; otherwise -31, 198, 301 and 369, with the
                                    // top of the picture above the content's edge.
                                    bindSetY(*picture, tall ? 31 : -31);
                                    bindSetY(*caption, bindBottom(*picture) + 27);
                                    bindSetY(*sign, bindBottom(*caption) + 47);
                                    if (ignore) bindSetY(*ignore, bindBottom(*sign) + 25);
                                });
}

void YVWXBindViewController::scrollViewDidScroll(UIScrollView* scrollView) {
    if (!scrollView) return;
    const double w = scrollView->frame().size.width;
    // A view without width would make the division below meaningless.
    if (w <= 0) return;
    // The page changes at half a width. With w 320, x 159 gives floor(-0.003) + 1 = 0 and x 160
    // gives 0 + 1 = 1. The floor is needed because a plain cast rounds toward zero, and x 0 would
    // then give page 1.
    currentPage = static_cast<int64_t>(std::floor((scrollView->contentOffset().x - w / 2) / w)) + 1;
    configPageControl();
}

void YVWXBindViewController::configPageControl() {
    // The scroll view has its delegate before the markers are made, so a scroll callback may
    // arrive while they are still null.
    if (!pageImgView1 || !pageImgView2) return;
    const bool first = currentPage == 0;
    pageImgView1->setImage(UIImage::imageNamed(first ? "publicPage1.png" : "publicPage2.png"));
    pageImgView2->setImage(UIImage::imageNamed(first ? "publicPage2.png" : "publicPage1.png"));
}

// Observing only while visible means that, once the confirmation covers this screen, another
// signed notification does not push a second one. The login manager's flag follows the same span.
void YVWXBindViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    NSNotificationCenter::defaultCenter().addObserver(self<YVWXBindViewController>(), kSignedNotification,
                                                      yv::weakBind(this, &YVWXBindViewController::publicInfoSigned));
    YVLoginManager::sharedLoginManager()->bOnPublicInfoPage = true;
}

void YVWXBindViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    NSNotificationCenter::defaultCenter().removeObserver(this);
    YVLoginManager::sharedLoginManager()->bOnPublicInfoPage = false;
}

void YVWXBindViewController::publicInfoSigned() {
    auto confirmation = std::make_shared<YVPublicInfoViewController>();
    // The confirmation needs both flags, since they tell how this flow was opened.
    confirmation->setBfirstTime(bfirstTime);
    confirmation->setBFromMsgCenter(bFromMsgCenter);
    if (auto nav = navigationController()) nav->pushViewController(confirmation, true);
}

// Nothing closes here; the screen stays and waits for kSignedNotification.
void YVWXBindViewController::signBtnClick() { QLWeiXinLoginManager::sharedInstance()->jumpToBizProfle(); }

void YVWXBindViewController::closeBtnClick() {
    // Detaching the navigation controller may release this screen while the method is still
    // running.
    auto keep = self<YVWXBindViewController>();
    if (!bfirstTime) {
        // Posted only when the dismissal has finished, so observers do not act while this screen
        // is still being removed.
        dismissViewControllerAnimated(true, [] { postBindLogin(); });
        return;
    }
    // The first-time form was laid over another controller's view, so its navigation controller is
    // taken out of the view and controller hierarchy by hand.
    if (auto nav = navigationController()) {
        nav->view()->removeFromSuperview();
        nav->willMoveToParentViewController(nullptr);
        nav->removeFromParentViewController();
    }
    postBindLogin();
}

// Pops only this introduction, back to the screen that pushed it.
bool YVWXBindViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
