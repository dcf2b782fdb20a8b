#pragma once
// Single-line text fields. A tap makes the field the first responder (when its delegate lets
// it begin) and brings up the keyboard; typed text goes through
// textFieldShouldChangeCharactersInRangeReplacementString (which can refuse it), then changes
// the text, sends UIControlEventEditingChanged and posts UITextFieldTextDidChangeNotification.
// Text set by code does neither. Return asks textFieldShouldReturn; when it agrees the field
// sends UIControlEventEditingDidEndOnExit and, if something listens to that event, gives up
// the keyboard. The clear button (clearButtonMode) empties the field when
// textFieldShouldClear agrees.
//
// Beginning: textFieldShouldBeginEditing, then textFieldDidBeginEditing,
// UIControlEventEditingDidBegin, UITextFieldTextDidBeginEditingNotification and the keyboard's
// notifications. Ending: textFieldShouldEndEditing (it can keep the keyboard, except when the
// field has left its window), then
// textFieldDidEndEditing, UIControlEventEditingDidEnd, UITextFieldTextDidEndEditingNotification.
//
// Editing by keys, mouse and the edit menu: UITextInput.h. While editing, the field's line of
// text scrolls sideways to keep the caret (or the moving end of the selection) in view.
//
// The field draws its border style, its text (bullets for secure entry; while editing the part
// around the caret, otherwise the tail cut with "…") or its placeholder in light grey when the
// text is empty; while editing the selection as a tinted band between two handles, or the
// caret, and the input method's marked text underlined; the clear button, and its left and right
// views.
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/TextLayout.h"
#include "platform/uikit/EditableText.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITextInputTraits.h"

class UIImage;

class UITextField;

enum class UITextBorderStyle { None = 0, Line, Bezel, RoundedRect };
enum class UITextFieldViewMode { Never = 0, WhileEditing, UnlessEditing, Always };

inline const std::string UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline const std::string UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
inline const std::string UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

// Every operation is optional.
class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField* textField) { return true; }
    virtual void textFieldDidBeginEditing(UITextField* textField) {}
    virtual bool textFieldShouldEndEditing(UITextField* textField) { return true; }
    virtual void textFieldDidEndEditing(UITextField* textField) {}
    virtual bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField* textField, NSRange range,
                                                                         const std::string& string) {
        return true;
    }
    virtual bool textFieldShouldClear(UITextField* textField) { return true; }
    virtual bool textFieldShouldReturn(UITextField* textField) { return true; }
};

class UITextField : public UIControl, public yv::EditableText {
public:
    UITextField();
    explicit UITextField(const CGRect& frame);
    ~UITextField() override;

    // Moves the caret to the end; tells nobody.
    virtual void setText(const std::string& text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder) { placeholder_ = placeholder; }
    // The placeholder's colour (an attributed placeholder's foreground); null: the light grey.
    UIColorRef placeholderColor;
    UIFontRef font() const { return font_; }
    void setFont(UIFontRef font);  // null: the system font of 17
    UIColorRef textColor() const { return textColor_; }
    void setTextColor(UIColorRef color);  // null: black
    NSTextAlignment textAlignment = NSTextAlignment::Left;
    UITextBorderStyle borderStyle = UITextBorderStyle::None;
    UITextFieldViewMode clearButtonMode = UITextFieldViewMode::Never;
    // Pictures stretched over the whole field behind its text, the second one while the field
    // is disabled (the first one when it has none). Drawn instead of the border style.
    std::shared_ptr<UIImage> background;
    std::shared_ptr<UIImage> disabledBackground;
    // The clear button's picture, drawn in its place instead of the grey circle (search bars).
    std::shared_ptr<UIImage> clearButtonImage;
    UITextFieldViewMode leftViewMode = UITextFieldViewMode::Never;
    UITextFieldViewMode rightViewMode = UITextFieldViewMode::Never;
    std::shared_ptr<UIView> leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<UIView> view);
    std::shared_ptr<UIView> rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<UIView> view);
    bool clearsOnBeginEditing = false;
    bool adjustsFontSizeToFitWidth = false;
    double minimumFontSize = 0;

    UITextSpellCheckingType spellCheckingType = UITextSpellCheckingType::Default;
    bool secureTextEntry = false;

    std::shared_ptr<UITextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITextFieldDelegate>& d) { delegate_ = d; }

    bool isEditing() const { return editing_; }
    bool clearButtonShown() const;

    // Typing (UIKeyInput; "\n" is the return key).
    void insertText(const std::string& text) override;

    // Editing (UITextInput).
    bool isTextEditable() const override { return isEnabled(); }
    bool isTextSecure() const override { return secureTextEntry; }
    CGRect caretRectForIndex(uint64_t index) override;
    std::vector<CGRect> selectionRectsForRange(NSRange range) override;
    uint64_t indexAtPoint(CGPoint point) override;
    void scrollIndexToVisible(uint64_t index) override;
    UIView& textInputView() override { return *this; }

    // In a window only.
    bool canBecomeFirstResponder() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    virtual CGRect borderRectForBounds(const CGRect& bounds);
    virtual CGRect textRectForBounds(const CGRect& bounds);
    virtual CGRect placeholderRectForBounds(const CGRect& bounds);
    virtual CGRect editingRectForBounds(const CGRect& bounds);
    virtual CGRect clearButtonRectForBounds(const CGRect& bounds);
    virtual CGRect leftViewRectForBounds(const CGRect& bounds);
    virtual CGRect rightViewRectForBounds(const CGRect& bounds);
    virtual void drawTextInRect(const CGRect& rect);
    virtual void drawPlaceholderInRect(const CGRect& rect);

    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void appendDumpAttributes(std::string& line) const override;
    bool preventsParentSingleTapRecognizers() const override { return true; }
    // While editing the field's touches place the caret and select: no scroll view around it
    // drags with them.
    bool keepsTouchesFromScrollViews() const override { return editing_; }

protected:
    bool delegateAllowsBeginning() override;
    bool delegateAllowsEnding() override;
    bool delegateAllowsChange(NSRange range, const std::string& text) override;
    void editingBegan() override;
    void editingStopped() override;
    void editingEnded() override;
    void textChanged() override;
    void selectionChanged() override;

private:
    bool shows(UITextFieldViewMode mode) const;
    void clearTapped();
    bool onClearButton(CGPoint point);
    std::string displayedText() const;
    yv::TextStyle style() const;
    // Where the line of text starts (left edge, top of the line) in the field, scrolled so that
    // the caret in view stays in view while editing.
    CGPoint textOrigin();
    double lineHeight() const;

    std::string placeholder_;
    UIFontRef font_;
    UIColorRef textColor_;
    std::shared_ptr<UIView> leftView_, rightView_;
    std::weak_ptr<UITextFieldDelegate> delegate_;
    bool editing_ = false;
    uint64_t visibleIndex_ = 0;  // the caret place kept in view while editing
    double scroll_ = 0;          // how far the text is scrolled left while editing
};
