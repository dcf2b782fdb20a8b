#pragma once
// Pictures: named resources, decoded PNG/JPEG bytes, or pixels made by code. Pixels are kept
// as premultiplied ARGB32 (the Cairo image format); size is in points (pixels / scale).
// A missing resource or undecodable bytes give a null image, never a broken one.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.h"

enum class UIImageOrientation { Up = 0, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

class UIImage {
public:
    // Looks for "<name>@2x.png", "<name>.png", then the name as given (with its own extension)
    // under the resources folder. Loaded images are cached by name.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    static std::shared_ptr<UIImage> imageWithData(const std::vector<uint8_t>& bytes, double scale = 1);
    static std::shared_ptr<UIImage> imageWithData(const std::string& bytes, double scale = 1);
    static std::shared_ptr<UIImage> imageWithPixels(int pixelWidth, int pixelHeight, std::vector<uint32_t> argb,
                                                    double scale = 1,
                                                    UIImageOrientation orientation = UIImageOrientation::Up);
    // Clears the imageNamed cache (tests).
    static void clearNamedCache();

    CGSize size() const;  // in points, after orientation (Left/Right swap width and height)
    double scale() const { return scale_; }
    UIImageOrientation imageOrientation() const { return orientation_; }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    const std::vector<uint32_t>& pixels() const { return pixels_; }
    const std::string& name() const { return name_; }

    // Stretchable images: the caps keep their size, the middle stretches.
    std::shared_ptr<UIImage> stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const;
    std::shared_ptr<UIImage> resizableImageWithCapInsets(const UIEdgeInsets& insets) const;
    const UIEdgeInsets& capInsets() const { return capInsets_; }
    bool isResizable() const { return resizable_; }

    std::vector<uint8_t> pngData() const;
    // quality 0..1
    std::vector<uint8_t> jpegData(double quality) const;

    UIImage(int w, int h, std::vector<uint32_t> argb, double scale, UIImageOrientation o, std::string name = {});

private:
    int width_, height_;
    std::vector<uint32_t> pixels_;
    double scale_;
    UIImageOrientation orientation_;
    std::string name_;
    UIEdgeInsets capInsets_{};
    bool resizable_ = false;
};

using UIImageRef = std::shared_ptr<UIImage>;
