#pragma once
// The campaigns' entries in the highlights hub. The anniversary entry is listed only while the
// campaign state holds a running campaign; it opens the invitation page (with the campaign's
// period) for a signed-out user and the red-envelope list for a signed-in one. The festival
// entry opens the teachers'-day greeting page.
#include <memory>

class UIViewController;

class YVCampaignEntry {
public:
    YVCampaignEntry() = delete;
    static constexpr const char* kAnniversaryTitle = "七周年红包";
    static constexpr const char* kFestivalTitle = "教师节";
    static constexpr const char* kFestivalPicture = "yvcover_teachers.png";

    static bool anniversaryShown();
    static std::shared_ptr<UIViewController> makeAnniversary();
    static std::shared_ptr<UIViewController> makeFestival();
};
