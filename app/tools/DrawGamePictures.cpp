// yv-draw-game-pictures [folder]: draws the pictures of the idiom game, the idiom chain and the
// daily magazine into the folder (resources/ of the source tree by default), at the device scale
// (files "<name>@2x.png" and "<name>@2x.jpg"): paper backgrounds, the close, back and start
// buttons, the title plates, the four colour variants of a candidate row with its icon and
// arrow, the chosen mark, the chain's guide lines and strip entries, the input board's cells
// and lines, the input screen's choice rows and first-run guide, the search results' bar and
// lines, the riddle search's paper, bar, field and guide bubbles, the lantern-riddle game's menus,
// quiz board, result card and buttons, the acrostic writer's paper, boards, buttons and lines,
// and the magazine's cover placeholder. Each picture has the size its screen lays out.
// Run it again after changing a drawing; the pictures are committed.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/tools/PictureTool.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"

namespace {
using yv::CairoCanvas;
using namespace yv::picturetool;

// The colours shared by the idiom pictures. They are opaque; a drawing that needs one of them
// translucent writes the value out again with its opacity.
const UIColor kPaper = rgb(0xf4efe4);
const UIColor kRed = rgb(0xc05c62);
const UIColor kInk = rgb(0x423e37);
const UIColor kLine = rgb(0xd9cfbd);
// Paired by index with kIconColours: variant n of a candidate row takes entry n of both, so the
// two arrays need the same length, and main's loop over the variants has to match it.
const UIColor kRowColours[4] = {rgb(0xf7ede2), rgb(0xeef1e4), rgb(0xe8eef2), rgb(0xf3e8ee)};
const UIColor kIconColours[4] = {rgb(0xc9826b), rgb(0x8fa36b), rgb(0x6b8fa8), rgb(0xa87b95)};

// Paper with faint horizontal fibres.
void paper(CairoCanvas& c, double w, double h) {
    // The base goes down first and covers the whole canvas, so a picture that starts with it is
    // opaque. The fibres follow at y 6, 18, 30 and so on, the last at 558 on a 568-point page; at
    // 0.5 points each is one pixel thick at the 2x scale.
    c.fillRect(CGRectMake(0, 0, w, h), kPaper);
    for (double y = 6; y < h; y += 12) c.fillRect(CGRectMake(0, y, w, 0.5), rgb(0xebe3d3));
}

// With a null title only the paper is drawn. The tree and the two lines of text sit at fixed
// heights and end at y 358, so the 480-point and the 568-point page show them at the same place
// and differ only in the paper below.
void background(const std::string& name, double h, const char* title) {
    CairoCanvas c(320, h);
    paper(c, 320, h);
    if (title) {
        // A tree of idioms: a trunk, branches and round leaves.
        c.fillRect(CGRectMake(154, 150, 12, 120), rgb(0x8a6a4f), 4);
        // The trunk and branches are drawn before the leaves, which then hide their ends: this
        // branch stops at (110, 160), inside the leaf centred on (110, 150) with radius 30.
        c.drawLine(CGPointMake(160, 200), CGPointMake(110, 160), rgb(0x8a6a4f), 5);
        c.drawLine(CGPointMake(160, 190), CGPointMake(215, 150), rgb(0x8a6a4f), 5);
        // Each entry is a leaf's centre x, centre y and radius; {160, 120, 46} fills the 92-point
        // square whose corner is at (114, 74). At an opacity of 0.85 overlapping leaves and the
        // wood behind them still show a little.
        const double leaves[][3] = {{160, 120, 46}, {110, 150, 30}, {215, 140, 32}, {130, 105, 26}, {195, 100, 28}};
        for (auto& l : leaves)
            c.fillEllipse(CGRectMake(l[0] - l[2], l[1] - l[2], 2 * l[2], 2 * l[2]), rgb(0x9bb36f, 0.85));
        text(c, title, CGRectMake(0, 290, 320, 44), 32, kInk, true);
        text(c, "以字接龙 · 查字成语", CGRectMake(0, 336, 320, 22), 14, rgb(0x8f8d86));
    }
    // JPEG holds no transparency, which costs nothing here because the paper covers the canvas.
    saveJPEG(c, name);
}

// The radius 11 is half of the 22-point box, which turns the stroked rectangle into a circle
// around the disc. The one-point inset leaves room for the stroke within the canvas.
void closeButton() {
    CairoCanvas c(24, 24);
    c.fillEllipse(CGRectMake(1, 1, 22, 22), rgb(0xffffff, 0.9));
    c.strokeRect(CGRectMake(1, 1, 22, 22), kRed, 1.2, 11);
    c.drawLine(CGPointMake(8, 8), CGPointMake(16, 16), kRed, 1.8);
    c.drawLine(CGPointMake(16, 8), CGPointMake(8, 16), kRed, 1.8);
    savePNG(c, "idiomCloseButton");
}

// The plate's width is fixed, so the title has to be short: four characters at 16 points take
// about 64 of the 120.
void titlePlate(const std::string& name, const std::string& title) {
    CairoCanvas c(120, 30);
    c.fillRect(CGRectMake(0, 0, 120, 30), kRed, 4);
    text(c, title, CGRectMake(0, 4, 120, 22), 16, rgb(0xfafaf6), true);
    savePNG(c, name);
}

// A plain bar that fills its canvas to the edges. A translucent colour stays translucent in the
// PNG, and whatever lies behind the line shows through.
void line(const std::string& name, double w, double h, const UIColor& color) {
    CairoCanvas c(w, h);
    c.fillRect(CGRectMake(0, 0, w, h), color);
    savePNG(c, name);
}

// `variant` indexes the colour arrays unchecked and must be 0 to 3. The file names count from 1,
// so variant 0 writes the pictures ending in "_1".
void candidateRow(int variant) {
    const std::string n = std::to_string(variant + 1);
    {
        // The left 24 points stay clear for the chain's guide line.
        CairoCanvas c(320, 64);
        // The card runs from x 24 to 314 and from y 4 to 60, so two rows stacked without a gap
        // show 8 clear points between their cards.
        c.fillRect(CGRectMake(24, 4, 290, 56), kRowColours[variant], 6);
        c.strokeRect(CGRectMake(24, 4, 290, 56), kLine, 0.5, 6);
        savePNG(c, "idiomResultListCellBG_" + n);
    }
    {
        CairoCanvas c(20, 20);
        // The disc goes first, since the white letter would not show on a transparent ground.
        c.fillEllipse(CGRectMake(1, 1, 18, 18), kIconColours[variant]);
        text(c, "i", CGRectMake(0, 1, 20, 18), 13, rgb(0xffffff), true);
        savePNG(c, "idiomResultListCellInfoIcon_" + n);
    }
    {
        CairoCanvas c(8, 14);
        // Both strokes meet at the tip (6.5, 7), half way down the picture, and mirror each other
        // about it. The ends keep 1.5 points from the edges so that the 1.6-point stroke is not
        // cut off.
        c.drawLine(CGPointMake(1.5, 1.5), CGPointMake(6.5, 7), kIconColours[variant], 1.6);
        c.drawLine(CGPointMake(6.5, 7), CGPointMake(1.5, 12.5), kIconColours[variant], 1.6);
        savePNG(c, "idiomResultListCellRightArrow_" + n);
    }
}

void chosenMark() {
    CairoCanvas c(16, 16);
    c.fillEllipse(CGRectMake(0.5, 0.5, 15, 15), kRed);
    // The two strokes of the tick share the point (7, 11.5); moving one end means moving the
    // other.
    c.drawLine(CGPointMake(4, 8.5), CGPointMake(7, 11.5), rgb(0xffffff), 1.8);
    c.drawLine(CGPointMake(7, 11.5), CGPointMake(12, 5), rgb(0xffffff), 1.8);
    savePNG(c, "idiomResultListRightBtn");
}

// The guide line at x 12: piece 1 comes down from the strip, pieces 2 to 4 pass a row each with a
// knot at its middle, piece 5 ends in a dot.
void guideLines() {
    {
        CairoCanvas c(24, 30);
        // The bar covers x 11 to 13 in all five pieces, so pieces placed under one another join
        // into one straight line. Its position or width can only be changed in all of them
        // together.
        c.fillRect(CGRectMake(11, 0, 2, 30), kRed);
        savePNG(c, "idiomResultListRedLine_1");
    }
    for (int p = 2; p <= 4; ++p) {
        // The same 64-point height as a candidate row's picture, so that one piece spans one row
        // and the next carries on without a gap.
        CairoCanvas c(24, 64);
        c.fillRect(CGRectMake(11, 0, 2, 64), kRed);
        c.fillEllipse(CGRectMake(8, 25, 8, 8), kRed);
        savePNG(c, "idiomResultListRedLine_" + std::to_string(p));
    }
    CairoCanvas c(24, 64);
    // The bar stops at y 30, inside the dot that covers 26 to 38, so its square end is hidden. The
    // dot's centre, y 32, is also the middle of the row's card (4 to 60).
    c.fillRect(CGRectMake(11, 0, 2, 30), kRed);
    c.fillEllipse(CGRectMake(6, 26, 12, 12), kRed);
    savePNG(c, "idiomResultListRedLine_5");
}

void stripPictures() {
    {
        // This background and the next fill the same box on the same canvas, so exchanging them
        // does not shift the entry's edges; this one is white with a red rim, the other a flat
        // tan.
        CairoCanvas c(60, 115);
        c.fillRect(CGRectMake(2, 2, 56, 111), rgb(0xffffff), 6);
        c.strokeRect(CGRectMake(2, 2, 56, 111), kRed, 1, 6);
        savePNG(c, "idiomResultMenuUnSelectedBg");
    }
    {
        CairoCanvas c(60, 115);
        c.fillRect(CGRectMake(2, 2, 56, 111), rgb(0xece5d8), 6);
        savePNG(c, "idiomResultMenuNormalBg");
    }
    {
        CairoCanvas c(22, 22);
        c.fillEllipse(CGRectMake(0.5, 0.5, 21, 21), kRed);
        savePNG(c, "idiomResultListMenuRedIcon");
    }
    // kRed's value at an opacity of 0.35, written out, so a change of kRed does not reach it.
    line("idiomResultMenuRedLine", 2, 123, rgb(0xc05c62, 0.35));
}

void inputScreen() {
    {
        // Nothing is drawn before saving: the picture is blank and carries only its size, which is
        // also that of the back arrow drawn next.
        CairoCanvas c(40, 40);
        savePNG(c, "idiomInputVIewBackBtnBg");
    }
    {
        CairoCanvas c(40, 40);
        c.drawLine(CGPointMake(23, 12), CGPointMake(15, 20), kInk, 2);
        c.drawLine(CGPointMake(15, 20), CGPointMake(23, 28), kInk, 2);
        savePNG(c, "idiomInputViewLeftBackIcon");
    }
    // Both states come from one body, so their outlines match exactly. The highlighted one only
    // adds a fill, which has to come before the stroke or it would cover the inner half of the
    // rim.
    for (bool highlighted : {false, true}) {
        CairoCanvas c(200, 44);
        if (highlighted) c.fillRect(CGRectMake(1, 1, 198, 42), rgb(0xf2f0eb), 22);
        c.strokeRect(CGRectMake(1, 1, 198, 42), rgb(0xcac9c3), 1.5, 21);
        savePNG(c, highlighted ? "idiomInputViewStartButtonHL" : "idiomInputViewStartButton");
    }
    // Five equal pictures under numbered names, counted from 0, unlike the candidate rows, which
    // count from 1.
    for (int n = 0; n < 5; ++n) line("idiomInputViewRedLine_" + std::to_string(n), 64, 2, kRed);
    {
        CairoCanvas c(62, 62);
        c.fillRect(CGRectMake(1, 1, 60, 60), rgb(0xffffff), 4);
        c.strokeRect(CGRectMake(1, 1, 60, 60), kLine, 1, 4);
        savePNG(c, "idiomInputViewInputFieldBG");
    }
    {
        // Same canvas and box as the cell above, so either can stand in the other's place; this
        // one has a duller fill and no rim.
        CairoCanvas c(62, 62);
        c.fillRect(CGRectMake(1, 1, 60, 60), rgb(0xe6e0d4), 4);
        savePNG(c, "idiomInputViewInputFieldBGEnable");
    }
    line("idiomInputViewInputFieldLine", 22, 2, kInk);
    // As wide as a cell's picture, 62 points, while the dark line before it covers only 22.
    line("idiomInputViewInputFieldRedLine", 62, 2, kRed);
}

// Each button is drawn twice, normal and highlighted. Both calls must pass the same title and
// width, so that only the red darkens when the pictures are exchanged. The text box, y 14 to 44,
// is centred on the 58-point height.
void modeButton(const std::string& name, const std::string& title, double w, bool highlighted) {
    CairoCanvas c(w, 58);
    c.fillRect(CGRectMake(1, 1, w - 2, 56), highlighted ? rgb(0xa8474d) : kRed, 29);
    text(c, title, CGRectMake(0, 14, w, 30), 20, rgb(0xfafaf6), true);
    savePNG(c, name);
}

void searchResults() {
    {
        CairoCanvas c(320, 80);
        c.fillRect(CGRectMake(0, 0, 320, 80), kPaper);
        // The last point of the bar's height is its separator, so the line belongs to the picture
        // and moves with it.
        c.fillRect(CGRectMake(0, 79, 320, 1), kLine);
        savePNG(c, "searchResultNavBarBg");
    }
    titlePlate("idiomSearchResultTitle", "查询结果");
    line("idiomSearchResultMidRedLine", 320, 1, kLine);
    line("idiomSearchResultBottomRedLine", 320, 2, kRed);
}

// A rounded bubble with a pointer at its top left and two lines of text.
void guideBubble(const std::string& name, double w, double h, const std::string& first, const std::string& second) {
    CairoCanvas c(w, h);
    // The pointer's base reaches y 14 while the body starts at 12; the overlap in the same colour
    // leaves no gap between them.
    c.fillPolygon({CGPointMake(24, 0), CGPointMake(16, 14), CGPointMake(36, 14)}, rgb(0xfffaf0));
    c.fillRect(CGRectMake(0, 12, w, h - 12), rgb(0xfffaf0), 10);
    c.strokeRect(CGRectMake(0.5, 12.5, w - 1, h - 13), rgb(0xe1d7c4), 1, 10);
    // The two lines lie on either side of the body's middle, two points from it. For h = 120 the
    // body is 108 high with its middle at 66, so the first line takes y 40 to 64 and the second 68
    // to 90; a taller bubble moves both down together.
    text(c, first, CGRectMake(0, 12 + (h - 12) / 2 - 26, w, 24), 16, rgb(0x695051), true);
    text(c, second, CGRectMake(0, 12 + (h - 12) / 2 + 2, w, 22), 14, rgb(0xae9d7b));
    savePNG(c, name);
}

void riddleSearch() {
    {
        // A tile of warm paper with a small lantern in one corner.
        CairoCanvas c(160, 100);
        // The fill is opaque and the lantern, x 128 to 142 and y 66 to 88, lies well inside the
        // edges, so repeating the tile cuts nothing in two.
        c.fillRect(CGRectMake(0, 0, 160, 100), rgb(0xefe7d8));
        c.fillEllipse(CGRectMake(128, 70, 14, 18), rgb(0xe6d9c0));
        c.fillRect(CGRectMake(133, 66, 4, 4), rgb(0xe6d9c0));
        savePNG(c, "riddleSearch_Bg");
    }
    {
        CairoCanvas c(320, 64);
        // This red and the darker one below have the values of kLanternRed and kDeepRed, which are
        // declared further down and cannot be named here. A change there does not reach this bar
        // or the search field.
        c.fillRect(CGRectMake(0, 0, 320, 64), rgb(0xb8353a));
        c.fillRect(CGRectMake(0, 63, 320, 1), rgb(0x8e2529));
        savePNG(c, "riddleSearch_navBg");
    }
    {
        CairoCanvas c(255, 30);
        // A radius of half the height makes both ends of the field semicircles.
        c.fillRect(CGRectMake(0, 0, 255, 30), rgb(0x8e2529), 15);
        savePNG(c, "riddleSearch_searchBarBG");
    }
    guideBubble("riddleSearch_sheepGuide", 220, 120, "输入谜底，比如“春节”", "找到相关的谜语，转给好友猜");
    guideBubble("riddleSearch_sheepGuide_1", 240, 140, "点击右边的“转发”", "把谜语分享给好友猜猜看");
}

void dailyPlaceholder() {
    CairoCanvas c(300, 120);
    c.fillRect(CGRectMake(0, 0, 300, 120), rgb(0xe4e4e4));
    // The text box, y 46 to 74, is centred on the 120-point height.
    text(c, "悠维日刊", CGRectMake(0, 46, 300, 28), 20, rgb(0xb0b0b0), true);
    savePNG(c, "dailyPlaceHolder");
}

// ---- the idiom input screen's choice rows and guide ----

void inputChoices() {
    line("idiomInputViewBG_redLine", 320, 2, rgb(0xc05c62, 0.5));
    line("idiomInputViewSeprateLine", 300, 1, kLine);
    {
        // The same chevron as the candidate row's arrow, in grey; the coordinates are repeated, so
        // a new shape has to be entered in both places.
        CairoCanvas c(8, 14);
        c.drawLine(CGPointMake(1.5, 1.5), CGPointMake(6.5, 7), rgb(0x8f8d86), 1.6);
        c.drawLine(CGPointMake(6.5, 7), CGPointMake(1.5, 12.5), rgb(0x8f8d86), 1.6);
        savePNG(c, "idiomInputViewRightArrow");
    }
    {
        // A dotted line under the board's four cells, with a mark under each: any cell will do.
        CairoCanvas c(300, 20);
        // Dashes of 4 points with 4 between them: x runs 2, 10, 18 up to 290, which makes 37, the
        // last ending at 294. They are white on a clear ground and so need something darker behind
        // them.
        for (double x = 2; x < 298; x += 8) c.fillRect(CGRectMake(x, 14, 4, 2), rgb(0xffffff));
        // The marks' centres are 72 points apart and set by hand, so they have to follow if the
        // board's cells move. Each triangle points up from y 11 to 2 and stays clear of the dashes
        // at 14.
        for (double x : {45.0, 117.0, 189.0, 261.0})
            c.fillPolygon({CGPointMake(x, 2), CGPointMake(x - 6, 11), CGPointMake(x + 6, 11)}, rgb(0xffffff));
        savePNG(c, "idiomInputGuideDottedLine");
    }
    {
        CairoCanvas c(240, 96);
        // The tip is at x 120, half the width, and the base overlaps the body by two points so
        // that the two shapes join.
        c.fillPolygon({CGPointMake(120, 0), CGPointMake(110, 14), CGPointMake(130, 14)}, rgb(0xfffaf0));
        c.fillRect(CGRectMake(0, 12, 240, 84), rgb(0xfffaf0), 10);
        text(c, "在任意一格输入一个汉字", CGRectMake(0, 26, 240, 24), 16, kInk, true);
        text(c, "它在成语中的位置由格子决定", CGRectMake(0, 56, 240, 22), 13, rgb(0x8f8d86));
        savePNG(c, "idiomInputGuideTip");
    }
}

// ---- the lantern-riddle game ----

const UIColor kLanternRed = rgb(0xb8353a);
const UIColor kDeepRed = rgb(0x8e2529);
const UIColor kGold = rgb(0xefcb97);
// The ground of the menu's card, the picker, the quiz board and the result card; changing it
// changes all four.
const UIColor kCream = rgb(0xfbf3e2);

// A red lantern: a round body with ribs, caps and a tassel.
void lantern(CairoCanvas& c, double cx, double cy, double r, const UIColor& body) {
    // The body, its ribs and the caps' width scale with `r`, but the cord, the caps' height and
    // the tassel are fixed in points. The whole reaches from cy - r - 14 to cy + r + 22: with cy
    // 230 and r 46 that is y 170 to 298, which just clears the title box at 300 on the menu
    // background.
    c.fillRect(CGRectMake(cx - 1, cy - r - 14, 2, 10), kGold);
    c.fillRect(CGRectMake(cx - r * 0.45, cy - r - 5, r * 0.9, 6), kGold, 2);
    c.fillEllipse(CGRectMake(cx - r, cy - r * 0.85, 2 * r, 1.7 * r), body);
    // Three faint upright ellipses, at the centre and half a radius to each side, drawn over the
    // body; at an opacity of 0.08 they only lighten it.
    for (double k : {-0.5, 0.0, 0.5})
        c.fillEllipse(CGRectMake(cx + k * r - r * 0.12, cy - r * 0.8, r * 0.24, 1.6 * r), rgb(0xffffff, 0.08));
    // Drawn after the body, whose lowest part it covers.
    c.fillRect(CGRectMake(cx - r * 0.45, cy + r * 0.8, r * 0.9, 6), kGold, 2);
    // Five threads, at -4, -2, 0, 2 and 4; these steps are exact in a double, so the last one is
    // not lost to rounding.
    for (double dx = -4; dx <= 4; dx += 2)
        c.drawLine(CGPointMake(cx + dx, cy + r + 6), CGPointMake(cx + dx, cy + r + 22), kGold, 1);
}

// `card`: the start menu's cream card under the category choice and the start button, so the
// choice's red title (#c92b20) reads on it (the choice sits at y 380–430, or 347–397 on a
// 480-point screen; the start button below it). The quiz's board and the result's card, on the
// same background, cover it.
void riddleBackground(const std::string& name, bool jpeg, bool lanterns, bool card = false) {
    CairoCanvas c(320, 568);
    // Covers the whole canvas, which is what lets the same drawing be saved as a JPEG or as a PNG.
    c.fillRect(CGRectMake(0, 0, 320, 568), rgb(0x9c2a2f));
    for (double y = 0; y < 568; y += 16) c.fillRect(CGRectMake(0, y, 320, 0.5), rgb(0xa83338));
    if (card) {
        c.fillRect(CGRectMake(24, 358, 272, 162), kCream, 14);
        // The inner rim keeps 3.5 points from the card on every side: 272 - 7 = 265 wide and 162 -
        // 7 = 155 high. Its radius is smaller to match, 11 against 14, so the corners stay nearly
        // parallel.
        c.strokeRect(CGRectMake(27.5, 361.5, 265, 155), rgb(0xe2cea1), 1, 11);
    }
    // The flag also governs the title and the line under it, so a background without lanterns
    // carries no text.
    if (lanterns) {
        lantern(c, 70, 160, 34, kLanternRed);
        lantern(c, 250, 130, 28, kLanternRed);
        lantern(c, 160, 230, 46, rgb(0xc9413f));
        text(c, "灯谜会", CGRectMake(0, 300, 320, 44), 34, kGold, true);
        text(c, "猜灯谜 · 闹元宵", CGRectMake(0, 346, 320, 22), 14, rgb(0xe3b985));
    }
    if (jpeg)
        saveJPEG(c, name);
    else
        savePNG(c, name);
}

// A rounded button of the menus: gold rim on deep red.
void riddleButton(const std::string& name, double w, double h, const UIColor& fill, const UIColor& rim) {
    // Both radii are half the height of their own box, so the ends are semicircles at any height:
    // for h = 44 the fill is 42 high with radius 21, the rim 41 high with radius 20.5. No label is
    // drawn.
    CairoCanvas c(w, h);
    c.fillRect(CGRectMake(1, 1, w - 2, h - 2), fill, h / 2 - 1);
    c.strokeRect(CGRectMake(1.5, 1.5, w - 3, h - 3), rim, 1.5, h / 2 - 1.5);
    savePNG(c, name);
}

// There are only two directions: down, with the tip at the bottom middle, or else left, with the
// tip half way up the left side. The insets of 1 and 2 points keep half the stroke's width inside
// the canvas.
void arrow(const std::string& name, double w, double h, const UIColor& color, bool down) {
    CairoCanvas c(w, h);
    if (down) {
        c.drawLine(CGPointMake(1, 1), CGPointMake(w / 2, h - 1), color, 1.8);
        c.drawLine(CGPointMake(w / 2, h - 1), CGPointMake(w - 1, 1), color, 1.8);
    } else {
        c.drawLine(CGPointMake(w - 2, 2), CGPointMake(2, h / 2), color, 2.2);
        c.drawLine(CGPointMake(2, h / 2), CGPointMake(w - 2, h - 2), color, 2.2);
    }
    savePNG(c, name);
}

void riddleTitle(const std::string& name, const std::string& title) {
    CairoCanvas c(140, 30);
    c.fillRect(CGRectMake(0, 0, 140, 30), kDeepRed, 15);
    // Half a point inside the plate on each side, with the radius reduced from 15 to 14.5 so that
    // it follows the same round ends.
    c.strokeRect(CGRectMake(0.5, 0.5, 139, 29), kGold, 1, 14.5);
    text(c, title, CGRectMake(0, 5, 140, 22), 16, kGold, true);
    savePNG(c, name);
}

void riddleMenus() {
    // The first background has the lanterns and title and is a PNG; the second has the card
    // instead and is a JPEG. The three flags are, in order, the format, the lanterns and the card.
    riddleBackground("riddleGame_menu_bg", false, true);
    riddleBackground("riddleGame_playMenu_bg", true, false, true);
    {
        CairoCanvas c(22, 22);
        c.fillEllipse(CGRectMake(1, 1, 20, 20), rgb(0x000000, 0.25));
        c.drawLine(CGPointMake(7, 7), CGPointMake(15, 15), kGold, 2);
        c.drawLine(CGPointMake(15, 7), CGPointMake(7, 15), kGold, 2);
        savePNG(c, "riddleGame_menu_close_btn");
    }
    riddleButton("riddleGame_menu_start_btn", 180, 44, kDeepRed, kGold);
    {
        CairoCanvas c(320, 205);
        c.fillRect(CGRectMake(0, 0, 320, 205), kCream);
        c.fillRect(CGRectMake(0, 0, 320, 3), kLanternRed);
        savePNG(c, "riddleGame_menu_pickViewBg");
    }
    // The red of the choice's title, as this arrow is meant for the cream card; the gold one after
    // it would hardly show there.
    arrow("riddleGame_playMenu_arrow_down", 12, 8, rgb(0xc92b20), true);
    arrow("riddleGame_playMenu_arrow_left", 12, 21, kGold, false);
    {
        CairoCanvas c(200, 200);
        // From back to front: the dark disc, the lantern and the character. The lantern, y 36 to
        // 176, fits inside the disc's 10 to 190, and the text box is centred within a point of the
        // lantern's middle.
        c.fillEllipse(CGRectMake(10, 10, 180, 180), rgb(0x7d1f23));
        lantern(c, 100, 102, 52, rgb(0xd8473f));
        text(c, "谜", CGRectMake(0, 78, 200, 50), 40, kGold, true);
        savePNG(c, "riddleGame_playMenu_icon");
    }
    riddleTitle("riddleGame_play_title", "猜灯谜");
    riddleTitle("riddleGame_result_title", "我的战绩");
}

void riddleQuiz() {
    {
        CairoCanvas c(304, 470);
        // The rounded corners leave clear pixels at the canvas's edges, so this has to be a PNG,
        // as do the other boards and buttons with round corners.
        c.fillRect(CGRectMake(0, 0, 304, 470), kCream, 10);
        c.strokeRect(CGRectMake(4, 4, 296, 462), rgb(0xe2cea1), 1, 8);
        savePNG(c, "riddleGame_play_text_bg");
    }
    {
        CairoCanvas c(35, 35);
        c.fillRect(CGRectMake(0.5, 0.5, 34, 34), rgb(0xffffff), 5);
        c.strokeRect(CGRectMake(0.5, 0.5, 34, 34), rgb(0xe2cea1), 1, 5);
        savePNG(c, "riddleGame_play_optionBtn_bg");
    }
    {
        CairoCanvas c(35, 35);
        // Same size as the option tile above, but told apart by a darker fill and a short line
        // near the bottom in place of the rim.
        c.fillRect(CGRectMake(0.5, 0.5, 34, 34), rgb(0xf6ecd8), 5);
        c.fillRect(CGRectMake(6, 31, 23, 2), rgb(0xd2b98a));
        savePNG(c, "riddleGame_play_answerBtn_bg");
    }
    {
        CairoCanvas c(24, 24);
        // The right and wrong icons have the same canvas, disc and stroke width, so one can take
        // the other's place without a shift; only the colour and the sign differ.
        c.fillEllipse(CGRectMake(1, 1, 22, 22), rgb(0x8ab92c));
        c.drawLine(CGPointMake(6.5, 12.5), CGPointMake(10.5, 16.5), rgb(0xffffff), 2.2);
        c.drawLine(CGPointMake(10.5, 16.5), CGPointMake(17.5, 8), rgb(0xffffff), 2.2);
        savePNG(c, "riddleGame_play_correctIcon");
    }
    {
        CairoCanvas c(24, 24);
        c.fillEllipse(CGRectMake(1, 1, 22, 22), rgb(0xeb3b4b));
        c.drawLine(CGPointMake(8, 8), CGPointMake(16, 16), rgb(0xffffff), 2.2);
        c.drawLine(CGPointMake(16, 8), CGPointMake(8, 16), rgb(0xffffff), 2.2);
        savePNG(c, "riddleGame_play_wrongIcon");
    }
    // The first two differ only in colour, so the button keeps its shape when they are exchanged.
    // The short one has the first one's colours.
    riddleButton("riddleGame_play_tip_bg", 110, 32, rgb(0xfff6e2), rgb(0xd9a95a));
    riddleButton("riddleGame_play_tip_enable_bg", 110, 32, rgb(0xf1ede6), rgb(0xd6cfc2));
    riddleButton("riddleGame_play_tip_short_bg", 60, 26, rgb(0xfff6e2), rgb(0xd9a95a));
}

void riddleResult() {
    {
        CairoCanvas c(320, 440);
        // The card leaves 10 clear points on each side of the 320-point picture, so the background
        // shows at its edges.
        c.fillRect(CGRectMake(10, 0, 300, 440), kCream, 12);
        c.strokeRect(CGRectMake(14, 4, 292, 432), rgb(0xe2cea1), 1, 10);
        savePNG(c, "riddleGame_result_front_bg");
    }
    {
        CairoCanvas c(10, 10);
        // The corners are the middles of the canvas's four sides, so the diamond touches every
        // edge.
        c.fillPolygon({CGPointMake(5, 0), CGPointMake(10, 5), CGPointMake(5, 10), CGPointMake(0, 5)}, rgb(0xf2e0bb));
        savePNG(c, "riddleGame_result_diamond");
    }
    // The number is both the file's suffix and the choice of drawing: 1 is red with one character
    // at 24 points, 2 is tan with two characters at 18, smaller so that both fit across the disc.
    for (int high : {1, 2}) {
        CairoCanvas c(71, 71);
        c.fillEllipse(CGRectMake(1, 1, 69, 69), high == 1 ? rgb(0xeb2c3c) : rgb(0xc9b79a));
        text(c, high == 1 ? "赞" : "加油", CGRectMake(0, 22, 71, 28), high == 1 ? 24 : 18, rgb(0xffffff), true);
        savePNG(c, "riddleGame_result_icon_" + std::to_string(high));
    }
    const UIColor buttons[3] = {rgb(0xeb8a3c), rgb(0xeb2c3c), rgb(0x9e8a6e)};
    // Files "_0" to "_2" take their colour from the array by the same index, so reordering the
    // array recolours the buttons. They are plain, without a label.
    for (int i = 0; i < 3; ++i) {
        CairoCanvas c(67, 38);
        c.fillRect(CGRectMake(0, 0, 67, 38), buttons[i], 5);
        savePNG(c, "riddleGame_result_btn_" + std::to_string(i));
    }
    {
        CairoCanvas c(16, 16);
        c.drawLine(CGPointMake(2, 2), CGPointMake(14, 14), rgb(0xa08b7d), 1.8);
        c.drawLine(CGPointMake(14, 2), CGPointMake(2, 14), rgb(0xa08b7d), 1.8);
        savePNG(c, "riddleGame_result_closeBtn");
    }
    {
        CairoCanvas c(320, 44);
        c.fillRect(CGRectMake(0, 0, 320, 44), rgb(0xfdf8ee));
        savePNG(c, "riddleGame_result_tableBar");
    }
    // The same size and colours as the short tip background of the quiz, so the two files show the
    // same button; to keep them alike, change both calls.
    riddleButton("riddleGame_result_tableViewBtn", 60, 26, rgb(0xfff6e2), rgb(0xd9a95a));
}

// ---- the acrostic writer ----

const UIColor kInkBlack = rgb(0x3b3530);
const UIColor kRice = rgb(0xf7f1e3);

void acrosticPictures() {
    {
        // Rice paper with a distant ink mountain.
        CairoCanvas c(320, 568);
        c.fillRect(CGRectMake(0, 0, 320, 568), rgb(0xe9e0cc));
        // The ridge runs from left to right with peaks at x 70 and 210, then the outline goes down
        // to the two bottom corners and closes. At an opacity of 0.18 it only tints the paper.
        c.fillPolygon({CGPointMake(0, 520), CGPointMake(70, 440), CGPointMake(130, 490), CGPointMake(210, 410),
                       CGPointMake(320, 500), CGPointMake(320, 568), CGPointMake(0, 568)},
                      rgb(0x5a5148, 0.18));
        c.fillEllipse(CGRectMake(236, 76, 44, 44), rgb(0xc0392b, 0.35));
        saveJPEG(c, "acrostic_bac");
    }
    {
        CairoCanvas c(300, 390);
        c.fillRect(CGRectMake(0, 0, 300, 390), kRice, 6);
        c.strokeRect(CGRectMake(6, 6, 288, 378), rgb(0xd8cbb0), 1, 4);
        savePNG(c, "acrostic_bg");
    }
    {
        CairoCanvas c(300, 20);
        c.fillRect(CGRectMake(0, 0, 300, 14), kRice, 6);
        // The brown rod starts at y 12, two points before the paper strip above it ends, so the
        // strip runs in under the rod.
        c.fillRect(CGRectMake(0, 12, 300, 8), rgb(0x6e4b36), 4);
        savePNG(c, "acrostic_bgBottomBar");
    }
    {
        CairoCanvas c(24, 24);
        c.fillEllipse(CGRectMake(1, 1, 22, 22), rgb(0xffffff, 0.85));
        c.drawLine(CGPointMake(8, 8), CGPointMake(16, 16), kInkBlack, 1.8);
        c.drawLine(CGPointMake(16, 8), CGPointMake(8, 16), kInkBlack, 1.8);
        savePNG(c, "acrostic_close");
    }
    {
        CairoCanvas c(120, 30);
        c.fillRect(CGRectMake(0, 0, 120, 30), rgb(0xa8322d), 3);
        text(c, "藏头诗", CGRectMake(0, 4, 120, 22), 17, rgb(0xfaf3e3), true);
        savePNG(c, "acrostic_title");
    }
    {
        CairoCanvas c(160, 44);
        c.fillRect(CGRectMake(1, 1, 158, 42), rgb(0xa8322d), 21);
        text(c, "再写一首", CGRectMake(0, 11, 160, 22), 17, rgb(0xfaf3e3), true);
        savePNG(c, "acrostic_button_createPoem");
    }
    {
        CairoCanvas c(100, 36);
        // Only the outline is drawn and the inside stays clear, so the paper behind the button
        // shows through.
        c.strokeRect(CGRectMake(1, 1, 98, 34), rgb(0xa8322d), 1.5, 17);
        text(c, "分享", CGRectMake(0, 8, 100, 20), 15, rgb(0xa8322d), true);
        savePNG(c, "acrostic_button_share");
    }
    {
        CairoCanvas c(160, 20);
        // Text on a clear ground, without a plate, so it can lie on any background light enough
        // for the grey.
        text(c, "摇一摇，换一首", CGRectMake(0, 1, 160, 18), 13, rgb(0x8f8277));
        savePNG(c, "acrostic_button_shakeInfo");
    }
    {
        CairoCanvas c(100, 100);
        c.fillEllipse(CGRectMake(10, 10, 80, 80), rgb(0xd8cbb0));
        text(c, "?", CGRectMake(0, 26, 100, 44), 40, rgb(0xffffff), true);
        savePNG(c, "acrostic_failInfo");
    }
    // This line and the next are the same size and differ only in colour, so they can be exchanged
    // in place.
    line("acrostic_labelBottomLine", 160, 2, rgb(0xd8cbb0));
    line("acrostic_bottomLine", 160, 2, rgb(0xa8322d));
    {
        // The recipient and format choices: ink brown, under their light titles (#f1e1bf).
        CairoCanvas c(115, 36);
        c.fillRect(CGRectMake(0.5, 0.5, 114, 35), rgb(0x6e4b36), 4);
        // Keeps 1.5 points inside the fill, in a slightly lighter brown, with the radius one point
        // smaller to follow its corners.
        c.strokeRect(CGRectMake(2, 2, 111, 32), rgb(0x8a6650), 1, 3);
        savePNG(c, "acrostic_menu_normalbtn_bg");
    }
    {
        CairoCanvas c(10, 6);
        // A filled triangle in the colour of the choices' titles, with its tip at the bottom
        // middle.
        c.fillPolygon({CGPointMake(0, 0), CGPointMake(10, 0), CGPointMake(5, 6)}, rgb(0xf1e1bf));
        savePNG(c, "acrostic_menu_arrow");
    }
    {
        CairoCanvas c(260, 44);
        c.fillRect(CGRectMake(0.5, 0.5, 259, 43), rgb(0xffffff), 4);
        c.strokeRect(CGRectMake(0.5, 0.5, 259, 43), rgb(0xd8cbb0), 1, 4);
        savePNG(c, "acrostic_menu_textbg");
    }
    {
        CairoCanvas c(120, 44);
        c.fillRect(CGRectMake(1, 1, 118, 42), rgb(0xa8322d), 21);
        text(c, "写诗", CGRectMake(0, 11, 120, 22), 17, rgb(0xfaf3e3), true);
        savePNG(c, "acrostic_menu_confirmBtn");
    }
}
}  // namespace

