#pragma once
// A label for attributed text with tappable links: parts of its text are links (to an address,
// possibly empty), drawn with the link attributes, and a tap on one tells the delegate. The
// least form the screens need: links are found on one line of text (the label's first line).
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextInputTraits.h"

class YVLinkLabel;

class YVLinkLabelDelegate {
public:
    virtual ~YVLinkLabelDelegate() = default;
    // attributedLabel:didSelectLinkWithURL:
    virtual void attributedLabelDidSelectLinkWithURL(YVLinkLabel* label, const std::string& url) = 0;
};

// How links look: their text colour (null: the label's).
struct YVLinkAttributes {
    UIColorRef foregroundColor;
};

class YVLinkLabel : public UILabel {
public:
    explicit YVLinkLabel(const CGRect& frame);

    // The defaults are blue links that turn red while touched.
    YVLinkAttributes linkAttributes;
    YVLinkAttributes activeLinkAttributes;
    void setLinkAttributes(const YVLinkAttributes& attributes);
    void setActiveLinkAttributes(const YVLinkAttributes& attributes);

    std::shared_ptr<YVLinkLabelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<YVLinkLabelDelegate>& d) { delegate_ = d; }

    // Replaces the text; the links go.
    void setText(const std::string& text) override;
    // addLinkToURL:withRange: — the range counts UTF-16 units of the text.
    void addLinkToURLWithRange(const std::string& url, NSRange range);

    struct Link {
        std::string url;
        NSRange range;
    };
    const std::vector<Link>& links() const { return links_; }
    // The link under a point of the label's bounds, or null.
    const Link* linkAtPoint(CGPoint point);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void appendDumpAttributes(std::string& line) const override;

private:
    void restyle();

    std::string plain_;
    std::vector<Link> links_;
    const Link* active_ = nullptr;
    std::weak_ptr<YVLinkLabelDelegate> delegate_;
};
