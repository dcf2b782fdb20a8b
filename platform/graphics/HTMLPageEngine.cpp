/*
 * Packs commands about web documents into bytes, carries them out on documents held between calls,
 * and packs what a laid-out document shows into an answer. HTMLPageRequest appends commands behind
 * a header; HTMLPageEngine::handle reads them in order, changes documents_ as it goes, and answers
 * at the first Describe. Before writing, it trims the snapshot to the caps that
 * HTMLPageSnapshot::parse enforces on the asker's side. Writer and reader share no schema: the
 * order of fields in each pair of functions is the format, so the two must change together.
 */
#include "platform/graphics/HTMLPageEngine.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/graphics/HTMLWire.h"

namespace yv {
namespace {
constexpr uint32_t kRequestMagic = 0x47505659;  // "YVPG"
// The byte that starts each command in a request. HTMLPageRequest writes it and handle switches on
// it; a byte outside this list ends the request with an empty answer.
enum class Command : uint8_t {
    Open = 'O',
    StyleSheet = 'S',
    ImageSize = 'I',
    Frame = 'F',
    Close = 'C',
    Describe = 'D'
};

using htmlwire::Caps;

// Four doubles, 32 bytes: the 32 in the smallest sizes parse gives for links, boxes and frames.
void putRect(htmlwire::Writer& w, const CGRect& r) {
    for (double v : {r.origin.x, r.origin.y, r.size.width, r.size.height}) w.put<double>(v);
}

// Reads into an array first, so the four numbers are taken in putRect's order; reads placed
// directly in the call's arguments could run in any order.
CGRect getRect(htmlwire::Reader& r) {
    double v[4];
    for (double& x : v) x = r.getNumber(-Caps::kCoordinate, Caps::kCoordinate);
    return CGRectMake(v[0], v[1], v[2], v[3]);
}

// NaN and the infinities become 0. It has to run before std::clamp, which hands a NaN back
// unchanged because its comparisons are all false.
double finite(double v) { return std::isfinite(v) ? v : 0; }

// A number of the engine's own within the answer's range.
double within(double v, double low = -Caps::kCoordinate) { return std::clamp(finite(v), low, Caps::kCoordinate); }

// Clamps each number on its own, with negative widths and heights let through, which is the range
// getRect accepts.
CGRect within(const CGRect& r) {
    return CGRectMake(within(r.origin.x), within(r.origin.y), within(r.size.width), within(r.size.height));
}

// At most `bytes` of a string, cut between characters.
void cut(std::string& s, size_t bytes) {
    // The early return also keeps s[bytes] below, the first byte to be dropped, inside the string.
    // While that byte is a UTF-8 continuation byte (10xxxxxx) the cut moves back: "aé" is 61 C3
    // A9, so a limit of 2 sees A9, steps to C3 and stops, leaving "a".
    if (s.size() <= bytes) return;
    while (bytes > 0 && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80) --bytes;
    s.resize(bytes);
}

// The snapshot of an honest page made to fit the answer's caps: what the web view would not use
// is left out (resources past what it fetches, frames past what it shows, links past the cap),
// numbers are brought within range; a page whose text or painting does not fit fails as too
// complex.
void fitToCaps(HTMLPageSnapshot& s) {
    // The failure has its own cap, kFailureBytes, the same one parse reads it with.
    if (s.failure) cut(*s.failure, Caps::kFailureBytes);
    cut(s.title, Caps::kStringBytes);
    cut(s.baseURL, Caps::kStringBytes);
    // Each kind keeps its share of the resources, in the page's order.
    std::map<HTMLResourceKind, uint32_t> kept;
    // The size test comes first, so a URL that is too long is dropped without using up its kind's
    // share of a quarter of kResources. The counts are captured by reference, so they hold even if
    // the algorithm copies the predicate.
    std::erase_if(s.resources, [&](const auto& resource) {
        return resource.second.size() > Caps::kStringBytes || ++kept[resource.first] > Caps::kResources / 4;
    });
    // The height and content size are raised to at least 0 because parse refuses negative ones;
    // the two body heights below may be negative on both sides.
    s.height = within(s.height, 0);
    s.contentSize = {within(s.contentSize.width, 0), within(s.contentSize.height, 0)};
    s.bodyOffsetHeight = within(s.bodyOffsetHeight);
    s.bodyScrollHeight = within(s.bodyScrollHeight);
    std::erase_if(s.links, [](const auto& link) {
        return link.href.size() > Caps::kStringBytes || link.text.size() > Caps::kStringBytes;
    });
    // Counts boxes over all links, as parse does with boxesLeft. The link that crosses the cap
    // goes whole, with those after it: with a cap of 10 and links of 6, 3 and 2 boxes, the sum
    // reaches 11 at the third and two links stay.
    size_t boxes = 0;
    for (size_t i = 0; i < s.links.size(); ++i) {
        auto& link = s.links[i];
        boxes += link.boxes.size();
        if (i >= Caps::kLinks || boxes > Caps::kLinkBoxes) {
            s.links.resize(i);
            break;
        }
        link.frame = within(link.frame);
        for (auto& box : link.boxes) box = within(box);
    }
    std::erase_if(s.frames, [](const auto& frame) { return frame.url.size() > Caps::kStringBytes; });
    if (s.frames.size() > Caps::kFrames) s.frames.resize(Caps::kFrames);
    for (auto& frame : s.frames) frame.frame = within(frame.frame);
    // Summed only after the trimming above, so what was left out does not count. The display
    // list's strings are included because parse lets them draw on the same string budget as the
    // fields before them.
    uint64_t bytes = s.title.size() + s.baseURL.size() + s.text.size() + (s.failure ? s.failure->size() : 0);
    for (const auto& [kind, url] : s.resources) bytes += url.size();
    for (const auto& link : s.links) bytes += link.href.size() + link.text.size();
    for (const auto& frame : s.frames) bytes += frame.url.size();
    for (const auto& str : s.display.strings()) bytes += str.size();
    const bool fits = s.text.size() <= Caps::kStringBytes && s.display.withinCaps();
    if (fits && bytes <= Caps::kStringBytesInAll) return;
    // Starting from an empty snapshot drops the text, links, frames, sizes and display list
    // together, so a failed page never carries part of its content.
    HTMLPageSnapshot failed;
    failed.failure = HTMLDocument::kTooComplex;
    failed.title = std::move(s.title);
    failed.baseURL = std::move(s.baseURL);
    failed.resources = std::move(s.resources);
    s = std::move(failed);
    // When title and base URL together take more than half the string budget, the title is the one
    // given up.
    if (s.title.size() + s.baseURL.size() > Caps::kStringBytesInAll / 2) s.title.clear();
}
}  // namespace

// ---- snapshots ----

void HTMLPageSnapshot::serialize(std::string& out) const {
    // Appends to whatever out already holds, so a caller reusing a string must clear it first.
    htmlwire::Writer w(out);
    w.put<uint32_t>(htmlwire::kVersion);
    w.put<uint8_t>(static_cast<uint8_t>(status));
    w.putFlag(failure.has_value());
    // Written even without a failure, as an empty string; the flag before it tells none from an
    // empty one, and parse reads the string in both cases.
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
    // Has to come last: parse gives the display list the bytes that remain and then expects none
    // to be left.
    display.serialize(out);
}

// Reads back what serialize wrote, with each length, count and number held to a cap. A single bad
// field rejects the whole answer, so the caller never gets a half-read snapshot.
std::optional<HTMLPageSnapshot> HTMLPageSnapshot::parse(std::string_view bytes) {
    if (bytes.size() > Caps::kAnswerBytes) return std::nullopt;
    htmlwire::Reader r(bytes);
    r.setStringBudget(Caps::kStringBytesInAll);
    HTMLPageSnapshot s;
    if (r.get<uint32_t>() != htmlwire::kVersion) return std::nullopt;
    const uint8_t status = r.get<uint8_t>();
    // Checked before the cast, so status only ever holds a declared value. UnknownDocument is the
    // last one; a status added after it must move this bound.
    if (status > static_cast<uint8_t>(Status::UnknownDocument)) return std::nullopt;
    s.status = static_cast<Status>(status);
    const bool failed = r.getFlag();
    std::string failure = r.getString(Caps::kFailureBytes);
    if (failed) s.failure = std::move(failure);
    s.title = r.getString();
    s.baseURL = r.getString();
    // Each count is checked against its cap and the smallest size of what it counts, before
    // anything is made for it.
    const uint32_t resources = r.getCount(Caps::kResources, 1 + 4);
    s.resources.reserve(resources);
    for (uint32_t i = 0; i < resources && r.ok(); ++i) {
        const uint8_t kind = r.get<uint8_t>();
        // The bad kind is still stored below, but the failed reader ends the loop and the r.ok()
        // check after the loops discards the snapshot.
        if (kind > static_cast<uint8_t>(HTMLResourceKind::Frame)) r.fail();
        s.resources.emplace_back(static_cast<HTMLResourceKind>(kind), r.getString());
    }
    s.height = r.getNumber(0, Caps::kCoordinate);
    s.contentSize.width = r.getNumber(0, Caps::kCoordinate);
    s.contentSize.height = r.getNumber(0, Caps::kCoordinate);
    s.bodyOffsetHeight = r.getNumber(-Caps::kCoordinate, Caps::kCoordinate);
    s.bodyScrollHeight = r.getNumber(-Caps::kCoordinate, Caps::kCoordinate);
    s.text = r.getString();
    // The smallest link is two empty strings (4 + 4), a rectangle (32) and a box count (4), 44
    // bytes, so 100 links need at least 4400 more bytes. A field added to a link must be added
    // here too.
    const uint32_t links = r.getCount(Caps::kLinks, 4 + 4 + 32 + 4);
    s.links.reserve(links);
    // One allowance for all links together: if it were 10 and the first link took 6, the next
    // could have at most 4.
    uint32_t boxesLeft = Caps::kLinkBoxes;
    for (uint32_t i = 0; i < links && r.ok(); ++i) {
        HTMLDocument::Link link;
        link.href = r.getString();
        link.text = r.getString();
        link.frame = getRect(r);
        const uint32_t boxes = r.getCount(boxesLeft, 32);
        boxesLeft -= boxes;
        link.boxes.reserve(boxes);
        for (uint32_t k = 0; k < boxes && r.ok(); ++k) link.boxes.push_back(getRect(r));
        s.links.push_back(std::move(link));
    }
    const uint32_t frames = r.getCount(Caps::kFrames, 4 + 32);
    s.frames.reserve(frames);
    for (uint32_t i = 0; i < frames && r.ok(); ++i) {
        HTMLDocument::Frame frame;
        frame.url = r.getString();
        frame.frame = getRect(r);
        s.frames.push_back(std::move(frame));
    }
    // Must precede the display list, which starts where these fields end and takes over the string
    // budget they left.
    if (!r.ok()) return std::nullopt;
    auto display = HTMLDisplayList::parse(bytes, r.stringBudget());
    // Bytes remaining after the display list also make the answer invalid.
    if (!display || !bytes.empty()) return std::nullopt;
    s.display = std::move(*display);
    return s;
}

// ---- requests ----

HTMLPageRequest::HTMLPageRequest(uint64_t page) : page_(page) {
    // This header is what handle and pageOf check before reading on. It is written once, so
    // commands can then be appended in any number.
    htmlwire::Writer w(bytes_);
    w.put<uint32_t>(kRequestMagic);
    w.put<uint32_t>(htmlwire::kVersion);
    w.put<uint64_t>(page);
}

// Like the other commands, starts with its byte and the document's number, which handle reads
// before it looks at the kind. Opening a number already in use replaces the document held under
// it.
void HTMLPageRequest::open(uint64_t doc, const std::string& url, const std::string& html) {
    htmlwire::Writer w(bytes_);
    w.put<uint8_t>(static_cast<uint8_t>(Command::Open));
    w.put<uint64_t>(doc);
    w.putString(url);
    w.putString(html);
}

// The document must have been opened earlier, in this request or a previous one; otherwise handle
// reads the command and passes over it.
void HTMLPageRequest::styleSheet(uint64_t doc, const std::string& url, const std::string& css) {
    htmlwire::Writer w(bytes_);
    w.put<uint8_t>(static_cast<uint8_t>(Command::StyleSheet));
    w.put<uint64_t>(doc);
    w.putString(url);
    w.putString(css);
}

// Without a size, two zeros are still written, so the command has the same layout either way; the
// flag is what tells handle there is no size.
void HTMLPageRequest::imageSize(uint64_t doc, const std::string& url, std::optional<CGSize> size) {
    htmlwire::Writer w(bytes_);
    w.put<uint8_t>(static_cast<uint8_t>(Command::ImageSize));
    w.put<uint64_t>(doc);
    w.putString(url);
    w.putFlag(size.has_value());
    w.put<double>(size ? size->width : 0);
    w.put<double>(size ? size->height : 0);
}

// Both documents must be open by the time handle reaches this command, so a frame's open has to be
// appended before it.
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

// Has to be the last command: handle returns its answer here and does not read what follows.
void HTMLPageRequest::describe(uint64_t doc, CGSize viewport, double width, bool whole) {
    htmlwire::Writer w(bytes_);
    w.put<uint8_t>(static_cast<uint8_t>(Command::Describe));
    w.put<uint64_t>(doc);
    w.put<double>(viewport.width);
    w.put<double>(viewport.height);
    w.put<double>(width);
    w.putFlag(whole);
    describes_ = true;
}

// Reads only the header, without checking the commands. A page numbered 0 cannot be told from
// bytes that are not a request.
uint64_t HTMLPageRequest::pageOf(std::string_view bytes) {
    htmlwire::Reader r(bytes);
    if (r.get<uint32_t>() != kRequestMagic || r.get<uint32_t>() != htmlwire::kVersion) return 0;
    const uint64_t page = r.get<uint64_t>();
    return r.ok() ? page : 0;
}

// ---- the engine ----

HTMLPageEngine::HTMLPageEngine(std::function<std::string(const std::string&, const std::string&)> resolveURL)
    : resolveURL_(std::move(resolveURL)) {}

HTMLPageEngine::~HTMLPageEngine() = default;

// Documents stay in documents_ from one request to the next, so a later request can describe a
// page again without sending its HTML. Commands take effect as they are read: when a later one is
// malformed the answer is empty, but the earlier ones are not undone.
std::string HTMLPageEngine::handle(std::string_view request) {
    htmlwire::Reader r(request);
    if (r.get<uint32_t>() != kRequestMagic || r.get<uint32_t>() != htmlwire::kVersion) return {};
    r.get<uint64_t>();  // the page: the helper's to count
    // The pointer is borrowed from documents_ and holds only until that number is opened again or
    // closed, so each command looks its document up afresh.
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
                // Leaves only the switch; the loop then stops because the reader has failed, and
                // no document is made from cut-off input.
                if (!r.ok()) break;
                HTMLDocumentHost host;
                host.resolveURL = resolveURL_;
                documents_[id] = std::make_shared<HTMLDocument>(std::move(html), std::move(url), std::move(host));
                break;
            }
            case Command::StyleSheet: {
                std::string url = r.getString();
                std::string css = r.getString();
                // The strings are read before the document is looked up, so a command for an
                // unknown document is still consumed and the next one starts at the right byte.
                if (auto* doc = document(id); doc && r.ok()) doc->setStyleSheet(url, std::move(css));
                break;
            }
            case Command::ImageSize: {
                std::string url = r.getString();
                const bool arrived = r.getFlag();
                // Braces fix the order of the two reads, width then height; as arguments in
                // parentheses they could be swapped. The viewport below relies on the same.
                const CGSize size{r.get<double>(), r.get<double>()};
                if (auto* doc = document(id); doc && r.ok())
                    doc->setImageSize(url, arrived ? std::optional<CGSize>(size) : std::nullopt);
                break;
            }
            case Command::Frame: {
                std::string key = r.getString();
                const uint64_t frameId = r.get<uint64_t>();
                // Looked up as an iterator rather than through document(), because setFrame is
                // given the shared_ptr and not a bare pointer.
                auto frame = documents_.find(frameId);
                if (auto* doc = document(id); doc && r.ok() && frame != documents_.end())
                    doc->setFrame(key, frame->second);
                break;
            }
            case Command::Close:
                // Gives up the engine's own reference; a document that something else still shares
                // lives on. An unknown number is no error.
                documents_.erase(id);
                break;
            case Command::Describe: {
                const CGSize viewport{finite(r.get<double>()), finite(r.get<double>())};
                const double width = finite(r.get<double>());
                const bool whole = r.getFlag();
                if (!r.ok()) return {};
                HTMLPageSnapshot s;
                HTMLDocument* doc = document(id);
                if (!doc) {
                    s.status = HTMLPageSnapshot::Status::UnknownDocument;
                } else {
                    // The order matters: the viewport is set before the layout that uses it, and
                    // the failure and sizes are read only after that layout.
                    doc->setViewportSize(viewport);
                    s.height = doc->layout(width);
                    s.failure = doc->failure();
                    s.title = doc->title();
                    s.baseURL = doc->baseURL();
                    s.resources = doc->resources();
                    // A page that failed in layout answers with its failure, title, base URL and
                    // resources alone; its sizes stay 0.
                    if (!s.failure) {
                        s.contentSize = doc->contentSize();
                        s.bodyOffsetHeight = doc->bodyOffsetHeight();
                        s.bodyScrollHeight = doc->bodyScrollHeight();
                        s.frames = doc->frames();
                        if (whole) {
                            s.text = doc->text();
                            s.links = doc->links();
                            // Records the larger of the asked width and the content's, and
                            // likewise for height, so overflowing content is included: at width
                            // 800 with content 1200 wide, the area is 1200 wide.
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
                // Runs for an unknown document as well, where there is nothing to trim.
                fitToCaps(s);
                std::string out;
                s.serialize(out);
                // The serialized size is known only here, and parse refuses anything above the
                // same limit. The replacement carries the failure alone, without title or
                // resources; out is cleared first because serialize appends.
                if (out.size() > Caps::kAnswerBytes) {
                    HTMLPageSnapshot failed;
                    failed.failure = HTMLDocument::kTooComplex;
                    out.clear();
                    failed.serialize(out);
                }
                return out;
            }
            default:
                return {};
        }
    }
    // Reached when the commands run out without a Describe, or when one was cut short; the
    // documents keep what was carried out.
    return {};
}

}  // namespace yv
