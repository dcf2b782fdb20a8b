#include "Yovenaiphone/cover/YVSTopWorldSearchBar.h"

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UITextField.h"

YVSTopWorldSearchBar::YVSTopWorldSearchBar(const CGRect& frame) : UISearchBar(frame) { customWork(); }

void YVSTopWorldSearchBar::customWork() {
    setBackgroundColor(UIColor::clearColor());
    // An empty picture: the bar draws no background of its own.
    setBackgroundImage(std::make_shared<UIImage>(0, 0, std::vector<uint32_t>{}, 1.0, UIImageOrientation::Up));
    for (UIControlState state : {UIControlStateNormal, UIControlStateDisabled}) {
        setSearchFieldBackgroundImage(UIImage::imageNamed("topWorldSearchBar.png"), state);
        setImageForSearchBarIcon(UIImage::imageNamed("topWorldSearch.png"), UISearchBarIcon::Search, state);
        setImageForSearchBarIcon(UIImage::imageNamed("topWorldClear.png"), UISearchBarIcon::Clear, state);
    }
    // The platform's bar keeps its field deeper in its views; ours is the bar's searchField().
    auto field = searchField();
    if (!field) return;
    field->setTextColor(UIColor::whiteColor());
    field->setPlaceholder("搜索");
    field->placeholderColor = UIColor::whiteColor();
}
