/*
 * Turns SVG text into pixels in stages: a small scanner reads the size from the root element, a
 * table of function pointers filled on first use reaches librsvg and Cairo, and the document is
 * drawn stretched to the pixels asked for. PNG output is that same drawing, then encoded through
 * the same table. The path lookups and the list parser work without the library: a caller can ask
 * for an already rendered file first and draw when the answer is empty. The shared state is the
 * table, a flag saying it is filled, and a count of renderings kept per thread.
 */
#include "platform/foundation/VectorPictures.h"

#include <dlfcn.h>
#include <librsvg/rsvg.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/foundation/ProgramFolders.h"

namespace yv::VectorPictures {
namespace {

// Every function of librsvg, Cairo and GLib called here, all looked up through librsvg (which
// brings the others), so that this layer links none of them.
#define YV_RSVG_FUNCTIONS(X)               \
    X(rsvg_handle_new_from_data)           \
    X(rsvg_handle_render_document)         \
    X(g_object_unref)                      \
    X(g_error_free)                        \
    X(cairo_image_surface_create)          \
    X(cairo_image_surface_create_for_data) \
    X(cairo_surface_status)                \
    X(cairo_surface_flush)                 \
    X(cairo_surface_destroy)               \
    X(cairo_surface_write_to_png_stream)   \
    X(cairo_create)                        \
    X(cairo_scale)                         \
    X(cairo_destroy)

struct RsvgFunctions {
// decltype takes the type of each library function without using the function itself, so no symbol
// has to be linked. The leading "::" is needed because the member has the same name as the
// function it points to.
#define YV_RSVG_MEMBER(name) decltype(&::name) name = nullptr;
    YV_RSVG_FUNCTIONS(YV_RSVG_MEMBER)
#undef YV_RSVG_MEMBER
};

// Set once the whole table is filled; it stays false after a failed load. Atomic, since
// libraryLoaded() may read it while another thread is loading.
std::atomic<bool> loaded{false};
// Raised by render() once its arguments and the declared size have passed, before the library is
// fetched, so an attempt that fails later is counted too.
thread_local uint64_t rendersHere = 0;

// The table, the library loaded on the first call (thread-safe), or null with the reason printed
// once when it cannot be loaded.
const RsvgFunctions* rsvgLibrary() {
    static RsvgFunctions f;
    // The initialiser of a static local runs once, and other threads calling meanwhile wait for
    // it, so nobody sees a half-filled table. A failure is kept as well: later calls get null
    // without another try.
    static const RsvgFunctions* table = []() -> const RsvgFunctions* {
        // RTLD_NOW resolves the library's own functions here, so a broken installation fails at
        // this call and not in the middle of a drawing. The handle is not closed, because the
        // table's pointers must stay valid for the rest of the process.
        void* library = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            std::fprintf(stderr, "librsvg: %s\n", dlerror());
            return nullptr;
        }
        bool complete = true;
#define YV_RSVG_LOAD(name)                                               \
    f.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    complete = complete && f.name != nullptr;
        YV_RSVG_FUNCTIONS(YV_RSVG_LOAD)
#undef YV_RSVG_LOAD
        if (!complete) {
            std::fprintf(stderr, "librsvg: the library lacks a function this program needs\n");
            return nullptr;
        }
        loaded = true;
        return &f;
    }();
    return table;
}

// ---------- the root element's size ----------

bool isNameChar(char c) {
    // The cast matters: isalnum is undefined for a negative char, which a byte of a UTF-8 sequence
    // can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.';
}

// Skips the prolog (declaration, comments, processing instructions, doctype, blanks) and returns
// the offset of the root element's "<", or npos.
size_t rootElementStart(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        if (std::isspace(static_cast<unsigned char>(s[i]))) {
            ++i;
            continue;
        }
        if (s[i] != '<') return std::string_view::npos;
        // Tested before the "<!" case, which it would also match: a comment may contain ">", as in
        // "<!-- a > b -->", and must be skipped up to its "-->".
        if (s.substr(i, 4) == "<!--") {
            size_t end = s.find("-->", i + 4);
            if (end == std::string_view::npos) return end;
            i = end + 3;
        } else if (s.substr(i, 2) == "<?" || s.substr(i, 2) == "<!") {
            size_t end = s.find('>', i + 2);
            if (end == std::string_view::npos) return end;
            i = end + 1;
        } else {
            return i;
        }
    }
    return std::string_view::npos;
}

