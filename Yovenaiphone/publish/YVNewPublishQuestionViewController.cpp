#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"

YVNewPublishQuestionViewController::YVNewPublishQuestionViewController()
    : YVPlaceholderViewController("提问", "返回") {}
