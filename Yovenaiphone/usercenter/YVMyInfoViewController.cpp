#include "Yovenaiphone/usercenter/YVMyInfoViewController.h"

YVMyInfoViewController::YVMyInfoViewController() : YVPlaceholderViewController("我的") {}
