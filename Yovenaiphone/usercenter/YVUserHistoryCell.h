#pragma once
// What the rows of "我的提问" and "我的回答" share: a 32-point state icon and the state text at
// the left of the top row, a count with its icon, a thin separator and the relative time at its
// right, the question's title on one line under the state text, and a signs row under the title
// for a reward badge, pictures and a location. The rows take no touches of their own; the edit
// sign's button (auditBtn) is drawn over the count's icon but never reacts.
//
// Heights come from the class operations, without building a row: 103 points when the question
// has a reward badge, pictures or a location (the signs row shows), 77 otherwise, 206 without a
// record. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UITableViewCell.h"

class UIButton;
class UIImageView;
class UILabel;

class YVUserHistoryCell : public UITableViewCell {
public:
    static constexpr double kLowHeight = 77;
    static constexpr double kHighHeight = 103;
    static constexpr double kNoRecordHeight = 206;

    YVUserHistoryCell(UITableViewCellStyle style, const std::string& reuseIdentifier);

    std::shared_ptr<UIImageView> statusImageView;
    std::shared_ptr<UILabel> statusLabel;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UIImageView> sepImgView;
    std::shared_ptr<UIImageView> numberTypeSign;
    std::shared_ptr<UIButton> auditBtn;
    std::shared_ptr<UILabel> contentLabel;
    std::shared_ptr<UIImageView> offerScoreSign;
    std::shared_ptr<UIImageView> hasImageSign;
    std::shared_ptr<UIImageView> hasLocationSign;

    // "score%@.png" for a reward of 100, 50, 20, 10 or 5 points; nothing for any other number.
    static std::optional<std::string> offerScoreImageName(int64_t score);
    // The row height for a question with (or without) a signs row.
    static double heightForSigns(bool showsSigns) { return showsSigns ? kHighHeight : kLowHeight; }

    // The edit sign's action: it does nothing (the row tap re-asks or re-answers).
    void auditClick() {}

protected:
    // Which signs the question shows, and where the signs row lies.
    struct Signs {
        std::optional<std::string> badge;  // the reward badge's picture
        bool hasImage = false;
        bool hasLocation = false;
        double startX = 0;       // the running left position's start
        double top = 0;          // the location sign's top
        double pictureDrop = 0;  // the picture sign's centre below the location sign's centre
    };
    // Shows the state text and icon, the count's icon and the edit button's visibility.
    void setState(const std::string& text, const std::string& icon, const std::optional<std::string>& countIcon,
                  bool failedAudit);
    // statusLabel at (57, 15), 90 wide, as tall as its one-line text.
    void fitStatusLabel();
    // The title moved to start `gap` points below the state text.
    void placeTitleBelowStatus(double gap);
    // Width of a text on one line in a label's font.
    static double textWidth(const UILabel& label, const std::string& text);
    // Hides every sign, or lays the shown ones side by side from `startX` in the order badge,
    // picture, location; a hidden sign takes no room.
    void layoutSigns(bool showsSigns, const Signs& signs);
    // The cell's width (320 before a table has sized it).
    double rowWidth() const;
};