// A length in points: a number followed by nothing or "px".
std::optional<double> points(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    if (text.ends_with("px")) text.remove_suffix(2);
    if (text.empty() || text.size() > 32) return std::nullopt;
    // strtod needs a terminated string, which a view into the document is not.
    std::string copy(text);
    char* end = nullptr;
    double v = std::strtod(copy.c_str(), &end);
    // The number must use up the whole text, so "24" and "24px" give 24 while "50%" and "2em" give
    // nothing.
    if (end != copy.c_str() + copy.size() || !std::isfinite(v) || v <= 0 || v > 10000) return std::nullopt;
    return v;
}

// Reads the four numbers of a viewBox, parted by blanks or commas, and keeps the last two: "0 0 24
// 16" gives 24 × 16. The first two must be present but do not affect the size.
std::optional<Size> viewBoxSize(std::string_view text) {
    std::string copy(text.substr(0, 128));
    double v[4];
    const char* p = copy.c_str();
    for (double& x : v) {
        while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        char* end = nullptr;
        x = std::strtod(p, &end);
        if (end == p || !std::isfinite(x)) return std::nullopt;
        p = end;
    }
    if (v[2] <= 0 || v[3] <= 0 || v[2] > 10000 || v[3] > 10000) return std::nullopt;
    return Size{v[2], v[3]};
}
}  // namespace

std::optional<Size> declaredSize(std::string_view svg) {
    const size_t start = rootElementStart(svg);
    // The character after "<svg" must not continue the name, or an element such as "<svgfoo" would
    // pass for the root.
    if (start == std::string_view::npos || svg.substr(start, 4) != "<svg" || start + 4 >= svg.size() ||
        isNameChar(svg[start + 4]))
        return std::nullopt;
    std::optional<double> width, height;
    std::optional<Size> box;
    size_t i = start + 4;
    while (i < svg.size()) {
        while (i < svg.size() && std::isspace(static_cast<unsigned char>(svg[i]))) ++i;
        if (i >= svg.size() || svg[i] == '>' || svg[i] == '/') break;
        const size_t nameStart = i;
        while (i < svg.size() && isNameChar(svg[i])) ++i;
        const std::string_view name = svg.substr(nameStart, i - nameStart);
        while (i < svg.size() && std::isspace(static_cast<unsigned char>(svg[i]))) ++i;
        // A malformed attribute ends the search with no size at all, whereas a well-formed width
        // or height with an unusable value merely counts as absent, leaving the viewBox to supply
        // it.
        if (name.empty() || i >= svg.size() || svg[i] != '=') return std::nullopt;
        ++i;
        while (i < svg.size() && std::isspace(static_cast<unsigned char>(svg[i]))) ++i;
        if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) return std::nullopt;
        const char quote = svg[i++];
        const size_t valueEnd = svg.find(quote, i);
        if (valueEnd == std::string_view::npos) return std::nullopt;
        const std::string_view value = svg.substr(i, valueEnd - i);
        // Continuing after the closing quote keeps a ">" or "/" inside a value from being taken
        // for the end of the tag.
        i = valueEnd + 1;
        if (name == "width")
            width = points(value);
        else if (name == "height")
            height = points(value);
        else if (name == "viewBox")
            box = viewBoxSize(value);
    }
    if (width && height) return Size{*width, *height};
    // A side that is missing comes from the viewBox by itself: width="24" with viewBox="0 0 48 32"
    // gives 24 × 32. The ratio is not used to work out the missing side.
    if (box) return Size{width ? *width : box->width, height ? *height : box->height};
    return std::nullopt;
}

