#pragma once
// The device's photo albums stand-in: picture files (JPEG or PNG) in the sandbox folder Media/.
// The camera roll is Media/DCIM/; each folder under Media/Albums/ is an album named after the
// folder. The first time the library is read and Media/ does not exist yet, it is filled with a
// few generated demo pictures (six in the camera roll, two in the album "悠维"). Pictures are
// listed in file-name order. The permission and whether the library can be offered are
// scriptable; defaults come from the configuration. Main thread, except albums(), which any
// thread may call.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clients/PrivacyPermission.h"

namespace yv {

class PhotoLibrary {
public:
    static PhotoLibrary& shared();

    PrivacyPermission permission;
    bool available = true;  // the photo-library source of the image picker

    struct Album {
        std::string name;
        bool cameraRoll = false;
        std::string folder;
        std::vector<std::string> files;  // full paths, in file-name order
    };
    // The camera roll's name: the phone's in its Chinese locale (the user reads it in the picker).
    static constexpr const char* kCameraRollName = "相机胶卷";
    // The camera roll first, then the albums by name.
    std::vector<Album> albums();

    static std::string folder();  // <sandbox>/Media
    static std::string cameraRollFolder();
    static std::string albumsFolder();

    // Back to the configuration's defaults (the files stay where they are: each test has its
    // own sandbox).
    void resetForTesting();

private:
    PhotoLibrary();
    // The permission as the configuration sets it.
    void applyConfiguration();
    void fillWithDemoPicturesOnce();
    std::mutex mu_;
};

}  // namespace yv
