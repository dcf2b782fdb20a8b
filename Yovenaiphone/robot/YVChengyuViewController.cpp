#include "Yovenaiphone/robot/YVChengyuViewController.h"

YVChengyuViewController::YVChengyuViewController() : YVPlaceholderViewController("更多成语", "返回") {}
