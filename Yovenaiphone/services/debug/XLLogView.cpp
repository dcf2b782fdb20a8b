/*
 * Keeps one debug log for the process and shows it on a page. A writer changes the text under a
 * lock, releases it, then asks for a refresh, which runs on the main thread and reads the text
 * afresh, so a late refresh still shows the newest text. A page registers itself when it enters a
 * superview, and refreshes go to the registered page alone; with none registered, the text still
 * changes.
 */
#include "Yovenaiphone/services/debug/XLLogView.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "TMCommon/TMHelpers/TMLog.h"
#include "platform/foundation/Locked.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIToolbar.h"

// The platform drew a toolbar's background in image views among its subviews, which the page
// removes; here the bar draws it itself, so the page's bar draws nothing.
namespace yv {
class LogViewToolbar : public UIToolbar {
public:
    using UIToolbar::UIToolbar;
    void drawRect(const CGRect&) override {}
};
}  // namespace yv

namespace {
// The log text. The design left it unlocked although its operations may be called from any
// thread; a lock keeps a writer on another thread from tearing it under the main thread.
struct LogText {
    std::string text;
    // Changed together with text under the same lock, so the size rule needs no recount of the
    // whole log at each append.
    size_t units = 0;  // UTF-16 length of text
};
yv::Locked<LogText>& logText() {
    static yv::Locked<LogText> log;
    return log;
}

// Main thread only.
std::shared_ptr<XLLogView>& shownPage() {
    static std::shared_ptr<XLLogView> page;
    return page;
}

void onMainThread(std::function<void()> work) {
    if (yv::RunLoop::main().isMainThread())
        work();
    else
        yv::RunLoop::main().post(std::move(work));
}
}  // namespace

std::shared_ptr<XLLogView> XLLogView::create(const CGRect& frame) {
    auto page = std::make_shared<XLLogView>(Token{}, frame);
    // Runs after make_shared because it calls self, which needs a shared pointer that already owns
    // the page.
    page->build();
    return page;
}

XLLogView::XLLogView(Token, const CGRect& frame) : XLDebugBaseView(frame) {}

void XLLogView::build() {
    const double w = frame().size.width, h = frame().size.height;
    textView = std::make_shared<UITextView>(bounds());
    textView->editable = false;
    textView->scrollEnabled = true;
    textView->setFont(UIFont::systemFontOfSize(12));
    textView->setBackgroundColor(UIColor::clearColor());
    textView->setAlpha(1.0);
    textView->setTextColor(UIColor::greenColor());
    const std::string text = currentText();
    textView->setText(text);
    addSubview(textView);
    if (!text.empty()) updateDebugTextAnimated(false);

    toolbar = std::make_shared<yv::LogViewToolbar>(CGRectMake(w - 40, h - 40, 40, 40));
    toolbar->setBackgroundColor(UIColor::clearColor());
    toolbar->setTintColor(UIColor::whiteColor());
    toolbar->setItems(
        {std::make_shared<UIBarButtonItem>(UIBarButtonSystemItem::Trash, self<XLLogView>(), &XLLogView::emptyLog)});
    addSubview(toolbar);
    std::vector<std::shared_ptr<UIView>> pictures;
    // The image views are gathered first and removed afterwards, so no removal changes the list of
    // subviews while it is walked.
    for (const auto& sub : toolbar->subviews())
        if (std::dynamic_pointer_cast<UIImageView>(sub)) pictures.push_back(sub);
    for (const auto& picture : pictures) picture->removeFromSuperview();
}

void XLLogView::clear() {
    logText().withLocked([](LogText& log) { log = {}; });
    refreshShownPage(false);
}

void XLLogView::appendString(const std::string& text) {
    // The robot's answers go here whole: their secrets are hidden as in every other log.
    const std::string entry = TMLog::redactSecrets(text);
    // Counted on the redacted entry, since redaction can change the length. Both steps come before
    // the lock, which is then held only for the append.
    const size_t entryUnits = yv::Text::utf16Length(entry);
    logText().withLocked([&](LogText& log) {
        // Tested before the entry is added: a text of exactly 102400 units is kept, and a 10-unit
        // entry with its line break brings it to 102412. The next append then starts from an empty
        // text.
        if (log.units > kMaxLength) log = {};
        if (!log.text.empty()) {
            log.text += "\r\n";
            log.units += 2;
        }
        log.text += entry;
        log.units += entryUnits;
    });
    refreshShownPage(true);
}

void XLLogView::appendFormat(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up the argument list it is given, so it gets a copy and the original
    // is left for the writing pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string entry;
    if (n > 0) {
        // One extra byte for the terminator vsnprintf writes; the second resize cuts it off again,
        // so "abc" is sized 4, then 3.
        entry.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(entry.data(), entry.size(), format, args);
        entry.resize(static_cast<size_t>(n));
    }
    va_end(args);
    // Also reached when formatting gives nothing or fails; the entry is then empty, and a log that
    // has text still gains a line break.
    appendString(entry);
}

std::string XLLogView::currentText() {
    return std::as_const(logText()).withLocked([](const LogText& log) { return log.text; });
}

std::shared_ptr<XLLogView> XLLogView::shownLogPage() { return shownPage(); }

void XLLogView::resetForTesting() {
    logText().withLocked([](LogText& log) { log = {}; });
    shownPage().reset();
}

void XLLogView::refreshShownPage(bool animated) {
    // The page is looked up inside the work, not before it is queued, so shownPage is read on the
    // main thread and a page that has left by then is not refreshed.
    onMainThread([animated] {
        if (auto page = shownPage()) page->updateDebugTextAnimated(animated);
    });
}

void XLLogView::emptyLog() { clear(); }

void XLLogView::updateDebugTextAnimated(bool animated) {
    if (!yv::RunLoop::main().isMainThread()) {
        yv::RunLoop::main().post(
            yv::weakBind(this, [animated](XLLogView& page) { page.updateDebugTextAnimated(animated); }));
        return;
    }
    if (!textView) return;
    textView->setText(currentText());
    textView->scrollRectToVisible(CGRect{CGPointZero, textView->contentSize()}, animated);
}

// A newer page may already be registered when an older one leaves its superview. Comparing with
// this keeps the older page from clearing the newer one's registration.
void XLLogView::didMoveToSuperview() {
    if (superviewPointer()) {
        shownPage() = self<XLLogView>();
        updateDebugTextAnimated(true);
    } else if (shownPage().get() == this) {
        shownPage().reset();
    }
}
