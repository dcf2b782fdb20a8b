#include "platform/uikit/UIWebView.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
#include "platform/graphics/HTMLDocument.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/HTTPRequestOperationManager.h"
#include "platform/net/NSURLError.h"
#include "platform/net/URLComponents.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIGraphics.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScrollView.h"

namespace {
constexpr int kMaxRedirects = 10;
// What the pictures and frames of a page (with its frames) may cost: the pixels of the pictures
// it holds, the pictures it asks for and the frames it loads (docs/decisions/platform.md, "Web
// page budgets"). Past them a picture or frame is left out, as one that did not arrive.
constexpr uint64_t kPagePictureBytes = 96ull << 20;
constexpr int kPagePictures = 256;
constexpr int kPageFrames = 16;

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
    if (reference.empty()) return {};
    if (reference[0] == '#') return base.empty() ? std::string() : withoutFragment(base) + reference;
    if (!schemeOf(reference).empty()) return reference;
    if (!isWebScheme(schemeOf(base))) return {};
    return yv::URLComponents::resolve(base, reference).value_or(std::string());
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

// The view inside the scroll view that shows the page; taps on it follow links. (Outside the
// unnamed namespace so that dumps name it plainly.)
class UIWebDocumentView : public UIView {
public:
    // The web view's loader; cleared when the web view goes.
    UIWebView::Impl* impl = nullptr;
    void drawRect(const CGRect& rect) override;
    void handleTap(UITapGestureRecognizer* recognizer);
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
        std::weak_ptr<yv::HTMLDocument> doc;
        bool isFrame = false;
        std::string frameKey;  // the frame's src in the page
        uint64_t loadId = 0;
    };
    struct FrameLoad {
        int pending = 0;
        bool arrived = false;
    };
    struct Load {
        uint64_t id = 0;
        Navigation nav;
        NSURLRequest request;  // the hop being loaded
        int redirects = 0;
        bool committed = false;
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
    std::shared_ptr<yv::HTMLDocument> page;
    NSURLRequest pageRequest;
    std::unique_ptr<Load> load;
    uint64_t nextLoadId = 1;
    std::vector<std::pair<std::shared_ptr<Slot>, std::pair<yv::HTMLResourceKind, std::string>>> queue;
    // The pictures of the page shown (and of the page arriving), by address, and their pixels'
    // bytes; the pictures and frames its load asked for.
    std::map<std::string, std::shared_ptr<UIImage>> images;
    uint64_t pictureBytes = 0;
    int picturesAsked = 0, framesAsked = 0;
    std::map<std::string, std::string> styleSheets;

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

    // Pages, frames and style sheets are bounded as pages, pictures as pictures.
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
        // A page that cannot be shown fails like one that cannot be had: the page shown stays.
        auto arrived = makeDocument(pageHTML(body, contentType, url), url, false, "", l.id);
        if (arrived->failure()) return failLoad(pageFailure(*arrived, url));
        NSURLRequest shown = l.request;
        shown.URL = url;
        shown.mainDocumentURL = url;
        commitHistory(l.nav, shown);
        pageRequest = shown;
        l.committed = true;
        page = std::move(arrived);
        scroll->setContentOffset({0, -scroll->contentInset().top}, false);
        tellProgress(0.5);
        relayout();
        checkFinished();
    }

    std::shared_ptr<yv::HTMLDocument> makeDocument(const std::string& html, const std::string& url, bool isFrame,
                                                   const std::string& frameKey, uint64_t loadId) {
        auto slot = std::make_shared<Slot>();
        slot->isFrame = isFrame;
        slot->frameKey = frameKey;
        slot->loadId = loadId;
        std::weak_ptr<UIWebView> weak = view->weakSelf<UIWebView>();
        yv::HTMLDocumentHost host;
        host.resolveURL = resolveReference;
        host.resourceNeeded = [weak, slot](yv::HTMLResourceKind kind, const std::string& u) {
            if (auto v = weak.lock()) v->impl_->queue.push_back({slot, {kind, u}});
        };
        auto doc = std::make_shared<yv::HTMLDocument>(html, url, host);
        slot->doc = doc;
        return doc;
    }

    // Why a page (or frame) cannot be shown, as its load's error.
    static NSError pageFailure(const yv::HTMLDocument& doc, const std::string& url) {
        return NSURLErrorMake(NSURLErrorCannotParseResponse, url, doc.failure().value_or(""));
    }

    // ---- resources ----

