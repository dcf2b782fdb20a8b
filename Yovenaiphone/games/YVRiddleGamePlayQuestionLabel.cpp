/*
 * Builds the two-run text of a riddle and shows it. The hint is stored as given, so a missing one
 * stays distinct from an empty one, though both display as " []".
 */
#include "Yovenaiphone/games/YVRiddleGamePlayQuestionLabel.h"

void YVRiddleGamePlayQuestionLabel::setQuestionFaceWithQuestionHint(const std::optional<std::string>& newFace,
                                                                    const std::optional<std::string>& newHint) {
    face = newFace ? *newFace : " ";
    hint = newHint;
    totalString = {
        {face, UIFont::systemFontOfSize(18), UIColor::colorWithRed(132 / 255.0, 32 / 255.0, 35 / 255.0, 1)},
        {" [" + hint.value_or("") + "]", UIFont::systemFontOfSize(15),
         UIColor::colorWithRed(174 / 255.0, 157 / 255.0, 123 / 255.0, 1)},
    };
    setAttributedText(totalString);
}
