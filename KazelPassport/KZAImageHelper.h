#pragma once
// Pictures of the account library's resource folder "KazelPassport.bundle" (always the
// double-resolution file, "images/<name>@2x.png").
#include <memory>
#include <string>

class UIImage;

class KZAImageHelper {
public:
    // Nothing when the file is missing.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    // The picture stretched from its middle (caps of half its width and height, truncated).
    static std::shared_ptr<UIImage> stretchableImageNamed(const std::string& name);
    // The path of a file in the resource folder.
    static std::string bundlePath(const std::string& relative);
};
