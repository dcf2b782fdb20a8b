#pragma once
// The panel with a poem's annotation that slides up over the poem detail page: a transparent
// band of 100 points (the poem shows through), a white header (title picture, close button,
// line) and under it a scrolling white area with the annotation, one sentence a line. A tap on
// the close button, or a touch that ends in the band (0 ≤ y ≤ 100), slides the panel down by its
// own height over 0.5 seconds and removes it.
//
// The text: every ideographic and ASCII space removed, each "。" followed by a line end and
// seven spaces, white space trimmed at both ends, seven spaces in front (annotationText). Its
// creator adds the panel to its view and animates it into place. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UIView.h"

class UIButton;
class UIScrollView;
class YVLinkLabel;

class YVPoemAnnotationView : public UIView {
public:
    static constexpr double kBandHeight = 100;
    static constexpr double kHeaderHeight = 42;
    static constexpr double kSlideDuration = 0.5;

    // initWithFrame:withAnnotaion: — the panel with its close button connected.
    static std::shared_ptr<YVPoemAnnotationView> createWithFrameWithAnnotaion(
        const CGRect& frame, const std::optional<std::string>& annotation);
    // Builds the panel; its close button acts once createWithFrameWithAnnotaion connected it.
    YVPoemAnnotationView(const CGRect& frame, const std::optional<std::string>& annotation);

    std::shared_ptr<UIScrollView> scrollView;
    std::shared_ptr<YVLinkLabel> contentLabel;
    std::shared_ptr<UIView> topHeaderView;

    // The text as the panel shows it.
    static std::string annotationText(const std::optional<std::string>& annotation);
    void excuteExit();
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;

private:
    std::weak_ptr<UIButton> closeButton_;
};
