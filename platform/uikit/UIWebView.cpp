#include "platform/uikit/UIWebView.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/HTMLDisplayList.h"
#include "platform/graphics/HTMLDocument.h"
#include "platform/graphics/HTMLPageBudget.h"
#include "platform/graphics/HTMLPageProcess.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HTTPRequestOperationManager.h"
#include "platform/net/NSURLError.h"
#include "platform/net/URLComponents.h"
#include "platform/uikit/EditableText.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/WebTextSelection.h"

namespace {
constexpr int kMaxRedirects = 10;
// What the pictures, style sheets and frames of a page (with its frames) may cost: the pixels of
// the pictures it holds, the pictures it asks for, the style sheets it asks for (as many as the
// page engine reads, HTMLPageBudget::maxStyleSheets) and the bytes of those it keeps, and the
// frames it loads (docs/decisions/platform.md, "Web page budgets"). Past them a picture, style
// sheet or frame is left out, as one that did not arrive. Each is fetched once for the page,
// whatever number of its documents name it.
constexpr uint64_t kPagePictureBytes = 96ull << 20;
constexpr int kPagePictures = 256;
constexpr uint64_t kPageStyleSheetBytes = 4ull << 20;
constexpr int kPageFrames = 16;
// Seconds a picture, style sheet or frame may take (connecting, redirects, the whole answer):
// then the page shows without it, and its load can end.
constexpr double kSubresourceSeconds = 10;

// The scheme of an address in lower case, or "" when it has none.
std::string schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    for (size_t i = 0; i < colon; ++i) {
        char c = url[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')) return {};
    }
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    return yv::Text::toLower(url.substr(0, colon));
}

bool isWebScheme(const std::string& s) { return s == "http" || s == "https"; }
bool isLoadable(const std::string& url) {
    std::string s = schemeOf(url);
    return isWebScheme(s) || s == "data" || yv::Text::toLower(url) == "about:blank";
}

std::string withoutFragment(const std::string& url) {
    size_t hash = url.find('#');
    return hash == std::string::npos ? url : url.substr(0, hash);
}

// `reference` against `base` as a page resolves its addresses; "" when nothing can be had.
std::string resolveReference(const std::string& reference, const std::string& base) {
    return yv::URLComponents::resolveInPage(reference, base);
}

struct DataURL {
    std::vector<uint8_t> bytes;
    std::string mime = "text/plain";
    std::string charset;
};

// "data:[<type>][;charset=<c>][;base64],<data>"
std::optional<DataURL> decodeDataURL(const std::string& url) {
    size_t comma = url.find(',');
    if (schemeOf(url) != "data" || comma == std::string::npos) return std::nullopt;
    DataURL d;
    std::string header = url.substr(5, comma - 5);
    bool base64 = false;
    size_t start = 0;
    for (int part = 0; start <= header.size(); ++part) {
        size_t semi = header.find(';', start);
        std::string item =
            yv::Text::trim(header.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        std::string lower = yv::Text::toLower(item);
        if (part == 0 && !item.empty() && item.find('=') == std::string::npos)
            d.mime = lower;
        else if (lower == "base64")
            base64 = true;
        else if (lower.rfind("charset=", 0) == 0)
            d.charset = lower.substr(8);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    std::string payload = yv::Text::percentUnescape(url.substr(comma + 1));
    if (base64) {
        std::string compact;
        for (char c : payload)
            if (!std::isspace(static_cast<unsigned char>(c))) compact += c;
        auto bytes = yv::Base64::decode(compact);
        if (!bytes) return std::nullopt;
        d.bytes = std::move(*bytes);
    } else {
        d.bytes.assign(payload.begin(), payload.end());
    }
    return d;
}

std::string parameterOf(const std::string& contentType, const std::string& name) {
    std::string lower = yv::Text::toLower(contentType);
    size_t at = lower.find(name + "=");
    if (at == std::string::npos) return {};
    std::string v = lower.substr(at + name.size() + 1);
    size_t end = v.find_first_of("; \t");
    v = v.substr(0, end);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
    return v;
}

std::string mimeOf(const std::string& contentType) {
    std::string lower = yv::Text::trim(yv::Text::toLower(contentType));
    return lower.substr(0, lower.find(';'));
}

// The charset a page names in its first bytes (<meta charset> or http-equiv).
std::string metaCharset(const std::vector<uint8_t>& bytes) {
    std::string head(bytes.begin(), bytes.begin() + static_cast<long>(std::min<size_t>(bytes.size(), 2048)));
    head = yv::Text::toLower(head);
    size_t at = head.find("charset=");
    if (at == std::string::npos || head.rfind("<meta", at) == std::string::npos) return {};
    std::string v = head.substr(at + 8);
    if (!v.empty() && (v[0] == '"' || v[0] == '\'')) v = v.substr(1);
    return v.substr(0, v.find_first_of("\"'; />"));
}

// Text in a charset as UTF-8 (ICU); UTF-8 that is not valid is read as GB18030, the
// encoding Chinese pages use when they do not say.
std::string toUTF8(const std::vector<uint8_t>& bytes, std::string charset) {
    std::string raw(bytes.begin(), bytes.end());
    charset = yv::Text::toLower(charset);
    if (charset.empty() || charset == "utf-8" || charset == "utf8") {
        if (yv::Text::isValidUTF8(raw)) return raw;
        charset = "gb18030";
    }
    if (charset == "gbk" || charset == "gb2312") charset = "gb18030";
    UErrorCode status = U_ZERO_ERROR;
    int32_t size =
        ucnv_convert("UTF-8", charset.c_str(), nullptr, 0, raw.data(), static_cast<int32_t>(raw.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return raw;
    std::string out(static_cast<size_t>(size), '\0');
    status = U_ZERO_ERROR;
    ucnv_convert("UTF-8", charset.c_str(), out.data(), size, raw.data(), static_cast<int32_t>(raw.size()), &status);
    return U_FAILURE(status) ? raw : out;
}

std::string escapeHTML(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string numberText(double v) {
    char buf[64];
    if (std::fabs(v - std::round(v)) < 1e-9)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::set<int64_t> statusesWithRedirects() {
    auto s = HTTPRequestOperation::defaultAcceptableStatusCodes();
    s.insert({301, 302, 303, 307, 308});
    return s;
}

}  // namespace

// A page or frame laid out by the page helper (yv::HTMLPageProcess): what the web view keeps of
// it (the helper's last snapshot, the pictures it shows) and everything handed in for it, to hand
// again to a fresh helper when the one that held it went. Main thread only.
struct WebDocument {
    // A style sheet's text, kept once for every document of the page that names it.
    using Sheet = std::shared_ptr<const std::string>;
    uint64_t id = 0;
    uint64_t page = 0;  // the id of the page it belongs to (itself for a page)
    bool isFrame = false;
    std::string url, html;
    std::map<std::string, Sheet> styleSheets;
    std::map<std::string, std::optional<CGSize>> imageSizes;
    std::map<std::string, std::shared_ptr<WebDocument>> frames;  // by the frame's src
    // The pictures it shows, by address (drawing looks them up here and in its frames).
    std::map<std::string, std::shared_ptr<UIImage>> pictures;
    // What the helper does not have yet.
    bool needsOpen = true;
    std::set<std::string> newSheets, newImages, newFrames;
    // The viewport and width asked for last, the snapshot the helper answered last.
    CGSize viewport{};
    double width = -1;
    std::optional<yv::HTMLPageSnapshot> snapshot;
    std::set<std::pair<yv::HTMLResourceKind, std::string>> reported;
    bool asking = false, askAgain = false;
    // To be asked on the loader's next turn, with whatever else arrives before it (describeSoon).
    bool askSoon = false;
    // The helper went while laying it out (a crash, a limit): it cannot be shown.
    bool lost = false;
    // The helper went while laying it out again: it keeps the layout it had.
    bool settled = false;

    static uint64_t nextId() {
        static uint64_t next = 1;
        return next++;
    }
    ~WebDocument() {
        if (needsOpen) return;
        yv::HTMLPageRequest r(page);
        r.close(id);
        yv::HTMLPageProcess::shared().send(r, nullptr);
    }
    void setStyleSheet(const std::string& u, Sheet css) {
        styleSheets[u] = std::move(css);
        newSheets.insert(u);
    }
    void setPicture(const std::string& u, std::shared_ptr<UIImage> image) {
        imageSizes[u] = image ? std::optional<CGSize>(image->size()) : std::nullopt;
        if (image) pictures[u] = std::move(image);
        newImages.insert(u);
    }
    void setFrame(const std::string& key, std::shared_ptr<WebDocument> frame) {
        frames[key] = std::move(frame);
        newFrames.insert(key);
    }
    bool changed() const { return needsOpen || !newSheets.empty() || !newImages.empty() || !newFrames.empty(); }
    // Everything the helper does not have yet of it (and of its frames), into the request.
    void handOver(yv::HTMLPageRequest& r) {
        if (needsOpen) {
            r.open(id, url, html);
            newSheets.clear();
            newImages.clear();
            for (const auto& [u, css] : styleSheets) newSheets.insert(u);
            for (const auto& [u, size] : imageSizes) newImages.insert(u);
            for (const auto& [key, frame] : frames) newFrames.insert(key);
            needsOpen = false;
        }
        for (const auto& u : newSheets)
            if (auto it = styleSheets.find(u); it != styleSheets.end() && it->second) r.styleSheet(id, u, *it->second);
        for (const auto& u : newImages) r.imageSize(id, u, imageSizes[u]);
        for (const auto& [key, frame] : frames) {
            if (!frame) continue;
            if (frame->changed()) frame->handOver(r);
            if (newFrames.count(key)) r.frame(id, key, frame->id);
        }
        newSheets.clear();
        newImages.clear();
        newFrames.clear();
    }
    // The helper has none of it (nor of its frames): everything goes again.
    void forget() {
        needsOpen = true;
        for (auto& [key, frame] : frames)
            if (frame) frame->forget();
    }
    // Its picture at an address, or its frames'.
    const UIImage* pictureFor(const std::string& u) const {
        if (auto it = pictures.find(u); it != pictures.end() && it->second) return it->second.get();
        for (const auto& [key, frame] : frames)
            if (frame)
                if (const UIImage* image = frame->pictureFor(u)) return image;
        return nullptr;
    }
    bool shown() const { return snapshot && !snapshot->failure && !lost; }
    // Busy: asked, or to be asked again.
    bool busy() const {
        if (asking || askAgain || askSoon) return true;
        for (const auto& [key, frame] : frames)
            if (frame && frame->busy()) return true;
        return false;
    }
};

// The view inside the scroll view that shows the page; taps on it follow links. (Outside the
// unnamed namespace so that dumps name it plainly.)
//
// Its text can be selected as a text view's that is not editable (yv::TextEditing, over the page's
// text as yv::WebPageText reads it): a touch on the page's text (not on a link) makes it the first
// responder, so that a drag from there selects (the scroll view leaves that touch alone), a double
// tap selects a word and a long press a word with the edit menu; the window's select-all and copy
// reach it as the first responder. A touch elsewhere on the page puts the selection away. A new
// page (or the page laid out anew) drops the selection.
class UIWebDocumentView : public UIView, public yv::EditableText {
public:
    // The web view's loader; cleared when the web view goes.
    UIWebView::Impl* impl = nullptr;
    void drawRect(const CGRect& rect) override;
    void handleTap(UITapGestureRecognizer* recognizer);

    bool isTextEditable() const override { return false; }
    bool canBecomeFirstResponder() override { return impl && windowPointer() != nullptr; }
    bool becomeFirstResponder() override { return beginEditingSession(); }
    bool resignFirstResponder() override { return endEditingSession(); }
    void insertText(const std::string&) override {}
    CGRect caretRectForIndex(uint64_t index) override { return pageText_.caretRect(index); }
    std::vector<CGRect> selectionRectsForRange(NSRange range) override { return pageText_.rangeRects(range); }
    uint64_t indexAtPoint(CGPoint point) override { return pageText_.indexAtPoint(point); }
    void scrollIndexToVisible(uint64_t) override {}
    UIView& textInputView() override { return *this; }
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    void appendDumpAttributes(std::string& line) const override {
        if (isFirstResponder() && selection_.length > 0)
            line += " selected=" + std::to_string(selection_.location) + "," + std::to_string(selection_.length);
    }

protected:
    bool delegateAllowsBeginning() override { return true; }
    bool delegateAllowsEnding() override { return true; }
    bool delegateAllowsChange(NSRange, const std::string&) override { return false; }
    void editingBegan() override {
        if (caretOnBegin_) selection_ = {std::min<uint64_t>(*caretOnBegin_, yv::Text::utf16Length(text_)), 0};
        setNeedsDisplay();
    }
    void editingEnded() override { setNeedsDisplay(); }
    void textChanged() override { setNeedsDisplay(); }
    void selectionChanged() override { setNeedsDisplay(); }

private:
    // Reads the text of the page shown, when it is another page than last time.
    void readPageText();
    bool onLink(CGPoint point) const;
    yv::WebPageText pageText_;
    std::pair<const void*, size_t> textOf_{};  // the display list's items pageText_ was read from
    bool touchOnPage_ = false;                 // the touch down is the tracker's (it began on the text)
};

// ---- the loader ----

struct UIWebView::Impl {
    enum class HistoryAction { Push, Replace, Move };
    struct HistoryItem {
        NSURLRequest request;
        std::optional<std::vector<uint8_t>> content;  // pages given as text or data
        std::string contentType;
    };
    struct Navigation {
        NSURLRequest request;
        UIWebViewNavigationType type = UIWebViewNavigationType::Other;
        HistoryAction history = HistoryAction::Push;
        int target = -1;
        std::optional<std::vector<uint8_t>> content;
        std::string contentType;
    };
    // A document (the page or a frame) whose resources are being fetched.
    struct Slot {
        std::weak_ptr<WebDocument> doc;
        bool isFrame = false;
        std::string frameKey;  // the frame's src in the page
        uint64_t loadId = 0;
    };
    struct FrameLoad {
        int pending = 0;
        bool arrived = false;
        std::shared_ptr<WebDocument> doc;  // until the helper has laid it out once
        double deadline = 0;               // on the run loop's clock, its redirects included
    };
    struct Load {
        uint64_t id = 0;
        Navigation nav;
        NSURLRequest request;  // the hop being loaded
        int redirects = 0;
        bool committed = false;
        // The page that arrived, until the helper has laid it out once (then it is shown).
        std::shared_ptr<WebDocument> arriving;
        int pending = 0, total = 0, done = 0;
        std::map<std::string, FrameLoad> frames;
        std::vector<std::shared_ptr<HTTPRequestOperation>> operations;
        // The load's own steps (answers, posted steps) do nothing once it is gone.
        yv::CancelScope steps;
    };

    UIWebView* view;
    std::shared_ptr<UIScrollView> scroll;
    std::shared_ptr<UIWebDocumentView> documentView;
    std::shared_ptr<HTTPRequestOperationManager> manager = HTTPRequestOperationManager::manager();
    std::vector<HistoryItem> history;
    int index = -1;
    std::shared_ptr<WebDocument> page;
    NSURLRequest pageRequest;
    std::unique_ptr<Load> load;
    uint64_t nextLoadId = 1;
    // Taken from the front as it is worked through (a page may name thousands).
    std::deque<std::pair<std::shared_ptr<Slot>, std::pair<yv::HTMLResourceKind, std::string>>> queue;
    std::map<const WebDocument*, std::shared_ptr<Slot>> slots;
    // The pictures of the page shown (and of the page arriving), by address, and their pixels'
    // bytes; the pictures and frames its load asked for.
    std::map<std::string, std::shared_ptr<UIImage>> images;
    uint64_t pictureBytes = 0;
    int picturesAsked = 0, framesAsked = 0;
    // The same of its style sheets: those kept, their bytes, and those asked for.
    std::map<std::string, WebDocument::Sheet> styleSheets;
    uint64_t styleSheetBytes = 0;
    int styleSheetsAsked = 0;
    // Pictures and style sheets being fetched, and the documents that wait for each.
    using ResourceKey = std::pair<yv::HTMLResourceKind, std::string>;
    struct Fetching {
        std::shared_ptr<HTTPRequestOperation> operation;
        std::vector<std::shared_ptr<Slot>> waiting;
    };
    std::map<ResourceKey, Fetching> fetching;
    // Documents to be laid out again on the next turn (describeSoon).
    std::vector<std::weak_ptr<WebDocument>> askedSoon;

    explicit Impl(UIWebView* v) : view(v) {}

    std::shared_ptr<UIWebViewDelegate> delegate() const { return view->delegate(); }

    bool ask(const NSURLRequest& r, UIWebViewNavigationType type) {
        auto d = delegate();
        return !d || d->webViewShouldStartLoadWithRequestNavigationType(view, r, type);
    }
    void tellStart() {
        if (auto d = delegate()) d->webViewDidStartLoad(view);
    }
    void tellFinish() {
        if (auto d = delegate()) d->webViewDidFinishLoad(view);
    }
    void tellFail(const NSError& e) {
        if (auto d = delegate()) d->webViewDidFailLoadWithError(view, e);
    }
    void tellProgress(double fraction) {
        auto d = delegate();
        if (auto* o = dynamic_cast<yv::UIWebViewLoadProgressObserver*>(d.get()))
            o->webViewLoadProgressDidChange(view, fraction);
    }

    // `f(impl, arguments...)` while the web view lives.
    template <class F>
    auto bound(F f) {
        return yv::weakBind(view, [f](UIWebView& v, auto&&... args) { f(*v.impl_, args...); });
    }
    // The same, and only while the running load goes on.
    template <class F>
    auto boundToLoad(F f) {
        return load->steps.bind(bound(std::move(f)));
    }
    // `f(impl)` on the main queue later.
    template <class F>
    void later(F f) {
        yv::RunLoop::main().post(bound(std::move(f)));
    }
    template <class F>
    void laterInLoad(F f) {
        yv::RunLoop::main().post(boundToLoad(std::move(f)));
    }

    // Pages and frames are bounded as pages, style sheets as style sheets, pictures as pictures.
    std::shared_ptr<HTTPRequestOperation> fetch(NSURLRequest r, bool followRedirects, HTTPRequestOperation::Success ok,
                                                HTTPRequestOperation::Failure fail,
                                                yv::HTTPAnswerKind kind = yv::HTTPAnswerKind::WebPage) {
        r.answerKind = kind;
        if (!r.valueForHTTPHeaderField("User-Agent")) r.setValueForHTTPHeaderField(view->userAgent(), "User-Agent");
        if (!r.valueForHTTPHeaderField("Accept-Language")) {
            std::string lang = yv::Text::toLower(yv::DeviceProfile::current().locale);
            std::replace(lang.begin(), lang.end(), '_', '-');
            r.setValueForHTTPHeaderField(lang, "Accept-Language");
        }
        r.HTTPShouldFollowRedirects = followRedirects;
        auto op = manager->HTTPRequestOperationWithRequest(std::move(r), std::move(ok), std::move(fail));
        if (!followRedirects) op->setAcceptableStatusCodes(statusesWithRedirects());
        if (load) load->operations.push_back(op);
        manager->enqueue(op);
        return op;
    }

    // ---- navigation ----

    void navigate(Navigation nav) {
        auto keep = view->self<UIWebView>();
        NSURLRequest& r = nav.request;
        r.mainDocumentURL = r.URL;
        const std::string scheme = schemeOf(r.URL);
        if (scheme == "javascript") return;  // no script engine
        if (!ask(r, nav.type)) return;
        if (!nav.content && !isLoadable(r.URL)) {
            handOff(r.URL);
            return;
        }
        // A link to another place of the page shown: no load.
        if (!nav.content && page && nav.type == UIWebViewNavigationType::LinkClicked &&
            r.URL.find('#') != std::string::npos && withoutFragment(r.URL) == withoutFragment(pageRequest.URL)) {
            pageRequest.URL = r.URL;
            commitHistory(nav, pageRequest);
            return;
        }
        cancelLoad(true);
        load = std::make_unique<Load>();
        load->id = nextLoadId++;
        load->nav = nav;
        load->request = r;
        const uint64_t id = load->id;
        tellStart();
        if (!load || load->id != id) return;  // the delegate stopped it
        tellProgress(0);
        if (!load || load->id != id) return;
        fetchPage();
    }

    void handOff(const std::string& url) {
        if (UIApplication::sharedApplication()->openURL(url)) return;
        tellFail(NSURLErrorMake(NSURLErrorUnsupportedURL, url));
    }

    void fetchPage() {
        Load& l = *load;
        if (l.nav.content) {
            laterInLoad([](Impl& impl) {
                impl.pageArrived(*impl.load->nav.content, impl.load->nav.contentType, impl.load->request.URL);
            });
            return;
        }
        const std::string url = l.request.URL;
        if (schemeOf(url) == "data" || schemeOf(url) == "about") {
            laterInLoad([url](Impl& impl) {
                if (schemeOf(url) == "about") return impl.pageArrived({}, "text/html", url);
                auto d = decodeDataURL(url);
                if (!d) return impl.failLoad(NSURLErrorMake(NSURLErrorBadURL, url));
                impl.pageArrived(d->bytes, d->mime + (d->charset.empty() ? "" : "; charset=" + d->charset), url);
            });
            return;
        }
        fetch(l.request, false,
              boundToLoad([](Impl& impl, const std::shared_ptr<HTTPRequestOperation>& op,
                             const std::vector<uint8_t>& body) {
                  auto response = op->response();
                  int64_t status = response ? response->statusCode : 200;
                  if (status >= 300 && status < 400) return impl.redirected(*response);
                  std::string type = response ? response->valueForHTTPHeaderField("Content-Type").value_or("") : "";
                  impl.pageArrived(body, type, response && !response->URL.empty() ? response->URL : op->request().URL);
              }),
              boundToLoad([](Impl& impl, const std::shared_ptr<HTTPRequestOperation>&, const NSError& e) {
                  impl.failLoad(e);
              }));
    }

    void redirected(const NSHTTPURLResponse& response) {
        Load& l = *load;
        std::string next = resolveReference(response.valueForHTTPHeaderField("Location").value_or(""), response.URL);
        if (next.empty()) return failLoad(NSURLErrorMake(NSURLErrorBadServerResponse, response.URL));
        if (++l.redirects > kMaxRedirects) return failLoad(NSURLErrorMake(NSURLErrorHTTPTooManyRedirects, next));
        NSURLRequest r = l.request;
        r.URL = next;
        r.mainDocumentURL = next;
        if (response.statusCode != 307 && response.statusCode != 308) {
            r.HTTPMethod = "GET";
            r.HTTPBody.reset();
            r.multipartFormData.reset();
        }
        const uint64_t id = l.id;
        bool allowed = ask(r, UIWebViewNavigationType::Other);
        if (!load || load->id != id) return;  // the delegate moved on
        if (!allowed || !isLoadable(next)) {
            if (allowed) handOff(next);
            return failLoad(NSError(WebKitErrorDomain, WebKitErrorFrameLoadInterruptedByPolicyChange,
                                    "Frame load interrupted",
                                    nlohmann::json{{NSURLErrorFailingURLStringErrorKey, next}}));
        }
        load->request = r;
        tellProgress(0.2);
        fetchPage();
    }

    // A picture decoded and kept within the page's budget; nothing when it is none, or when the
    // page's pictures hold their budget already (then it is not even decoded).
    std::shared_ptr<UIImage> keepPicture(const std::string& url, const std::vector<uint8_t>& bytes) {
        if (pictureBytes >= kPagePictureBytes) return nullptr;
        auto image = UIImage::imageWithData(bytes);
        if (!image) return nullptr;
        const uint64_t held = uint64_t(image->pixelWidth()) * uint64_t(image->pixelHeight()) * 4;
        if (held > kPagePictureBytes - pictureBytes) return nullptr;
        pictureBytes += held;
        images[url] = image;
        return image;
    }

    std::string pageHTML(const std::vector<uint8_t>& body, const std::string& contentType, const std::string& url) {
        std::string mime = mimeOf(contentType);
        std::string charset = parameterOf(contentType, "charset");
        if (mime.rfind("image/", 0) == 0) {
            keepPicture(url, body);
            return "<html><body style=\"margin:0\"><img src=\"" + escapeHTML(url) + "\"></body></html>";
        }
        if (charset.empty()) charset = metaCharset(body);
        std::string text = toUTF8(body, charset);
        if (mime == "text/plain") return "<html><body><pre>" + escapeHTML(text) + "</pre></body></html>";
        return text;
    }

    void commitHistory(const Navigation& nav, const NSURLRequest& shown) {
        HistoryItem item{shown, nav.content, nav.contentType};
        if (nav.history == HistoryAction::Move && nav.target >= 0 && nav.target < static_cast<int>(history.size())) {
            index = nav.target;
            history[static_cast<size_t>(index)].request = shown;
        } else if (nav.history == HistoryAction::Replace && index >= 0) {
            history[static_cast<size_t>(index)] = item;
        } else {
            history.resize(static_cast<size_t>(index + 1));
            history.push_back(item);
            index = static_cast<int>(history.size()) - 1;
        }
    }

    void pageArrived(const std::vector<uint8_t>& body, const std::string& contentType, const std::string& url) {
        Load& l = *load;
        // The pictures of the page shown stay with it (its document holds them); the budget is
        // the arriving page's.
        images.clear();
        pictureBytes = 0;
        picturesAsked = framesAsked = 0;
        styleSheets.clear();
        styleSheetBytes = 0;
        styleSheetsAsked = 0;
        std::erase_if(fetching, [](const auto& entry) { return entry.second.operation->isCancelled(); });
        // The page shown stays until the helper has laid the new one out (pageLaidOut); one
        // that cannot be shown fails like one that cannot be had.
        l.arriving = makeDocument(pageHTML(body, contentType, url), url, false, "", l.id);
        l.arriving->viewport = view->bounds().size;
        l.arriving->width = view->bounds().size.width;
        describe(l.arriving);
    }

    void pageLaidOut(const std::shared_ptr<WebDocument>& arrived) {
        Load& l = *load;
        l.arriving.reset();
        if (!arrived->shown()) return failLoad(pageFailure(*arrived));
        NSURLRequest shown = l.request;
        shown.URL = arrived->url;
        shown.mainDocumentURL = arrived->url;
        commitHistory(l.nav, shown);
        pageRequest = shown;
        l.committed = true;
        page = arrived;
        scroll->setContentOffset({0, -scroll->contentInset().top}, false);
        tellProgress(0.5);
        reportResources(*page);
        relayout();
        startQueued();
        checkFinished();
    }

    // Asks the helper to lay the document out at its viewport and width (handing over what it
    // does not have yet); the answer comes later, on the main queue (answered). A document asked
    // already is asked again once that answer is in.
    void describe(const std::shared_ptr<WebDocument>& doc) {
        if (doc->lost || doc->settled) return;
        if (doc->asking) {
            doc->askAgain = true;
            return;
        }
        doc->asking = true;
        doc->askAgain = false;
        yv::HTMLPageRequest r(doc->page);
        doc->handOver(r);
        r.describe(doc->id, doc->viewport, doc->width, !doc->isFrame);
        std::weak_ptr<WebDocument> weakDoc = doc;
        yv::HTMLPageProcess::shared().send(r, bound([weakDoc](Impl& impl, std::optional<yv::HTMLPageSnapshot>& answer) {
                                               if (auto d = weakDoc.lock()) impl.answered(d, std::move(answer));
                                           }));
    }

    // Lays the document out again on the loader's next turn, once for everything handed to it
    // meanwhile (resources arriving together, one after the other on the main queue).
    void describeSoon(const std::shared_ptr<WebDocument>& doc) {
        if (doc->askSoon) return;
        doc->askSoon = true;
        askedSoon.push_back(doc);
        if (askedSoon.size() == 1) later([](Impl& impl) { impl.describeAskedSoon(); });
    }
    void describeAskedSoon() {
        auto keep = view->self<UIWebView>();
        const auto docs = std::move(askedSoon);
        askedSoon.clear();
        for (const auto& weak : docs)
            if (auto doc = weak.lock()) {
                doc->askSoon = false;
                describe(doc);
            }
        checkFinished();
    }

    void answered(const std::shared_ptr<WebDocument>& doc, std::optional<yv::HTMLPageSnapshot> answer) {
        auto keep = view->self<UIWebView>();
        doc->asking = false;
        if (!answer && doc->shown()) {
            // The helper went while laying it out again (a crash, a limit): it keeps the layout
            // it had, and is laid out no more.
            doc->settled = true;
            doc->askAgain = false;
            doc->forget();
        } else if (!answer) {
            // The helper went while laying it out (a crash, a limit): it cannot be shown.
            doc->lost = true;
            doc->askAgain = false;
            doc->forget();
        } else if (answer->status == yv::HTMLPageSnapshot::Status::UnknownDocument) {
            // A fresh helper: the document goes again, whole.
            doc->forget();
            doc->askAgain = false;
            return describe(doc);
        } else {
            doc->snapshot = std::move(*answer);
        }
        if (doc->askAgain) {
            doc->askAgain = false;
            describe(doc);
        }
        if (load && load->arriving == doc) return pageLaidOut(doc);
        if (doc == page) {
            reportResources(*doc);
            startQueued();
            showPage();
            // The page library failed on the page as it laid it out: it shows nothing, and the load
            // that brought it fails.
            if (!doc->shown() && load && load->committed) return failLoad(pageFailure(*doc));
            return checkFinished();
        }
        if (doc->isFrame) frameLaidOut(doc);
    }

    // A frame's first answer decides whether it shows; later ones may bring resources. The page
    // is laid out again with it.
    void frameLaidOut(const std::shared_ptr<WebDocument>& doc) {
        auto slot = slots[doc.get()];
        if (!load || !slot || load->id != slot->loadId) {
            if (page && doc->shown()) {
                reportResources(*doc);
                startQueued();
                describe(page);
            }
            return;
        }
        const std::string key = slot->frameKey;
        auto entry = load->frames.find(key);
        if (entry != load->frames.end() && !entry->second.arrived) {
            entry->second.doc.reset();
            if (!doc->shown()) {
                const NSError e = pageFailure(*doc);
                return frameFinished(key, &e);
            }
            entry->second.arrived = true;
        }
        if (!doc->shown()) return;
        if (page) {
            if (!page->frames.count(key) || page->frames[key] != doc) page->setFrame(key, doc);
            describe(page);
        }
        reportResources(*doc);
        startQueued();
        if (load && load->frames.count(key) && load->frames[key].arrived && load->frames[key].pending == 0)
            frameFinished(key, nullptr);
    }

    // The resources a document names that it had not named before go to the queue.
    void reportResources(WebDocument& doc) {
        if (!doc.snapshot) return;
        auto slot = slots[&doc];
        if (!slot) return;
        for (const auto& resource : doc.snapshot->resources)
            if (doc.reported.insert(resource).second) queue.push_back({slot, resource});
    }

    std::shared_ptr<WebDocument> makeDocument(std::string html, const std::string& url, bool isFrame,
                                              const std::string& frameKey, uint64_t loadId) {
        auto slot = std::make_shared<Slot>();
        slot->isFrame = isFrame;
        slot->frameKey = frameKey;
        slot->loadId = loadId;
        // Slots of documents gone are dropped as new ones come.
        std::erase_if(slots, [](const auto& entry) { return entry.second->doc.expired(); });
        std::shared_ptr<WebDocument> doc(new WebDocument, [weak = view->weakSelf<UIWebView>()](WebDocument* d) {
            if (auto v = weak.lock()) v->impl_->slots.erase(d);
            delete d;
        });
        doc->id = WebDocument::nextId();
        doc->page = isFrame && page ? page->id : doc->id;
        doc->isFrame = isFrame;
        doc->url = url;
        doc->html = std::move(html);
        slot->doc = doc;
        slots[doc.get()] = slot;
        return doc;
    }

    // Why a page (or frame) cannot be shown, as its load's error: the page library's reason, or
    // that the page helper went while laying it out (past its limits, or crashed on it).
    static NSError pageFailure(const WebDocument& doc) {
        const std::string why =
            doc.snapshot && doc.snapshot->failure && !doc.lost ? *doc.snapshot->failure : yv::HTMLDocument::kTooComplex;
        return NSURLErrorMake(NSURLErrorCannotParseResponse, doc.url, why);
    }

    // ---- resources ----

    // Starts what the documents asked for since the last call.
    void startQueued() {
        // Documents handed a resource from what is kept already: laid out again once.
        std::vector<std::shared_ptr<WebDocument>> handed;
        auto handedTo = [&](const std::shared_ptr<WebDocument>& doc) {
            if (std::find(handed.begin(), handed.end(), doc) == handed.end()) handed.push_back(doc);
        };
        while (!queue.empty()) {
            auto [slot, what] = std::move(queue.front());
            queue.pop_front();
            auto doc = slot->doc.lock();
            if (!doc) continue;
            auto [kind, url] = what;
            if (kind == yv::HTMLResourceKind::Frame) {
                if (!slot->isFrame && framesAsked < kPageFrames) {
                    ++framesAsked;
                    startFrame(url, url, UIWebViewNavigationType::Other);
                }
                continue;
            }
            if (kind == yv::HTMLResourceKind::Image)
                if (auto it = images.find(url); it != images.end()) {
                    doc->setPicture(url, it->second);
                    handedTo(doc);
                    continue;
                }
            if (kind == yv::HTMLResourceKind::StyleSheet)
                if (auto it = styleSheets.find(url); it != styleSheets.end()) {
                    doc->setStyleSheet(url, it->second);
                    handedTo(doc);
                    continue;
                }
            if (kind == yv::HTMLResourceKind::Image && schemeOf(url) == "data") {
                auto d = decodeDataURL(url);
                doc->setPicture(url, d ? keepPicture(url, d->bytes) : nullptr);
                handedTo(doc);
                continue;
            }
            if (!isWebScheme(schemeOf(url))) continue;
            // Fetched once: a document that names what is on its way waits for it too.
            const ResourceKey key{kind, url};
            if (auto it = fetching.find(key); it != fetching.end() && !it->second.operation->isCancelled()) {
                it->second.waiting.push_back(slot);
                countStarted(*slot);
                continue;
            }
            if (kind == yv::HTMLResourceKind::Image &&
                (picturesAsked >= kPagePictures || pictureBytes >= kPagePictureBytes))
                continue;
            if (kind == yv::HTMLResourceKind::StyleSheet &&
                (styleSheetsAsked >= static_cast<int>(yv::HTMLPageBudget::standard().maxStyleSheets) ||
                 styleSheetBytes >= kPageStyleSheetBytes))
                continue;
            ++(kind == yv::HTMLResourceKind::Image ? picturesAsked : styleSheetsAsked);
            countStarted(*slot);
            auto operation = fetch(
                NSURLRequest(url, kSubresourceSeconds), true,
                bound([key](Impl& impl, const std::shared_ptr<HTTPRequestOperation>&,
                            const std::vector<uint8_t>& body) { impl.fetched(key, &body); }),
                bound([key](Impl& impl, const std::shared_ptr<HTTPRequestOperation>&, const NSError&) {
                    impl.fetched(key, nullptr);
                }),
                kind == yv::HTMLResourceKind::Image ? yv::HTTPAnswerKind::Picture : yv::HTTPAnswerKind::StyleSheet);
            fetching[key] = Fetching{std::move(operation), {slot}};
        }
        for (const auto& doc : handed) describe(doc);
    }

    void countStarted(const Slot& slot) {
        if (!load || load->id != slot.loadId) return;
        ++load->total;
        if (slot.isFrame) {
            ++load->frames[slot.frameKey].pending;
        } else {
            ++load->pending;
        }
    }

    // A style sheet as kept within the page's budget; nothing when it is past what is left.
    WebDocument::Sheet keepStyleSheet(const std::string& url, const std::vector<uint8_t>& bytes) {
        if (bytes.size() > kPageStyleSheetBytes - std::min(styleSheetBytes, kPageStyleSheetBytes)) return nullptr;
        auto css = std::make_shared<const std::string>(toUTF8(bytes, ""));
        styleSheetBytes += css->size();
        styleSheets[url] = css;
        return css;
    }

    // A picture or style sheet fetched (or not: no body) for every document waiting for it.
    void fetched(const ResourceKey& key, const std::vector<uint8_t>* body) {
        auto entry = fetching.find(key);
        if (entry == fetching.end()) return;
        const std::vector<std::shared_ptr<Slot>> waiting = std::move(entry->second.waiting);
        fetching.erase(entry);
        const auto& [kind, url] = key;
        std::shared_ptr<UIImage> picture;
        WebDocument::Sheet sheet;
        if (kind == yv::HTMLResourceKind::Image && body) picture = keepPicture(url, *body);
        if (kind == yv::HTMLResourceKind::StyleSheet) {
            // One that did not arrive, or is past the budget, is handed over empty.
            static const WebDocument::Sheet none = std::make_shared<const std::string>();
            sheet = body ? keepStyleSheet(url, *body) : nullptr;
            if (!sheet) sheet = none;
        }
        for (const auto& slot : waiting) resourceArrived(slot, kind, url, picture, sheet);
    }

    void resourceArrived(const std::shared_ptr<Slot>& slot, yv::HTMLResourceKind kind, const std::string& url,
                         const std::shared_ptr<UIImage>& picture, const WebDocument::Sheet& sheet) {
        auto keep = view->self<UIWebView>();
        if (auto doc = slot->doc.lock()) {
            if (kind == yv::HTMLResourceKind::Image)
                doc->setPicture(url, picture);
            else
                doc->setStyleSheet(url, sheet);
            describeSoon(doc);
        }
        if (!load || load->id != slot->loadId) return;
        ++load->done;
        if (slot->isFrame) {
            auto& f = load->frames[slot->frameKey];
            if (--f.pending == 0 && f.arrived) frameFinished(slot->frameKey, nullptr);
        } else {
            --load->pending;
        }
        if (load && load->total > 0) tellProgress(0.5 + 0.45 * load->done / load->total);
        checkFinished();
    }

    // A frame of the page: asked for like a page, loaded into its box.
    void startFrame(const std::string& key, const std::string& url, UIWebViewNavigationType type) {
        if (!load || !page) return;
        NSURLRequest r(url, kSubresourceSeconds);
        r.mainDocumentURL = pageRequest.URL;
        const uint64_t id = load->id;
        if (!ask(r, type) || !load || load->id != id || !isLoadable(url)) return;
        ++load->pending;
        ++load->total;
        load->frames[key] = FrameLoad{.deadline = yv::RunLoop::main().now() + kSubresourceSeconds};
        tellStart();
        if (load && load->id == id) fetchFrame(key, r, 0);
    }

    void fetchFrame(const std::string& key, const NSURLRequest& r, int redirects) {
        auto arrived = [key](Impl& impl, const std::vector<uint8_t>& body, const std::string& type,
                             const std::string& url) { impl.frameArrived(key, body, type, url); };
        if (!isWebScheme(schemeOf(r.URL))) {  // data: or about:blank
            laterInLoad([key, arrived, url = r.URL](Impl& impl) {
                auto d =
                    schemeOf(url) == "data" ? decodeDataURL(url) : std::optional<DataURL>(DataURL{{}, "text/html", ""});
                if (!d) {
                    NSError e = NSURLErrorMake(NSURLErrorBadURL, url);
                    return impl.frameFinished(key, &e);
                }
                arrived(impl, d->bytes, d->mime, url);
            });
            return;
        }
        fetch(r, false,
              boundToLoad([key, r, redirects, arrived](Impl& impl, const std::shared_ptr<HTTPRequestOperation>& op,
                                                       const std::vector<uint8_t>& body) {
                  auto response = op->response();
                  int64_t status = response ? response->statusCode : 200;
                  if (status >= 300 && status < 400) {
                      std::string next =
                          resolveReference(response->valueForHTTPHeaderField("Location").value_or(""), response->URL);
                      NSURLRequest nr = r;
                      nr.URL = next;
                      // The next hop has what is left of the frame's time.
                      if (auto f = impl.load->frames.find(key); f != impl.load->frames.end())
                          nr.timeoutInterval = std::max(0.001, f->second.deadline - yv::RunLoop::main().now());
                      const uint64_t lid = impl.load->id;
                      bool ok =
                          !next.empty() && redirects < kMaxRedirects && impl.ask(nr, UIWebViewNavigationType::Other);
                      if (!impl.load || impl.load->id != lid) return;
                      if (!ok || !isLoadable(next)) {
                          NSError e(WebKitErrorDomain, WebKitErrorFrameLoadInterruptedByPolicyChange,
                                    "Frame load interrupted",
                                    nlohmann::json{{NSURLErrorFailingURLStringErrorKey, next}});
                          return impl.frameFinished(key, &e);
                      }
                      return impl.fetchFrame(key, nr, redirects + 1);
                  }
                  std::string type = response ? response->valueForHTTPHeaderField("Content-Type").value_or("") : "";
                  arrived(impl, body, type, response && !response->URL.empty() ? response->URL : r.URL);
              }),
              boundToLoad([key](Impl& impl, const std::shared_ptr<HTTPRequestOperation>&, const NSError& e) {
                  impl.frameFinished(key, &e);
              }));
    }

    // The frame is laid out by the helper at its box's size first (frameLaidOut goes on).
    void frameArrived(const std::string& key, const std::vector<uint8_t>& body, const std::string& type,
                      const std::string& url) {
        auto doc = makeDocument(pageHTML(body, type, url), url, true, key, load->id);
        CGSize box{300, 150};
        if (page && page->snapshot)
            for (const auto& f : page->snapshot->frames)
                if (f.url == key) box = f.frame.size;
        doc->viewport = box;
        doc->width = box.width;
        load->frames[key].doc = doc;
        describe(doc);
    }

    // A frame is complete (or failed): it reports, then the page may be complete.
    void frameFinished(const std::string& key, const NSError* error) {
        if (!load) return;
        load->frames.erase(key);
        ++load->done;
        --load->pending;
        if (error)
            tellFail(*error);
        else
            tellFinish();
        if (load && load->total > 0) tellProgress(0.5 + 0.45 * load->done / load->total);
        checkFinished();
    }

    void checkFinished() {
        // A load finishes once the helper has laid out everything that arrived for it.
        if (!load || !load->committed || load->pending > 0 || (page && page->busy())) return;
        load.reset();
        tellFinish();
        tellProgress(1);
    }

    void failLoad(const NSError& e) {
        if (!load) return;
        for (auto& op : load->operations) op->cancel();
        load.reset();
        tellFail(e);
    }

    // Stops the running load; it fails with NSURLErrorCancelled when `report` is set.
    void cancelLoad(bool report) {
        if (!load) return;
        std::string url = load->request.URL;
        for (auto& op : load->operations) op->cancel();
        load.reset();
        if (report) tellFail(NSURLErrorMake(NSURLErrorCancelled, url, "cancelled"));
    }

    // ---- layout ----

    // The page is laid out again when the view's size changed (the answer comes later); the
    // view shows the page as last laid out meanwhile.
    void relayout() {
        if (!page) return;
        const CGRect b = view->bounds();
        if (page->viewport != b.size || page->width != b.size.width) {
            page->viewport = b.size;
            page->width = b.size.width;
            describe(page);
        }
        showPage();
    }

    // The page's size as last laid out becomes the scroll view's content; its drawing is redone.
    void showPage() {
        if (!page || !page->snapshot) return;
        const CGRect b = view->bounds();
        const yv::HTMLPageSnapshot& shot = *page->snapshot;
        CGRect doc{{0, 0}, {std::max(b.size.width, shot.contentSize.width), std::max(shot.height, 0.0)}};
        if (documentView->frame() != doc) documentView->setFrame(doc);
        if (scroll->contentSize() != doc.size) scroll->setContentSize(doc.size);
        documentView->setNeedsDisplay();
    }

    const yv::HTMLPageSnapshot* shownSnapshot() const {
        return page && page->snapshot && !page->snapshot->failure ? &*page->snapshot : nullptr;
    }

    void tapped(CGPoint p) {
        const yv::HTMLPageSnapshot* shot = shownSnapshot();
        if (!shot) return;
        for (const auto& f : shot->frames)
            if (CGRectContainsPoint(f.frame, p)) return;  // links of frames stay in their frames
        auto link = yv::HTMLDocument::linkAt(shot->links, p);
        if (!link || schemeOf(*link) == "javascript") return;
        Navigation nav;
        nav.request = NSURLRequest(*link);
        nav.type = UIWebViewNavigationType::LinkClicked;
        later([nav](Impl& impl) { impl.navigate(nav); });
    }
};

// Paints the part of the page in sight: the scroll view's bounds are the visible content.
void UIWebDocumentView::drawRect(const CGRect&) {
    yv::Canvas* c = UIGraphicsGetCurrentContext();
    const yv::HTMLPageSnapshot* shot = impl ? impl->shownSnapshot() : nullptr;
    if (!c || !shot) return;
    CGRect visible = CGRectIntersection(impl->scroll->bounds(), bounds());
    if (CGRectIsNull(visible) || CGRectIsEmpty(visible)) return;
    const WebDocument& page = *impl->page;
    shot->display.draw(*c, visible, [&page](const std::string& url) { return page.pictureFor(url); });
    // The selection, tinted over the text as the text views tint theirs, with its handles.
    readPageText();
    if (!isFirstResponder() || selection_.length == 0) return;
    const UIColor tint = *tintColor();
    for (const CGRect& band : pageText_.rangeRects(selection_, &visible))
        c->fillRect(band, *tint.colorWithAlphaComponent(0.25));
    yv::TextEditing::drawSelectionHandles(*c, caretRectForIndex(selection_.location),
                                          caretRectForIndex(NSMaxRange(selection_)), tint);
}

void UIWebDocumentView::handleTap(UITapGestureRecognizer* recognizer) {
    if (impl && recognizer) impl->tapped(recognizer->locationInView(this));
}

// ---- selecting the page's text ----

void UIWebDocumentView::readPageText() {
    const yv::HTMLPageSnapshot* shot = impl ? impl->shownSnapshot() : nullptr;
    // A snapshot laid out anew takes the place of the one before: its items are another buffer.
    const std::pair<const void*, size_t> list{shot ? shot->display.items().data() : nullptr,
                                              shot ? shot->display.items().size() : 0};
    if (list == textOf_) return;
    textOf_ = list;
    pageText_ = shot ? yv::WebPageText(shot->display) : yv::WebPageText();
    text_ = pageText_.text();
    // Read while drawing too: nothing but the edit menu shown for the old selection is told.
    selection_ = {};
    yv::TextEditing::inputChanged(*this);
}

bool UIWebDocumentView::onLink(CGPoint point) const {
    const yv::HTMLPageSnapshot* shot = impl ? impl->shownSnapshot() : nullptr;
    return shot && yv::HTMLDocument::linkAt(shot->links, point).has_value();
}

// Touches the page does not take for selecting go on to what holds the page, as before.
void UIWebDocumentView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    auto keep = self<UIWebDocumentView>();
    readPageText();
    touchOnPage_ = false;
    if (touches.empty()) return;
    const UITouch& touch = *touches.front();
    const CGPoint p = touch.locationInView(this);
    const bool onText = pageText_.textAt(p) && !onLink(p);
    if (!onText) {
        // Beside the text (or on a link) a touch scrolls or follows the link; the selection goes.
        if (isFirstResponder()) setSelectedRange({selection_.location, 0});
        return UIView::touchesBegan(touches, event);
    }
    // While an input is being typed into, only a long press takes its keyboard away.
    auto current = UIResponder::currentFirstResponder();
    auto* typing = dynamic_cast<UITextInput*>(current.get());
    if (!isFirstResponder() && !(typing && typing->isTextEditable())) beginEditingWithCaretAt(indexAtPoint(p));
    // A drag from the text selects: the scroll view's pan gives this touch up.
    if (isFirstResponder())
        if (auto pan = impl->scroll->panGestureRecognizer()) {
            pan->setEnabled(false);
            pan->setEnabled(true);
        }
    touchOnPage_ = true;
    touchTracker().touchesBegan(*this, touch);
}

void UIWebDocumentView::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    auto keep = self<UIWebDocumentView>();
    if (!touchOnPage_) return UIView::touchesMoved(touches, event);
    if (!touches.empty()) touchTracker().touchesMoved(*this, *touches.front());
}

void UIWebDocumentView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    auto keep = self<UIWebDocumentView>();
    if (!touchOnPage_) return UIView::touchesEnded(touches, event);
    touchOnPage_ = false;
    if (!touches.empty()) touchTracker().touchesEnded(*this, *touches.front());
}

void UIWebDocumentView::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    if (!touchOnPage_) return UIView::touchesCancelled(touches, event);
    touchTracker().touchesCancelled();
    touchOnPage_ = false;
}

// ---- the view ----

UIWebView::UIWebView() { setUp(); }
UIWebView::UIWebView(const CGRect& frame) : UIView(frame) { setUp(); }
UIWebView::~UIWebView() {
    impl_->documentView->impl = nullptr;
    impl_->cancelLoad(false);
}

void UIWebView::setUp() {
    impl_ = std::make_unique<Impl>(this);
    userAgent_ = NSUserDefaults::standardUserDefaults().stringForKey("UserAgent").value_or(defaultUserAgent());
    setBackgroundColor(UIColor::whiteColor());
    impl_->scroll = std::make_shared<UIScrollView>(bounds());
    impl_->scroll->setBackgroundColor(UIColor::clearColor());
    impl_->documentView = std::make_shared<UIWebDocumentView>();
    impl_->documentView->impl = impl_.get();
    impl_->documentView->setBackgroundColor(UIColor::clearColor());
    impl_->documentView->setOpaque(false);
    impl_->scroll->addSubview(impl_->documentView);
    addSubview(impl_->scroll);
}

bool UIWebView::loadsItself(const std::string& url) { return isLoadable(url); }

std::string UIWebView::defaultUserAgent() {
    const auto& d = yv::DeviceProfile::current();
    std::string version = d.systemVersion;
    std::replace(version.begin(), version.end(), '.', '_');
    return "Mozilla/5.0 (" + d.model + "; CPU " + d.systemName + " " + version + ") Mobile";
}

std::shared_ptr<UIScrollView> UIWebView::scrollView() const { return impl_->scroll; }

void UIWebView::loadRequest(const NSURLRequest& request) {
    Impl::Navigation nav;
    nav.request = request;
    impl_->later([nav](Impl& impl) { impl.navigate(nav); });
}

void UIWebView::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    loadDataMIMETypeTextEncodingNameBaseURL(std::vector<uint8_t>(html.begin(), html.end()), "text/html", "utf-8",
                                            baseURL);
}

void UIWebView::loadDataMIMETypeTextEncodingNameBaseURL(const std::vector<uint8_t>& data, const std::string& MIMEType,
                                                        const std::string& textEncodingName,
                                                        const std::string& baseURL) {
    Impl::Navigation nav;
    nav.request = NSURLRequest(baseURL.empty() ? "about:blank" : baseURL);
    nav.content = data;
    nav.contentType =
        (MIMEType.empty() ? "text/html" : MIMEType) + (textEncodingName.empty() ? "" : "; charset=" + textEncodingName);
    impl_->later([nav](Impl& impl) { impl.navigate(nav); });
}

std::optional<NSURLRequest> UIWebView::request() const {
    if (!impl_->page) return std::nullopt;
    return impl_->pageRequest;
}

bool UIWebView::isLoading() const { return impl_->load != nullptr; }
bool UIWebView::canGoBack() const { return impl_->index > 0; }
bool UIWebView::canGoForward() const {
    return impl_->index >= 0 && impl_->index + 1 < static_cast<int>(impl_->history.size());
}

namespace {
void moveInHistory(UIWebView::Impl& impl, int target) {
    if (target < 0 || target >= static_cast<int>(impl.history.size())) return;
    const auto& item = impl.history[static_cast<size_t>(target)];
    UIWebView::Impl::Navigation nav;
    nav.request = item.request;
    nav.request.cachePolicy = NSURLRequestCachePolicy::ReturnCacheDataElseLoad;
    nav.type = UIWebViewNavigationType::BackForward;
    nav.history = UIWebView::Impl::HistoryAction::Move;
    nav.target = target;
    nav.content = item.content;
    nav.contentType = item.contentType;
    impl.later([nav](UIWebView::Impl& i) { i.navigate(nav); });
}
}  // namespace

void UIWebView::goBack() {
    if (canGoBack()) moveInHistory(*impl_, impl_->index - 1);
}
void UIWebView::goForward() {
    if (canGoForward()) moveInHistory(*impl_, impl_->index + 1);
}

void UIWebView::reload() {
    if (impl_->index < 0) return;
    const auto& item = impl_->history[static_cast<size_t>(impl_->index)];
    Impl::Navigation nav;
    nav.request = item.request;
    nav.request.cachePolicy = NSURLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    nav.type = UIWebViewNavigationType::Reload;
    nav.history = Impl::HistoryAction::Replace;
    nav.content = item.content;
    nav.contentType = item.contentType;
    impl_->later([nav](Impl& impl) { impl.navigate(nav); });
}

void UIWebView::stopLoading() {
    auto keep = self<UIWebView>();
    impl_->cancelLoad(true);
}

std::string UIWebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    std::string s = yv::Text::trim(script);
    while (!s.empty() && (s.back() == ';' || s.back() == ' ')) s.pop_back();
    if (s == "navigator.userAgent") return userAgent_;
    if (s != "document.body.scrollHeight" && s != "document.body.offsetHeight") return {};
    impl_->relayout();
    const yv::HTMLPageSnapshot* shot = impl_->shownSnapshot();
    if (!shot) return {};
    // The page as last laid out (at this width, unless the view's width changed just now); the
    // scroll height is at least the view's height, as it is now.
    return numberText(s == "document.body.scrollHeight" ? std::max(shot->contentSize.height, bounds().size.height)
                                                        : shot->bodyOffsetHeight);
}

