#pragma once
// The idiom game's character board: four cells for the four characters of an idiom. The user
// types one Chinese character into one cell; the board accepts it, remembers the cell's
// position (0 = leftmost) and tells its delegate. Tapping any cell empties every cell, marks the
// tapped one and dims the others. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"

class YVIdiomInputViewDelegate {
public:
    virtual ~YVIdiomInputViewDelegate() = default;
    // The user tapped a cell.
    virtual void YVIdiomInputViewShouldBeginEditing() {}
    // A character was accepted, or (nil) a cell was left empty.
    virtual void YVIdiomInputViewDidChangeText(const std::optional<std::string>& text) {}
};

class YVIdiomInputView : public UIView, public UITextFieldDelegate {
public:
    static constexpr int kCells = 4;
    static constexpr const char* kNotChinese = "请输入一个汉字";

    // initWithFrame:WithType: — mode 0 is the solitaire board, any other the search board.
    // Build with make(); the cells need the board's shared owner as their delegate.
    static std::shared_ptr<YVIdiomInputView> make(const CGRect& frame, int64_t type);
    YVIdiomInputView(const CGRect& frame, int64_t type);

    // Held weakly.
    void setDelegate(const std::shared_ptr<YVIdiomInputViewDelegate>& d) { delegate_ = d; }

    std::optional<std::string> text;  // the accepted character; nil while none is
    int32_t index = 0;                // its position, 0 to 3
    int64_t type = 0;
    std::shared_ptr<UILabel> tipLabel;
    // The four cells in order of creation: positions 3, 2, 1, 0 (each cell's tag is its position).
    std::vector<std::shared_ptr<UITextField>> arrTextField;
    std::vector<std::shared_ptr<UIImageView>> arrTextBGView;
    std::vector<std::shared_ptr<UIImageView>> arrTextEnableView;
    std::shared_ptr<UIImageView> SelectedLine;
    std::shared_ptr<UIImageView> SelectedWire;

    // Ends the editing of every cell.
    void TextFieldResignFirstResponder();
    // The cell at a position, or null.
    std::shared_ptr<UITextField> cellAt(int position) const;

    // True when every character of the text is a CJK unified ideograph of U+4E00 to U+9FA5 and
    // there are between min and max of them; decided by code point.
    static bool isChinese(const std::string& text, size_t min, size_t max);
    // The first character (code point) of the text.
    static std::string firstCharacter(const std::string& text);

    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    bool textFieldShouldBeginEditing(UITextField* field) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(UITextField* field, NSRange range,
                                                                 const std::string& string) override;
    void textFieldDidEndEditing(UITextField* field) override;
    bool textFieldShouldReturn(UITextField* field) override;

private:
    void build();
    std::weak_ptr<YVIdiomInputViewDelegate> delegate_;
};
