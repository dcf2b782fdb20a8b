#include "Yovenaiphone/robot/YVQAPoemViewController.h"

YVQAPoemViewController::YVQAPoemViewController() : YVPlaceholderViewController("更多诗词", "返回") {}