std::string UIWebView::pageTitle() const {
    return impl_->page && impl_->page->snapshot ? impl_->page->snapshot->title : std::string();
}
std::string UIWebView::pageText() const {
    impl_->relayout();
    const yv::HTMLPageSnapshot* shot = impl_->shownSnapshot();
    return shot ? shot->text : std::string();
}

std::vector<UIWebView::PageLink> UIWebView::pageLinks() const {
    std::vector<PageLink> out;
    impl_->relayout();
    const yv::HTMLPageSnapshot* shot = impl_->shownSnapshot();
    if (!shot) return out;
    for (const auto& l : shot->links)
        out.push_back({l.href, l.text, impl_->documentView->convertRectToView(l.frame, this)});
    return out;
}

std::vector<std::pair<std::string, CGRect>> UIWebView::linkFrames() const {
    std::vector<std::pair<std::string, CGRect>> out;
    for (auto& l : pageLinks()) out.emplace_back(std::move(l.url), l.frame);
    return out;
}

void UIWebView::layoutSubviews() {
    CGRect b = bounds();
    if (impl_->scroll->frame() != b) impl_->scroll->setFrame(b);
    impl_->relayout();
    if (impl_->documentView->gestureRecognizers().empty())
        impl_->documentView->addGestureRecognizer(
            std::make_shared<UITapGestureRecognizer>(impl_->documentView, &UIWebDocumentView::handleTap));
}

void UIWebView::appendDumpAttributes(std::string& line) const {
    if (impl_->page) line += " url=" + UIDumpQuote(impl_->pageRequest.URL);
    if (impl_->load) line += " loading";
}
