#include "tests/support/HostileAnswers.h"

#include <zlib.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {
std::string hostileHead(const std::string& contentType, const std::string& framing) {
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\n" + framing + "Connection: close\r\n\r\n";
}

// Deflates `count` zero bytes with `flush`, appending what comes out.
void deflateZeros(z_stream& z, uint64_t count, int flush, std::string& out) {
    static const std::vector<uint8_t> zeros(1 << 16);
    uint8_t buffer[1 << 16];
    do {
        const size_t now = static_cast<size_t>(std::min<uint64_t>(count, zeros.size()));
        count -= now;
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = static_cast<uInt>(now);
        const int mode = count == 0 ? flush : Z_NO_FLUSH;
        do {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            deflate(&z, mode);
            out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
        } while (z.avail_out == 0);
    } while (count > 0);
}

void appendBigEndian(std::string& out, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out += static_cast<char>(v >> shift & 0xFF);
}

void appendPNGChunk(std::string& out, const char* type, const std::string& data) {
    appendBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    appendBigEndian(out, static_cast<uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}
}  // namespace

namespace testenv {

TestServer::Handler hugeDeclaredBody(uint64_t bytes, const std::string& contentType) {
    return [bytes, contentType](const TestServer::Request&) {
        auto sent = std::make_shared<uint64_t>(0);
        return TestServer::Reply::streamed(
            hostileHead(contentType, "Content-Length: " + std::to_string(bytes) + "\r\n"),
            [bytes, sent](std::string& next) {
                if (*sent >= bytes) return false;
                const size_t now = static_cast<size_t>(std::min<uint64_t>(bytes - *sent, 1 << 16));
                next.assign(now, '\0');
                *sent += now;
                return true;
            });
    };
}

TestServer::Handler gzipBomb(uint64_t decodedBytes, const std::string& contentType) {
    return [decodedBytes, contentType](const TestServer::Request&) {
        struct Bomb {
            z_stream z{};
            uint64_t left = 0;
            bool finished = false;
            ~Bomb() { deflateEnd(&z); }
        };
        auto bomb = std::make_shared<Bomb>();
        bomb->left = decodedBytes;
        if (deflateInit2(&bomb->z, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::runtime_error("deflateInit2");
        return TestServer::Reply::streamed(
            hostileHead(contentType, "Content-Encoding: gzip\r\n"), [bomb](std::string& next) {
                if (bomb->finished) return false;
                // A megabyte of zeros at a time comes out as about a kilobyte.
                const uint64_t now = std::min<uint64_t>(bomb->left, 1 << 20);
                bomb->left -= now;
                bomb->finished = bomb->left == 0;
                deflateZeros(bomb->z, now, bomb->finished ? Z_FINISH : Z_SYNC_FLUSH, next);
                return true;
            });
    };
}

TestServer::Handler endlessChunkedBody(const std::string& contentType) {
    return [contentType](const TestServer::Request&) {
        return TestServer::Reply::streamed(hostileHead(contentType, "Transfer-Encoding: chunked\r\n"),
                                           [](std::string& next) {
                                               next = "10000\r\n" + std::string(1 << 16, 'x') + "\r\n";
                                               return true;
                                           });
    };
}

TestServer::Handler foldedHead(size_t fields, size_t foldedLines) {
    return [fields, foldedLines](const TestServer::Request&) {
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 5\r\nConnection: close\r\n";
        head.reserve(head.size() + 4 * (fields + foldedLines) + 8);
        for (size_t i = 0; i < fields; ++i) head += "a:\r\n";
        for (size_t i = 0; i < foldedLines; ++i) head += "\tc\r\n";
        return TestServer::Reply::rawBytes(head + "\r\n<ok/>");
    };
}

namespace {
std::string hostileRepeat(const std::string& unit, size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (size_t i = 0; i < times; ++i) out += unit;
    return out;
}
}  // namespace

std::string deeplyNestedPage(size_t levels) { return hostileRepeat("<div class=x>", levels) + "最深处"; }

std::string unclosedElementsPage(size_t bytes) { return hostileRepeat("<div><span><b>", bytes / 14) + "最深处"; }

std::string unreadableStylePage() {
    return "<html><head><style>@media (,max-width:200px){p{margin:0}}</style></head><body><p>正文</p></body></html>";
}

std::string nestedTablesPage(size_t levels) {
    return hostileRepeat("<table><tr><td>", levels) + "最深处" + hostileRepeat("</td></tr></table>", levels);
}

std::string styleRuleFloodPage() {
    std::string page = "<style>";
    for (int i = 0; i < 100000; ++i) page += ".c" + std::to_string(i) + " p{margin:0}";
    return page + "</style>" + hostileRepeat("<div><p>段落</p></div>", 2000);
}

std::string parseErrorFloodPage() { return hostileRepeat("<div>", 250) + hostileRepeat("<body>", 60000) + "最深处"; }

std::string transparentPNG(uint32_t width, uint32_t height) {
    // Rows of a filter byte and four bytes a pixel, all zero.
    const uint64_t raw = uint64_t(height) * (1 + uint64_t(width) * 4);
    constexpr uint64_t kBlock = 1 << 20;
    z_stream z{};
    deflateInit(&z, 9);
    std::string stream;
    uint64_t done = 0;
    if (raw >= 3 * kBlock) {
        // After a full flush the compressor starts afresh, so every block of zeros comes out the
        // same: two are compressed, the second repeated for the others.
        std::string first, second;
        deflateZeros(z, kBlock, Z_FULL_FLUSH, first);
        deflateZeros(z, kBlock, Z_FULL_FLUSH, second);
        if (first.size() == second.size() + 2 && first.compare(2, std::string::npos, second) == 0) {
            const uint64_t blocks = raw / kBlock;
            stream = first;
            for (uint64_t i = 1; i < blocks; ++i) stream += second;
            done = blocks * kBlock;
            std::string tail;
            deflateZeros(z, raw - done, Z_FINISH, tail);
            stream += tail;
            // The checksum at the end is of the zeros the compressor saw: the whole picture's is
            // 1 for the sum and the count for the second half.
            stream.resize(stream.size() - 4);
            appendBigEndian(stream, static_cast<uint32_t>((raw % 65521) << 16 | 1));
        } else {
            stream = first + second;
            done = 2 * kBlock;
        }
    }
    if (done < raw || stream.empty()) deflateZeros(z, raw - done, Z_FINISH, stream);
    deflateEnd(&z);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, no interlacing
    appendPNGChunk(png, "IHDR", header);
    appendPNGChunk(png, "IDAT", stream);
    appendPNGChunk(png, "IEND", "");
    return png;
}

std::string jpegClaiming(const std::string& jpeg, uint16_t width, uint16_t height) {
    std::string out = jpeg;
    size_t at = 2;
    while (at + 9 < out.size() && static_cast<unsigned char>(out[at]) == 0xFF) {
        const auto code = static_cast<unsigned char>(out[at + 1]);
        const size_t length =
            size_t(static_cast<unsigned char>(out[at + 2])) << 8 | static_cast<unsigned char>(out[at + 3]);
        if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
            out[at + 5] = static_cast<char>(height >> 8);
            out[at + 6] = static_cast<char>(height & 0xFF);
            out[at + 7] = static_cast<char>(width >> 8);
            out[at + 8] = static_cast<char>(width & 0xFF);
            return out;
        }
        at += 2 + length;
    }
    throw std::runtime_error("no frame header in the JPEG");
}

std::optional<uint64_t> PeakMemory::statusBytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(prefix, 0) != 0) continue;
        std::istringstream values(line.substr(prefix.size()));
        uint64_t kilobytes = 0;
        if (values >> kilobytes) return kilobytes * 1024;
    }
    return std::nullopt;
}

