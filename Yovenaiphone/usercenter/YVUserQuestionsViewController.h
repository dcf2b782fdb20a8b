#pragma once
// "我的提问": the signed-in user's own questions ("questionhistory"), newest first, rows of
// YVUserQuestionCell, the placeholder "暂无提问记录". A tap opens the question's all-answers
// detail, or, for a question that failed the audit, the asking screen re-asking it. Paging,
// failures and reloads as YVUserHistoryViewController says.
//
// Made with plain construction by the user centre tab and pushed; nothing is set before.
#include "Yovenaiphone/usercenter/YVUserHistoryViewController.h"

class YVUserQuestionObject;

class YVUserQuestionsViewController : public YVUserHistoryViewController<YVUserQuestionObject> {
public:
    static constexpr const char* kTitle = "我的提问";
    static constexpr const char* kPlaceholder = "暂无提问记录";

    YVUserQuestionsViewController() = default;

protected:
    const char* barTitle() const override { return kTitle; }
    const char* placeholderText() const override { return kPlaceholder; }
    std::shared_ptr<YVCatalogueProvider> makeProvider(const std::string& cursor) const override;
    std::optional<Page> readPage(const std::shared_ptr<TMSerializable>& answer) const override;
    std::optional<std::string> cursorOf(const YVUserQuestionObject& record) const override;
    std::shared_ptr<UITableViewCell> makeCell() const override;
    void fillCell(UITableViewCell& cell, const std::shared_ptr<YVUserQuestionObject>& record) const override;
    double heightOf(const YVUserQuestionObject* record) const override;
    std::shared_ptr<UIViewController> screenFor(const std::shared_ptr<YVUserQuestionObject>& record) const override;
};
