#include "Yovenaiphone/robot/YVPoemDetailViewController.h"

YVPoemDetailViewController::YVPoemDetailViewController() : YVPlaceholderViewController("诗词详情", "返回") {}
