#pragma once
// "我的回答": the questions the signed-in user answered ("answerhistory"), each with the user's
// own answer, rows of YVUserAnswerCell, the placeholder "暂无回答记录". The next page is named
// by the last row's own-answer history id. A tap opens the single-answer detail of the question
// and the own answer, or, for an answer that failed the audit, the asking screen re-answering it;
// a record without its own answer opens the question's all-answers detail. Paging, failures and
// reloads as YVUserHistoryViewController says.
//
// Made with plain construction by the user centre tab and pushed; nothing is set before.
#include "Yovenaiphone/usercenter/YVUserHistoryViewController.h"

class YVUserAnswerObject;

class YVUserAnswersViewController : public YVUserHistoryViewController<YVUserAnswerObject> {
public:
    static constexpr const char* kTitle = "我的回答";
    static constexpr const char* kPlaceholder = "暂无回答记录";

    YVUserAnswersViewController() = default;

protected:
    const char* barTitle() const override { return kTitle; }
    const char* placeholderText() const override { return kPlaceholder; }
    std::shared_ptr<YVCatalogueProvider> makeProvider(const std::string& cursor) const override;
    std::optional<Page> readPage(const std::shared_ptr<TMSerializable>& answer) const override;
    std::optional<std::string> cursorOf(const YVUserAnswerObject& record) const override;
    std::shared_ptr<UITableViewCell> makeCell() const override;
    void fillCell(UITableViewCell& cell, const std::shared_ptr<YVUserAnswerObject>& record) const override;
    double heightOf(const YVUserAnswerObject* record) const override;
    std::shared_ptr<UIViewController> screenFor(const std::shared_ptr<YVUserAnswerObject>& record) const override;
};
