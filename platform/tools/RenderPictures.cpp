// yv-render-pictures <resources> <output>: renders every SVG picture under <resources> at the
// device scale (twice its declared size in points) into "<output>/<folders>/<stem>@2x.png", and
// the pictures that <resources>/rendered-sizes.txt lists at the sizes it gives them into
// "<output>/<folders>/<stem>@<width>x<height>.png": the files a run reads instead of loading
// librsvg (platform/foundation/VectorPictures.h). Only pictures whose rendered file is missing or
// older than the document are rendered again. The build runs it; it exits non-zero, naming them,
// when a picture cannot be rendered or the list names what is not a picture.
//
// yv-render-pictures --size <pixels> <document> <png>: renders one picture into a square of that
// many pixels a side (the application's icon for the desktop, installed beside its SVG document).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/VectorPictures.h"

namespace fs = std::filesystem;

namespace {
// Renders the document at `document` into `target` at width × height pixels (0: twice its
// declared size) unless `target` is at least as new; false, with the reason printed, on failure.
bool renderInto(const fs::path& document, const fs::path& target, int width, int height, int& rendered) {
    std::error_code ec;
    const auto targetTime = fs::last_write_time(target, ec);
    const auto documentTime = fs::last_write_time(document, ec);
    if (ec) {
        std::fprintf(stderr, "yv-render-pictures: %s: no such picture\n", document.c_str());
        return false;
    }
    if (fs::exists(target) && targetTime >= documentTime) return true;
    const auto text = yv::Files::read(document.string());
    const auto size = text ? yv::VectorPictures::declaredSize(*text) : std::nullopt;
    std::string why = text ? "the document declares no size" : "cannot be read";
    std::vector<uint8_t> png;
    if (size) {
        if (width == 0) {
            width = yv::VectorPictures::pixelsFor(size->width, 2);
            height = yv::VectorPictures::pixelsFor(size->height, 2);
        }
        png = yv::VectorPictures::renderPNG(*text, width, height, &why);
    }
    fs::create_directories(target.parent_path(), ec);
    if (png.empty() ||
        !yv::Files::writeAtomically(target.string(),
                                    std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), 0644)) {
        std::fprintf(stderr, "yv-render-pictures: %s: %s\n", document.c_str(),
                     png.empty() ? why.c_str() : "cannot write the picture");
        return false;
    }
    ++rendered;
    return true;
}

int renderOneSquare(const char* pixels, const char* documentPath, const char* pngPath) {
    char* end = nullptr;
    const long side = std::strtol(pixels, &end, 10);
    if (*end || side < 1 || side > 4096) {
        std::fprintf(stderr, "yv-render-pictures: --size takes 1 to 4096 pixels, not %s\n", pixels);
        return 2;
    }
    const auto document = yv::Files::read(documentPath);
    std::string why = "cannot be read";
    std::vector<uint8_t> png;
    if (document) png = yv::VectorPictures::renderPNG(*document, static_cast<int>(side), static_cast<int>(side), &why);
    if (png.empty() || !yv::Files::writeAtomically(
                           pngPath, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), 0644)) {
        std::fprintf(stderr, "yv-render-pictures: %s: %s\n", documentPath,
                     png.empty() ? why.c_str() : "cannot write the picture");
        return 1;
    }
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "--size") return renderOneSquare(argv[2], argv[3], argv[4]);
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: yv-render-pictures <resources> <output>\n"
                     "       yv-render-pictures --size <pixels> <document> <png>\n");
        return 2;
    }
    const fs::path source = argv[1], output = argv[2];
    int rendered = 0, failures = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".svg") continue;
        fs::path relative = fs::relative(it->path(), source);
        relative.replace_extension();
        if (!renderInto(it->path(), output / (relative.string() + "@2x.png"), 0, 0, rendered)) ++failures;
    }
    if (ec) {
        std::fprintf(stderr, "yv-render-pictures: %s: %s\n", source.c_str(), ec.message().c_str());
        return 1;
    }
    const fs::path list = source / yv::VectorPictures::kSizesFile;
    if (fs::exists(list)) {
        const auto text = yv::Files::read(list.string(), 1 << 20);
        std::vector<std::string> errors;
        std::vector<yv::VectorPictures::ListedSize> sizes;
        if (text)
            sizes = yv::VectorPictures::listedSizes(*text, &errors);
        else
            errors.push_back("cannot be read");
        for (const auto& error : errors)
            std::fprintf(stderr, "yv-render-pictures: %s: %s\n", list.c_str(), error.c_str());
        failures += static_cast<int>(errors.size());
        for (const auto& s : sizes) {
            const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
            if (!renderInto(source / (s.picture + ".svg"), output / (s.picture + "@" + size + ".png"), s.width,
                            s.height, rendered))
                ++failures;
        }
    }
    if (rendered) std::printf("yv-render-pictures: %d pictures rendered\n", rendered);
    return failures ? 1 : 0;
}
