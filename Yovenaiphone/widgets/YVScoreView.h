#pragma once
// The reward badge: the stretchable "score_x.png" with a small white bold number at (8, 1.3);
// the badge is as wide as the number + 11 and 14 high. offerScoreImageName names the picture
// of a reward (5, 10, 20, 50 and 100 have one).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

class YVScoreView : public UIImageView {
public:
    static constexpr double kHeight = 14;
    static constexpr double kMaxNumberWidth = 60;

    explicit YVScoreView(const CGRect& frame);
    explicit YVScoreView(yv::InterfaceFile file);
    void awakeFromNib() { subViewLayout(); }

    std::shared_ptr<UILabel> numLabel;

    void subViewLayout();
    void setNumber(const std::string& number);
    // "score<n>.png" for 5, 10, 20, 50 and 100; nothing for any other number.
    static std::optional<std::string> offerScoreImageName(int64_t score);
};
