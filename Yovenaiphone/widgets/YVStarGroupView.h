#pragma once
// A row of rating stars: star i at x = 11 × i, 10 × 9 points each (five by default, 54 wide),
// lit by setStarRate: full up to the rate, the next one by the rate's fraction. A star once
// lit stays lit at its last positive value (a value of 0 changes nothing).
#include <cstdint>
#include <memory>
#include <vector>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "Yovenaiphone/widgets/YVStarView.h"
#include "platform/uikit/UIView.h"

class YVStarGroupView : public UIView {
public:
    static constexpr int64_t kDefaultStars = 5;

    explicit YVStarGroupView(const CGRect& frame);
    explicit YVStarGroupView(yv::InterfaceFile file);
    void awakeFromNib() { initStarGroup(); }

    int64_t maxStarNum = 0;
    std::vector<std::shared_ptr<YVStarView>> starGroupArray;
    double rate = 0;  // kept for the screens; the view itself does not read it

    void initStarGroup();
    // The row becomes n new stars (those of an earlier call go); the width 10 × n + (n − 1).
    void setStarTotal(int64_t n);
    void setStarRate(double rate);
};
