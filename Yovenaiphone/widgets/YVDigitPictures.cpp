/*
 * Splits text into characters, lays one picture per character in a row and clears such rows again.
 * Laying only adds views, so a caller that rebuilds a row must remove the old pictures first.
 */
#include "Yovenaiphone/widgets/YVDigitPictures.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"

void YVRemoveDigitPictures(UIView& view) {
    // Iterates over a copy, because each removal changes the view's own list.
    for (const auto& sub : std::vector(view.subviews()))
        if (dynamic_cast<UIImageView*>(sub.get())) sub->removeFromSuperview();
}

void YVLayDigitPictures(UIView& view, const std::vector<YVDigitPiece>& pieces) {
    double x = 0;
    for (const YVDigitPiece& piece : pieces) {
        auto picture = std::make_shared<UIImageView>(CGRectMake(x, piece.y, piece.width, 21));
        picture->setImage(UIImage::imageNamed(piece.pictureName));
        view.addSubview(picture);
        x += piece.width;
    }
    CGRect f = view.frame();
    f.size = CGSizeMake(x, 21);
    view.setFrame(f);
}

std::vector<std::string> YVCharactersOf(const std::string& text) {
    std::vector<std::string> characters;
    size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The lead byte gives the length: 0xE2 means three bytes. Any unrecognised byte counts as
        // one, so the loop still advances.
        size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        n = std::min(n, text.size() - at);
        characters.push_back(text.substr(at, n));
        at += n;
    }
    return characters;
}
