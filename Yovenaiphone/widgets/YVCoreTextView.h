#pragma once
// The summary of an encyclopedia entry in the answer robot's encyclopedia card: up to 200
// characters of grey (or textColor) Helvetica 16.5 with 8 points of line spacing, flowing around
// the entry's picture at the top right, which loads into a cropping picture button. Whenever the
// text is laid out (update, the picture's arrival, layOutText) the delegate hears the height the
// text takes (resizeContentViewTextLength), so that the card sizes itself before it is drawn; the
// picture's arrival moves the area kept free for it and draws again.
//
// The text: in paragraph mode (bBaikePara) the first paragraph's content, else the reply's
// content when the paragraph's is empty, else "该词条暂无摘要内容"; otherwise the reply's content
// when it is not empty, else "该词条暂无摘要内容".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVImageButton.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/uikit/UIView.h"

class CTFrame;
class YVQAReplyObject;

// The optional operation of the view's delegate, asked before each call.
class YVCoreTextViewDelegate {
public:
    virtual ~YVCoreTextViewDelegate() = default;
    // The text's height as it will be drawn at the view's present bounds and the text's length
    // (UTF-16 units).
    virtual void resizeContentViewTextLength(double textHeight, int64_t textLength) = 0;
};

class YVCoreTextView : public UIView, public YVImageButtonDelegate {
public:
    static constexpr const char* kNoSummary = "该词条暂无摘要内容";
    static constexpr const char* kPlaceholderName = "baikePlaceHolder.png";
    static constexpr int64_t kMaxLength = 200;

    YVCoreTextView();
    explicit YVCoreTextView(const CGRect& frame);

    // Unset until update.
    std::optional<NSMutableAttributedString> baikeString;
    std::optional<std::string> imgName;
    double textHeight = 0;
    CGRect imageRect = CGRectMake(155, 214, 135, 135);
    std::shared_ptr<YVImageButton> imgBtn;
    UIColorRef textColor;  // unset: grey #666666
    bool bBaikePara = false;

    // Any object; not retained. It is told of each drawing when it is a YVCoreTextViewDelegate.
    std::shared_ptr<NSObject> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<NSObject>& delegate) { delegate_ = delegate; }
    void setTextColor(UIColorRef color) { textColor = std::move(color); }
    void setBBaikePara(bool paragraph) { bBaikePara = paragraph; }

    void update(const YVQAReplyObject& reply);
    // The text's height at the view's width (0 before update).
    double getHeight();
    static int64_t getAttributedStringHeightWithStringWidthValue(const NSAttributedString& text, int64_t width);
    // The size the frame's text takes: the widest line, and from the top of the frame's rectangle
    // to the last line's bottom, both rounded up; zero for no frame or no lines.
    static CGSize measureFrame(const CTFrame* frame);
    // Adds the picture button for the entry's picture and returns its frame's bottom edge.
    double loadButtonImgView(const std::string& name);
    // The button fitted itself to the arrived picture.
    void downloadImgFinishWithWidthHeight(double width, double height) override;
    // Forgets the picture and its button.
    void resetObject();

    // Measures the text as it will be drawn at the present bounds into textHeight and tells the
    // delegate; a view sized after update calls it again.
    void layOutText();

    void drawRect(const CGRect& rect) override;

    // The area kept free of text in the drawing's y-up space (empty without a picture).
    CGRect excludedArea();

private:
    std::shared_ptr<CTFrame> textFrame();
    std::weak_ptr<NSObject> delegate_;
};