    // Starts what the documents asked for since the last call.
    void startQueued() {
        while (!queue.empty()) {
            auto [slot, what] = queue.front();
            queue.erase(queue.begin());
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
                    doc->setImage(url, it->second);
                    continue;
                }
            if (kind == yv::HTMLResourceKind::StyleSheet)
                if (auto it = styleSheets.find(url); it != styleSheets.end()) {
                    doc->setStyleSheet(url, it->second);
                    continue;
                }
            if (kind == yv::HTMLResourceKind::Image && schemeOf(url) == "data") {
                auto d = decodeDataURL(url);
                doc->setImage(url, d ? keepPicture(url, d->bytes) : nullptr);
                continue;
            }
            if (!isWebScheme(schemeOf(url))) continue;
            if (kind == yv::HTMLResourceKind::Image &&
                (picturesAsked >= kPagePictures || pictureBytes >= kPagePictureBytes))
                continue;
            if (kind == yv::HTMLResourceKind::Image) ++picturesAsked;
            countStarted(*slot);
            // Captured by copy under their own names: clang 14 cannot capture structured bindings.
            fetch(NSURLRequest(url), true,
                  bound([slot = slot, kind = kind, url = url](Impl& impl, const std::shared_ptr<HTTPRequestOperation>&,
                                                              const std::vector<uint8_t>& body) {
                      impl.resourceArrived(slot, kind, url, &body);
                  }),
                  bound([slot = slot, kind = kind, url = url](Impl& impl, const std::shared_ptr<HTTPRequestOperation>&,
                                                              const NSError&) {
                      impl.resourceArrived(slot, kind, url, nullptr);
                  }),
                  kind == yv::HTMLResourceKind::Image ? yv::HTTPAnswerKind::Picture : yv::HTTPAnswerKind::WebPage);
        }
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

    void resourceArrived(const std::shared_ptr<Slot>& slot, yv::HTMLResourceKind kind, const std::string& url,
                         const std::vector<uint8_t>* body) {
        auto keep = view->self<UIWebView>();
        if (auto doc = slot->doc.lock()) {
            if (kind == yv::HTMLResourceKind::Image) {
                doc->setImage(url, body ? keepPicture(url, *body) : nullptr);
            } else {
                std::string css = body ? toUTF8(*body, "") : std::string();
                if (body) styleSheets[url] = css;
                doc->setStyleSheet(url, css);
            }
        }
        relayout();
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
        NSURLRequest r(url);
        r.mainDocumentURL = pageRequest.URL;
        const uint64_t id = load->id;
        if (!ask(r, type) || !load || load->id != id || !isLoadable(url)) return;
        ++load->pending;
        ++load->total;
        load->frames[key] = FrameLoad{};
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

    void frameArrived(const std::string& key, const std::vector<uint8_t>& body, const std::string& type,
                      const std::string& url) {
        auto doc = makeDocument(pageHTML(body, type, url), url, true, key, load->id);
        if (doc->failure()) {
            const NSError e = pageFailure(*doc, url);
            return frameFinished(key, &e);
        }
        if (page) page->setFrame(key, doc);
        auto& f = load->frames[key];
        f.arrived = true;
        startQueued();
        if (load && load->frames[key].pending == 0) frameFinished(key, nullptr);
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
        if (!load || !load->committed || load->pending > 0) return;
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

    void relayout() {
        if (!page) return;
        CGRect b = view->bounds();
        page->setViewportSize(b.size);
        double height = page->layout(b.size.width);
        startQueued();
        height = page->layout(b.size.width);
        // The page library failed on the page as it laid it out: it shows nothing, and the load
        // that brought it fails.
        if (page->failure() && load && load->committed) failLoad(pageFailure(*page, pageRequest.URL));
        CGSize content = page->contentSize();
        CGRect doc{{0, 0}, {std::max(b.size.width, content.width), std::max(height, 0.0)}};
        if (documentView->frame() != doc) documentView->setFrame(doc);
        if (scroll->contentSize() != doc.size) scroll->setContentSize(doc.size);
    }

    void tapped(CGPoint p) {
        if (!page) return;
        for (const auto& f : page->frames())
            if (CGRectContainsPoint(f.frame, p)) return;  // links of frames stay in their frames
        auto link = page->linkAtPoint(p);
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
    if (!impl || !c || !impl->page) return;
    CGRect visible = CGRectIntersection(impl->scroll->bounds(), bounds());
    if (CGRectIsNull(visible) || CGRectIsEmpty(visible)) return;
    impl->page->paint(*c, visible);
}

void UIWebDocumentView::handleTap(UITapGestureRecognizer* recognizer) {
    if (impl && recognizer) impl->tapped(recognizer->locationInView(this));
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
    if (!impl_->page) return {};
    impl_->relayout();
    return numberText(s == "document.body.scrollHeight" ? impl_->page->bodyScrollHeight()
                                                        : impl_->page->bodyOffsetHeight());
}

std::string UIWebView::pageTitle() const { return impl_->page ? impl_->page->title() : std::string(); }
std::string UIWebView::pageText() const {
    if (!impl_->page) return {};
    impl_->relayout();
    return impl_->page->text();
}

std::vector<UIWebView::PageLink> UIWebView::pageLinks() const {
    std::vector<PageLink> out;
    if (!impl_->page) return out;
    impl_->relayout();
    for (const auto& l : impl_->page->links())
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
