#include "Yovenaiphone/usercenter/YVUserCenterMsgRegulation.h"

#include <algorithm>
#include <cmath>

#include "Yovenaiphone/data/NSStringClip.h"
#include "Yovenaiphone/data/YVStringObject.h"
#include "Yovenaiphone/data/models/YVNearlyQuestionContainerObject.h"
#include "Yovenaiphone/data/models/YVUserCenterContainerObject.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/usercenter/YVUserCenterCellConfigObject.h"
#include "Yovenaiphone/widgets/YVLocalizedString.h"
#include "platform/graphics/CTFramesetter.h"

namespace {
constexpr std::array<YVUserCenterMsgRegulation::TypeEntry, YVUserCenterMsgRegulation::kTypeCount> kTypes{{
    {"got_question", "向你求助", 0},
    {"q_supplemented", "补充了问题", 0},
    {"asked_again", "向你追问", 2},
    {"answer_adopted", "采纳了你的答案", 1},
    {"got_answer", "回答了你的问题", 1},
    {"answered_again", "回答了你的追问", 3},
    {"answered_more", "补充了答案", 4},
    {"q_audit_failed", "提问未通过审核", 0},
    {"a_audit_failed", "回答未通过审核", 0},
    {"question_deleted", "你的提问被删除", 0},
    {"question_restored", "你的提问被恢复", 0},
    {"answer_deleted", "你的回答被删除", 0},
    {"answer_restored", "你的回答被恢复", 0},
    {"answer_agreed", "赞了你的答案", 0},
    {"new_question", "发出了求助", 0},
    {"supplement_q", "补充了求助", 0},
    {"ask_again", "发出了追问", 2},
    {"adopt_answer", "选择了满意答案", 1},
    {"new_answer", "回答了问题", 1},
    {"answer_again", "回答了追问", 3},
    {"answer_more", "补充了回答", 4},
    {"got_a7bonus", "", 0},
    {"wxlisten_invited", "", 0},
}};

constexpr int64_t kNewQuestion = 14;

// Title and content as the message rows join them.
std::string joinTitleAndContent(const std::optional<std::string>& title, const std::optional<std::string>& content) {
    const std::string t = title.value_or("");
    const std::string c = content.value_or("");
    if (!t.empty() && !c.empty()) return t + "\n" + c;
    return t + c;
}

// The anonymous flag and user of a question or answer record; false for any other record.
bool authorOf(const TMSerializable* record, bool& anonymous, const YVUserCenterUserObject*& user) {
    if (auto q = dynamic_cast<const YVUserCenterQuestionObject*>(record)) {
        anonymous = q->anonymous;
        user = q->user.get();
        return true;
    }
    if (auto a = dynamic_cast<const YVUserCenterAnswerObject*>(record)) {
        anonymous = a->anonymous;
        user = a->user.get();
        return true;
    }
    return false;
}

}  // namespace

const std::array<YVUserCenterMsgRegulation::TypeEntry, YVUserCenterMsgRegulation::kTypeCount>&
YVUserCenterMsgRegulation::typeTable() {
    return kTypes;
}

int64_t YVUserCenterMsgRegulation::convertMessageTypeToEnum(const std::optional<std::string>& type) {
    if (!type) return kNotFound;
    for (size_t i = 0; i < kTypes.size(); ++i)
        if (kTypes[i].type == *type) return static_cast<int64_t>(i);
    return kNotFound;
}

std::optional<std::string> YVUserCenterMsgRegulation::displayedType(const YVUserCenterObject& message) {
    if (message.question.size() == 2 || !message.type) return message.type;
    if (*message.type == "answered_again") return std::string("answered_more");
    if (*message.type == "answer_again") return std::string("answer_more");
    return message.type;
}

std::string YVUserCenterMsgRegulation::labelForNumber(int64_t number, const YVUserCenterObject& message) {
    if (number < 0 || number >= kTypeCount) return "";
    if (number == kNewQuestion && !message.question.empty() && message.question.back() &&
        message.question.back()->anonymous)
        return YVLocalizedString(kAnonymousNewQuestionLabel);
    return YVLocalizedString(std::string(kTypes[number].label));
}

int64_t YVUserCenterMsgRegulation::visibleTypeForNumber(int64_t number) {
    if (number < 0 || number >= kTypeCount) return -1;
    return kTypes[number].visibleType;
}

std::string YVUserCenterMsgRegulation::generateRegulationString(const TMSerializable* record) {
    if (auto q = dynamic_cast<const YVUserCenterQuestionObject*>(record))
        return joinTitleAndContent(q->title, q->content);
    if (auto a = dynamic_cast<const YVUserCenterAnswerObject*>(record)) return a->content.value_or("");
    if (auto n = dynamic_cast<const YVNearlyQuestionObject*>(record)) return joinTitleAndContent(n->title, n->content);
    return "";
}

std::string YVUserCenterMsgRegulation::getUserIDFromObject(const TMSerializable* record) {
    bool anonymous = false;
    const YVUserCenterUserObject* user = nullptr;
    if (!authorOf(record, anonymous, user) || anonymous || !user) return "";
    return user->dataID.value_or("");
}

std::string YVUserCenterMsgRegulation::getUserNameFromObject(const TMSerializable* record) {
    bool anonymous = false;
    const YVUserCenterUserObject* user = nullptr;
    if (!authorOf(record, anonymous, user)) return "";
    if (anonymous) return "匿名用户";
    return user ? user->nickname.value_or("") : "";
}

std::shared_ptr<YVStringObject> YVUserCenterMsgRegulation::getContentTextFromObjectWithLengthCellData(
    const TMSerializable* record, int64_t length, const YVUserCenterCellConfigObject*) {
    if (!record) return nullptr;
    auto clipped = clipStringWithLength(generateRegulationString(record), std::max<int64_t>(length, 1));
    auto text = std::make_shared<YVStringObject>();
    if (clipped) {
        text->string = clipped->string;
        text->bClip = clipped->bClip;
    }
    return text;
}

std::string YVUserCenterMsgRegulation::getMsgAuthorNameByCellData(const TMSerializable* record,
                                                                  const YVUserCenterCellConfigObject* cellData) {
    bool anonymous = false;
    const YVUserCenterUserObject* user = nullptr;
    if (!authorOf(record, anonymous, user)) return "";
    if (cellData && cellData->isMe) return "我:";
    if (anonymous) return "匿名用户:";
    const std::string name = user ? user->nickname.value_or("") : "";
    return cellData && cellData->useNameRegulation ? "<" + name + ":>" : name + ":";
}

bool YVUserCenterMsgRegulation::canTouchArea(const YVStringObject* text) {
    if (!text) return false;
    return text->string.find("我:") != std::string::npos || text->string.find("匿名用户:") != std::string::npos;
}

bool YVUserCenterMsgRegulation::ifMoreBtnShow(const TMSerializable*) { return false; }

CGSize YVUserCenterMsgRegulation::measureFrame(const CTFrame* frame) {
    if (!frame || frame->lines().empty()) return CGSizeMake(0, 0);
    double width = 0;
    for (const auto& line : frame->lines()) width = std::max(width, line.typographicBounds(nullptr, nullptr, nullptr));
    double descent = 0;
    frame->lines().back().typographicBounds(nullptr, &descent, nullptr);
    const CGPoint last = frame->lineOrigins().empty() ? CGPointMake(0, 0) : frame->lineOrigins().back();
    // Origins are measured up from the rectangle's bottom edge, so its top is its height.
    const double height = frame->path().size.height - last.y + descent;
    return CGSizeMake(std::ceil(width), std::ceil(height));
}
