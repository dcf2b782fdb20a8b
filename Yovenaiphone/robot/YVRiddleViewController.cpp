#include "Yovenaiphone/robot/YVRiddleViewController.h"

YVRiddleViewController::YVRiddleViewController() : YVPlaceholderViewController("更多谜语", "返回") {}
