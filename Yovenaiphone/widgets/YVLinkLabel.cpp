/*
 * Draws links by cutting the plain text into coloured runs, and finds the touched one by measuring
 * how wide the text before it is. plain_ and links_ hold the content, and restyle rebuilds the
 * runs from them after a link, a link colour or the active link changes. A touch that hits a link
 * makes it active, and lifting the finger over the same link tells the delegate. Setting the text
 * drops the links, so they have to be added after it.
 */
#include "Yovenaiphone/widgets/YVLinkLabel.h"

#include <algorithm>

#include "platform/foundation/Text.h"
#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UIEvent.h"

YVLinkLabel::YVLinkLabel(const CGRect& frame) : UILabel(frame) {
    linkAttributes.foregroundColor = UIColor::blueColor();
    activeLinkAttributes.foregroundColor = UIColor::redColor();
    // UIKit labels ignore touches by default, so the touch methods below depend on this.
    setUserInteractionEnabled(true);
}

void YVLinkLabel::setLinkAttributes(const YVLinkAttributes& attributes) {
    linkAttributes = attributes;
    restyle();
}

void YVLinkLabel::setActiveLinkAttributes(const YVLinkAttributes& attributes) {
    activeLinkAttributes = attributes;
    restyle();
}

void YVLinkLabel::setText(const std::string& text) {
    plain_ = text;
    links_.clear();
    active_ = nullptr;
    UILabel::setText(text);
}

void YVLinkLabel::addLinkToURLWithRange(const std::string& url, NSRange range) {
    const size_t length = yv::Text::utf16Length(plain_);
    // Subtracting avoids the overflow that location + length could have. In a text of 10 units,
    // location 8 with length 2 is accepted and with length 3 is ignored.
    if (range.location > length || range.length > length - range.location) return;
    // active_ points into links_, and push_back may move its elements.
    active_ = nullptr;
    links_.push_back({url, range});
    restyle();
}

// The text as runs: each link's part in the link colour (the active one in the active colour).
void YVLinkLabel::restyle() {
    if (links_.empty()) {
        UILabel::setText(plain_);
        return;
    }
    std::vector<const Link*> ordered;
    // Sorting pointers leaves links_ in the order of adding and lets the loop below recognise the
    // active link by its address.
    for (auto& l : links_) ordered.push_back(&l);
    std::sort(ordered.begin(), ordered.end(),
              [](const Link* a, const Link* b) { return a->range.location < b->range.location; });
    // For "abcdef" with links [1,2] and [4,1] the runs are "a", "bc", "d", "e" and "f".
    yv::AttributedText runs;
    size_t at = 0;  // UTF-16 units done
    for (const Link* l : ordered) {
        if (l->range.location < at) continue;  // overlapping links: the first one wins
        if (l->range.location > at)
            runs.push_back({yv::Text::utf16Substring(plain_, at, l->range.location - at), nullptr, nullptr});
        const auto& look = l == active_ ? activeLinkAttributes : linkAttributes;
        runs.push_back(
            {yv::Text::utf16Substring(plain_, l->range.location, l->range.length), nullptr, look.foregroundColor});
        at = l->range.location + l->range.length;
    }
    if (at < yv::Text::utf16Length(plain_)) runs.push_back({yv::Text::utf16Substring(plain_, at), nullptr, nullptr});
    UILabel::setAttributedText(runs);
}

const YVLinkLabel::Link* YVLinkLabel::linkAtPoint(CGPoint point) {
    if (links_.empty() || !CGRectContainsPoint(bounds(), point)) return nullptr;
    yv::TextStyle style = textStyle();
    style.numberOfLines = 1;
    const CGRect textRect = textRectForBounds(bounds(), 1);
    // A text 60 wide in a label 100 wide starts at x 20 when centred and at x 40 when aligned
    // right.
    double left = 0;  // where the text starts, by the alignment
    if (textAlignment() == NSTextAlignment::Center)
        left = (bounds().size.width - textRect.size.width) / 2;
    else if (textAlignment() == NSTextAlignment::Right)
        left = bounds().size.width - textRect.size.width;
    const double top = (bounds().size.height - textRect.size.height) / 2;
    if (point.y < top || point.y > top + textRect.size.height) return nullptr;
    auto widthOf = [&](size_t units) {
        return units ? yv::TextLayout::boundingSize(yv::Text::utf16Prefix(plain_, units), style, CGSizeZero).width
                     : 0.0;
    };
    for (const auto& l : links_) {
        // Link [2,3] reaches from the width of the first 2 units to that of the first 5. Both ends
        // count as hits, so a point where two links meet goes to the one added first.
        const double from = left + widthOf(l.range.location);
        const double to = left + widthOf(l.range.location + l.range.length);
        if (point.x >= from && point.x <= to) return &l;
    }
    return nullptr;
}

void YVLinkLabel::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    active_ = touches.empty() ? nullptr : linkAtPoint(touches.front()->locationInView(this));
    // The superclass sees only touches that miss the links.
    if (!active_) return UILabel::touchesBegan(touches, event);
    restyle();
}

void YVLinkLabel::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    const Link* began = active_;
    if (!began) return UILabel::touchesEnded(touches, event);
    // Reset before the hit test, so that the link gets its normal colour back even when the finger
    // was lifted elsewhere.
    active_ = nullptr;
    restyle();
    const Link* ended = touches.empty() ? nullptr : linkAtPoint(touches.front()->locationInView(this));
    if (ended != began) return;
    // The delegate may set a new text, which destroys the link, or drop the label; the copied
    // address and the extra reference outlast both.
    const std::string url = began->url;
    auto keep = self<YVLinkLabel>();
    if (auto d = delegate()) d->attributedLabelDidSelectLinkWithURL(this, url);
}

void YVLinkLabel::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (active_) {
        active_ = nullptr;
        restyle();
    }
    UILabel::touchesCancelled(touches, event);
}

void YVLinkLabel::appendDumpAttributes(std::string& line) const {
    UILabel::appendDumpAttributes(line);
    for (const auto& l : links_)
        line += " link=[" + std::to_string(l.range.location) + "," + std::to_string(l.range.length) + "]";
}
