#pragma once
// A layout record for one message row: label heights and texts, the pictures, places and score
// of the question, answer and second-answer areas, and the row's flags. No screen makes one; the
// author-name operation of YVUserCenterMsgRegulation reads its isMe and useNameRegulation.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSObject.h"

class YVStringObject;
class YVLocationObject;

class YVUserCenterCellConfigObject : public NSObject {
public:
    double reanswerLabelHeight = 0, answerLabelHeight = 0, questionLabelHeight = 0;
    std::shared_ptr<YVStringObject> reanswerLabelText;
    std::optional<std::string> reanswerUserID;
    std::shared_ptr<YVStringObject> answerLabelText;
    std::optional<std::string> answerUserID;
    std::shared_ptr<YVStringObject> questionLabelText;
    std::optional<std::string> questionUserID;
    bool isMe = false;
    int type = 0;
    bool useNameRegulation = false;
    std::optional<std::string> wording;
    std::vector<std::string> reanswerImageArray, answerImageArray, questionImageArray;
    int msgType = 0;
    std::shared_ptr<YVLocationObject> reanswerlocation, answerlocation, questionlocation;
    std::optional<std::string> questionscore;
    bool mergeContext = false;
    double reanswerThumbImgOriginY = 0, reanswerLocationY = 0, reanswerScoreY = 0, answerThumbImgOriginY = 0,
           answerLocationY = 0, questionThumbImgOriginY = 0, questionLocationY = 0, questionScoreY = 0,
           reanswerViewHeight = 0, answerViewHeight = 0, questionViewHeight = 0;
    std::optional<NSDate> date;
    int64_t msgImgIndex = 0;
    int barStyle = 0;
    double heightForRow = 0;
    std::optional<std::string> headPtoURL;
    bool anonymous = false, solved = false;
    std::optional<std::string> name;
    bool bRead = false;
};