namespace {
// Which sanitizer this build runs under: GCC names them by macro, clang by feature.
#if !defined(__has_feature)
#define YV_HAS_FEATURE(x) 0
#else
#define YV_HAS_FEATURE(x) __has_feature(x)
#endif
#if defined(__SANITIZE_THREAD__) || YV_HAS_FEATURE(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#if defined(__SANITIZE_ADDRESS__) || YV_HAS_FEATURE(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#undef YV_HAS_FEATURE
}  // namespace

bool underAddressSanitizer() { return kAddressSanitizer; }

bool underThreadSanitizer() { return kThreadSanitizer; }

uint64_t PeakMemory::budget(uint64_t bytes) {
    // ThreadSanitizer's shadow counts some four bytes beside every byte touched.
    if (kThreadSanitizer) return bytes * 5;
    // AddressSanitizer's shadow is an eighth, but it puts red zones around every block and keeps
    // up to 256 MiB of freed blocks resident in its quarantine.
    if (kAddressSanitizer) return bytes + bytes / 2 + (256ull << 20);
    return bytes;
}

bool PeakMemory::reset() {
    // "5" resets the peak resident size to the present one (Linux 4.0 and later).
    bool cleared = false;
    if (std::ofstream refs("/proc/self/clear_refs"); refs) {
        refs << "5";
        refs.flush();
        cleared = refs.good();
    }
    idle_ = statusBytes("VmRSS").value_or(0);
    return cleared;
}

uint64_t PeakMemory::growth() const {
    const uint64_t peak = statusBytes("VmHWM").value_or(0);
    return peak > idle_ ? peak - idle_ : 0;
}

}  // namespace testenv
