#pragma once
// Opens a question from a link that comes from outside the application (the application's own
// "qudetail" URLs, WeChat messages, the login screen finishing a link), and the acrostic-poem page
// from a game link. Main thread.
//
// A question link is a text of fields "key=value" joined by "&" (a URL's query, or a WeChat
// message's "action=qudetail&..."). Fields are read by key name: "qid" (question id), "aid"
// (answer id), "openid" (the WeChat account the link was made for) and "photo" (that account's
// head picture); a value ends at the next "=" and is percent-decoded. A link without one of the
// keys its road reads is ignored; nothing is ever read beyond the text. A "photo" is kept only
// when it is an http(s) address on one of the service's own hosts (the login screen shows it).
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
    // The fields of a link; none without "qid" or "aid".
    static std::optional<QuestionLink> parseQuestionLink(const std::string& text);

    // The one manager of the process, made on first use.
    static std::shared_ptr<YVWXDirectJumpManager> defaultManager();

    // Closes the keyboard, then: a signed-in user whose WeChat open id equals the link's "openid"
    // sees the answer (over the root screen); another signed-in user is asked to change account
    // (kChangeAccountNotification with "loginType" "WeixinJumpChangeAccountLogin", "photo" (""
    // when the link has none from the service) and "jumpUrl" = the text); nobody
    // signed in is asked to sign in ("logout" with "WeixinJumpLogin" and "jumpUrl"). A link
    // without "qid", "aid" or "openid" is ignored.
    void jumpQuestionDetailWithQstring(const std::string& text);
    // Closes the keyboard and shows the answer as a guest, whoever is signed in. A link without
    // "qid" or "aid" is ignored.
    void directlyjumpQuestionDetailWithQstring(const std::string& text);
    // Asks the key window's root screen for the acrostic-poem page (gotoAcrosticViewController).
    void jumpToIdiomGameViewController();
    // Ends editing in every window, so no keyboard stays open.
    void hideKeyBoard();

private:
    void openAnswer(const QuestionLink& link, bool guest);
};
