#pragma once
// What the acrostic suites share: per-test resets of the singletons the boards and the writer
// touch, what is drawn and the usage log (the clock and the toast: tests/support).
#include <string>
#include <vector>
#include "tests/support/Toast.h"

class UIView;

namespace acrostictest {
// The opacity drawn now (animations included), not the model value.
double drawnAlpha(const UIView& view);
using testenv::toast;
// How many usage-log lines hold `what` (e.g. "page:PageShowPoetry", "clickButton:shareBtn").
size_t logged(const std::string& what);
// The system sounds played so far ("vibrate" or a sound file's name).
std::vector<std::string> sounds();
}  // namespace acrostictest
