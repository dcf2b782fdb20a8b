#include "platform/graphics/HTMLPageEngine.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/HTMLWire.h"

namespace yv {
namespace {
constexpr uint32_t kRequestMagic = 0x47505659;  // "YVPG"
enum class Command : uint8_t {
    Open = 'O',
    StyleSheet = 'S',
    ImageSize = 'I',
    Frame = 'F',
    Close = 'C',
    Describe = 'D'
};

// What a snapshot may hold at most, whatever its bytes say (counts are checked against the bytes
// left too).
constexpr uint32_t kMaxItems = 1u << 24;

void putRect(htmlwire::Writer& w, const CGRect& r) {
    for (double v : {r.origin.x, r.origin.y, r.size.width, r.size.height}) w.put<double>(v);
}

CGRect getRect(htmlwire::Reader& r) {
    double v[4];
    for (double& x : v) {
        x = r.get<double>();
        if (!std::isfinite(x)) x = 0;
    }
    return CGRectMake(v[0], v[1], v[2], v[3]);
}

double finite(double v) { return std::isfinite(v) ? v : 0; }
}  // namespace

// ---- snapshots ----

void HTMLPageSnapshot::serialize(std::string& out) const {
    htmlwire::Writer w(out);
    w.put<uint8_t>(static_cast<uint8_t>(status));
    w.put<uint8_t>(failure ? 1 : 0);
    w.putString(failure.value_or(""));
    w.putString(title);
    w.putString(baseURL);
    w.put<uint32_t>(static_cast<uint32_t>(resources.size()));
    for (const auto& [kind, url] : resources) {
        w.put<uint8_t>(static_cast<uint8_t>(kind));
        w.putString(url);
    }
    for (double v : {height, contentSize.width, contentSize.height, bodyOffsetHeight, bodyScrollHeight})
        w.put<double>(v);
    w.putString(text);
    w.put<uint32_t>(static_cast<uint32_t>(links.size()));
    for (const auto& link : links) {
        w.putString(link.href);
        w.putString(link.text);
        putRect(w, link.frame);
        w.put<uint32_t>(static_cast<uint32_t>(link.boxes.size()));
        for (const auto& box : link.boxes) putRect(w, box);
    }
    w.put<uint32_t>(static_cast<uint32_t>(frames.size()));
    for (const auto& frame : frames) {
        w.putString(frame.url);
        putRect(w, frame.frame);
    }
    display.serialize(out);
}

std::optional<HTMLPageSnapshot> HTMLPageSnapshot::parse(std::string_view bytes) {
    htmlwire::Reader r(bytes);
    HTMLPageSnapshot s;
    const uint8_t status = r.get<uint8_t>();
    if (status > static_cast<uint8_t>(Status::UnknownDocument)) return std::nullopt;
    s.status = static_cast<Status>(status);
    const bool failed = r.get<uint8_t>() != 0;
    std::string failure = r.getString();
    if (failed) s.failure = std::move(failure);
    s.title = r.getString();
    s.baseURL = r.getString();
    // Each count is checked against the smallest size of what it counts.
    auto count = [&](size_t smallest) {
        const uint32_t n = r.get<uint32_t>();
        if (n > kMaxItems || n > r.left() / smallest) r.fail();
        return r.ok() ? n : 0;
    };
    for (uint32_t i = 0, n = count(5); i < n && r.ok(); ++i) {
        const uint8_t kind = r.get<uint8_t>();
        if (kind > static_cast<uint8_t>(HTMLResourceKind::Frame)) r.fail();
        s.resources.emplace_back(static_cast<HTMLResourceKind>(kind), r.getString());
    }
    s.height = finite(r.get<double>());
    s.contentSize.width = finite(r.get<double>());
    s.contentSize.height = finite(r.get<double>());
    s.bodyOffsetHeight = finite(r.get<double>());
    s.bodyScrollHeight = finite(r.get<double>());
    s.text = r.getString();
    for (uint32_t i = 0, n = count(44); i < n && r.ok(); ++i) {
        HTMLDocument::Link link;
        link.href = r.getString();
        link.text = r.getString();
        link.frame = getRect(r);
        for (uint32_t k = 0, boxes = count(32); k < boxes && r.ok(); ++k) link.boxes.push_back(getRect(r));
        s.links.push_back(std::move(link));
    }
    for (uint32_t i = 0, n = count(36); i < n && r.ok(); ++i) {
        HTMLDocument::Frame frame;
        frame.url = r.getString();
        frame.frame = getRect(r);
        s.frames.push_back(std::move(frame));
    }
    if (!r.ok()) return std::nullopt;
    auto display = HTMLDisplayList::parse(bytes);
    if (!display || !bytes.empty()) return std::nullopt;
    s.display = std::move(*display);
    return s;
}

// ---- requests ----

HTMLPageRequest::HTMLPageRequest(uint64_t page) : page_(page) {
    htmlwire::Writer w(bytes_);
    w.put<uint32_t>(kRequestMagic);
    w.put<uint64_t>(page);
}

void HTMLPageRequest::open(uint64_t doc, const std::string& url, const std::string& html) {
    htmlwire::Writer w(bytes_);
    w.put<uint8_t>(static_cast<uint8_t>(Command::Open));
    w.put<uint64_t>(doc);
    w.putString(url);
    w.putString(html);
}

void HTMLPageRequest::styleSheet(uint64_t doc, const std::string& url, const std::string& css) {
    htmlwire::Writer w(bytes_);
    w.put<uint8_t>(static_cast<uint8_t>(Command::StyleSheet));
    w.put<uint64_t>(doc);
    w.putString(url);
    w.putString(css);
}

void HTMLPageRequest::imageSize(uint64_t doc, const std::string& url, std::optional<CGSize> size) {
    htmlwire::Writer w(bytes_);
    w.put<uint8_t>(static_cast<uint8_t>(Command::ImageSize));
    w.put<uint64_t>(doc);
    w.putString(url);
    w.put<uint8_t>(size ? 1 : 0);
    w.put<double>(size ? size->width : 0);
    w.put<double>(size ? size->height : 0);
}

void HTMLPageRequest::frame(uint64_t doc, const std::string& key, uint64_t frameDoc) {
    htmlwire::Writer w(bytes_);
    w.put<uint8_t>(static_cast<uint8_t>(Command::Frame));
    w.put<uint64_t>(doc);
    w.putString(key);
    w.put<uint64_t>(frameDoc);
}

void HTMLPageRequest::close(uint64_t doc) {
    htmlwire::Writer w(bytes_);
    w.put<uint8_t>(static_cast<uint8_t>(Command::Close));
    w.put<uint64_t>(doc);
}

void HTMLPageRequest::describe(uint64_t doc, CGSize viewport, double width, bool whole) {
    htmlwire::Writer w(bytes_);
    w.put<uint8_t>(static_cast<uint8_t>(Command::Describe));
    w.put<uint64_t>(doc);
    w.put<double>(viewport.width);
    w.put<double>(viewport.height);
    w.put<double>(width);
    w.put<uint8_t>(whole ? 1 : 0);
    describes_ = true;
}

uint64_t HTMLPageRequest::pageOf(std::string_view bytes) {
    htmlwire::Reader r(bytes);
    if (r.get<uint32_t>() != kRequestMagic) return 0;
    const uint64_t page = r.get<uint64_t>();
    return r.ok() ? page : 0;
}

// ---- the engine ----

HTMLPageEngine::HTMLPageEngine(std::function<std::string(const std::string&, const std::string&)> resolveURL)
    : resolveURL_(std::move(resolveURL)) {}

HTMLPageEngine::~HTMLPageEngine() = default;

std::string HTMLPageEngine::handle(std::string_view request) {
    htmlwire::Reader r(request);
    if (r.get<uint32_t>() != kRequestMagic) return {};
    r.get<uint64_t>();  // the page: the helper's to count
    auto document = [&](uint64_t id) -> HTMLDocument* {
        auto it = documents_.find(id);
        return it == documents_.end() ? nullptr : it->second.get();
    };
    while (r.ok() && r.left() > 0) {
        const auto command = static_cast<Command>(r.get<uint8_t>());
        const uint64_t id = r.get<uint64_t>();
        switch (command) {
            case Command::Open: {
                std::string url = r.getString();
                std::string html = r.getString();
                if (!r.ok()) break;
                HTMLDocumentHost host;
                host.resolveURL = resolveURL_;
                documents_[id] = std::make_shared<HTMLDocument>(std::move(html), std::move(url), std::move(host));
                break;
            }
            case Command::StyleSheet: {
                std::string url = r.getString();
                std::string css = r.getString();
                if (auto* doc = document(id); doc && r.ok()) doc->setStyleSheet(url, std::move(css));
                break;
            }
            case Command::ImageSize: {
                std::string url = r.getString();
                const bool arrived = r.get<uint8_t>() != 0;
                const CGSize size{r.get<double>(), r.get<double>()};
                if (auto* doc = document(id); doc && r.ok())
                    doc->setImageSize(url, arrived ? std::optional<CGSize>(size) : std::nullopt);
                break;
            }
            case Command::Frame: {
                std::string key = r.getString();
                const uint64_t frameId = r.get<uint64_t>();
                auto frame = documents_.find(frameId);
                if (auto* doc = document(id); doc && r.ok() && frame != documents_.end())
                    doc->setFrame(key, frame->second);
                break;
            }
            case Command::Close:
                documents_.erase(id);
                break;
            case Command::Describe: {
                const CGSize viewport{finite(r.get<double>()), finite(r.get<double>())};
                const double width = finite(r.get<double>());
                const bool whole = r.get<uint8_t>() != 0;
                if (!r.ok()) return {};
                HTMLPageSnapshot s;
                HTMLDocument* doc = document(id);
                if (!doc) {
                    s.status = HTMLPageSnapshot::Status::UnknownDocument;
                } else {
                    doc->setViewportSize(viewport);
                    s.height = doc->layout(width);
                    s.failure = doc->failure();
                    s.title = doc->title();
                    s.baseURL = doc->baseURL();
                    s.resources = doc->resources();
                    if (!s.failure) {
                        s.contentSize = doc->contentSize();
                        s.bodyOffsetHeight = doc->bodyOffsetHeight();
                        s.bodyScrollHeight = doc->bodyScrollHeight();
                        s.frames = doc->frames();
                        if (whole) {
                            s.text = doc->text();
                            s.links = doc->links();
                            doc->record(s.display, CGRectMake(0, 0, std::max(width, s.contentSize.width),
                                                              std::max(s.height, s.contentSize.height)));
                        }
                        // Painting may find what the layout did not (a frame laid out as it paints):
                        // then it shows nothing.
                        if ((s.failure = doc->failure())) {
                            HTMLPageSnapshot failed;
                            failed.failure = s.failure;
                            failed.title = std::move(s.title);
                            failed.baseURL = std::move(s.baseURL);
                            failed.resources = std::move(s.resources);
                            s = std::move(failed);
                        }
                    }
                }
                std::string out;
                s.serialize(out);
                return out;
            }
            default:
                return {};
        }
    }
    return {};
}

}  // namespace yv
