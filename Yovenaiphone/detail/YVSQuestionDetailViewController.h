#pragma once
// The question detail screen of the application's newer part: it loads one question ("q" with
// "id" = questionID, else questionAuditID; the cached answer without connection) and keeps its
// parts, but shows only its bar ("返回", "问题详情") above an empty red table placed by layout
// constraints. Nothing opens it. Failures write a line to the standard output ("Request Fail",
// with the server's message when there is one) and put "加载失败." in the table
// (`failureLabel`), so a failed load is no window without a word. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class UILabel;
class UITableView;
class YVNavigationBar;
class YVQuestionDetail;
class YVQuestionDetailAnswer;
class YVQuestionDetailContainerObject;
class YVQuestionDetailProvider;
class YVQuestionDetailUser;
class YVRelatedQuestionObject;

class YVSQuestionDetailViewController : public UIViewController,
                                        public UINavigationBarDelegate,
                                        public TMDataProviderDelegate {
public:
    std::optional<std::string> questionID, questionAuditID, answerID;
    void setQuestionID(const std::optional<std::string>& v) { questionID = v; }
    void setQuestionAuditID(const std::optional<std::string>& v) { questionAuditID = v; }
    void setAnswerID(const std::optional<std::string>& v) { answerID = v; }

    std::shared_ptr<YVQuestionDetailProvider> questionProvider;
    std::shared_ptr<YVQuestionDetailContainerObject> questionContainer;
    std::shared_ptr<YVQuestionDetail> question;
    std::optional<std::string> shareWapUrl;
    std::shared_ptr<YVQuestionDetailUser> questionAsker;
    std::vector<std::shared_ptr<YVQuestionDetailAnswer>> questionAnswerArray;
    std::vector<std::shared_ptr<YVRelatedQuestionObject>> similarQuestionArray;
    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UITableView> tableView;
    static constexpr const char* kLoadFailed = "加载失败.";
    // In the table after a failed load; null until then.
    std::shared_ptr<UILabel> failureLabel;

    void viewDidLoad() override;
    void setupViews();
    // The argument is not consulted: the id is read from the properties again.
    void requestDataWithQID(const std::optional<std::string>& qid);
    void initViewWithData() {}

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

private:
    void requestFailed(const std::string& line);
};
