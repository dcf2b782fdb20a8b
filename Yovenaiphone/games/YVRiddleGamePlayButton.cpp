/*
 * Scales an option button with its state and springs it into view after a random delay. Both state
 * setters write the same transform, so clearing one state also drops the scale the other had set.
 */
#include "Yovenaiphone/games/YVRiddleGamePlayButton.h"

#include <random>

namespace {
std::function<uint32_t()>& buttonRandomSource() {
    static std::function<uint32_t()> source;
    return source;
}

// An installed source is asked first; otherwise one generator, seeded on first use, serves all the
// buttons.
uint32_t buttonRandom32() {
    if (buttonRandomSource()) return buttonRandomSource()();
    static std::mt19937 generator{std::random_device{}()};
    return static_cast<uint32_t>(generator());
}
}  // namespace

YVRiddleGamePlayButton::YVRiddleGamePlayButton() : UIButton(UIButtonType::Custom) {}

void YVRiddleGamePlayButton::setRandomSourceForTesting(std::function<uint32_t()> source) {
    buttonRandomSource() = std::move(source);
}

void YVRiddleGamePlayButton::setSelected(bool selected) {
    UIButton::setSelected(selected);
    setTransform(selected ? CGAffineTransformMakeScale(1.3, 1.3) : CGAffineTransformMakeScale(1.0, 1.0));
}

void YVRiddleGamePlayButton::setHighlighted(bool highlighted) {
    UIButton::setHighlighted(highlighted);
    setTransform(highlighted ? CGAffineTransformMakeScale(1.1, 1.1) : CGAffineTransformMakeScale(1.0, 1.0));
}

void YVRiddleGamePlayButton::startAppearAnimation() {
    // A draw of 7 gives 7 % 4 = 3 steps, so the spring starts after 0.3 s.
    const double delay = static_cast<double>(buttonRandom32() % 4) * kAppearStep;
    auto button = self<YVRiddleGamePlayButton>();
    UIView::animateWithDuration(
        kAppearDuration, delay, 0.6, 0.5, UIViewAnimationOptionCurveEaseIn,
        [button] {
            if (button) button->setTransform(CGAffineTransformMakeScale(1.0, 1.0));
        },
        nullptr);
}
