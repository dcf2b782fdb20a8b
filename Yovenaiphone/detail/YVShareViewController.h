#pragma once
// The share panel: a sheet that slides up from the bottom of the screen it is shown on and
// offers the share targets for one link, title and description.
//
// Least form: it keeps what the caller sets, slides its sheet up on showShare and down again
// on "取消"; the share targets and the collect action come with the sharing subsystem.
// The caller adds the panel as a child view controller and its view to its own view, then
// calls showShare. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"

// The panel's owner hears YVShareViewControllerDismiss once the panel has gone.
class YVShareViewControllerDelegate {
public:
    virtual ~YVShareViewControllerDelegate() = default;
    virtual void YVShareViewControllerDismiss() = 0;
};

class YVShareViewController : public UIViewController {
public:
    static constexpr double kSheetHeight = 200;
    static constexpr double kSlideDuration = 0.3;

    // initWithNibName:bundle: — the nib name is kept; the panel's views are built in code.
    explicit YVShareViewController(std::optional<std::string> nibName = std::nullopt);

    void setShareUrl(const std::optional<std::string>& url) { shareUrl = url; }
    // The question the collect button saves in mode 0.
    void setQuestionId(const std::optional<std::string>& id) { questionId = id; }
    // The kind of content; modes 3 to 6 log the panel's clicks on "YVRiddleGameSearchViewController".
    void setShareMode(int64_t mode) { shareMode = mode; }
    void setTitleStr(const std::optional<std::string>& title);
    void setWeixinFCTitle(const std::optional<std::string>& title) { weixinFCTitle = title; }
    void setDescriptionStr(const std::optional<std::string>& text) { descriptionStr = text; }
    // The link for WeChat moments, the description for WeChat friends and QQ, the tags a
    // collected poem is stored with.
    void setWeixinFCUrl(const std::optional<std::string>& url) { weixinFCUrl = url; }
    void setDescriptionStrSpecialForFirend(const std::optional<std::string>& text) {
        descriptionStrSpecialForFirend = text;
    }
    void setPoemTag(const std::optional<std::string>& tag) { poemTag = tag; }
    // YES hides the collect button and its caption.
    void HideCollectMethod(bool hide);
    // Slides the sheet up from below over kSlideDuration seconds.
    void showShare();
    // Told (when it is a YVShareViewControllerDelegate) after the panel left its parent.
    std::weak_ptr<NSObject> delegate;
    void setDelegate(const std::shared_ptr<NSObject>& d) { delegate = d; }
    // Slides the sheet down, removes the panel from its parent and tells the delegate.
    void hideShare();

    std::optional<std::string> nibName;
    std::optional<std::string> shareUrl;
    std::optional<std::string> questionId;
    int64_t shareMode = 0;
    std::optional<std::string> titleStr;
    std::optional<std::string> weixinFCTitle;
    std::optional<std::string> descriptionStr;
    std::optional<std::string> weixinFCUrl;
    std::optional<std::string> descriptionStrSpecialForFirend;
    std::optional<std::string> poemTag;

    std::shared_ptr<UIView> sheet;
    std::shared_ptr<UILabel> titleLabel;
    std::shared_ptr<UIButton> collectButton;
    std::shared_ptr<UILabel> collectLabel;
    std::shared_ptr<UIButton> cancelButton;

    void viewDidLoad() override;
};
