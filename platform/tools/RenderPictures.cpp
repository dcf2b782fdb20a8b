// yv-render-pictures <resources> <output>: renders every SVG picture under <resources> at the
// device scale (twice its declared size in points) into "<output>/<folders>/<stem>@2x.png", the
// files a run at that scale reads instead of loading librsvg (platform/foundation/VectorPictures.h).
// Only pictures whose rendered file is missing or older than the document are rendered again.
// The build runs it; it exits non-zero, naming them, when a picture cannot be rendered.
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
        const fs::path target = output / (relative.string() + "@2x.png");
        std::error_code timeError;
        const auto targetTime = fs::last_write_time(target, timeError);
        if (!timeError && targetTime >= fs::last_write_time(it->path())) continue;
        const auto document = yv::Files::read(it->path().string());
        const auto size = document ? yv::VectorPictures::declaredSize(*document) : std::nullopt;
        std::string why = document ? "the document declares no size" : "cannot be read";
        std::vector<uint8_t> png;
        if (size)
            png = yv::VectorPictures::renderPNG(*document, yv::VectorPictures::pixelsFor(size->width, 2),
                                                yv::VectorPictures::pixelsFor(size->height, 2), &why);
        fs::create_directories(target.parent_path(), ec);
        if (png.empty() ||
            !yv::Files::writeAtomically(
                target.string(), std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), 0644)) {
            std::fprintf(stderr, "yv-render-pictures: %s: %s\n", it->path().c_str(),
                         png.empty() ? why.c_str() : "cannot write the picture");
            ++failures;
            continue;
        }
        ++rendered;
    }
    if (ec) {
        std::fprintf(stderr, "yv-render-pictures: %s: %s\n", source.c_str(), ec.message().c_str());
        return 1;
    }
    if (rendered) std::printf("yv-render-pictures: %d pictures rendered\n", rendered);
    return failures ? 1 : 0;
}
