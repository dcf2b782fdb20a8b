#pragma once
// Capture permissions as the platform reports them: the camera (video) and the microphone
// (audio). The camera's comes from the camera stand-in (yv::CameraDevice); the microphone's is
// kept here for the microphone's stand-in to share.
#include <functional>
#include <string>

namespace yv {
class PrivacyPermission;
}

inline const std::string AVMediaTypeVideo = "vide";
inline const std::string AVMediaTypeAudio = "soun";

enum AVAuthorizationStatus : int {
    AVAuthorizationStatusNotDetermined = 0,
    AVAuthorizationStatusRestricted = 1,
    AVAuthorizationStatusDenied = 2,
    AVAuthorizationStatusAuthorized = 3,
};

class AVCaptureDevice {
public:
    // Not determined for a media type that is neither video nor audio.
    static AVAuthorizationStatus authorizationStatusForMediaType(const std::string& mediaType);
    // Asks the user when the state is not determined; the handler hears whether access is
    // granted, later, on the main queue.
    static void requestAccessForMediaType(const std::string& mediaType, std::function<void(bool granted)> handler);

    // The permission behind a media type (scripting; null for other types).
    static yv::PrivacyPermission* permissionForMediaType(const std::string& mediaType);
};
