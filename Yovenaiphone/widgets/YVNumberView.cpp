/*
 * Maps each character of a text to a picture and a width, then has the pieces laid out in a row.
 */
#include "Yovenaiphone/widgets/YVNumberView.h"

#include "Yovenaiphone/widgets/YVDigitPictures.h"

void YVNumberView::resetSubView() {
    YVRemoveDigitPictures(*this);
    setTransform(CGAffineTransformIdentity);
}

void YVNumberView::setNumber(const std::string& number, bool scale) {
    // Resetting first keeps repeated scaled calls from compounding to 0.65 × 0.65.
    resetSubView();
    std::vector<YVDigitPiece> pieces;
    for (const std::string& c : YVCharactersOf(number)) {
        if (c == "1")
            pieces.push_back({"1.png", 9, -0.5});
        else if (c == ".")
            pieces.push_back({"dot.png", 4});
        else if (c == "%")
            pieces.push_back({"per.png", 14});
        else if (c == "-")
            pieces.push_back({"minus.png", 9});
        else
            pieces.push_back({c + ".png", 11});
    }
    YVLayDigitPictures(*this, pieces);
    // Scaling follows the layout: "12%" is laid 9 + 11 + 14 = 34 wide, then shows at 22.1.
    if (scale) setTransform(CGAffineTransformScale(transform(), kScaledSize, kScaledSize));
}
