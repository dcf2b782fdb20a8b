#pragma once
// Building a number out of one picture per character (the digit views share it): each piece's
// picture name, width and vertical offset, laid left to right in a view 21 points high.
#include <string>
#include <vector>

class UIView;

struct YVDigitPiece {
    std::string pictureName;
    double width = 0;
    double y = 0;
};

// Removes every picture subview of the view.
void YVRemoveDigitPictures(UIView& view);
// Adds the pieces left to right and sets the frame to (sum of widths) × 21, origin kept.
void YVLayDigitPictures(UIView& view, const std::vector<YVDigitPiece>& pieces);
// The characters of a text (UTF-8 code points).
std::vector<std::string> YVCharactersOf(const std::string& text);
