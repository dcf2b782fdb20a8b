#pragma once
// What a pullable table (TMPullableTableView) asks of the views it shows above and below its
// content: a status it sets while the user pulls and while a load runs. The style is optional:
// a view without styles keeps the default operations.
#include <cstdint>

// Status of a pulled view.
inline constexpr int32_t TMPulledViewStatusNormal = 0;         // the pull is possible but not far enough
inline constexpr int32_t TMPulledViewStatusReleaseToLoad = 1;  // released now, it would load
inline constexpr int32_t TMPulledViewStatusLoading = 2;
inline constexpr int32_t TMPulledViewStatusDisabled = 3;  // pulling does nothing

class TMPulledView {
public:
    virtual ~TMPulledView() = default;
    virtual int32_t pulledViewStatus() const = 0;
    virtual void setPulledViewStatus(int32_t status) = 0;
    virtual int32_t pulledViewStyle() const { return 0; }
    virtual void setPulledViewStyle(int32_t style) {}
};
