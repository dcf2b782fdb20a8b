#pragma once
// Rich-text layout on Pango, in the platform's rich-text terms: a framesetter lays attributed
// text (NSAttributedString.h) out in a rectangle as a frame of lines, each line made of runs
// of equal attributes.
//
// Coordinates are the platform's for rich text: y grows upwards. The frame's rectangle and the
// exclusion rectangles are given in one y-up space (a view's drawing flipped with "translate
// by the height, scale y by −1"); line origins are the left end of each line's baseline,
// relative to the rectangle's origin (its bottom-left corner), so the first line's origin y is
// the rectangle's height minus the line's ascent.
//
// Lines: text breaks at words (between any two CJK characters) within the room a line has,
// and at line feeds. A line is as high as its tallest run: a text run reaches the font's
// ascent above and its descent below the baseline, a run with a run delegate (a placeholder
// for a picture) the delegate's ascent and descent, and is as wide as the delegate says. The
// next line's top is the previous line's bottom plus the paragraph style's lineSpacing (and
// paragraphSpacing after a line feed). Exclusion rectangles take room from the lines whose
// band they overlap: such a line is split into the free stretches from left to right, each
// laid out as a line of its own; a stretch too narrow for one character stays empty. Lines
// stop at the first one that would end below the rectangle (the frame's visible range).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/NSAttributedString.h"

namespace yv {
class Canvas;
}

// A stretch of one line with one set of attributes.
class CTRun {
public:
    NSRange stringRange() const { return range_; }
    const NSTextAttributes& attributes() const { return attributes_; }
    // Its distance from the line's origin along the baseline.
    double offsetInLine() const { return x_; }
    // Typographic width; ascent and descent (both positive) when asked for.
    double typographicBounds(double* ascent, double* descent, double* leading) const;

    CTRun(NSRange range, NSTextAttributes attributes, double x, double width, double ascent, double descent)
        : range_(range), attributes_(std::move(attributes)), x_(x), width_(width), ascent_(ascent), descent_(descent) {}

private:
    NSRange range_;
    NSTextAttributes attributes_;
    double x_, width_, ascent_, descent_;
};

class CTLine {
public:
    // The characters of the line, the line feed that ends it included.
    NSRange stringRange() const { return range_; }
    const std::vector<CTRun>& glyphRuns() const { return runs_; }
    // Typographic width (blanks at its end included, as the platform measured); ascent and
    // descent are the tallest run's.
    double typographicBounds(double* ascent, double* descent, double* leading) const;
    // The distance from the line's origin of the edge before the character at `index` (the
    // line's end for an index past it).
    double offsetForStringIndex(uint64_t index) const;
    // The character whose edge is nearest a distance along the line.
    uint64_t stringIndexForPosition(double x) const;

    struct Data {
        NSRange range;
        std::vector<CTRun> runs;
        double width = 0, ascent = 0, descent = 0;
        std::vector<std::pair<uint64_t, double>> edges;  // (UTF-16 index, x) for each character edge
    };
    explicit CTLine(Data d)
        : range_(d.range),
          runs_(std::move(d.runs)),
          width_(d.width),
          ascent_(d.ascent),
          descent_(d.descent),
          edges_(std::move(d.edges)) {}

private:
    NSRange range_;
    std::vector<CTRun> runs_;
    double width_, ascent_, descent_;
    std::vector<std::pair<uint64_t, double>> edges_;
};

class CTFrame {
public:
    const std::vector<CTLine>& lines() const { return lines_; }
    // One origin per line, relative to the rectangle's bottom-left corner, y up.
    const std::vector<CGPoint>& lineOrigins() const { return origins_; }
    const CGRect& path() const { return path_; }
    // The range asked for, and the part of it that the lines hold.
    NSRange stringRange() const { return range_; }
    NSRange visibleStringRange() const;
    const NSAttributedString& attributedString() const { return text_; }

    // Draws the lines as the platform drew a frame into a context flipped to y-up for a view of
    // `flipHeight` points: a y-up point (x, y) lands on (x, flipHeight − y) of the canvas.
    // Text runs are drawn in their font and colour, outlines as a rim of the stroke colour;
    // placeholder runs (run delegates) draw nothing: their pictures are the caller's.
    void draw(yv::Canvas& canvas, double flipHeight) const;

    CTFrame(NSAttributedString text, NSRange range, CGRect path, std::vector<CTLine> lines,
            std::vector<CGPoint> origins)
        : text_(std::move(text)), range_(range), path_(path), lines_(std::move(lines)), origins_(std::move(origins)) {}

private:
    NSAttributedString text_;
    NSRange range_;
    CGRect path_;
    std::vector<CTLine> lines_;
    std::vector<CGPoint> origins_;
};

class CTFramesetter {
public:
    static std::shared_ptr<CTFramesetter> createWithAttributedString(const NSAttributedString& text);

    // Lays out the characters of `range` ({0, 0}: all) in `path`, around `exclusions`.
    std::shared_ptr<CTFrame> createFrame(NSRange range, const CGRect& path,
                                         const std::vector<CGRect>& exclusions = {}) const;
    // The size the text of `range` takes within `constraints` (a dimension of 0 or more than
    // 1e7: unlimited): the widest line and the height from the top to the last line's bottom;
    // `fitRange` gets the characters that fit.
    CGSize suggestFrameSizeWithConstraints(NSRange range, CGSize constraints, NSRange* fitRange = nullptr) const;

    explicit CTFramesetter(NSAttributedString text) : text_(std::move(text)) {}

private:
    NSAttributedString text_;
};
