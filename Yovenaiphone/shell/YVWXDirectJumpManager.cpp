/*
 * Splits a link's text into fields, takes the question, answer, account and photo values from
 * them, and then either shows the answer over the root screen or posts a notification asking for a
 * login or a change of account. Both jump methods go through parseQuestionLink; one compares
 * accounts before openAnswer, the other goes straight there as a guest. The notifications carry
 * the whole text as "jumpUrl", so their receiver can parse the same link again.
 */
#include "Yovenaiphone/shell/YVWXDirectJumpManager.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "TMCommon/TMDownload/TMURLRequest.h"
#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/shell/YVNewMainViewController.h"
#include "platform/clients/ClientURL.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"

namespace {
// One "key=value" field of a link; a field without "=" has no value. A value ends at the next "="
// and is percent-decoded.
struct LinkField {
    std::string key;
    std::optional<std::string> value;
};

std::vector<LinkField> linkFieldsOf(const std::string& text) {
    std::vector<LinkField> fields;
    size_t start = 0;
    // With "<=" the end of the text still yields a field: "" gives one empty field and "a&" gives
    // two. Empty fields are kept because they hold a place, so in "a=1&&b=2" the field b has place
    // 2.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string field = text.substr(start, end - start);
        const size_t eq = field.find('=');
        if (eq == std::string::npos) {
            fields.push_back({field, std::nullopt});
        } else {
            const size_t next = field.find('=', eq + 1);
            // For "k=a=b" eq is 1 and next is 3, so one character from position 2 is taken: "a".
            const std::string value =
                field.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
            // Decoding comes after the splitting, so an encoded "&" or "=" inside a value does not
            // cut it.
            fields.push_back({field.substr(0, eq), yv::ClientURL::unescape(value)});
        }
        start = end + 1;
    }
    return fields;
}

// The value at the field's place, as the link's format has it; only where that place gives
// none (no field there, or one without "="), the value of the first field named `key` (the names
// the application writes: "qid", "aid", "openid", "photo").
std::optional<std::string> linkValue(const std::vector<LinkField>& fields, const char* key, size_t place) {
    // In "qudetail&qid&aid=3&openid=x&qid=12" place 1 has no "=", so the search by name passes
    // over that field and finds 12.
    if (place < fields.size() && fields[place].value) return fields[place].value;
    for (const auto& f : fields)
        if (f.key == key && f.value) return f.value;
    return std::nullopt;
}
}  // namespace

std::optional<YVWXDirectJumpManager::QuestionLink> YVWXDirectJumpManager::parseQuestionLink(const std::string& text) {
    const auto fields = linkFieldsOf(text);
    auto qid = linkValue(fields, "qid", 1);
    auto aid = linkValue(fields, "aid", 2);
    if (!qid || !aid) return std::nullopt;
    auto photo = linkValue(fields, "photo", 5);
    // The login screen loads the photo: only a picture of the service's own hosts is taken.
    if (photo && !(photo->starts_with("http://") || photo->starts_with("https://"))) photo.reset();
    if (photo && !TMURLRequest::isServiceURL(*photo)) photo.reset();
    // A missing open id does not fail the parse: the guest road has no use for it, and
    // jumpQuestionDetailWithQstring checks for it itself.
    return QuestionLink{*qid, *aid, linkValue(fields, "openid", 3), photo};
}

std::shared_ptr<YVWXDirectJumpManager> YVWXDirectJumpManager::defaultManager() {
    static auto instance = std::make_shared<YVWXDirectJumpManager>();  // thread-safe static initialisation
    return instance;
}

void YVWXDirectJumpManager::jumpQuestionDetailWithQstring(const std::string& text) {
    hideKeyBoard();
    auto link = parseQuestionLink(text);
    if (!link || !link->openID) return;
    auto login = YVLoginManager::sharedLoginManager();
    auto& center = NSNotificationCenter::defaultCenter();
    if (!login->userObject) {
        center.postNotificationName("logout", nullptr, {{"loginType", "WeixinJumpLogin"}, {"jumpUrl", text}});
    } else if (login->openID == link->openID) {
        openAnswer(*link, false);
    } else {
        center.postNotificationName(
            kChangeAccountNotification, nullptr,
            {{"loginType", "WeixinJumpChangeAccountLogin"}, {"photo", link->photo.value_or("")}, {"jumpUrl", text}});
    }
}

void YVWXDirectJumpManager::directlyjumpQuestionDetailWithQstring(const std::string& text) {
    hideKeyBoard();
    if (auto link = parseQuestionLink(text)) openAnswer(*link, true);
}

void YVWXDirectJumpManager::jumpToIdiomGameViewController() {
    auto window = UIApplication::sharedApplication()->keyWindow();
    // The cast gives null when another kind of screen is the root, and the request is then
    // dropped.
    auto root = window ? std::dynamic_pointer_cast<YVNewMainViewController>(window->rootViewController()) : nullptr;
    if (root) root->gotoAcrosticViewController();
}

void YVWXDirectJumpManager::hideKeyBoard() {
    for (auto& window : UIApplication::sharedApplication()->windows()) window->endEditing(true);
}

// Shows the answer in a navigation controller of its own, embedded as a child of the root screen,
// so whatever the root was showing stays underneath. Without a key window or a root screen nothing
// happens.
void YVWXDirectJumpManager::openAnswer(const QuestionLink& link, bool guest) {
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) return;
    auto detail = std::make_shared<YVCoupleQuestionDetailViewController>();
    // The ids and flags are set before the view is put on screen, so the detail screen has them
    // when it loads.
    detail->questionID = link.questionID;
    detail->answerID = link.answerID;
    detail->forJump = true;
    detail->forGuest = guest;
    auto nav = std::make_shared<UINavigationController>(detail);
    nav->setNavigationBarHidden(true);
    // The usual containment order: add the child, add its view, then tell the child it has moved.
    // The root also keeps the controller alive once the local pointer is gone.
    root->addChildViewController(nav);
    root->view()->addSubview(nav->view());
    nav->didMoveToParentViewController(root.get());
}
