#pragma once
// The in-application web page screen with a share button at the right of its bar instead of
// "关闭". Openers make it with the share text, set `url` and the screen's title and push it
// (world records: "世界之最"; the cover's topic pages: "悠维专题"). Each tap on the share button
// slides up a fresh share panel for the page: address = `url`, title = the screen's title,
// description and WeChat-moments title = the share text; for "世界之最" share mode 4 without
// the collect button, for "悠维专题" without the collect button, otherwise the panel as it
// comes.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/widgets/YVWebViewController.h"

class YVImageButton;

class YVShareWebViewController : public YVWebViewController {
public:
    static constexpr const char* kWorldRecordsTitle = "世界之最";
    static constexpr const char* kTopicTitle = "悠维专题";

    // initWithShareButtonInfo:
    explicit YVShareWebViewController(std::optional<std::string> shareInfo);

    std::optional<std::string> shareInfo;
    std::shared_ptr<YVImageButton> shareButton;

    void viewDidLoad() override;
    // Hides and disables "关闭" and adds the share button once.
    void createShareButtonWithShareInfo(const std::optional<std::string>& info);
    void shareBtnClick();
};