// Draws the pictures one after another without stopping at a failure, so one that cannot be saved
// does not hold up the rest; any failure makes the exit code 1. The drawings do not depend on each
// other, but each file name has to be used once, or a later picture would replace an earlier one.
int main(int argc, char** argv) {
    // Has to come before the first drawing, as each drawing saves its own file before it returns.
    if (argc > 1) folder = argv[1];
    background("YVIdiomResultListViewBG", 568, nullptr);
    background("idiomFirstPageBG", 568, "成语树下");
    // The same page for the 480-point screen.
    background("idiomFirstPageBG_ip4", 480, "成语树下");
    closeButton();
    titlePlate("idiomInputViewTitle", "接龙试玩");
    titlePlate("idiomInputViewSearchTitle", "成语查询");
    line("idiomResultListSeprateLine", 320, 1, kLine);
    // Four variants, as many as kRowColours and kIconColours have entries.
    for (int v = 0; v < 4; ++v) candidateRow(v);
    chosenMark();
    guideLines();
    stripPictures();
    inputScreen();
    modeButton("idiomFirstPageBtnSearchNormal", "成语查询", 242, false);
    modeButton("idiomFirstPageBtnSearchHL", "成语查询", 242, true);
    modeButton("idiomFirstPageBtnSolitaireNormal", "接龙试玩", 300, false);
    modeButton("idiomFirstPageBtnSolitaireHL", "接龙试玩", 300, true);
    searchResults();
    riddleSearch();
    dailyPlaceholder();
    inputChoices();
    riddleMenus();
    riddleQuiz();
    riddleResult();
    acrosticPictures();
    return failures == 0 ? 0 : 1;
}
