/*
 * Maps a media type to the permission object behind it, then answers status queries and access
 * requests through that object. Both paths share one lookup, whose null result marks an unknown
 * type.
 */
#include "platform/clients/AVCaptureDevice.h"

#include "platform/clients/CameraDevice.h"
#include "platform/clients/PrivacyPermission.h"
#include "platform/foundation/RunLoop.h"

yv::PrivacyPermission* AVCaptureDevice::permissionForMediaType(const std::string& mediaType) {
    // Made on first use and never deleted, so the pointer handed out stays valid until the process
    // ends. Audio starts out authorized.
    static auto* microphone = new yv::PrivacyPermission(yv::PrivacyPermission::Status::Authorized);
    if (mediaType == AVMediaTypeVideo) return &yv::CameraDevice::shared().permission;
    if (mediaType == AVMediaTypeAudio) return microphone;
    return nullptr;
}

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const std::string& mediaType) {
    auto* permission = permissionForMediaType(mediaType);
    return permission ? static_cast<AVAuthorizationStatus>(permission->status()) : AVAuthorizationStatusNotDetermined;
}

void AVCaptureDevice::requestAccessForMediaType(const std::string& mediaType,
                                                std::function<void(bool granted)> handler) {
    auto* permission = permissionForMediaType(mediaType);
    if (!permission) {
        // Posting the refusal, instead of calling the handler here, keeps it from running inside
        // the caller's own call.
        if (handler) yv::RunLoop::main().post([handler] { handler(false); });
        return;
    }
    permission->request([handler](yv::PrivacyPermission::Status status) {
        if (handler) handler(status == yv::PrivacyPermission::Status::Authorized);
    });
}
