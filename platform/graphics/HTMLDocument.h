#pragma once
// An HTML page laid out and painted for the web view: HTML and CSS through litehtml, text
// measured with Pango in the bundled font and everything painted through a yv::Canvas.
// CSS pixels are points. There is no script engine: <script> is kept out of the page.
//
// The page does not load anything itself. It reports the style sheets, pictures and frames it
// refers to (resolved by the host's resolver, each once: style sheets and frames as the markup
// is read, then pictures as the elements take their styles) and the host hands
// them in when they arrive; a style sheet rebuilds the page, a picture lays it out again, a
// frame (an <iframe> box of its width and height attributes, 300 × 150 by default) shows the
// document given for it. Until then a picture takes the room its attributes give, a frame an
// empty box.
//
// Main thread only (the text measuring takes the shared font lock).
//
// Every page goes through the budget of HTMLPageBudget before the page library builds or lays
// it out; nothing the page library throws leaves this class.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Geometry.h"

class UIImage;

namespace yv {

class Canvas;
class HTMLDisplayList;

enum class HTMLResourceKind { StyleSheet, Image, Frame };

struct HTMLDocumentHost {
    // `reference` (absolute or relative) against `base`; empty when it names nothing loadable.
    std::function<std::string(const std::string& reference, const std::string& base)> resolveURL;
    // Told of each resource when the page first refers to it (may hand it in at once).
    std::function<void(HTMLResourceKind kind, const std::string& url)> resourceNeeded;
};

class HTMLDocument {
public:
    HTMLDocument(std::string html, std::string documentURL, HTMLDocumentHost host);
    ~HTMLDocument();
    HTMLDocument(const HTMLDocument&) = delete;
    HTMLDocument& operator=(const HTMLDocument&) = delete;

    const std::string& documentURL() const;
    // The base of relative addresses (the document's URL, or <base href>).
    const std::string& baseURL() const;
    std::string title() const;
    std::vector<std::pair<HTMLResourceKind, std::string>> resources() const;
    // Why the page cannot be shown (a sentence for the user), or nothing. The page is shaped to
    // its budget before the page library reads it (HTMLPageBudget.h: what is past the budget is
    // left out). When the page library fails on the page, or its layout would go beyond its
    // budget, the page is shown without its style; when even that fails, or the page cannot be
    // read within its budget, it shows nothing. A linked style sheet the page library fails on,
    // or with which the layout would go beyond its budget, is left out, like one that did not
    // arrive.
    const std::optional<std::string>& failure() const;
    // The failure of a page too complex to be shown.
    static constexpr const char* kTooComplex = "页面内容过于复杂，无法显示。";

    void setStyleSheet(const std::string& url, std::string css);
    // A picture handed in whole (null: it did not arrive); painting draws it.
    void setImage(const std::string& url, std::shared_ptr<UIImage> image);
    // Only a picture's size in points (nothing: it did not arrive), for a page laid out where the
    // pictures are not (the page helper): what is painted names the picture by its address.
    void setImageSize(const std::string& url, std::optional<CGSize> size);
    void setFrame(const std::string& url, std::shared_ptr<HTMLDocument> frame);

    // The viewport (media queries, percentages of the window, the minimum scroll height).
    void setViewportSize(CGSize size);
    // Lays the page out at a width (again only when the width or the content changed) and
    // gives its height: the document's box, body margins included.
    double layout(double width);
    CGSize contentSize() const;
    // The body's border box height (document.body.offsetHeight) and the height of the
    // scrollable content, at least the viewport's (document.body.scrollHeight).
    double bodyOffsetHeight() const;
    double bodyScrollHeight() const;

    // Paints the part of the page within `clip` (page coordinates) at the canvas's origin, with
    // the pictures handed in whole.
    void paint(Canvas& canvas, const CGRect& clip) const;
    // Records what painting the part within `clip` draws, its frames' pages included.
    void record(HTMLDisplayList& list, const CGRect& clip) const;

    // The address of the link under a point of the page (resolved; "javascript:" and other
    // schemes kept as written after resolution), or nothing. A link takes the points of what it
    // holds and, unless it flows in a line of text (a block, an inline block), of its whole
    // border box.
    std::optional<std::string> linkAtPoint(CGPoint point) const;
    struct Link {
        std::string href;
        std::string text;           // what it shows, blanks folded
        CGRect frame;               // its border box, or the first box of what it holds when it flows in a
                                    // line of text; page coordinates
        std::vector<CGRect> boxes;  // every box that takes a tap (linkAtPoint), page coordinates
    };
    std::vector<Link> links() const;
    // The first of `links` (as links() gives them) with a box under the point.
    static std::optional<std::string> linkAt(const std::vector<Link>& links, CGPoint point);
    struct Frame {
        std::string url;
        CGRect frame;  // the frame's content box, page coordinates
    };
    std::vector<Frame> frames() const;
    // The text of the page as shown, blocks separated by line feeds (dumps and tests).
    std::string text() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace yv