int pixelsFor(double pointsValue, double scale) {
    const double px = std::round(pointsValue * scale);
    if (!std::isfinite(px) || px < 1) return 1;
    // One past the limit stands for every larger size, which avoids converting a huge double to
    // int and still makes render() refuse it: 9000 points at scale 2 are 18000 pixels and come
    // back as 16385.
    return px > kMaxSide ? kMaxSide + 1 : static_cast<int>(px);
}

bool render(std::string_view svg, int width, int height, uint32_t* pixels, int strideBytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Both limits apply: 16384 × 1024 is exactly kMaxPixels and passes, 16384 × 1025 does not. The
    // sides are checked first, so width * 4 cannot overflow.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels ||
        strideBytes < width * 4 || !pixels)
        return fail("the picture is larger than a picture may be");
    const auto size = declaredSize(svg);
    if (!size) return fail("the document declares no size");
    ++rendersHere;
    const RsvgFunctions* f = rsvgLibrary();
    if (!f) return fail("librsvg could not be loaded");
    GError* gerror = nullptr;
    RsvgHandle* handle = f->rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &gerror);
    if (!handle) {
        // The message is copied before the GError that owns it is freed.
        std::string why = gerror && gerror->message ? gerror->message : "the document cannot be read";
        if (gerror) f->g_error_free(gerror);
        return fail(why);
    }
    // The surface draws straight into the caller's memory and does not own it. Cairo reports a
    // failure, such as a stride it does not accept, through the surface's status and not by a null
    // pointer.
    cairo_surface_t* surface = f->cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                      CAIRO_FORMAT_ARGB32, width, height, strideBytes);
    bool ok = f->cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_t* cr = f->cairo_create(surface);
        // The declared size stretched to the pixels, each side on its own.
        f->cairo_scale(cr, width / size->width, height / size->height);
        // The viewport is in the document's units because the scale above already maps them to
        // pixels: for 24 × 16 drawn at 48 × 48 the factors are 2 and 3. Giving it in pixels would
        // scale the picture twice.
        const RsvgRectangle viewport{0, 0, size->width, size->height};
        ok = f->rsvg_handle_render_document(handle, cr, &viewport, &gerror);
        f->cairo_destroy(cr);
        // Makes sure that all drawing has reached the pixels before the surface goes and the
        // caller reads them.
        f->cairo_surface_flush(surface);
    }
    f->cairo_surface_destroy(surface);
    f->g_object_unref(handle);
    if (!ok) {
        std::string why = gerror && gerror->message ? gerror->message : "the document cannot be drawn";
        if (gerror) f->g_error_free(gerror);
        return fail(why);
    }
    return true;
}

std::vector<uint8_t> renderPNG(std::string_view svg, int width, int height, std::string* error) {
    // The same limits as in render(), checked here too because the buffer is allocated before
    // render() gets to run.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels) {
        if (error) *error = "the picture is larger than a picture may be";
        return {};
    }
    std::vector<uint32_t> pixels(size_t(width) * height, 0);
    if (!render(svg, width, height, pixels.data(), width * 4, error)) return {};
    // Not null here: render() has just succeeded with this same table.
    const RsvgFunctions* f = rsvgLibrary();
    std::vector<uint8_t> out;
    cairo_surface_t* surface = f->cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                      CAIRO_FORMAT_ARGB32, width, height, width * 4);
    // Cairo hands over the PNG in pieces; each is added to the vector passed as the closure. The
    // lambda captures nothing, so it can serve as a C function pointer.
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (f->cairo_surface_write_to_png_stream(surface, append, &out) != CAIRO_STATUS_SUCCESS) {
        // Pieces may have arrived before the failure, and an empty result is how callers recognise
        // one.
        out.clear();
        if (error) *error = "the picture cannot be written as PNG";
    }
    f->cairo_surface_destroy(surface);
    return out;
}

std::string renderedFolder() { return ProgramFolders::current().renderedPictures; }

