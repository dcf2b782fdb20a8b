#pragma once
// Segmented controls: segments of titles (or pictures) side by side, one of them selected. A
// tap on an enabled segment selects it and sends UIControlEventValueChanged (a momentary
// control selects nothing lasting). Segments share the width, except those given a width of
// their own. Outlined and filled in the tint colour, the selected segment's text in white.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UIAppearanceTypes.h"
#include "platform/uikit/UIControl.h"

class UIImage;

inline constexpr int64_t UISegmentedControlNoSegment = -1;

class UISegmentedControl : public UIControl {
public:
    static constexpr double kHeight = 29;

    UISegmentedControl();
    explicit UISegmentedControl(const CGRect& frame);
    // initWithItems: (titles); the frame fits the titles.
    explicit UISegmentedControl(const std::vector<std::string>& items);

    int64_t numberOfSegments() const { return static_cast<int64_t>(segments_.size()); }
    int64_t selectedSegmentIndex() const { return selected_; }
    // Sends no event; out of range: no segment.
    void setSelectedSegmentIndex(int64_t index);
    bool momentary = false;

    void setTitleForSegmentAtIndex(const std::string& title, int64_t index);
    std::string titleForSegmentAtIndex(int64_t index) const;
    void setImageForSegmentAtIndex(std::shared_ptr<UIImage> image, int64_t index);
    std::shared_ptr<UIImage> imageForSegmentAtIndex(int64_t index) const;
    void insertSegmentWithTitleAtIndex(const std::string& title, int64_t index, bool animated);
    void removeSegmentAtIndex(int64_t index, bool animated);
    void removeAllSegments();
    void setEnabledForSegmentAtIndex(bool enabled, int64_t index);
    bool isEnabledForSegmentAtIndex(int64_t index) const;
    // 0: a share of the free width.
    void setWidthForSegmentAtIndex(double width, int64_t index);
    double widthForSegmentAtIndex(int64_t index) const;
    void setTitleTextAttributes(const UITextAttributes& attributes, UIControlState state);
    UITextAttributes titleTextAttributesForState(UIControlState state) const;
    // The segment under a point of the bounds, or -1.
    int64_t segmentAtPoint(CGPoint point);

    CGSize sizeThatFits(CGSize size) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void drawRect(const CGRect& rect) override;
    void appendDumpAttributes(std::string& line) const override;

private:
    struct Segment {
        std::string title;
        std::shared_ptr<UIImage> image;
        bool enabled = true;
        double width = 0;
    };
    std::vector<CGRect> segmentRects();
    std::vector<Segment> segments_;
    int64_t selected_ = UISegmentedControlNoSegment;
    std::map<UIControlState, UITextAttributes> attributes_;
};
