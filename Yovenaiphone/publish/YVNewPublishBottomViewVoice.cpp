// The voice panel: what the recognizer heard goes to the text box.
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/TextObject.h"

void YVNewPublishBottomView::recorderViewWithResult(YVRecorderView*, const std::string& result) {
    NSNotificationCenter::defaultCenter().postNotificationName(kVoiceResultNotification,
                                                               std::make_shared<yv::TextObject>(result));
}

void YVNewPublishBottomView::recorderViewWithError(YVRecorderView*, const NSError&) {}
