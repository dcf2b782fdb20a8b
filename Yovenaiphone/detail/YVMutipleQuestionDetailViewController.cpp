#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"

YVMutipleQuestionDetailViewController::YVMutipleQuestionDetailViewController()
    : YVPlaceholderViewController("问题详情", "返回") {}
