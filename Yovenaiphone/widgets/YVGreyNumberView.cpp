/*
 * Maps each character to a grey picture and its width, then has the shared digit helpers lay the
 * row, after clearing the previous one.
 */
#include "Yovenaiphone/widgets/YVGreyNumberView.h"

#include "Yovenaiphone/widgets/YVDigitPictures.h"

void YVGreyNumberView::resetSubView() { YVRemoveDigitPictures(*this); }

// "12.5%" gives 9 + 11 + 4 + 11 + 14 = 49 points; an empty text leaves a frame of zero width.
void YVGreyNumberView::setNumber(const std::string& number) {
    resetSubView();
    std::vector<YVDigitPiece> pieces;
    for (const std::string& c : YVCharactersOf(number)) {
        if (c == "1")
            pieces.push_back({"grey1.png", 9});
        else if (c == ".")
            pieces.push_back({"greydot.png", 4});
        else if (c == "%")
            pieces.push_back({"greyper.png", 14});
        else
            pieces.push_back({"grey" + c + ".png", 11});
    }
    YVLayDigitPictures(*this, pieces);
}
