#pragma once
// The web page engine as a service of messages: the page helper process (yv-page-helper) runs
// one HTMLPageEngine, the web view talks to it through HTMLPageProcess, and the fuzz harness
// drives one in its own process.
//
// A request names documents by numbers of the asker's choosing: it opens documents (a page or a
// frame, from its HTML), hands them what they asked for (style sheets, picture sizes, the frames'
// documents), closes them, and ends by asking for one document's snapshot laid out at a width:
// what the asker keeps of the page (its failure, title, resources, sizes, text, links, frames and
// what it paints). A document the engine does not hold (a new engine after the helper went)
// answers UnknownDocument: the asker sends it again whole.
//
// Every request counts towards one page (the page and its frames share it): the processor time
// the helper gives a request grows with the bytes its page has handed in (yv-page-helper).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/HTMLDisplayList.h"
#include "platform/graphics/HTMLDocument.h"

namespace yv {

struct HTMLPageSnapshot {
    enum class Status : uint8_t { Described, UnknownDocument };
    Status status = Status::Described;
    std::optional<std::string> failure;
    std::string title, baseURL;
    std::vector<std::pair<HTMLResourceKind, std::string>> resources;
    double height = 0;  // the laid-out height (HTMLDocument::layout)
    CGSize contentSize{};
    double bodyOffsetHeight = 0, bodyScrollHeight = 0;
    std::string text;                       // when asked for whole
    std::vector<HTMLDocument::Link> links;  // when asked for whole
    std::vector<HTMLDocument::Frame> frames;
    HTMLDisplayList display;  // the whole page, when asked for whole

    void serialize(std::string& out) const;
    // Nothing when the bytes are not a snapshot (within what the bytes hold).
    static std::optional<HTMLPageSnapshot> parse(std::string_view bytes);
};

class HTMLPageRequest {
public:
    explicit HTMLPageRequest(uint64_t page);
    uint64_t page() const { return page_; }
    void open(uint64_t doc, const std::string& url, const std::string& html);
    void styleSheet(uint64_t doc, const std::string& url, const std::string& css);
    void imageSize(uint64_t doc, const std::string& url, std::optional<CGSize> size);
    void frame(uint64_t doc, const std::string& key, uint64_t frameDoc);
    void close(uint64_t doc);
    // Ends the request: the snapshot of `doc` at the viewport and width; with `whole`, its text,
    // links and display list too (a page's; a frame's are drawn in its page's).
    void describe(uint64_t doc, CGSize viewport, double width, bool whole);
    bool describes() const { return describes_; }
    const std::string& bytes() const { return bytes_; }
    // The page a request's bytes count towards (0 when they are not a request).
    static uint64_t pageOf(std::string_view bytes);

private:
    uint64_t page_;
    bool describes_ = false;
    std::string bytes_;
};

class HTMLPageEngine {
public:
    // Resolves references against a base as the web view does (HTMLDocumentHost::resolveURL).
    explicit HTMLPageEngine(std::function<std::string(const std::string&, const std::string&)> resolveURL);
    ~HTMLPageEngine();
    // Carries the request out and answers the bytes of its snapshot (empty when it describes
    // nothing or is not a request).
    std::string handle(std::string_view request);
    size_t documentCount() const { return documents_.size(); }

private:
    std::function<std::string(const std::string&, const std::string&)> resolveURL_;
    std::map<uint64_t, std::shared_ptr<HTMLDocument>> documents_;
};

}  // namespace yv
