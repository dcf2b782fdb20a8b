#pragma once
// One step's page of the idiom chain: the step's first four candidates as rows of a drop-down
// menu that drop in from above. A tapped row is passed to the delegate (the chain's pages) with
// the idiom's text; a confirmed take-back of a row's choice is posted as
// "IdiomSolitaireDeselecteIdiom" for the chain screen. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "Yovenaiphone/games/DDMDropDownMenu.h"

class YVIdiomListingData;

class YVIdiomResultListViewDelegate {
public:
    virtual ~YVIdiomResultListViewDelegate() = default;
    // `update` is true when the row's idiom was not the step's chosen one.
    virtual void idiomResultListViewSelectedAtIndexWithTextUpdateMethod(int32_t index, const std::string& text,
                                                                        bool update) = 0;
};

class YVIdiomResultListView : public UIView, public DDMDropDownMenuDelegate {
public:
    static constexpr const char* kDeselectNotification = "IdiomSolitaireDeselecteIdiom";
    static constexpr size_t kMaxRows = 4;
    static constexpr double kRowHeight = 64;

    // initWithFrame:WithData: — the rows, folded.
    static std::shared_ptr<YVIdiomResultListView> make(const CGRect& frame, std::shared_ptr<YVIdiomListingData> data);
    YVIdiomResultListView(const CGRect& frame, std::shared_ptr<YVIdiomListingData> data);

    int32_t index = 0;
    std::shared_ptr<YVIdiomListingData> data;
    std::shared_ptr<DDMDropDownMenu> dropDownMenu;

    // Held weakly.
    void setDelegate(const std::shared_ptr<YVIdiomResultListViewDelegate>& d) { delegate_ = d; }

    // Toggles the menu: the first call unfolds the rows, with the menu's animation when asked.
    void startDropAnimationAnimated(bool animated);

    void selectedItemAtIndexUpdateMethod(int64_t index, bool update) override;
    void idiomDeselectedAtIndex(int64_t index) override;

private:
    void build();
    std::weak_ptr<YVIdiomResultListViewDelegate> delegate_;
};
