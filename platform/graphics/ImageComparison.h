#pragma once
// Two pictures compared pixel by pixel (golden pictures in tests, the benchmarks' two drawings of
// one screen).
#include <string>

class UIImage;

namespace yv {

// Passes when at most `maxBadFraction` of the pixels differ by more than `channelTolerance`
// (0..255) in any channel. On failure writes "<base>.actual.png" and "<base>.diff.png" beside
// `failureBase` when it is given.
struct ImageComparison {
    bool same = false;
    double badFraction = 1;
    std::string message;
};
ImageComparison compareImages(const UIImage& actual, const UIImage& expected, int channelTolerance = 8,
                              double maxBadFraction = 0.002, const std::string& failureBase = {});

}  // namespace yv
