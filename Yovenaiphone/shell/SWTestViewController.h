#pragma once
// A bare developer screen for trying two things by hand: "Click" opens the all-answers question
// detail screen for the fixed question "607151147" (on this screen's navigation controller, when
// there is one) and prints "pressed"; "NET" fetches that question's detail and shows the asker's
// nickname in an alert ("finish"), or the error ("error"). Under them lies the older footer of
// an asked question (YVPublishQuestionSuccessFooterView); once "NET" has brought the question, its
// "查看更多相似问题" opens the similar-questions list for the question's title (on this screen's
// navigation controller, when there is one). No screen of the application opens this one.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TMCommon/TMModel/TMDataProviderDelegate.h"
#include "Yovenaiphone/publish/YVPublishQuestionSuccessFooterView.h"
#include "platform/uikit/UIViewController.h"

class UIButton;

class SWTestViewController : public UIViewController,
                             public TMDataProviderDelegate,
                             public YVPublishQuestionSuccessFooterViewDelegate {
public:
    static constexpr const char* kQuestionID = "607151147";

    std::shared_ptr<YVPublishQuestionSuccessFooterView> footerView;
    // The fixed question's title, once "NET" has brought it.
    std::optional<std::string> questionTitle;

    void viewDidLoad() override;
    // The "Click" button's action.
    void pressed();
    // The "NET" button's action.
    void dealNet();

    void modelDidFinishLoadWithResult(TMDataProvider* provider, const std::shared_ptr<TMSerializable>& result) override;
    void modelDidFinishLoadWithError(TMDataProvider* provider, const NSError& error) override;
    void GotoRecommendViewController() override;
};

namespace yv {
// The position of the first element equal to the value, or none.
template <class T>
std::optional<size_t> firstIndexOf(const std::vector<T>& list, const T& value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return std::nullopt;
    return static_cast<size_t>(it - list.begin());
}
}  // namespace yv
