#pragma once
// What the world-records search shows under its header when a new search finds nothing: two
// lines of text. Made from its interface file (loadFromInterfaceFile); the screen colours them.
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UILabel;

class YVSTopWorldNoResult : public UIView {
public:
    static constexpr const char* kInterfaceFile = "YVSTopWorldNoResult";

    static std::shared_ptr<YVSTopWorldNoResult> loadFromInterfaceFile();
    explicit YVSTopWorldNoResult(yv::InterfaceFile file);
    explicit YVSTopWorldNoResult(const CGRect& frame) : UIView(frame) {}

    std::shared_ptr<UILabel> title1;
    std::shared_ptr<UILabel> title2;

    void awakeFromNib() {}
};
