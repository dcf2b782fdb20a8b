// yv-draw-robot-pictures [folder]: draws the answer robot's pictures that carry words into the
// folder (resources/ of the source tree by default), at the device scale (files "<name>@2x.png"):
//   qaLongTrain, qaPlane, qaSelfDrive, qaTrain     the travel card's transport buttons, 64 × 52,
//                                                 and their chosen forms ("<name>_h")
//   qaRecommendGoodAnswer                         the first similar question's good-answer badge, 40 × 20
//   qaPoemAnnotation                              the title of the poem annotation popup, 49 × 26
// The other pictures of the robot's cards are drawn by scripts/make-robot-card-pictures.
// Run it again after changing a drawing; the pictures are committed.
#include <string>
#include <vector>

#include "app/tools/PictureTool.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/UIColor.h"

namespace {
using yv::CairoCanvas;
using namespace yv::picturetool;

// The chosen transport: a deeper blue than the bar's, so its word reads on the light field.
const UIColor kChosen = rgb(0x0b6cb8);
const UIColor kChosenBack = rgb(0xe7f2fc);
const UIColor kIdle = rgb(0x8a96a3);
const UIColor kCaption = rgb(0x666666);
const UIColor kOrange = rgb(0xff8a00);
const UIColor kDeepOrange = rgb(0xbf4e00);  // under white words
const UIColor kWhite = rgb(0xffffff);

// The transport signs, each within (16, 3)–(48, 31) of a 64 × 52 button; `back` is the colour
// under the sign, used for its windows and openings.
void train(CairoCanvas& c, const UIColor& ink, const UIColor& back) {
    c.fillRect(CGRectMake(21, 3, 22, 23), ink, 6);
    c.fillRect(CGRectMake(24.5, 7, 15, 8), back, 2);
    c.fillEllipse(CGRectMake(24.5, 18.5, 4, 4), back);
    c.fillEllipse(CGRectMake(35.5, 18.5, 4, 4), back);
    c.drawLine(CGPointMake(25, 27), CGPointMake(21, 32), ink, 1.8);
    c.drawLine(CGPointMake(39, 27), CGPointMake(43, 32), ink, 1.8);
}

void plane(CairoCanvas& c, const UIColor& ink) {
    c.fillRect(CGRectMake(30, 3, 4, 27), ink, 2);
    c.fillPolygon({CGPointMake(32, 11), CGPointMake(47, 19), CGPointMake(47, 22), CGPointMake(32, 18),
                   CGPointMake(17, 22), CGPointMake(17, 19)},
                  ink);
    c.fillPolygon({CGPointMake(32, 25), CGPointMake(38, 29), CGPointMake(38, 31), CGPointMake(32, 29.5),
                   CGPointMake(26, 31), CGPointMake(26, 29)},
                  ink);
}

void coach(CairoCanvas& c, const UIColor& ink, const UIColor& back) {
    c.fillRect(CGRectMake(13, 7, 38, 19), ink, 4);
    for (double x = 16; x < 44; x += 7.5) c.fillRect(CGRectMake(x, 10, 5.5, 6), back, 1);
    c.fillRect(CGRectMake(44.5, 10, 4, 10), back, 1);
    c.fillEllipse(CGRectMake(17, 22, 8, 8), back);
    c.fillEllipse(CGRectMake(18.5, 23.5, 5, 5), ink);
    c.fillEllipse(CGRectMake(38, 22, 8, 8), back);
    c.fillEllipse(CGRectMake(39.5, 23.5, 5, 5), ink);
}

void car(CairoCanvas& c, const UIColor& ink, const UIColor& back) {
    c.fillPolygon({CGPointMake(22, 15), CGPointMake(26.5, 8), CGPointMake(38.5, 8), CGPointMake(44, 15)}, ink);
    c.fillRect(CGRectMake(14, 14, 36, 11), ink, 4);
    c.fillPolygon({CGPointMake(25.5, 14.5), CGPointMake(28.5, 10.5), CGPointMake(32, 10.5), CGPointMake(32, 14.5)},
                  back);
    c.fillPolygon({CGPointMake(34, 14.5), CGPointMake(34, 10.5), CGPointMake(37.5, 10.5), CGPointMake(41, 14.5)}, back);
    c.fillEllipse(CGRectMake(18, 21, 9, 9), back);
    c.fillEllipse(CGRectMake(19.75, 22.75, 5.5, 5.5), ink);
    c.fillEllipse(CGRectMake(37, 21, 9, 9), back);
    c.fillEllipse(CGRectMake(38.75, 22.75, 5.5, 5.5), ink);
}

// The card's four buttons in tag order: the picture names and the transport words the answer page
// asks the robot with (tag 0 "火车", 1 "航班", 2 "长途车", 3 "自驾"); each picture shows its word.
struct Transport {
    const char* name;
    const char* caption;
    int sign;  // 0 train, 1 plane, 2 coach, 3 car
};
const Transport kTransports[] = {
    {"qaLongTrain", "火车", 0}, {"qaPlane", "航班", 1}, {"qaSelfDrive", "长途车", 2}, {"qaTrain", "自驾", 3}};

void transportButton(const Transport& t, bool chosen) {
    CairoCanvas c(64, 52);
    const UIColor& ink = chosen ? kChosen : kIdle;
    const UIColor back = chosen ? kChosenBack : kWhite;
    c.fillRect(CGRectMake(0.5, 0.5, 63, 51), back, 6);
    if (chosen) c.strokeRect(CGRectMake(0.5, 0.5, 63, 51), kChosen, 1, 6);
    switch (t.sign) {
        case 0:
            train(c, ink, back);
            break;
        case 1:
            plane(c, ink);
            break;
        case 2:
            coach(c, ink, back);
            break;
        default:
            car(c, ink, back);
            break;
    }
    text(c, t.caption, CGRectMake(0, 34, 64, 15), 12, chosen ? kChosen : kCaption, chosen);
    savePNG(c, std::string(t.name) + (chosen ? "_h" : ""));
}

// A tab hanging from the row's top edge at its right end.
void goodAnswerBadge() {
    CairoCanvas c(40, 20);
    c.fillRect(CGRectMake(0, -4, 40, 24), kDeepOrange, 4);
    text(c, "好答案", CGRectMake(0, 3, 40, 14), 10, kWhite, true);
    savePNG(c, "qaRecommendGoodAnswer");
}

// The popup's title: the poem sign's orange mark and the word.
void annotationTitle() {
    CairoCanvas c(49, 26);
    c.fillRect(CGRectMake(0, 5, 3, 16), kOrange, 1.5);
    text(c, "注释", CGRectMake(6, 2, 43, 22), 17, rgb(0x333333), true);
    savePNG(c, "qaPoemAnnotation");
}
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) folder = argv[1];
    for (const auto& t : kTransports) {
        transportButton(t, false);
        transportButton(t, true);
    }
    goodAnswerBadge();
    annotationTitle();
    return failures == 0 ? 0 : 1;
}
