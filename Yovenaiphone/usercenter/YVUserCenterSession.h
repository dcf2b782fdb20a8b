#pragma once
// The one session-expiry rule of the user centre's screens: the statuses by which the service
// says the login is no longer valid. A screen that meets one signs the user out through the login
// manager's loginOut, which posts the one "logout"; the screen posts none of its own.
#include <cstdint>

namespace yv {

inline constexpr int64_t kSessionExpiredFirstStatus = 101;
inline constexpr int64_t kSessionExpiredLastStatus = 199;

constexpr bool isSessionExpiredStatus(int64_t status) {
    return status >= kSessionExpiredFirstStatus && status <= kSessionExpiredLastStatus;
}

}  // namespace yv
