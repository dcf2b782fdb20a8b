// A page helper a page has taken over, for the tests: it speaks the page helper's bytes (a 32-bit
// length, then the request; the answer back the same way) and lays pages out with a real
// HTMLPageEngine, but answers a page whose HTML holds "hostile-shape:NAME;" with the hostile
// answer NAME instead (HostileAnswerShapes below). Started by the web view in yv-page-helper's
// place (HTMLPageProcess::setHelperProgram); it takes the same arguments and ignores all but --fd.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>

#include "platform/graphics/HTMLPageEngine.h"
#include "platform/graphics/HTMLWire.h"
#include "platform/net/URLComponents.h"

namespace {
int gChannel = 3;

bool writeAll(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(gChannel, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool readAll(char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(gChannel, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// An answer as it is sent: its length word, then its bytes.
void send(uint32_t length, std::string_view bytes) {
    if (!writeAll(reinterpret_cast<const char*>(&length), sizeof length) || !writeAll(bytes.data(), bytes.size()))
        ::_exit(0);
}
void send(const std::string& bytes) { send(static_cast<uint32_t>(bytes.size()), bytes); }

// `count` copies of `piece` after the length word and `head`, written as they go (an answer far
// larger than this process would want to hold).
void sendRepeated(uint64_t length, const std::string& head, const std::string& piece, uint64_t count,
                  const std::string& tail = "") {
    send(static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX)), head);
    std::string block;
    for (int i = 0; i < 4096; ++i) block += piece;
    for (uint64_t left = count; left > 0;) {
        const uint64_t n = std::min<uint64_t>(left, 4096);
        if (!writeAll(block.data(), n * piece.size())) ::_exit(0);
        left -= n;
    }
    if (!writeAll(tail.data(), tail.size())) ::_exit(0);
}

using yv::htmlwire::Writer;

// The fields of a snapshot up to its display list, each shape changing one of them.
struct Snapshot {
    uint32_t version = yv::htmlwire::kVersion;
    uint8_t failureFlag = 0;
    std::string title = "恶意", baseURL = "http://127.0.0.1/hostile";
    double height = 480, width = 320, contentHeight = 480;
    std::string text = "恶意";
    std::function<void(Writer&)> resources = [](Writer& w) { w.put<uint32_t>(0); };
    std::function<void(Writer&)> links = [](Writer& w) { w.put<uint32_t>(0); };
    // The display list: its items and strings.
    std::function<void(Writer&)> list = [](Writer& w) {
        w.put<uint32_t>(0);
        w.put<uint32_t>(0);
    };

    std::string head() const {
        std::string out;
        Writer w(out);
        w.put<uint32_t>(version);
        w.put<uint8_t>(0);  // described
        w.put<uint8_t>(failureFlag);
        w.putString("");
        w.putString(title);
        w.putString(baseURL);
        resources(w);
        for (double v : {height, width, contentHeight, contentHeight, contentHeight}) w.put<double>(v);
        w.putString(text);
        links(w);
        w.put<uint32_t>(0);  // frames
        return out;
    }
    std::string bytes() const {
        std::string out = head();
        Writer w(out);
        list(w);
        return out;
    }
};

// One display list item, field by field.
void putItem(Writer& w, uint8_t op, float x, float y, float width, float height, float a = 0, uint32_t string = 0) {
    w.put<uint8_t>(op);
    w.put<uint8_t>(0);
    w.put<uint32_t>(0x336699FF);
    w.put<uint32_t>(string);
    for (float v : {x, y, width, height, a, 0.0f}) w.put<float>(v);
}
constexpr uint8_t kSave = 0, kFillRect = 4, kText = 8;
constexpr size_t kItemBytes = 34;

// Answers the page with its shape; false when the shape is not one.
bool answerHostile(const std::string& shape, const std::string& honest) {
    Snapshot s;
    if (shape == "empty-strings-64m" || shape == "empty-strings-11m") {
        // Strings without end, each an empty one: 64 M of them are 256 MiB; 11 M fit in the
        // bytes an answer may have.
        const uint64_t count = shape == "empty-strings-64m" ? 64ull << 20 : 11ull << 20;
        std::string head = s.head();
        Writer w(head);
        w.put<uint32_t>(0);
        w.put<uint32_t>(static_cast<uint32_t>(count));
        sendRepeated(head.size() + count * 4, head, std::string(4, '\0'), count);
    } else if (shape == "links-1m") {
        std::string link;
        Writer lw(link);
        lw.putString("");
        lw.putString("");
        for (int i = 0; i < 4; ++i) lw.put<double>(0);
        lw.put<uint32_t>(0);
        const uint64_t count = 1u << 20;
        std::string head = s.head();
        head.resize(head.size() - 8);  // its link count and frame count, written again
        Writer w(head);
        w.put<uint32_t>(static_cast<uint32_t>(count));
        std::string tail;
        Writer t(tail);
        t.put<uint32_t>(0);  // frames
        t.put<uint32_t>(0);  // items
        t.put<uint32_t>(0);  // strings
        sendRepeated(head.size() + count * link.size() + tail.size(), head, link, count, tail);
    } else if (shape == "items-1m" || shape == "saves-400k" || shape == "rects-400k") {
        const uint64_t count = shape == "items-1m" ? 1u << 20 : 400000;
        std::string item;
        Writer iw(item);
        if (shape == "saves-400k") {
            putItem(iw, kSave, 0, 0, 0, 0);
        } else {
            putItem(iw, kFillRect, 0, 0, 320, 480);
        }
        std::string head = s.head();
        Writer w(head);
        w.put<uint32_t>(static_cast<uint32_t>(count));
        std::string tail(4, '\0');  // no strings
        sendRepeated(head.size() + count * kItemBytes + tail.size(), head, item, count, tail);
    } else if (shape == "text-64mb") {
        const uint64_t characters = (64ull << 20) / 3, bytes = characters * 3;
        std::string head = s.head();
        head.resize(head.size() - (4 + s.text.size()) - 8);
        Writer w(head);
        w.put<uint32_t>(static_cast<uint32_t>(bytes));
        std::string tail(16, '\0');  // links, frames, items, strings
        sendRepeated(head.size() + bytes + tail.size(), head, "字", characters, tail);
    } else if (shape == "title-9mb") {
        s.title = std::string(9u << 20, 'a');
        send(s.bytes());
    } else if (shape == "content-1e308") {
        s.contentHeight = 1e308;
        send(s.bytes());
    } else if (shape == "height-nan") {
        s.height = std::numeric_limits<double>::quiet_NaN();
        send(s.bytes());
    } else if (shape == "link-infinite") {
        s.links = [](Writer& w) {
            w.put<uint32_t>(1);
            w.putString("http://127.0.0.1/elsewhere");
            w.putString("链接");
            for (double v : {0.0, 0.0, std::numeric_limits<double>::infinity(), 20.0}) w.put<double>(v);
            w.put<uint32_t>(0);
        };
        send(s.bytes());
    } else if (shape == "item-nan") {
        s.list = [](Writer& w) {
            w.put<uint32_t>(1);
            putItem(w, kFillRect, std::numeric_limits<float>::quiet_NaN(), 0, 320, 480);
            w.put<uint32_t>(0);
        };
        send(s.bytes());
    } else if (shape == "font-huge") {
        s.list = [](Writer& w) {
            w.put<uint32_t>(1);
            putItem(w, kText, 0, 0, 320, 480, 1e6f, 0);
            w.put<uint32_t>(1);
            w.putString("字");
        };
        send(s.bytes());
    } else if (shape == "resources-1m") {
        const uint64_t count = 1u << 20;
        std::string head = s.head();
        const std::string after = head.substr(head.size() - (5 * 8 + 4 + s.text.size() + 8));
        head.resize(head.size() - after.size() - 4);
        Writer w(head);
        w.put<uint32_t>(static_cast<uint32_t>(count));
        std::string resource(1, '\1');  // a picture
        resource += std::string(4, '\0');
        std::string tail = after + std::string(8, '\0');
        sendRepeated(head.size() + count * resource.size() + tail.size(), head, resource, count, tail);
    } else if (shape == "flag-7") {
        s.failureFlag = 7;
        send(s.bytes());
    } else if (shape == "version-other") {
        s.version = yv::htmlwire::kVersion + 1;
        send(s.bytes());
    } else if (shape == "stops") {
        // Half of an honest answer, then nothing more, the socket left open.
        send(static_cast<uint32_t>(honest.size()), std::string_view(honest).substr(0, honest.size() / 2));
        for (;;) ::pause();
    } else if (shape == "longer-than-it-says") {
        send(static_cast<uint32_t>(honest.size() - 16), honest);
    } else if (shape == "says-4gib") {
        send(UINT32_MAX, honest);
    } else if (shape == "never-ends") {
        send(yv::htmlwire::Caps::kAnswerBytes, "");
        const std::string zeros(1u << 20, '\0');
        while (writeAll(zeros.data(), zeros.size())) {
        }
        ::_exit(0);
    } else {
        return false;
    }
    return true;
}

std::string shapeOf(std::string_view request) {
    constexpr std::string_view kMarker = "hostile-shape:";
    const size_t at = request.find(kMarker);
    if (at == std::string_view::npos) return {};
    const size_t end = request.find(';', at);
    if (end == std::string_view::npos) return {};
    return std::string(request.substr(at + kMarker.size(), end - at - kMarker.size()));
}
}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--fd=", 5) == 0) gChannel = std::atoi(argv[i] + 5);
    ::signal(SIGPIPE, SIG_IGN);
    yv::HTMLPageEngine engine(yv::URLComponents::resolveInPage);
    std::string request;
    for (;;) {
        uint32_t size = 0;
        if (!readAll(reinterpret_cast<char*>(&size), sizeof size)) return 0;
        request.resize(size);
        if (!readAll(request.data(), size)) return 0;
        const std::string honest = engine.handle(request);
        const std::string shape = shapeOf(request);
        if (shape.empty() || honest.empty() || !answerHostile(shape, honest)) send(honest);
    }
}
