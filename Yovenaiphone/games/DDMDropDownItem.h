#pragma once
// One candidate idiom of a step of the idiom chain: the idiom across the row on a coloured
// background, an information icon at the left (the detail area), the continue area over the rest
// of the row and a check button at the right that shows whether the idiom is the step's chosen
// one. The drop-down menu lays the rows out and is their delegate. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

class DDMDropDownItem;

class DDMDropDownItemDelegate {
public:
    virtual ~DDMDropDownItemDelegate() = default;
    // The continue area was tapped.
    virtual void DropDowmItemSelected(DDMDropDownItem* item) = 0;
    // The chosen row's check button was tapped: the user asks to take the choice back.
    virtual void DropDowmItemClickedCloseBtn(DDMDropDownItem* item) = 0;
};

class DDMDropDownItem : public UIView {
public:
    static constexpr const char* kDetailNotification = "GotoIdiomDetailInfoController";

    // initWithFrame:WithTag:lastOne: — the tag (1 to 4) picks the colour variant of the artwork.
    static std::shared_ptr<DDMDropDownItem> make(const CGRect& frame, int32_t tag, bool lastOne);
    // init / initWithFrame: — tag 0, not the last one (the menu's hidden head row).
    static std::shared_ptr<DDMDropDownItem> make(const CGRect& frame = CGRectZero);
    DDMDropDownItem(const CGRect& frame, int32_t tag, bool lastOne);

    int64_t index = 0;
    std::optional<std::string> dataId;
    bool lastOne = false;
    std::shared_ptr<UILabel> textLabel;
    std::shared_ptr<UIButton> detailInfoBtn;
    std::shared_ptr<UIButton> closeBtn;
    std::shared_ptr<UIButton> solitaireBtn;

    // Held weakly.
    void setDelegate(const std::shared_ptr<DDMDropDownItemDelegate>& d) { delegate_ = d; }
    std::shared_ptr<DDMDropDownItemDelegate> delegate() const { return delegate_.lock(); }

    const std::optional<std::string>& text() const { return text_; }
    void setText(const std::optional<std::string>& text);
    bool idiomSelected() const { return idiomSelected_; }
    // Redraws the check button: enabled, with the chosen picture at three times its size, while
    // chosen; the tag's arrow, disabled, otherwise.
    void setIdiomSelected(bool selected);
    double paddingLeft() const { return paddingLeft_; }
    void setPaddingLeft(double padding);

    void setFrame(const CGRect& frame) override;
    // The check button back at (275, 27), the label across the row.
    void updateLayout();

private:
    void initView();
    void selected();
    void detailInfoBtnClicked();
    void checkMarkBtnClicked();
    std::string artwork(const char* stem) const;

    std::weak_ptr<DDMDropDownItemDelegate> delegate_;
    std::optional<std::string> text_;
    bool idiomSelected_ = false;
    double paddingLeft_ = 5;
};
