/*
 * Shows one line of text in a small window that the first show builds and later ones reuse. show
 * sets the text, places and unhides the window, then arms a timer on the main run loop that hides
 * it again. All the methods work on one shared state object, so current reads what show last left
 * there.
 */
#include "platform/clients/SystemNotice.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIStatusBar.h"
#include "platform/uikit/UIWindow.h"

namespace yv {

namespace {
struct NoticeState {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UILabel> label;
    RunLoop::TaskId hide = 0;
};
NoticeState& noticeState() {
    static auto* s = new NoticeState();
    return *s;
}
}  // namespace

void SystemNotice::show(const std::string& text) {
    auto& s = noticeState();
    // Window and label are made together, so a set window means a set label; current relies on
    // that.
    if (!s.window) {
        const double width = UIScreen::mainScreen()->bounds().size.width;
        s.window = std::make_shared<UIWindow>(CGRectMake(0, 0, width, kHeight));
        s.window->setWindowLevel(UIWindowLevelStatusBar + 1);
        s.window->setBackgroundColor(UIColor::colorWithRed(0.16, 0.55, 0.27));
        s.label = std::make_shared<UILabel>(CGRectMake(8, 0, width - 16, kHeight));
        s.label->setFont(UIFont::systemFontOfSize(12));
        s.label->setTextColor(UIColor::whiteColor());
        s.label->setTextAlignment(NSTextAlignment::Center);
        s.label->setLineBreakMode(NSLineBreakMode::ByTruncatingTail);
        s.window->addSubview(s.label);
    }
    s.label->setText(text);
    // Under the status bar's band, where its glyphs would be drawn over the text.
    const double width = UIScreen::mainScreen()->bounds().size.width;
    // Worked out at each show, because the status bar may have come or gone since.
    s.window->setFrame(CGRectMake(0, StatusBar::isShown() ? StatusBar::kHeight : 0, width, kHeight));
    s.window->setHidden(false);
    // Without this, showing a second notice 2 seconds after the first would leave it up for only
    // 0.5 seconds.
    if (s.hide) RunLoop::main().cancel(s.hide);
    s.hide = RunLoop::main().postDelayed(kDuration, [] {
        auto& s = noticeState();
        s.hide = 0;
        if (s.window) s.window->setHidden(true);
    });
}

std::string SystemNotice::current() {
    auto& s = noticeState();
    return s.window && !s.window->isHidden() ? s.label->text() : std::string();
}

std::shared_ptr<UIWindow> SystemNotice::window() { return noticeState().window; }

void SystemNotice::resetForTesting() {
    auto& s = noticeState();
    s.window.reset();
    s.label.reset();
    s.hide = 0;
}

}  // namespace yv
