#pragma once
// The "Log" page of the debug panel and the process-wide debug log it shows.
//
// The log text lives in memory from its first use until the process ends; only the answer
// robot writes to it (while its debug mode is on), and the trash button, clear() and the size
// rule empty it. Appending: when the text is longer than kMaxLength UTF-16 units (strictly), it
// is emptied first, whole; then "\r\n" joins the new entry to a text that is not empty. So the
// text can exceed kMaxLength by its last entry.
//
// The class operations may be called from any thread (the text is locked); the page shown is
// always refreshed on the main thread (queued there from other threads), animated after an
// append, at once after clear().
//
// The page: a read-only green text view of size 12 over the whole page, and a trash button in
// a 40 × 40 toolbar without background at the page's bottom-right corner. A page in a
// superview is "the shown log page" (a strong, process-wide reference) until it leaves its
// superview; a page left inside a closed panel stays the shown one until another is shown.
#include <cstdarg>
#include <cstddef>
#include <memory>
#include <string>

#include "Yovenaiphone/services/debug/XLDebugBaseView.h"

class UITextView;
class UIToolbar;

class XLLogView : public XLDebugBaseView {
    struct Token {
        explicit Token() = default;
    };

public:
    static constexpr size_t kMaxLength = 102400;

    // initWithFrame:
    static std::shared_ptr<XLLogView> create(const CGRect& frame);
    XLLogView(Token, const CGRect& frame);

    static std::string title() { return "Log"; }

    static void clear();
    static void appendString(const std::string& text);
    // printf-style: the arguments formatted into one entry.
    static void appendFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // A copy of the text ("" before its first use).
    static std::string currentText();
    // The shown log page, or null (main thread).
    static std::shared_ptr<XLLogView> shownLogPage();
    // The text and the shown page forgotten (tests).
    static void resetForTesting();

    std::shared_ptr<UITextView> textView;
    std::shared_ptr<UIToolbar> toolbar;

    // The trash button's action: clear().
    void emptyLog();
    // Shows the whole text and scrolls to its end.
    void updateDebugTextAnimated(bool animated);
    void didMoveToSuperview() override;

private:
    void build();
    static void refreshShownPage(bool animated);
};
