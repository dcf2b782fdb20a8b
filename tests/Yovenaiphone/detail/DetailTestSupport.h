#pragma once
// What the question detail suites share: a key window with the view layer reset per test, a
// signed-in user, question and answer records, and the toast on screen.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Yovenaiphone/data/models/YVQuestionDetailContainerObject.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/TestServer.h"
#include "tests/support/Toast.h"

class UILabel;
class UINavigationController;
class UIView;

namespace detailtest {

// Resets the view layer, the toast centre, the senders and the login before each test and
// opens a key window.
class DetailTest {
protected:
    DetailTest();
    ~DetailTest();
    std::shared_ptr<UIWindow> window;
};

// A DetailTest whose requests go to its own test server, with a navigation stack on a plain root
// screen as the window's root and a fresh loading cover.
class ServedStack : public DetailTest {
protected:
    ServedStack();
    testenv::TestServer server;
    std::shared_ptr<UIViewController> root;
    std::shared_ptr<UINavigationController> nav;
};

// Signs the user "10001" (name "小悠") in without a request; nothing for an absent id.
void signIn(const std::optional<std::string>& userID = "10001");
using testenv::toast;

std::shared_ptr<YVQuestionDetailUser> user(const std::string& id, const std::string& nickname,
                                           std::optional<std::string> level = "3");
std::shared_ptr<YVQuestionDetailAnswer> answer(const std::string& id, const std::string& content);
// The label's text colour as "#rrggbb".
std::string colorOf(const UILabel& label);

// Where a label's one line of text lies, in `in`'s coordinates (the label's left, top and height,
// the text's width).
CGRect textRectOf(UILabel& label, const UIView& in);
// What the visible buttons of a bar show (their titles and pictures), in `in`'s coordinates, each
// with the button's title or picture name.
std::vector<std::pair<std::string, CGRect>> barContents(UIView& bar, const UIView& in);

}  // namespace detailtest
