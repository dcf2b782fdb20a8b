#pragma once
// The poem detail screen "详情页面": one poem on a "#f1f1f1" page under the screen's own bar
// (back word "返回"). In a clear scroll view S = screen width − 30 wide at x 15 under the bar,
// from the top: the title (bold 18, one line, centred at y 17, cut to S when wider), the author
// and dynasty lines side by side ("【作者】…", "【朝代】…", the pair centred with 8 points
// between them, 39 high together), the text (system font 16, "#999999", centred, line spacing
// 13, a line break after every "。", "？" and "！"), then the category and the source lines, each
// + 14. An information line that does not fit S on one line takes two lines S wide. Absent or
// empty fields leave their line out.
//
// With an annotation that is not empty, a 68 × 68 button ("qaAnnotation.png") stands at the
// bottom right of the screen and the scroll area has 68 more points; it slides a
// YVPoemAnnotationView up from below the screen to just under the bar over 0.5 s (a tap while
// one slides in is ignored). The screen sends nothing. setVerse comes before the view loads. The
// screen hides the tab bar while it is shown, since the button lies where the bar would be.
#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class UIButton;
class UILabel;
class UIScrollView;
class YVNavigationBar;
class YVVerseObject;
class YVPoemAnnotationView;

class YVPoemDetailViewController : public UIViewController, public UINavigationBarDelegate {
public:
    static constexpr const char* kTitle = "详情页面";

    // Pushed over the tab bar: the annotation button sits at the screen's bottom edge.
    YVPoemDetailViewController();

    std::shared_ptr<YVVerseObject> verse;
    std::shared_ptr<UIScrollView> scrollView;
    std::shared_ptr<UILabel> contentLabel;
    bool loading = false;

    std::shared_ptr<YVNavigationBar> naviBar;
    std::shared_ptr<UIButton> annotationButton;
    // The sheet shown last (it removes itself when closed).
    std::weak_ptr<YVPoemAnnotationView> annotationView;

    void setVerse(const std::shared_ptr<YVVerseObject>& value) { verse = value; }
    void viewDidLoad() override;
    // One information line "【name】value" (name #c5995a, value "#999999", system font 14,
    // centred) sized to one line, or two lines S wide when it does not fit S; at (0, 0).
    std::shared_ptr<UILabel> infoLabelText(const std::string& name, const std::string& value);
    void annotationBtnClick();
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;

    // The text with "\r\n" after every "。", "？" and "！".
    static std::string brokenText(const std::string& text);

private:
    double scrollWidth();
};
