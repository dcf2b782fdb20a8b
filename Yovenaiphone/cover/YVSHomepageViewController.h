#pragma once
// The cover page, the root screen of tab 0 ("悠维"). The root screen takes it from the storyboard
// named "YVSHomepageViewController" by the identifier of the same name, which
// registerStoryboard() provides (there are no storyboard files; it is made in code).
//
// Least form: the empty page titled "悠维" that the cover page's own screen replaces.
#include <memory>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVSHomepageViewController : public YVPlaceholderViewController {
public:
    static constexpr const char* kStoryboardName = "YVSHomepageViewController";
    static constexpr const char* kIdentifier = "YVSHomepageViewController";

    YVSHomepageViewController();

    // Makes the storyboard kStoryboardName yield a new cover page under kIdentifier. Called once
    // at start, before the root screen is made.
    static void registerStoryboard();
};
