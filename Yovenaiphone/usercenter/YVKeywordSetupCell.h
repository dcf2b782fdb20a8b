#pragma once
// The personal settings row of the expertise keywords: the title, then up to six coloured tags
// (subviews tagged 4881 + slot, three columns of two rows) or, without keywords, the grey detail
// "设置后将推送与之相关的问题". Its height follows the list: 72 for none, 110 for 1 to 3, 150
// for 4 to 6. It reloads from the signed-in user's record on "updateKeyWordFinished", for as
// long as it exists (made with create). Selection never clears the tag colours.
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/usercenter/YVFixedTableViewCell.h"

class YVKeywordSetupCell : public YVFixedTableViewCell {
    struct Token {
        explicit Token() = default;
    };

public:
    static constexpr int kMaxKeywords = 6;
    static constexpr int64_t kFirstTag = 4881;
    static constexpr const char* kDetail = "设置后将推送与之相关的问题";
    static constexpr const char* kUpdateKeyWordFinishedNotification = "updateKeyWordFinished";
    // The tag colours in slot order (red, blue, green, twice).
    static constexpr const char* kKeywordColor[kMaxKeywords] = {"f4564d", "57a6df", "7cce8e",
                                                                "f4564d", "57a6df", "7cce8e"};

    static std::shared_ptr<YVKeywordSetupCell> create();
    explicit YVKeywordSetupCell(Token);
    ~YVKeywordSetupCell() override;

    void setKeywords(const std::vector<std::string>& keywords);
    void upDateKeyWord();
    void SetLabelBackGroundColor();

    void layoutSubviews() override;
    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;

    // A tag label of a slot: white 13-point text, centred, cut at the tail, round corners.
    static std::shared_ptr<UILabel> makeTagLabel(const CGRect& frame, int slot);
};
