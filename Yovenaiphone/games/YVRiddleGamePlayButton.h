#pragma once
// An option character of the riddle quiz board: it grows out of nothing with a spring each time
// a riddle is shown, swells to 1.1 while pressed and to 1.3 while selected (the later of the two
// settings decides). The quiz gives it its frame, pictures, title and action. Main thread only.
#include <cstdint>
#include <functional>

#include "platform/uikit/UIButton.h"

class YVRiddleGamePlayButton : public UIButton {
public:
    static constexpr double kAppearDuration = 0.5;
    static constexpr double kAppearStep = 0.1;  // the delay is 0 to 3 steps, drawn at random

    YVRiddleGamePlayButton();

    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    // Springs the transform back to full size after a random delay of 0, 0.1, 0.2 or 0.3 s
    // (damping 0.6, velocity 0.5, ease-in). The quiz sets a scale of 0 first.
    void startAppearAnimation();

    // Source of the random numbers of the delay (tests); the system's when empty.
    static void setRandomSourceForTesting(std::function<uint32_t()> source);
};
