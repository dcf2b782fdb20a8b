#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"

YVMutipleQuestionDetailViewController::YVMutipleQuestionDetailViewController() { setTitle("问题详情"); }
