#pragma once
// Buttons: per-state title, title colour, title shadow colour, image and background image
// (a state without its own value shows the normal one), content / title / image edge
// insets, and the platform's button types. The title label and the image view are subviews.
//
// Drawn as on the phone: the picture fills the rectangle imageRectForContentRect gives it (its
// own size, shrunk to the content area less the image insets where it is larger) by the image
// view's content mode (scale to fill unless the owner sets another; a resizable picture keeps its
// caps), and the background picture fills backgroundRectForBounds. A disabled button shows the
// disabled state's title colour and pictures; without a picture of its own for that state it
// shows the normal one lighter (adjustsImageWhenDisabled), the background picture too.
#include <map>
#include <memory>
#include <string>

#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UIControl.h"

class UILabel;
class UIImageView;
class UIImage;

enum class UIButtonType { Custom = 0, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd, RoundedRect = System };

class UIButton : public UIControl {
public:
    UIButton();
    explicit UIButton(const CGRect& frame);
    explicit UIButton(UIButtonType type);
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
    UIButtonType buttonType() const { return type_; }

    void setTitle(const std::string& title, UIControlState state);
    std::string titleForState(UIControlState state) const;
    void setAttributedTitle(const yv::AttributedText& title, UIControlState state);
    yv::AttributedText attributedTitleForState(UIControlState state) const;
    void setTitleColor(UIColorRef color, UIControlState state);
    UIColorRef titleColorForState(UIControlState state) const;
    void setTitleShadowColor(UIColorRef color, UIControlState state);
    UIColorRef titleShadowColorForState(UIControlState state) const;
    void setImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> imageForState(UIControlState state) const;
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> backgroundImageForState(UIControlState state) const;

    std::string currentTitle() const { return titleForState(state()); }
    UIColorRef currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
    std::shared_ptr<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UIImageView> imageView();

    UIEdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(const UIEdgeInsets& i) {
        contentInsets_ = i;
        setNeedsLayout();
    }
    UIEdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(const UIEdgeInsets& i) {
        titleInsets_ = i;
        setNeedsLayout();
    }
    UIEdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(const UIEdgeInsets& i) {
        imageInsets_ = i;
        setNeedsLayout();
    }
    bool adjustsImageWhenHighlighted = true;
    bool adjustsImageWhenDisabled = true;
    bool showsTouchWhenHighlighted = false;
    bool reversesTitleShadowWhenHighlighted = false;

    virtual CGRect backgroundRectForBounds(const CGRect& bounds);
    virtual CGRect contentRectForBounds(const CGRect& bounds);
    virtual CGRect titleRectForContentRect(const CGRect& contentRect);
    virtual CGRect imageRectForContentRect(const CGRect& contentRect);

    CGSize sizeThatFits(CGSize size) override;
    CGSize intrinsicContentSize() override;
    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;
    void setTintColor(UIColorRef color) override;

protected:
    void stateDidChange() override;

private:
    void updateContent();
    CGSize titleSize();
    void placeContent(const CGRect& content, CGRect& imageRect, CGRect& titleRect);
    template <class V>
    static V lookup(const std::map<UIControlState, V>& m, UIControlState s) {
        auto it = m.find(s);
        if (it != m.end()) return it->second;
        if (s & UIControlStateSelected) {
            auto sel = m.find(UIControlStateSelected);
            if (sel != m.end() && (s & UIControlStateHighlighted) == 0) return sel->second;
        }
        it = m.find(UIControlStateNormal);
        return it != m.end() ? it->second : V{};
    }

    // How strongly a disabled button's borrowed pictures are drawn.
    static constexpr double kDisabledImageAlpha = 0.45;
    bool drawsImageDimmed(const std::map<UIControlState, std::shared_ptr<UIImage>>& images) const;

    UIButtonType type_ = UIButtonType::Custom;
    std::map<UIControlState, std::string> titles_;
    std::map<UIControlState, yv::AttributedText> attributedTitles_;
    std::map<UIControlState, UIColorRef> titleColors_, shadowColors_;
    std::map<UIControlState, std::shared_ptr<UIImage>> images_, backgrounds_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
    UIEdgeInsets contentInsets_{}, titleInsets_{}, imageInsets_{};
};
