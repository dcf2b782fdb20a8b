/*
 * Builds two buttons and a footer in viewDidLoad and reacts to their taps. One button pushes a
 * detail screen directly; the other starts a load whose result returns through the delegate
 * methods. A successful load may store the question's title, and the footer's action depends on
 * it, because it does nothing until a title is there.
 */
#include "Yovenaiphone/shell/SWTestViewController.h"

#include <cstdio>

#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "Yovenaiphone/data/providers/YVQuestionDetailProvider.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/robot/YVRecommendViewController.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"

void SWTestViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::redColor());

    auto click = UIButton::buttonWithType(UIButtonType::Custom);
    click->setFrame(CGRectMake(60, 100, 200, 100));
    click->setTitle("Click", UIControlStateNormal);
    click->setTitleColor(UIColor::blueColor(), UIControlStateNormal);
    click->addTarget(self<SWTestViewController>(), &SWTestViewController::pressed, UIControlEventTouchUpInside);
    view()->addSubview(click);

    auto net = UIButton::buttonWithType(UIButtonType::Custom);
    net->setFrame(CGRectMake(60, 200, 200, 100));
    net->setTitle("NET", UIControlStateNormal);
    net->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    net->addTarget(self<SWTestViewController>(), &SWTestViewController::dealNet, UIControlEventTouchUpInside);
    view()->addSubview(net);

    footerView = YVPublishQuestionSuccessFooterView::loadFromInterfaceFile();
    // Only the vertical position changes, so the size from the interface file is kept. The second
    // button ends at 200 + 100 = 300, which leaves a gap of 10 points above the footer.
    CGRect f = footerView->frame();
    f.origin.y = 310;
    footerView->setFrame(f);
    footerView->delegate = self<SWTestViewController>();
    // The footer starts without the similar-questions offer, as no title is known yet; a
    // successful load switches the style.
    footerView->noRecommendQuestionStyle();
    view()->addSubview(footerView);
}

void SWTestViewController::pressed() {
    auto detail = std::make_shared<YVMutipleQuestionDetailViewController>();
    detail->setQuestionID(kQuestionID);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
    std::puts("pressed");
    // Flushed at once, because stdout may be buffered when it is not a terminal and the line would
    // then show up late.
    std::fflush(stdout);
}

void SWTestViewController::dealNet() {
    // The provider keeps itself alive while it loads; the screen keeps no reference to it.
    auto provider = YVQuestionDetailProvider::createWithQusetionDetailID(std::string(kQuestionID));
    // The delegate is set before the load starts, so that no answer can come while nobody listens.
    provider->setDelegate(self<SWTestViewController>());
    provider->startRefresh();
}

void SWTestViewController::modelDidFinishLoadWithResult(TMDataProvider*,
                                                        const std::shared_ptr<TMSerializable>& result) {
    // The cast gives null for a null result or one of another type, and both end here without an
    // alert.
    auto container = std::dynamic_pointer_cast<YVQuestionDetailContainerObject>(result);
    if (!container || !container->question) return;
    // With the question's title there is something to look for similar questions by.
    const auto& title = container->question->title;
    // The footer is null until viewDidLoad has run. The title is stored before the style changes,
    // so the offer never appears without a title to search for.
    if (title && !title->empty() && footerView) {
        questionTitle = title;
        footerView->recommendQuestionStyle();
    }
    // A missing asker or nickname skips only the alert; the title and the footer style set above
    // stay.
    if (!container->question->user || !container->question->user->nickname) return;
    std::make_shared<UIAlertView>(*container->question->user->nickname, "", nullptr, "finish")->show();
}

void SWTestViewController::modelDidFinishLoadWithError(TMDataProvider*, const NSError& error) {
    std::make_shared<UIAlertView>("", error.localizedDescription, nullptr, "error")->show();
}

void SWTestViewController::GotoRecommendViewController() {
    auto nav = navigationController();
    if (!nav || !questionTitle) return;
    auto list = std::make_shared<YVRecommendViewController>();
    list->setQueryString(*questionTitle);
    list->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(list, true);
}
