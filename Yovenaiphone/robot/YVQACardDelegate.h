#pragma once
// What the answer page's cards, rows and lists tell their owner. The design's delegates are
// informal (each call tested with "responds to"); here every operation has an empty default, so
// an owner that does not take one hears nothing of it. Cards hold their delegate weakly.
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIButton;
class YVRiddleObject;
class YVVerseObject;
class YVIdiom;
class YVTopWorldItem;
class YVQAItem;
class YVQANewQuestion;

class YVQACardDelegate {
public:
    virtual ~YVQACardDelegate() = default;

    // The request identifier of the answer shown, for a card's own usage reports ("" when none).
    virtual std::string rid() const { return ""; }

    // A card changed its height.
    virtual void updateViewLayout() {}
    // The web card laid out its page (true) or gave up (false).
    virtual void updateViewLayoutByWebViewLoadedFlag(bool loaded) {}

    virtual void titleClick() {}
    // The ask-the-community buttons; `sender` null for a card's button.
    virtual void ask(UIButton* sender) {}

    virtual void riddleSeeMore(const std::vector<std::shared_ptr<YVRiddleObject>>& riddles) {}
    virtual void poemDetail(const std::shared_ptr<YVVerseObject>& verse) {}
    virtual void poemSeeMore(const std::vector<std::shared_ptr<YVVerseObject>>& verses) {}
    virtual void idiomSeeMore(const std::vector<std::shared_ptr<YVIdiom>>& idioms) {}
    virtual void baikeSeeMore(const std::optional<std::string>& lemmaID) {}
    virtual void baikeSeeParagraph(const std::optional<std::string>& lemmaAndAnchor) {}
    virtual void worldTopItemClick(const std::shared_ptr<YVTopWorldItem>& item) {}
    virtual void shopItemClick(const std::shared_ptr<YVQAItem>& item) {}
    virtual void attachPostionClick(const std::optional<std::string>& coordURL) {}
    virtual void attachGotoClick(const std::optional<std::string>& gotoURL) {}
    virtual void attachLeftClick(const std::optional<std::string>& leftURL) {}
    virtual void attachDailClick(const std::optional<std::string>& phoneNo) {}
    virtual void webViewClick(const std::string& url) {}
    virtual void webViewSeeMore(const std::optional<std::string>& searchURL) {}
    virtual void recommendSeeMore() {}
    virtual void cellClick(const std::shared_ptr<YVQANewQuestion>& question) {}
    // The recommended-answer card's question.
    virtual void googdAnswerSeeMore(const std::shared_ptr<YVQANewQuestion>& question) {}
    virtual void avatarBtnClick(const std::optional<std::string>& userID) {}
    virtual void emptyMoreSeeMore() {}
    // The travel card's transport button (tag 0 to 3).
    virtual void trimode(UIButton* button) {}
};
