#pragma once
// The acrostic writer's result board: the poems of one answer, one at a time, each line on one
// of 8 labels over an underline, with a share button and a hint inviting a shake for the next
// poem. The poem service marks each head character with "_" right before it; the labels show
// the lines without the marks, the share callback gets them with the marks.
//
// The writer calls SetText then startAppearAnimation for each answer, startDisappearAnimation
// before it shows another board, and on a shake doShakeMotion and, when that answers true,
// startShakeCloseAnimation (which opens the next poem by itself). A shake change runs from
// doShakeMotion to the last line of the next poem; poems without lines are passed over, and
// each line slot keeps its own underline. A new poem set drops the steps of a change still
// running on the old one. Build with make(). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Yovenaiphone/games/YVAcrosticBaseView.h"
#include "platform/foundation/WeakBind.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

class YVAcrosticContainerObject;

class YVAcrosticTextViewDelegate {
public:
    virtual ~YVAcrosticTextViewDelegate() = default;
    // Back to the input board.
    virtual void YVAcrosticTextViewFlipToMenuView() = 0;
    // Share the poem on show: its raw lines (marks kept) and its page link.
    virtual void YVAcrosticTextViewShareWithTextWithUrl(const std::vector<std::string>& lines,
                                                        const std::optional<std::string>& url) = 0;
};

class YVAcrosticTextView : public YVAcrosticBaseView {
public:
    using Poems = std::vector<std::shared_ptr<YVAcrosticContainerObject>>;
    static constexpr int kLabelCount = 8;
    static constexpr const char* kScreenPage = "YVAcrosticViewController";
    static constexpr const char* kShownPage = "PageShowPoetry";

    // A line as shown: every "_" removed.
    static std::string shownLine(const std::string& line);
    // The line layout for n lines: pitch (label height and step), font size and block top.
    struct LineLayout {
        double pitch, fontSize, top;
    };
    static LineLayout lineLayout(size_t lineCount);

    // initWithFrame:
    static std::shared_ptr<YVAcrosticTextView> make(const CGRect& frame);
    using YVAcrosticBaseView::YVAcrosticBaseView;

    std::vector<std::shared_ptr<UILabel>> labelArray;
    std::vector<std::shared_ptr<UIImageView>> lineArray;  // underlines of the lines with text, in order
    Poems poemArray;
    std::vector<std::string> currentPoemArr;
    std::optional<std::string> currentUrl;
    int32_t currntPoemIndex = 0;
    bool finishShakeAnimation = false;
    std::shared_ptr<UIImageView> infoLabel;
    std::shared_ptr<UIButton> shareButton;
    std::weak_ptr<YVAcrosticTextViewDelegate> delegate;

    // Replaces the poem set and lays out its first poem, still invisible.
    void SetText(const Poems& poems);
    // Lines fade in one after the other (8 steps of duration / 8 after delay + 0.1 s), then the
    // share button and hint; the button rises, the shake timer restarts and the page is logged.
    void startAppearAnimationWithDuration(double duration, double delay) override;
    // Underlines removed, share button and hint hidden, lines fade out last first, the button
    // sinks unless a shake change runs.
    void startDisappearAnimationWithDuration(double duration, double delay) override;
    // False with fewer than two poems; otherwise true, vibrating when no change runs yet.
    virtual bool doShakeMotion();
    // The shown poem closes from the outer lines to the middle, then the next one opens.
    void startShakeCloseAnimationWithDuration(float duration);
    // The next poem with lines opens from the middle outwards.
    void startShakeOpenAnimationWithDuration(float duration);
    void showOtherView(bool show);
    void createPoemBtnClicked() override;
    void shareButtonClicked();

protected:
    void buildText();
    // The underline of a line slot, or null.
    UIImageView* underlineAt(size_t line) const;
    static bool fourInch();

private:
    void removeUnderlines();
    std::vector<std::shared_ptr<UIImageView>> underlineSlots_;  // kLabelCount slots
    yv::CancelScope shakeSteps_;
};

// The result board for one poem given as lines: its shake marks the head characters in red
// instead of changing the poem, and it has no appear or disappear animation.
class YVAcrosticOnePoemTextView : public YVAcrosticTextView {
public:
    static std::shared_ptr<YVAcrosticOnePoemTextView> make(const CGRect& frame);
    using YVAcrosticTextView::YVAcrosticTextView;

    std::vector<std::string> poem;

    void SetText(const std::vector<std::string>& lines);
    // Marks the head characters (first time only: vibrates); always false.
    bool doShakeMotion() override;
    void startAppearAnimationWithDuration(double, double) override {}
    void startDisappearAnimationWithDuration(double, double) override {}
};
