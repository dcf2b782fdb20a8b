#pragma once
// A walker over a view tree, part of the developer tooling; nothing in the application calls
// it. It produces no output and changes nothing: it classifies each view and visits its
// subviews with their paths ("<path>/<index>").
#include <cstdint>
#include <string>

class UIView;

class DumpTool {
public:
    // n times two spaces; empty for n below 1.
    static std::string stringPad(int64_t n);
    static void inspectView(UIView* view, int64_t depth, const std::string& path);

    // What the walk tells views apart by, in the order of its tests.
    enum class Kind { ImageView, Label, Button, View };
    static Kind kindOfView(const UIView& view);
};
