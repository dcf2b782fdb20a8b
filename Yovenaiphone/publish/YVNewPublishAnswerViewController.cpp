#include "Yovenaiphone/publish/YVNewPublishAnswerViewController.h"

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMModel/TMParams.h"
#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/data/YVNetWorkStatus.h"
#include "Yovenaiphone/data/models/YVStatusObject.h"
#include "Yovenaiphone/login/YVLoginManager.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UITextView.h"

using Composer = YVNewPublishAnswerViewController;

Composer::YVNewPublishAnswerViewController(std::optional<std::string> nibName) : nibName_(std::move(nibName)) {}

void Composer::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColor::whiteColor());
    const CGRect b = root->bounds();
    textView = std::make_shared<UITextView>(CGRectMake(10, 74, b.size.width - 20, 150));
    textView->setFont(UIFont::systemFontOfSize(16));
    textView->setTextColor(colorFromHexString("#333333"));
    root->addSubview(textView);
    // Only the host's visible screen posts through its composer; the login it asked for comes
    // back as "login" while the composer lives.
    NSNotificationCenter::defaultCenter().addObserver(self<Composer>(), YVLoginManager::kLoginNotification,
                                                      yv::weakBind(this, &Composer::loginCallBack));
}

void Composer::tellDelegate(bool shown) {
    auto d = delegate.lock();
    auto host = dynamic_cast<YVNewPublishAnswerViewControllerDelegate*>(d.get());
    if (!host) return;
    if (shown)
        host->publishDidShow();
    else
        host->publishDidHide();
}

void Composer::publishShow() {
    auto root = view();
    const CGRect f = root->frame();
    root->setHidden(false);
    root->setFrame(CGRectMake(f.origin.x, f.size.height, f.size.width, f.size.height));
    textView->becomeFirstResponder();
    UIView::animateWithDuration(
        kShowDuration, [root, f] { root->setFrame(CGRectMake(f.origin.x, 0, f.size.width, f.size.height)); },
        yv::weakBind(this, [](Composer& c) { c.tellDelegate(true); }));
}

void Composer::publishHide() {
    auto root = view();
    const CGRect f = root->frame();
    textView->resignFirstResponder();
    UIView::animateWithDuration(
        kShowDuration,
        [root, f] { root->setFrame(CGRectMake(f.origin.x, f.size.height, f.size.width, f.size.height)); },
        yv::weakBind(this, [f](Composer& c) {
            c.view()->setHidden(true);
            c.view()->setFrame(CGRectMake(f.origin.x, 0, f.size.width, f.size.height));
            c.tellDelegate(false);
        }));
}

void Composer::clearInput() {
    if (textView) textView->setText("");
    anonymousChosen = false;
}

void Composer::onSubmit() {
    auto center = TMMessageCenter::defaultCenter();
    if (!YVNetWorkStatus::isConnectionAvailable()) return center->sendMessage("网络不给力");
    if (!YVLoginManager::sharedLoginManager()->userObject) {
        waitingForLogin_ = true;
        YVQQLoginViewController::presentFrom(self<Composer>());
        return;
    }
    send();
}

void Composer::loginCallBack(const NSNotification&) {
    // A login another screen asked for (a vote) only clears the flag, so the held text is not
    // posted behind the user's back.
    if (judgeCloseLoginCallBack) {
        judgeCloseLoginCallBack = false;
        return;
    }
    if (!waitingForLogin_) return;
    waitingForLogin_ = false;
    if (YVLoginManager::sharedLoginManager()->userObject) send();
}

void Composer::send() {
    const std::string content = textView ? textView->text() : std::string();
    if (yv::Text::trim(content).empty()) return TMMessageCenter::defaultCenter()->sendMessage("请输入内容");
    TMParams params;
    params.set("qid", questionID.value_or(""));
    params.set("content", content);
    std::string uri = "answer";
    if (publishType == kPublishFollowedQuestion) {
        uri = "followup";
        params.set("aid", answerID.value_or(""));
    } else if (publishType == kPublishComment) {
        uri = "comment";
        params.set("aid", answerID.value_or(""));
    }
    if (publishType != kPublishComment) params.set("anonymous", anonymousChosen ? "true" : "false");
    if (submitter) submitter->setDelegate(nullptr);
    submitter = TMFormDataSubmiter::createWithURIAndParams(uri, params);
    submitter->setDelegate(self<Composer>());
    submitter->startRefresh();
}

void Composer::submitterDidFinishLoadWithResult(TMFormDataSubmiter* s, const std::shared_ptr<TMSerializable>& result) {
    if (s != submitter.get()) return;
    submitter.reset();
    auto answer = std::dynamic_pointer_cast<YVStatusContainerObject>(result);
    if (answer && answer->result && answer->result->status != 0) {
        const auto& message = answer->result->message;
        return TMMessageCenter::defaultCenter()->sendMessage(message && !message->empty() ? *message : "发布失败");
    }
    auto post = std::make_shared<PostDescription>();
    post->paramType = publishType;
    post->content = textView ? textView->text() : std::string();
    post->anonymous = anonymousChosen ? "true" : "false";
    publishHide();
    auto& center = NSNotificationCenter::defaultCenter();
    if (publishType == kPublishComment)
        center.postNotificationName(kTellCommentRefreshNotification);
    else
        center.postNotificationName(kTellDetailViewDoFakeThingNotification, post);
}

void Composer::submitterDidFinishLoadWithError(TMFormDataSubmiter* s, const NSError&) {
    if (s != submitter.get()) return;
    submitter.reset();
    TMMessageCenter::defaultCenter()->sendMessage("网络不给力");
}
