#pragma once
// Opens a question from a link that comes from outside the application (the application's own
// "qudetail" URLs, WeChat messages, the login screen finishing a link), and the acrostic-poem page
// from a game link. Main thread.
//
// A question link is a text of fields "key=value" joined by "&" (a URL's query, or a WeChat
// message's "action=qudetail&..."). Its values have places: 1 the question id, 2 the answer id,
// 3 the WeChat account the link was made for, 5 that account's head picture (0 is the action,
// 4 unused); the key texts do not matter, so "action=qudetail&aid=3&qid=12" is question 3. Only
// where a place gives no value (no field there, or one without "=") is the value read by the key
// name the application writes ("qid", "aid", "openid", "photo"). A value ends at the next "=" and is
// percent-decoded. A link without a value its road reads is ignored; nothing is ever read beyond
// the text. A photo is kept only when it is an http(s) address on one of the service's own hosts
// (the login screen shows it).
//
// A link never signs anybody out: the change of account is asked with a notification of its
// own (kChangeAccountNotification), which only the root screen hears.
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSObject.h"

class YVWXDirectJumpManager : public NSObject {
public:
    static constexpr const char* kChangeAccountNotification = "weixinJumpChangeAccountNoti";

    struct QuestionLink {
        std::string questionID, answerID;
        std::optional<std::string> openID, photo;
    };
    // The values of a link; none without a question id or an answer id.
    static std::optional<QuestionLink> parseQuestionLink(const std::string& text);

    // The one manager of the process, made on first use.
    static std::shared_ptr<YVWXDirectJumpManager> defaultManager();

    // Closes the keyboard, then: a signed-in user whose WeChat open id equals the link's open id
    // sees the answer (over the root screen); another signed-in user is asked to change account
    // (kChangeAccountNotification with "loginType" "WeixinJumpChangeAccountLogin", "photo" (""
    // when the link has none from the service) and "jumpUrl" = the text); nobody
    // signed in is asked to sign in ("logout" with "WeixinJumpLogin" and "jumpUrl"). A link
    // without a question id, an answer id or an open id is ignored.
    void jumpQuestionDetailWithQstring(const std::string& text);
    // Closes the keyboard and shows the answer as a guest, whoever is signed in. A link without
    // a question id or an answer id is ignored.
    void directlyjumpQuestionDetailWithQstring(const std::string& text);
    // Asks the key window's root screen for the acrostic-poem page (gotoAcrosticViewController).
    void jumpToIdiomGameViewController();
    // Ends editing in every window, so no keyboard stays open.
    void hideKeyBoard();

private:
    void openAnswer(const QuestionLink& link, bool guest);
};
