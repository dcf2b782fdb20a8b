#include "Yovenaiphone/robot/YVRecommendViewController.h"

YVRecommendViewController::YVRecommendViewController() : YVPlaceholderViewController("相似问题", "返回") {}
