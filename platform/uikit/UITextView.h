#pragma once
// Multi-line text views: a scroll view whose content is its wrapped text (inside the text
// container inset and five points of padding at each side). An editable text view becomes the
// first responder on a tap (textViewShouldBeginEditing can refuse) and brings up the keyboard;
// every typed change, the return key's line feed included, goes through
// textViewShouldChangeTextInRangeReplacementText (which can refuse it), then changes the text,
// tells textViewDidChange and posts UITextViewTextDidChangeNotification, and scrolls the
// caret into view. Text set by code tells only the text observers (the stand-in for observing
// the "text" key). Ending: textViewShouldEndEditing (which cannot keep a text view that left its
// window), textViewDidEndEditing,
// UITextViewTextDidEndEditingNotification. Editing by keys, mouse and the edit menu:
// UITextInput.h (while it is edited a drag on the text selects; the wheel still scrolls). It
// draws the selection as a tinted band between two handles, or the caret, and the input method's
// marked text underlined.
//
// Text that is not editable but selectable (the default) is read, selected and copied as on the
// phone: a long press (or a right click) selects the word there and shows the edit menu
// ("拷贝"); the view then holds the selection as the first responder, without a keyboard and
// without telling its delegate of editing, and takes the keys that select and copy; a drag on it
// selects anew, and a tap puts the selection away. A tap on it while nothing is selected is the
// tap of the views that hold it (a table's row opens).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/TextLayout.h"
#include "platform/uikit/EditableText.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextInputTraits.h"

class UITextView;

// The delegate of a text view's layout manager (NSLayoutManagerDelegate). The text view lays its
// text out with one spacing for all lines: it asks for the spacing after the first glyph (index
// 0, an empty proposed rectangle) and puts that much between every two lines.
class NSLayoutManagerDelegate {
public:
    virtual ~NSLayoutManagerDelegate() = default;
    // layoutManager:lineSpacingAfterGlyphAtIndex:withProposedLineFragmentRect:
    virtual double layoutManagerLineSpacingAfterGlyphAtIndexWithProposedLineFragmentRect(UITextView* textView,
                                                                                         uint64_t glyphIndex,
                                                                                         const CGRect& rect) {
        return 0;
    }
};

inline const std::string UITextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline const std::string UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline const std::string UITextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

// Every operation is optional.
class UITextViewDelegate : public virtual UIScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(UITextView* textView) { return true; }
    virtual bool textViewShouldEndEditing(UITextView* textView) { return true; }
    virtual void textViewDidBeginEditing(UITextView* textView) {}
    virtual void textViewDidEndEditing(UITextView* textView) {}
    virtual bool textViewShouldChangeTextInRangeReplacementText(UITextView* textView, NSRange range,
                                                                const std::string& text) {
        return true;
    }
    virtual void textViewDidChange(UITextView* textView) {}
    virtual void textViewDidChangeSelection(UITextView* textView) {}
};

class UITextView : public UIScrollView, public yv::EditableText {
public:
    static constexpr double kLinePadding = 5;

    UITextView();
    explicit UITextView(const CGRect& frame);
    ~UITextView() override;

    // Moves the caret to the end; tells the text observers only.
    virtual void setText(const std::string& text);
    UIFontRef font() const { return font_; }
    void setFont(UIFontRef font);  // null: the system font of 12
    UIColorRef textColor() const { return textColor_; }
    void setTextColor(UIColorRef color);  // null: black
    NSTextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(NSTextAlignment a);
    UIEdgeInsets textContainerInset() const { return containerInset_; }
    void setTextContainerInset(const UIEdgeInsets& inset);
    // The text container's inset at both ends of each line (kLinePadding unless set).
    double lineFragmentPadding() const { return linePadding_; }
    void setLineFragmentPadding(double padding);
    // Held weakly; its line spacing is put between the lines (see NSLayoutManagerDelegate).
    void setLayoutManagerDelegate(const std::shared_ptr<NSLayoutManagerDelegate>& delegate);
    bool editable = true;
    bool selectable = true;

    std::shared_ptr<UITextViewDelegate> delegate() const { return textDelegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITextViewDelegate>& delegate);

    void scrollRangeToVisible(NSRange range);

    // Called with the new text whenever code sets it (held weakly by the observer).
    void addTextObserver(const std::shared_ptr<NSObject>& observer, std::function<void(const std::string&)> handler);
    void removeTextObserver(const NSObject* observer);

    void insertText(const std::string& text) override;
    bool canBecomeFirstResponder() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Editing (UITextInput).
    bool isTextEditable() const override { return editable; }
    bool isTextSelectable() const override { return selectable; }
    bool isMultiline() const override { return true; }
    CGRect caretRectForIndex(uint64_t index) override;
    std::vector<CGRect> selectionRectsForRange(NSRange range) override;
    uint64_t indexAtPoint(CGPoint point) override;
    void scrollIndexToVisible(uint64_t index) override;
    UIView& textInputView() override { return *this; }

    CGSize sizeThatFits(CGSize size) override;
    void drawRect(const CGRect& rect) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    // While it is edited its touches place the caret and select (the wheel still scrolls it).
    bool keepsTouchesFromScrollViews() const override { return isFirstResponder(); }
    void appendDumpAttributes(std::string& line) const override;

protected:
    void boundsSizeDidChange(CGSize oldSize) override;
    bool delegateAllowsBeginning() override;
    bool delegateAllowsEnding() override;
    bool delegateAllowsChange(NSRange range, const std::string& text) override;
    void editingBegan() override;
    void editingEnded() override;
    void textChanged() override;
    void selectionChanged() override;

private:
    yv::TextStyle style() const;
    double textWidth(double width) const;
    void updateContentSize();
    // Where the text's rectangle starts in the view's content.
    CGPoint textOrigin() const;

    UIFontRef font_;
    UIColorRef textColor_;
    NSTextAlignment alignment_ = NSTextAlignment::Left;
    UIEdgeInsets containerInset_{8, 0, 8, 0};
    double linePadding_ = kLinePadding;
    std::weak_ptr<NSLayoutManagerDelegate> layoutDelegate_;
    std::weak_ptr<UITextViewDelegate> textDelegate_;
    struct Observer {
        std::weak_ptr<NSObject> observer;
        const NSObject* key;
        std::function<void(const std::string&)> handler;
    };
    std::vector<Observer> observers_;
};
