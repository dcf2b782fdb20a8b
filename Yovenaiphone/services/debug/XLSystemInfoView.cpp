/*
 * Samples the process's CPU load and memory once a second and writes the figures into a strip of
 * labels. build lays out the labels and the close button, then starts the timer; each tick reads
 * the figures, stores them in the one debugInfo object and passes that to updateContent. The
 * labels must exist before the first tick, because updateContent uses them without a check.
 */
#include "Yovenaiphone/services/debug/XLSystemInfoView.h"

#include <cstdio>

#include "Yovenaiphone/services/debug/XLDebugManager.h"
#include "Yovenaiphone/services/debug/XLDebugObject.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "Yovenaiphone/widgets/YVViewMakers.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"

namespace {
// The result is cut at 63 characters, the buffer less its terminator, so patterns must stay short.
std::string format(const char* pattern, double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, value);
    return buf;
}

constexpr double kMiB = 1024.0 * 1024.0;
}  // namespace

std::shared_ptr<XLSystemInfoView> XLSystemInfoView::create(const CGRect& frame) {
    auto view = std::make_shared<XLSystemInfoView>(Token{}, frame);
    view->build();
    return view;
}

XLSystemInfoView::XLSystemInfoView(Token, const CGRect& frame) : UIView(frame) {}

XLSystemInfoView::~XLSystemInfoView() {
    // The run loop keeps a repeating timer until it is invalidated, so without this it would go on
    // ticking after the strip is gone.
    if (timer) timer->invalidate();
}

void XLSystemInfoView::build() {
    const double w = frame().size.width, h = frame().size.height;
    const bool seven = YVSystemVersionAtLeast7();
    const double top = seven ? 25 : 8;
    const double bar = seven ? 20 : 0;

    setBackgroundColor(UIColor::grayColor());
    debugInfo = std::make_shared<XLDebugObject>();

    // Half the usable height for each of the two left-hand boxes. With h = 142 from version 7.0
    // on, half is (142 − 20 − 16) / 2 = 53: the button spans 25 to 73 and the CPU label 78 to 131,
    // a gap of 5.
    const double half = (h - bar - 16) / 2;
    const yv::LabelOptions figureLabelLook{.color = UIColor::greenColor(), .background = UIColor::blackColor()};
    cpuLabel = yv::makeLabel(
        figureLabelLook,
        {.text = "CPU:0%", .font = UIFont::systemFontOfSize(15), .frame = CGRectMake(6, top + half, w / 3 - 12, half)});
    cpuLabel->setNumberOfLines(1);
    cpuLabel->setTextAlignment(NSTextAlignment::Center);
    addSubview(cpuLabel);

    // The two columns end 6 short of the right edge. With w = 318, cw is (212 − 9) / 2 = 101.5,
    // the columns start at 106 and 210.5, and the second ends at 312.
    const double cw = (2 * w / 3 - 9) / 2;
    // Three rows with gaps of 8 end level with the CPU label: with h = 142 and bar = 20, rh is 30,
    // the rows start at 25, 63 and 101, and the last ends at 131.
    const double rh = (h - bar - 32) / 3;
    const double left = w / 3, right = w / 3 + cw + 3;
    const double rows[3] = {top, top + rh + 8, top + 2 * rh + 16};
    yv::LabelOptions sizeLook = figureLabelLook;
    sizeLook.font = UIFont::systemFontOfSize(11);
    usedSizeLabel = yv::makeLabel(sizeLook, {.text = "usedSize:0Mb", .frame = CGRectMake(left, rows[0], cw, rh)});
    freeeSizeLabel = yv::makeLabel(sizeLook, {.text = "freeSize:0Mb", .frame = CGRectMake(right, rows[0], cw, rh)});
    activeSizeLabel = yv::makeLabel(sizeLook, {.text = "activeSize:0Mb", .frame = CGRectMake(left, rows[1], cw, rh)});
    inActiveSizeLabel =
        yv::makeLabel(sizeLook, {.text = "inActiveSize:0Mb", .frame = CGRectMake(right, rows[1], cw, rh)});
    wireddSizeLabel = yv::makeLabel(sizeLook, {.text = "wiredSize:0Mb", .frame = CGRectMake(left, rows[2], cw, rh)});
    totalSizeLabel = yv::makeLabel(sizeLook, {.text = "totalSize:0Mb", .frame = CGRectMake(right, rows[2], cw, rh)});
    for (const auto& label :
         {usedSizeLabel, freeeSizeLabel, activeSizeLabel, inActiveSizeLabel, wireddSizeLabel, totalSizeLabel})
        addSubview(label);

    closeButton = UIButton::buttonWithType(UIButtonType::Custom);
    closeButton->setFrame(CGRectMake(6, top, w / 3 - 12, half - 5));
    closeButton->setBackgroundColor(UIColor::blackColor());
    closeButton->setTitle("close", UIControlStateNormal);
    closeButton->setTitleColor(UIColor::redColor(), UIControlStateNormal);
    closeButton->addTarget(self<XLSystemInfoView>(), &XLSystemInfoView::removeDebuger, UIControlEventTouchUpInside);
    addSubview(closeButton);

    // Stays last, since it takes the first sample at once and that sample writes to the labels
    // made above.
    initData();
}

