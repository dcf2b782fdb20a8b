/*
 * Turns the photo library's permission and albums into status codes and group objects. An
 * enumeration first passes through the permission request, and its answer leads either to the
 * failure block or to the album loop.
 */
#include "platform/clients/ALAssetsLibrary.h"

#include "platform/clients/PhotoLibrary.h"
#include "platform/foundation/RunLoop.h"

ALAuthorizationStatus ALAssetsLibrary::authorizationStatus() {
    // The cast needs both enums to number their states alike.
    return static_cast<ALAuthorizationStatus>(yv::PhotoLibrary::shared().permission.status());
}

void ALAssetsLibrary::enumerateGroupsWithTypes(ALAssetsGroupType types, GroupsEnumerationResultsBlock enumerationBlock,
                                               AccessFailureBlock failureBlock) {
    // Holding the library weakly keeps a pending request from prolonging its life.
    std::weak_ptr<ALAssetsLibrary> weak = self<ALAssetsLibrary>();
    yv::PhotoLibrary::shared().permission.request([weak, types, enumerationBlock, failureBlock](auto status) {
        auto library = weak.lock();
        if (!library) return;
        using Status = yv::PrivacyPermission::Status;
        // Restricted gives error -3312, any other refusal -3311.
        if (status != Status::Authorized) {
            if (failureBlock)
                failureBlock(NSError(ALAssetsLibraryErrorDomain,
                                     status == Status::Restricted ? ALAssetsLibraryAccessGloballyDeniedError
                                                                  : ALAssetsLibraryAccessUserDeniedError,
                                     "User denied access"));
            return;
        }
        if (!enumerationBlock) return;
        bool stop = false;
        for (const auto& album : yv::PhotoLibrary::shared().albums()) {
            const ALAssetsGroupType type = album.cameraRoll ? ALAssetsGroupSavedPhotos : ALAssetsGroupAlbum;
            // With types 16 (saved photos only), an ordinary album has type 2, and 16 & 2 is 0, so
            // it is skipped.
            if (!(types & type)) continue;
            enumerationBlock(std::make_shared<ALAssetsGroup>(album.name, type, album.files), &stop);
            // A stopped enumeration gets no closing null.
            if (stop) return;
        }
        enumerationBlock(nullptr, &stop);
    });
}
