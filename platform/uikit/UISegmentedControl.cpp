#include "platform/uikit/UISegmentedControl.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"

namespace {
UIFontRef defaultFont() { return UIFont::systemFontOfSize(13); }
}  // namespace

UISegmentedControl::UISegmentedControl() : UISegmentedControl(CGRectZero) {}

UISegmentedControl::UISegmentedControl(const CGRect& frame) : UIControl(frame) {
    setBackgroundColor(UIColor::clearColor());
}

UISegmentedControl::UISegmentedControl(const std::vector<std::string>& items) : UISegmentedControl(CGRectZero) {
    for (auto& t : items) segments_.push_back({t, nullptr, true, 0});
    setFrame({{0, 0}, sizeThatFits(CGSizeZero)});
}

void UISegmentedControl::setSelectedSegmentIndex(int64_t index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : UISegmentedControlNoSegment;
}

void UISegmentedControl::setTitleForSegmentAtIndex(const std::string& title, int64_t index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[static_cast<size_t>(index)].title = title;
    segments_[static_cast<size_t>(index)].image = nullptr;
}

std::string UISegmentedControl::titleForSegmentAtIndex(int64_t index) const {
    if (index < 0 || index >= numberOfSegments()) return {};
    return segments_[static_cast<size_t>(index)].title;
}

void UISegmentedControl::setImageForSegmentAtIndex(std::shared_ptr<UIImage> image, int64_t index) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_[static_cast<size_t>(index)].image = std::move(image);
    segments_[static_cast<size_t>(index)].title.clear();
}

std::shared_ptr<UIImage> UISegmentedControl::imageForSegmentAtIndex(int64_t index) const {
    if (index < 0 || index >= numberOfSegments()) return nullptr;
    return segments_[static_cast<size_t>(index)].image;
}

void UISegmentedControl::insertSegmentWithTitleAtIndex(const std::string& title, int64_t index, bool) {
    auto at = static_cast<size_t>(std::clamp<int64_t>(index, 0, numberOfSegments()));
    segments_.insert(segments_.begin() + static_cast<long>(at), Segment{title, nullptr, true, 0});
    if (selected_ >= static_cast<int64_t>(at)) ++selected_;
}

void UISegmentedControl::removeSegmentAtIndex(int64_t index, bool) {
    if (index < 0 || index >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + static_cast<long>(index));
    if (selected_ == index)
        selected_ = UISegmentedControlNoSegment;
    else if (selected_ > index)
        --selected_;
}

void UISegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = UISegmentedControlNoSegment;
}

void UISegmentedControl::setEnabledForSegmentAtIndex(bool enabled, int64_t index) {
    if (index >= 0 && index < numberOfSegments()) segments_[static_cast<size_t>(index)].enabled = enabled;
}

bool UISegmentedControl::isEnabledForSegmentAtIndex(int64_t index) const {
    return index >= 0 && index < numberOfSegments() && segments_[static_cast<size_t>(index)].enabled;
}

void UISegmentedControl::setWidthForSegmentAtIndex(double width, int64_t index) {
    if (index >= 0 && index < numberOfSegments()) segments_[static_cast<size_t>(index)].width = std::max(0.0, width);
}

double UISegmentedControl::widthForSegmentAtIndex(int64_t index) const {
    return index >= 0 && index < numberOfSegments() ? segments_[static_cast<size_t>(index)].width : 0;
}

void UISegmentedControl::setTitleTextAttributes(const UITextAttributes& attributes, UIControlState state) {
    attributes_[state] = attributes;
}

UITextAttributes UISegmentedControl::titleTextAttributesForState(UIControlState state) const {
    auto it = attributes_.find(state);
    if (it != attributes_.end()) return it->second;
    it = attributes_.find(UIControlStateNormal);
    return it != attributes_.end() ? it->second : UITextAttributes{};
}