void XLSystemInfoView::initData() {
    // A second timer would double the sampling and replace the only reference through which the
    // destructor stops the first.
    if (timer) return;
    // Bound weakly, so the timer never keeps a closed panel's strip alive; the strip stops it
    // when it goes.
    timer = NSTimer::scheduledTimerWithTimeInterval(1.0, true, yv::weakBind(this, &XLSystemInfoView::onTimer));
    timer->fire();
}

void XLSystemInfoView::onTimer(NSTimer&) {
    auto memory = figures_.readMemory();
    // Read before the memory result is tested, so a tick with failed memory figures still takes
    // its CPU reading and the next load does not span two ticks.
    const float cpu = cpu_usage();
    if (!memory) {
        debugInfo->markFailed();
        return;
    }
    // kMiB is a double, so the division keeps fractions: 1572864 bytes give 1.5. The assignments
    // from here on replace every −1 left by a failed sample.
    debugInfo->usedSize = static_cast<float>(memory->residentBytes / kMiB);
    debugInfo->freeSize = static_cast<float>(memory->freeBytes / kMiB);
    debugInfo->activeSize = static_cast<float>(memory->activeBytes / kMiB);
    debugInfo->inActiveSize = static_cast<float>(memory->inactiveBytes / kMiB);
    debugInfo->wiredSize = static_cast<float>(memory->wiredBytes / kMiB);
    debugInfo->totalSize = static_cast<float>(memory->totalBytes / kMiB);
    // A share of 1.5, one and a half busy cores, becomes 150 and reads "CPU:150.00%".
    debugInfo->cpuPercent = static_cast<float>(static_cast<double>(cpu) * 100);
    updateContent(*debugInfo);
}

float XLSystemInfoView::cpu_usage() { return static_cast<float>(figures_.cpuShare()); }

void XLSystemInfoView::updateContent(const XLDebugObject& info) {
    cpuLabel->setText(format("CPU:%.2f%%", info.cpuPercent));
    usedSizeLabel->setText(format("usedSize:%.1fMB", info.usedSize));
    freeeSizeLabel->setText(format("freeSize:%.1fMB", info.freeSize));
    activeSizeLabel->setText(format("activeSize:%.1fMB", info.activeSize));
    inActiveSizeLabel->setText(format("inActiveSize:%.1fMB", info.inActiveSize));
    wireddSizeLabel->setText(format("wiredSize:%.1fMB", info.wiredSize));
    totalSizeLabel->setText(format("totalSize:%.1fMB", info.totalSize));
}

// Goes through the shared manager because the strip itself holds no reference to the panel.
void XLSystemInfoView::removeDebuger() { XLDebugManager::shareManager()->unInstall(); }
