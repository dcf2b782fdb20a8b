#pragma once
// The cover page, the root screen of tab 0 ("悠维"). The root screen takes it from the storyboard
// named "YVSHomepageViewController" by the identifier of the same name, which
// registerStoryboard() provides (there are no storyboard files; it is made in code).
//
// Least form: the page titled "悠维" with a column of sample questions; a tapped one opens the
// answer page with that question on the tab's navigation controller. The cover page's own
// screen replaces it.
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class UIButton;

class YVSHomepageViewController : public YVPlaceholderViewController {
public:
    static constexpr const char* kStoryboardName = "YVSHomepageViewController";
    static constexpr const char* kIdentifier = "YVSHomepageViewController";

    YVSHomepageViewController();

    // Makes the storyboard kStoryboardName yield a new cover page under kIdentifier. Called once
    // at start, before the root screen is made.
    static void registerStoryboard();

    // The sample questions, top to bottom.
    static const std::vector<std::string>& sampleQuestions();

    void viewDidLoad() override;
    // Pushes a new answer page asking `question`.
    void openAnswerPage(const std::string& question);

private:
    void sampleTapped(UIButton* button);
};
