#pragma once
// The page "提问成功" that takes the question composer's place after a question was posted: the
// question as the detail screen will show it (a local record marked fake, from the composer's
// record, not asked of the service), the footer confirming the sending (with the QQ reminder
// bar for QQ users who have the reminder off), and up to three similar community questions
// ("search4say" with the title, offset 0, limit 3) in a card; a tapped one opens its detail.
//
// Back leads to the stack's entry at index 1 (the first screen pushed on the root), or to the
// root when this page is at index 1. "infoChangedQQNotif" re-lays the footer and moves the
// card. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/robot/YVQACardDelegate.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class UIScrollView;
class YVNavigationBar;
class YVMutipleQuestionDetailHeadView;
class YVPublishQuestionSuccessForQQUserFooterView;
class YVQARecommendView;
class YVQuestionDetail;
class YVSearchProvider;

class YVPublishSuccessViewController : public UIViewController,
                                       public UINavigationBarDelegate,
                                       public TMDataProviderDelegate,
                                       public YVQACardDelegate {
public:
    static constexpr const char* kInterfaceFile = "YVPublishSuccessViewController";
    static constexpr const char* kTitle = "提问成功";
    static constexpr const char* kQQInfoChangedNotification = "infoChangedQQNotif";
    static constexpr uint32_t kBackgroundRGB = 0xE7E9EB;
    static constexpr int64_t kSimilarLimit = 3;

    explicit YVPublishSuccessViewController(std::optional<std::string> nibName = std::nullopt);
    ~YVPublishSuccessViewController() override;

    // The composer's record of the post (its form fields) and the JPEG data of its pictures.
    std::map<std::string, std::string> questionDic;
    std::vector<std::vector<uint8_t>> questionImages;

    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UIScrollView> scrollView;
    std::shared_ptr<YVMutipleQuestionDetailHeadView> questionDetailHeadView;
    std::shared_ptr<YVPublishQuestionSuccessForQQUserFooterView> newFooterView;
    std::shared_ptr<YVQARecommendView> recommendView;
    std::shared_ptr<YVQuestionDetail> question;  // the local record
    std::shared_ptr<YVSearchProvider> searchProvider;
    double ctlOffset = 0;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void refreshView();
    void layoutScrollView();

    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;
    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider*, const NSError&) override {}
    void cellClick(const std::shared_ptr<YVQANewQuestion>& question) override;

private:
    void initViewWithDic();
    void loadRecommendView(const std::vector<std::shared_ptr<YVQANewQuestion>>& questions);
    std::optional<std::string> nibName_;
};
