#pragma once
// The photo albums, read through the photo library stand-in (yv::PhotoLibrary).
//
// Enumerating asks the user for the permission when it is not determined; a denied or
// restricted permission ends in the failure block with ALAssetsLibraryErrorDomain
// ALAssetsLibraryAccessUserDeniedError. Otherwise the results block hears each group of the
// asked types (the camera roll first) and finally null. Everything comes later, on the main
// queue; a library that is gone by then hears nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/clients/ALAssetsGroup.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"

enum ALAuthorizationStatus : int {
    ALAuthorizationStatusNotDetermined = 0,
    ALAuthorizationStatusRestricted = 1,
    ALAuthorizationStatusDenied = 2,
    ALAuthorizationStatusAuthorized = 3,
};

inline const std::string ALAssetsLibraryErrorDomain = "ALAssetsLibraryErrorDomain";
inline constexpr int64_t ALAssetsLibraryAccessUserDeniedError = -3311;
inline constexpr int64_t ALAssetsLibraryAccessGloballyDeniedError = -3312;

class ALAssetsLibrary : public NSObject {
public:
    static ALAuthorizationStatus authorizationStatus();

    using GroupsEnumerationResultsBlock = std::function<void(const std::shared_ptr<ALAssetsGroup>& group, bool* stop)>;
    using AccessFailureBlock = std::function<void(const NSError& error)>;
    void enumerateGroupsWithTypes(ALAssetsGroupType types, GroupsEnumerationResultsBlock enumerationBlock,
                                  AccessFailureBlock failureBlock);
};
