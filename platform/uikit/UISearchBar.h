#pragma once
// Search bars: a rounded search field with a magnifying glass on a grey bar, and a "取消"
// button at the right while showsCancelButton is set. The bar speaks for its field: it becomes
// and resigns the first responder through it, and turns the field's events into the search bar
// delegate's calls — begin and end editing (each may be refused), every change of the text
// (typed, cleared, or set by code) as searchBarTextDidChange, a typed change first through
// searchBarShouldChangeTextInRangeReplacementText, the keyboard's search key as
// searchBarSearchButtonClicked (the keyboard stays up) and the cancel button as
// searchBarCancelButtonClicked.
#include <map>
#include <memory>
#include <string>

#include "platform/uikit/UIAppearanceTypes.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UITextInputTraits.h"
#include "platform/uikit/UIView.h"

class UISearchBar;
class UITextField;
class UIButton;
class UIImage;
class UISearchBarFieldAdapter;

enum class UISearchBarStyle { Default = 0, Prominent, Minimal };
enum class UISearchBarIcon { Search = 0, Clear, Bookmark, ResultsList };

// Every operation is optional.
class UISearchBarDelegate {
public:
    virtual ~UISearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(UISearchBar* searchBar) { return true; }
    virtual void searchBarTextDidBeginEditing(UISearchBar* searchBar) {}
    virtual bool searchBarShouldEndEditing(UISearchBar* searchBar) { return true; }
    virtual void searchBarTextDidEndEditing(UISearchBar* searchBar) {}
    virtual void searchBarTextDidChange(UISearchBar* searchBar, const std::string& searchText) {}
    virtual bool searchBarShouldChangeTextInRangeReplacementText(UISearchBar* searchBar, NSRange range,
                                                                 const std::string& text) {
        return true;
    }
    virtual void searchBarSearchButtonClicked(UISearchBar* searchBar) {}
    virtual void searchBarCancelButtonClicked(UISearchBar* searchBar) {}
};

class UISearchBar : public UIView {
public:
    static constexpr double kHeight = 44;

    UISearchBar();
    explicit UISearchBar(const CGRect& frame);
    ~UISearchBar() override;

    std::string text() const;
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);
    std::shared_ptr<UISearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UISearchBarDelegate>& d) { delegate_ = d; }
    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows, bool animated = false);
    UIBarStyle barStyle = UIBarStyle::Default;
    UISearchBarStyle searchBarStyle = UISearchBarStyle::Default;
    UIColorRef barTintColor;
    bool translucent = true;
    std::shared_ptr<UIImage> backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<UIImage> image) { backgroundImage_ = std::move(image); }

    // The search field's background picture for the normal or the disabled state (other states
    // are ignored); the field then draws the picture instead of its grey rounded box.
    void setSearchFieldBackgroundImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> searchFieldBackgroundImageForState(UIControlState state) const;
    // The magnifying glass (Search) or the clear button (Clear) as a picture; for the normal or
    // the disabled state, the field showing the normal one. Other icons are not drawn.
    void setImageForSearchBarIcon(std::shared_ptr<UIImage> image, UISearchBarIcon icon, UIControlState state);
    std::shared_ptr<UIImage> imageForSearchBarIcon(UISearchBarIcon icon, UIControlState state) const;

    void setKeyboardType(UIKeyboardType type);
    void setReturnKeyType(UIReturnKeyType type);
    void setAutocapitalizationType(UITextAutocapitalizationType type);
    void setAutocorrectionType(UITextAutocorrectionType type);

    // The field inside the bar.
    std::shared_ptr<UITextField> searchField() const { return field_; }
    std::shared_ptr<UIButton> cancelButton() const { return cancelButton_; }

    bool canBecomeFirstResponder() override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Whether the bar's field is the first responder.
    bool isFirstResponder() const;

    CGSize sizeThatFits(CGSize size) override;
    void layoutSubviews() override;
    void drawRect(const CGRect& rect) override;

private:
    friend class UISearchBarFieldAdapter;
    void cancelTapped(UIButton* sender);  // the cancel button's action
    std::shared_ptr<UITextField> field_;
    std::shared_ptr<UIButton> cancelButton_;
    std::shared_ptr<UISearchBarFieldAdapter> adapter_;
    std::weak_ptr<UISearchBarDelegate> delegate_;
    std::shared_ptr<UIImage> backgroundImage_;
    bool showsCancelButton_ = false;
    // Pictures by (icon, state); the field's background under the icon number -1.
    std::map<std::pair<int, UIControlState>, std::shared_ptr<UIImage>> pictures_;
};
