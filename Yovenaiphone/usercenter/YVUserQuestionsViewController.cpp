#include "Yovenaiphone/usercenter/YVUserQuestionsViewController.h"

#include "Yovenaiphone/data/models/YVUserQuestionContainerObject.h"
#include "Yovenaiphone/data/providers/YVUserQuestionsProvider.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"
#include "Yovenaiphone/usercenter/YVUserQuestionCell.h"

std::shared_ptr<YVCatalogueProvider> YVUserQuestionsViewController::makeProvider(const std::string& cursor) const {
    return YVUserQuestionsProvider::createWithmaxQuestionIDCount(cursor, kStep);
}

std::optional<YVUserQuestionsViewController::Page> YVUserQuestionsViewController::readPage(
    const std::shared_ptr<TMSerializable>& answer) const {
    auto container = std::dynamic_pointer_cast<YVUserQuestionContainerObject>(answer);
    if (!container) return std::nullopt;
    Page page;
    page.result = container->result;
    if (container->qhistory) page.records = container->qhistory->question;
    return page;
}

std::optional<std::string> YVUserQuestionsViewController::cursorOf(const YVUserQuestionObject& record) const {
    return record.hid;
}

std::shared_ptr<UITableViewCell> YVUserQuestionsViewController::makeCell() const {
    return std::make_shared<YVUserQuestionCell>(UITableViewCellStyle::Default, kReuseIdentifier);
}

void YVUserQuestionsViewController::fillCell(UITableViewCell& cell,
                                             const std::shared_ptr<YVUserQuestionObject>& record) const {
    if (auto row = dynamic_cast<YVUserQuestionCell*>(&cell)) row->updateData(record);
}

double YVUserQuestionsViewController::heightOf(const YVUserQuestionObject* record) const {
    return YVUserQuestionCell::heightWithQuestion(record);
}

std::shared_ptr<UIViewController> YVUserQuestionsViewController::screenFor(
    const std::shared_ptr<YVUserQuestionObject>& record) const {
    if (!record) return nullptr;
    if (!record->passedAudit()) {
        auto publish = std::make_shared<YVNewPublishQuestionViewController>();
        publish->setJudgeReAsk(true);
        publish->setReAskObject(record);
        return publish;
    }
    auto detail = std::make_shared<YVMutipleQuestionDetailViewController>();
    detail->setQuestionID(record->dataID);
    return detail;
}