std::vector<CGRect> UISegmentedControl::segmentRects() {
    std::vector<CGRect> out;
    CGRect b = bounds();
    double fixed = 0;
    int shared = 0;
    for (auto& s : segments_) {
        if (s.width > 0)
            fixed += s.width;
        else
            ++shared;
    }
    double share = shared > 0 ? std::max(0.0, b.size.width - fixed) / shared : 0;
    double x = b.origin.x;
    for (auto& s : segments_) {
        double w = s.width > 0 ? s.width : share;
        out.push_back({{x, b.origin.y}, {w, b.size.height}});
        x += w;
    }
    return out;
}

int64_t UISegmentedControl::segmentAtPoint(CGPoint point) {
    auto rects = segmentRects();
    for (size_t i = 0; i < rects.size(); ++i)
        if (CGRectContainsPoint(rects[i], point)) return static_cast<int64_t>(i);
    return -1;
}

CGSize UISegmentedControl::sizeThatFits(CGSize) {
    yv::TextStyle style;
    style.font = titleTextAttributesForState(UIControlStateNormal).font;
    if (!style.font) style.font = defaultFont();
    double widest = 0;
    for (auto& s : segments_) {
        double w = s.image ? s.image->size().width : yv::TextLayout::measure(s.title, style, {0, 0}).width;
        widest = std::max(widest, s.width > 0 ? s.width : w + 24);
    }
    return {std::ceil(widest * static_cast<double>(segments_.size())), kHeight};
}

void UISegmentedControl::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    if (!touch) return;
    CGPoint p = touch->locationInView(this);
    if (!pointInside(p, event)) return;
    int64_t i = segmentAtPoint(p);
    if (i < 0 || !segments_[static_cast<size_t>(i)].enabled) return;
    auto keep = self<UISegmentedControl>();
    if (momentary) {
        selected_ = i;
        sendActionsForControlEvents(UIControlEventValueChanged);
        selected_ = UISegmentedControlNoSegment;
        return;
    }
    if (i == selected_) return;
    selected_ = i;
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISegmentedControl::drawRect(const CGRect&) {
    yv::Canvas* ctx = UIGraphicsGetCurrentContext();
    if (!ctx) return;
    CGRect b = bounds();
    UIColor tint = tintColorValue();
    if (!isEnabled()) tint.alpha *= 0.5;
    auto rects = segmentRects();
    for (size_t i = 0; i < rects.size(); ++i) {
        bool sel = static_cast<int64_t>(i) == selected_;
        if (sel) ctx->fillRect(rects[i], tint, rects.size() == 1 ? 4 : 0);
        if (i > 0) ctx->fillRect({{rects[i].origin.x - 0.5, b.origin.y}, {1, b.size.height}}, tint);
        const Segment& s = segments_[i];
        UITextAttributes a = titleTextAttributesForState(sel ? UIControlStateSelected : UIControlStateNormal);
        if (s.image) {
            CGSize is = s.image->size();
            ctx->drawImage(*s.image,
                           {{CGRectGetMidX(rects[i]) - is.width / 2, CGRectGetMidY(rects[i]) - is.height / 2}, is},
                           s.enabled ? 1 : 0.4);
            continue;
        }
        yv::TextStyle style;
        style.font = a.font ? a.font : defaultFont();
        UIColor textColour = a.textColor ? *a.textColor : sel ? UIColor(1, 1, 1, 1) : tint;
        if (!s.enabled) textColour.alpha *= 0.4;
        style.color = std::make_shared<UIColor>(textColour);
        style.alignment = NSTextAlignment::Center;
        style.numberOfLines = 1;
        style.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
        CGSize ts = yv::TextLayout::measure(s.title, style, {rects[i].size.width - 8, 0});
        ctx->drawText(
            {yv::TextRun{s.title, nullptr, nullptr}},
            {{rects[i].origin.x + 4, CGRectGetMidY(rects[i]) - ts.height / 2}, {rects[i].size.width - 8, ts.height}},
            style);
    }
    ctx->strokeRect(CGRectInset(b, 0.5, 0.5), tint, 1, 4);
}

void UISegmentedControl::appendDumpAttributes(std::string& line) const {
    std::string titles;
    for (auto& s : segments_) titles += (titles.empty() ? "" : "|") + s.title;
    line += " segments=" + UIDumpQuote(titles) + " selected=" + std::to_string(selected_);
}