namespace {
// The build's file "<rendered>/<folders>/<stem><suffix>" for "<resources>/<folders>/<stem>.svg"
// (or a link to it) when it is at least as new as the document; else empty.
std::string renderedFileWith(const std::string& linkedPath, const std::string& suffix) {
    namespace fs = std::filesystem;
    const ProgramFolders& program = ProgramFolders::current();
    const std::string& folder = program.renderedPictures;
    if (folder.empty() || program.resources.empty()) return {};
    const std::string resources = program.resources + "/";
    std::string svgPath = linkedPath;
    // A path already under the resources folder is used as written; the file system is asked to
    // resolve links just for the others. If that fails, the path stays as it was and the next
    // check turns it away.
    if (!svgPath.starts_with(resources)) {
        std::error_code ec;
        const auto real = fs::canonical(linkedPath, ec);
        if (!ec) svgPath = real.string();
    }
    if (!svgPath.starts_with(resources) || !svgPath.ends_with(".svg")) return {};
    const std::string relative = svgPath.substr(resources.size(), svgPath.size() - resources.size() - 4);
    if (relative.empty() || relative.find("..") != std::string::npos) return {};
    const std::string rendered = folder + "/" + relative + suffix;
    std::error_code ec;
    const auto renderedTime = fs::last_write_time(rendered, ec);
    // A picture that was not rendered at this size ends here, as its file has no time to read.
    if (ec) return {};
    const auto documentTime = fs::last_write_time(svgPath, ec);
    // Equal times count as up to date; a document changed after the build makes the caller draw
    // from it again.
    if (ec || renderedTime < documentTime) return {};
    return rendered;
}
}  // namespace

std::string renderedFileFor(const std::string& svgPath) { return renderedFileWith(svgPath, "@2x.png"); }

std::string renderedFileFor(const std::string& svgPath, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};
    return renderedFileWith(svgPath, "@" + std::to_string(width) + "x" + std::to_string(height) + ".png");
}

std::vector<ListedSize> listedSizes(std::string_view text, std::vector<std::string>* errors) {
    std::vector<ListedSize> sizes;
    size_t lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file.
        ++lineNumber;
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        while (!line.empty() && blank(line.front())) line.remove_prefix(1);
        while (!line.empty() && blank(line.back())) line.remove_suffix(1);
        if (line.empty()) continue;
        const size_t gap = line.find_first_of(" \t");
        std::string_view picture = line.substr(0, gap), size = gap == std::string_view::npos ? "" : line.substr(gap);
        while (!size.empty() && blank(size.front())) size.remove_prefix(1);
        ListedSize listed{std::string(picture)};
        // Looked for in the size part alone, since a picture's name may hold an "x" too. In
        // "48x32x2" the second number would be "32x2", which is refused.
        const size_t x = size.find('x');
        const auto number = [](std::string_view digits, int& out) {
            // Five digits at most keep the sum within an int; the range check below then cuts it
            // to kMaxSide.
            if (digits.empty() || digits.size() > 5) return false;
            out = 0;
            for (char c : digits) {
                if (c < '0' || c > '9') return false;
                out = out * 10 + (c - '0');
            }
            return out > 0 && out <= kMaxSide;
        };
        const bool sane = !picture.empty() && picture.find("..") == std::string_view::npos &&
                          !picture.starts_with('/') && x != std::string_view::npos &&
                          number(size.substr(0, x), listed.width) && number(size.substr(x + 1), listed.height) &&
                          int64_t(listed.width) * listed.height <= kMaxPixels;
        if (!sane) {
            if (errors) errors->push_back("line " + std::to_string(lineNumber) + ": " + std::string(line));
            continue;
        }
        sizes.push_back(std::move(listed));
    }
    return sizes;
}

// Reads the flag without going through rsvgLibrary(), so asking does not itself load the library.
bool libraryLoaded() { return loaded; }

uint64_t rendersOnThisThread() { return rendersHere; }

}  // namespace yv::VectorPictures
