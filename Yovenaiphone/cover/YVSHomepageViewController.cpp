#include "Yovenaiphone/cover/YVSHomepageViewController.h"

#include "platform/uikit/UIStoryboard.h"

YVSHomepageViewController::YVSHomepageViewController() : YVPlaceholderViewController("悠维") {}

void YVSHomepageViewController::registerStoryboard() {
    UIStoryboard::registerViewController(kStoryboardName, kIdentifier,
                                         [] { return std::make_shared<YVSHomepageViewController>(); });
}
