#include "Yovenaiphone/usercenter/YVUserAnswersViewController.h"

#include "Yovenaiphone/data/models/YVUserAnswerContainerObject.h"
#include "Yovenaiphone/data/providers/YVUserAnswerProvider.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"
#include "Yovenaiphone/usercenter/YVUserAnswerCell.h"

std::shared_ptr<YVCatalogueProvider> YVUserAnswersViewController::makeProvider(const std::string& cursor) const {
    return YVUserAnswerProvider::createWithmaxQuestionIDCount(cursor, kStep);
}

std::optional<YVUserAnswersViewController::Page> YVUserAnswersViewController::readPage(
    const std::shared_ptr<TMSerializable>& answer) const {
    auto container = std::dynamic_pointer_cast<YVUserAnswerContainerObject>(answer);
    if (!container) return std::nullopt;
    Page page;
    page.result = container->result;
    if (container->ahistory) page.records = container->ahistory->question;
    return page;
}

std::optional<std::string> YVUserAnswersViewController::cursorOf(const YVUserAnswerObject& record) const {
    return record.myanswer ? record.myanswer->hid : std::nullopt;
}

std::shared_ptr<UITableViewCell> YVUserAnswersViewController::makeCell() const {
    return std::make_shared<YVUserAnswerCell>(UITableViewCellStyle::Default, kReuseIdentifier);
}

void YVUserAnswersViewController::fillCell(UITableViewCell& cell,
                                           const std::shared_ptr<YVUserAnswerObject>& record) const {
    if (auto row = dynamic_cast<YVUserAnswerCell*>(&cell)) row->updateData(record);
}

double YVUserAnswersViewController::heightOf(const YVUserAnswerObject* record) const {
    return YVUserAnswerCell::heightWithQuestion(record);
}

std::shared_ptr<UIViewController> YVUserAnswersViewController::screenFor(
    const std::shared_ptr<YVUserAnswerObject>& record) const {
    if (!record) return nullptr;
    const auto& own = record->myanswer;
    if (!own) {
        // Neither an answer id nor an audit state: the question itself is what can be shown.
        auto detail = std::make_shared<YVMutipleQuestionDetailViewController>();
        detail->setQuestionID(record->dataID);
        return detail;
    }
    if (!own->passedAudit()) {
        auto publish = std::make_shared<YVNewPublishQuestionViewController>();
        publish->setJudgeReAnswer(true);
        publish->setReAnswerObject(own);
        return publish;
    }
    auto detail = std::make_shared<YVCoupleQuestionDetailViewController>();
    detail->questionID = record->dataID;
    detail->answerID = own->dataID;
    return detail;
}
