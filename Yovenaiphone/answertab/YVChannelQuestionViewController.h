#pragma once
// What the category question screen and the keyword question screen share: a channel's question
// list (YVDadaQuestionContentViewController) covering the screen under its own bar, with the back
// arrow "答答", a title, and a right button ("contentNaviRight.png") that calls moveToLeft.
//
// While visible, the screen observes "changeTitleName" (the object's text becomes the title),
// "refreshDataByNoti" (while the list is slid aside: it slides back and reloads with the
// object's text as its key) and "gotoGuestStatue" (pushes the user's page for the object's id).
// Sliding back (moveBack, or a swipe to the right while slid) takes 0.3 seconds, then the list
// takes touches again. Leaving the screen abandons the list's running request. The back arrow
// closes any loading cover and pops the screen. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class UIButton;
class YVDadaQuestionContentViewController;
class YVNavigationBar;
struct NSNotification;

class YVChannelQuestionViewController : public UIViewController,
                                        public UINavigationBarDelegate,
                                        public UIGestureRecognizerDelegate {
public:
    static constexpr const char* kBackWord = "答答";
    static constexpr const char* kChangeTitleNotification = "changeTitleName";
    static constexpr const char* kRefreshDataNotification = "refreshDataByNoti";
    static constexpr const char* kGotoGuestStatueNotification = "gotoGuestStatue";
    static constexpr const char* kRightButtonPicture = "contentNaviRight.png";
    // Width of the list (with the slide button at the bar's right end) left showing when the
    // category screen slides it aside to uncover the question box.
    static constexpr double kSlideRemainder = 46;
    static constexpr double kSlideDuration = 0.3;

    ~YVChannelQuestionViewController() override;

    std::shared_ptr<YVNavigationBar> navigationBar;
    std::shared_ptr<UIButton> rightButton;
    std::shared_ptr<YVDadaQuestionContentViewController> contentView;
    std::shared_ptr<UISwipeGestureRecognizer> swipe;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    virtual void moveToLeft() = 0;
    void moveBack();
    void doSwipe() { moveBack(); }
    // The list is slid aside (its horizontal translation is not 0).
    bool isSlid() const;

    void changeTitleStr(const NSNotification& note);
    void dealWithRefreshDataByNoti(const NSNotification& note);
    void gotoGuestView(const NSNotification& note);

    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer* recognizer) override;

protected:
    // The list in the mode, covering the view, as a child; then the bar titled `title`.
    void addListAndBar(int64_t contentKind, const std::string& title);
    // Observations beyond the shared three (registered with them, removed with them).
    virtual void observeMore() {}
    // Back to the identity transform in 0.3 seconds; then the swipe goes, the list takes touches
    // again and, with a key, reloads with it.
    void slideBack(std::optional<std::string> reloadKey);
};
