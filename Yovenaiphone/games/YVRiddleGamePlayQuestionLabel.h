#pragma once
// The riddle quiz's face label: the riddle's face in 18-point dark red, then " [hint]" in
// 15-point beige. The quiz sets the alignment and the number of lines itself. Main thread only.
#include <optional>
#include <string>

#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UILabel.h"

class YVRiddleGamePlayQuestionLabel : public UILabel {
public:
    using UILabel::UILabel;

    std::string face;  // the face last set; a single blank when none was given
    std::optional<std::string> hint;
    yv::AttributedText totalString;  // the styled text last built, shown by the label

    // "face [hint]": the face's characters (a line break the caller appended included) in the
    // face style, the rest (" [", the hint, "]") in the hint style. A missing hint shows as empty
    // brackets.
    void setQuestionFaceWithQuestionHint(const std::optional<std::string>& face,
                                         const std::optional<std::string>& hint);
};
