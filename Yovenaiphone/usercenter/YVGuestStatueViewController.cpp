#include "Yovenaiphone/usercenter/YVGuestStatueViewController.h"

YVGuestStatueViewController::YVGuestStatueViewController() : YVPlaceholderViewController("个人主页", "返回") {}
