#include "Yovenaiphone/robot/YVShareWebViewController.h"

YVShareWebViewController::YVShareWebViewController() : YVPlaceholderViewController("世界之最", "返回") {}
