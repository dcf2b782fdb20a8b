#include "Yovenaiphone/answertab/YVSearchViewController.h"

YVSearchViewController::YVSearchViewController() : YVPlaceholderViewController("搜索", "返回") {}

void YVSearchViewController::back() { dismissViewControllerAnimated(true); }
