/*
 * Puts views into a test window and checks what a screen reader would get from them: role, name,
 * states, frame, order, nesting and the effect of a press. The query functions take no window, so
 * they report on whatever is on screen at that moment; this is why a test hides its window or
 * dismisses its alert when it would disturb a later query. An element is a view pointer with a
 * part number, where -1 stands for the view itself and parts such as segments are reached through
 * children(). Layout has to run before frames and order mean anything, so the usual path is build,
 * add, layoutIfNeeded, query.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIAccessibility.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UISegmentedControl.h"
#include "platform/uikit/UISwitch.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UITextView.h"
#include "tests/platform/uikit/UIKitTestSupport.h"

namespace a11y = yv::accessibility;

namespace {
std::shared_ptr<UILabel> a11yLabelWith(const std::string& text, const CGRect& frame) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    return label;
}

// An empty title is not set at all, rather than set to an empty string. The icon and unnamed cases
// below depend on this to get a button with no words of its own.
std::shared_ptr<UIButton> a11yButtonWith(const std::string& title, const CGRect& frame) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    if (!title.empty()) button->setTitle(title, UIControlStateNormal);
    return button;
}

// Keeps the order of the elements it is given, so a single comparison of the result checks which
// views are listed and in what order.
std::vector<std::string> a11yNames(const std::vector<a11y::Element>& elements) {
    std::vector<std::string> out;
    for (const auto& e : elements) out.push_back(a11y::describe(e).name);
    return out;
}

// One instance serves two buttons in the press test, so its count carries on from 1 to 2 there
// instead of starting again.
class PressTarget : public NSObject {
public:
    int taps = 0;
    void tapped() { ++taps; }
};
}  // namespace

// Each kind of view as a screen reader reads it: role, name and the states that matter.
TEST(Accessibility, EachKindOfViewHasItsRoleNameAndStates) {
    // The view is made by a function so that it is built inside the loop, once per round. Both
    // masks default to 0, which checks nothing: states & 0 equals 0 for every view, so a case
    // lists just the bits it cares about.
    struct Case {
        const char* what;
        std::function<std::shared_ptr<UIView>()> make;
        a11y::Role role;
        std::string name;
        a11y::States has = 0, hasNot = 0;
    };
    // The cases capture this frame by reference, so it must outlive them. It is used for views
    // added straight to the window, which lets the loop compare the described frame with the
    // view's own frame without converting it.
    const CGRect f = CGRectMake(10, 100, 200, 40);
    const std::vector<Case> cases = {
        {"a button by its title", [&] { return a11yButtonWith("跳过直接进入", f); }, a11y::Role::PushButton,
         "跳过直接进入", a11y::kEnabled | a11y::kShowing | a11y::kVisible, a11y::kFocusable},
        {"a disabled button",
         [&] {
             auto b = a11yButtonWith("登录", f);
             b->setEnabled(false);
             return b;
         },
         a11y::Role::PushButton, "登录", 0, a11y::kEnabled},
        {"a selected button",
         [&] {
             auto b = a11yButtonWith("最新", f);
             b->setSelected(true);
             return b;
         },
         a11y::Role::PushButton, "最新", a11y::kSelected},
        {"an icon button by its label, never its picture's name",
         [&] {
             auto b = a11yButtonWith("", f);
             b->setImage(UIImage::imageNamed("nav_back_btn"), UIControlStateNormal);
             b->setAccessibilityLabel("返回");
             return b;
         },
         a11y::Role::PushButton, "返回"},
        {"an icon button without a label has no name",
         [&] {
             auto b = a11yButtonWith("", f);
             b->setImage(UIImage::imageNamed("nav_back_btn"), UIControlStateNormal);
             return b;
         },
         a11y::Role::PushButton, ""},
        {"a view drawn as a button names itself by the labels inside, in reading order",
         [&] {
             // The label at x 100 is added before the one at x 0, so joining in insertion order
             // would give the words the wrong way round. The expected name proves they are sorted
             // by position and joined with a space.
             auto v = std::make_shared<UIView>(f);
             v->addSubview(a11yLabelWith("回答", CGRectMake(100, 0, 80, 20)));
             v->addSubview(a11yLabelWith("写", CGRectMake(0, 0, 80, 20)));
             // The recognizer has no target; its presence alone is what turns a plain view into a
             // push button.
             v->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>());
             return v;
         },
         a11y::Role::PushButton, "写 回答"},
        {"an icon button by its picture's meaning (resources/picture-meanings.txt)",
         [&] {
             // No title or label is set, so the name can come from the image name alone. The image
             // nav_back_btn, two cases earlier, leaves its button nameless in the same position.
             auto b = a11yButtonWith("", f);
             b->setImage(UIImage::imageNamed("qaSeach.png"), UIControlStateNormal);
             return b;
         },
         a11y::Role::PushButton, "搜索"},
        {"a label", [&] { return a11yLabelWith("热门问题", f); }, a11y::Role::Label, "热门问题"},
        {"a heading by its trait",
         [&] {
             // Without the header trait this is the same kind of view as the label case above; the
             // trait alone changes the role.
             auto l = a11yLabelWith("我的", f);
             l->setAccessibilityTraits(UIAccessibilityTraitHeader);
             return l;
         },
         a11y::Role::Heading, "我的"},
        {"a field by its placeholder",
         [&] {
             auto t = std::make_shared<UITextField>(f);
             t->setPlaceholder("搜索问题");
             return t;
         },
         a11y::Role::TextEntry, "搜索问题", a11y::kEditable | a11y::kFocusable, a11y::kMultiLine},
        {"a secure field",
         [&] {
             // Nothing but this flag separates the field from the plain one above, so it decides
             // between PasswordText and TextEntry.
             auto t = std::make_shared<UITextField>(f);
             t->secureTextEntry = true;
             t->setAccessibilityLabel("密码");
             return t;
         },
         a11y::Role::PasswordText, "密码", a11y::kEditable},
        {"an editable text view",
         [&] {
             auto t = std::make_shared<UITextView>(f);
             t->setAccessibilityLabel("回答内容");
             return t;
         },
         a11y::Role::TextEntry, "回答内容", a11y::kEditable | a11y::kMultiLine},
        {"a switch",
         [&] {
             auto s = std::make_shared<UISwitch>(f);
             s->setOn(true, false);
             s->setAccessibilityLabel("夜间模式");
             return s;
         },
         a11y::Role::ToggleButton, "夜间模式", a11y::kChecked | a11y::kCheckable},
        {"a picture with a meaning",
         [&] {
             auto i = std::make_shared<UIImageView>(f);
             i->setAccessibilityLabel("头像");
             return i;
         },
         a11y::Role::Image, "头像"},
        {"a cell by its text",
         [&] {
             // The text sits in a label inside the cell. The loop expects exactly one top element,
             // so the cell has to take the label's words as its name without the label showing up
             // beside it.
             auto c = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
             c->setFrame(f);
             c->textLabel()->setText("设置");
             return c;
         },
         a11y::Role::ListItem, "设置", a11y::kSelectable},
    };
    for (const auto& c : cases) {
        // Adds the case's description to any failure in this round, since the checks below are the
        // same for all cases.
        SCOPED_TRACE(c.what);
        auto window = testenv::keyWindow(uitest::kWindowTag);
        auto view = c.make();
        window->addSubview(view);
        window->layoutIfNeeded();
        const auto top = a11y::topElements();
        // Has to be an assertion that stops the test, because the lines below read top[0], which
        // does not exist if the list is empty.
        ASSERT_EQ(top.size(), 1u);
        EXPECT_EQ(top[0].view, view.get());
        const auto d = a11y::describe(top[0]);
        // Compares the roles by their names so that a failure prints words instead of numbers.
        // STREQ looks at the characters, not at the pointers.
        EXPECT_STREQ(a11y::roleName(d.role), a11y::roleName(c.role));
        EXPECT_EQ(d.name, c.name);
        // Requires every bit in the mask and tolerates others. The switch case, for example, needs
        // both kChecked and kCheckable, and may be enabled or visible as well.
        EXPECT_EQ(d.states & c.has, c.has);
        EXPECT_EQ(d.states & c.hasNot, 0u);
        EXPECT_EQ(d.frame, view->frame());
        // Takes this round's view out of what topElements() sees; otherwise the next round would
        // count two elements.
        window->setHidden(true);
    }
}

// Hidden, transparent, hidden-by-flag, clipped-away and covered views are left out; plain
// containers are passed through; children come in reading order.
TEST(Accessibility, LeavesOutWhatIsNotSeenAndReadsLinesFromTheTop) {
    auto window = testenv::keyWindow(uitest::kWindowTag);
    auto container = std::make_shared<UIView>(CGRectMake(0, 60, 320, 200));
    // Has no role of its own, so it must not appear in the results, yet its children are placed 60
    // points lower on screen because of it.
    window->addSubview(container);
    // Laid out of reading order on purpose: a second line first, then the first line right to left.
    container->addSubview(a11yLabelWith("第二行", CGRectMake(10, 50, 100, 20)));
    container->addSubview(a11yButtonWith("右", CGRectMake(200, 2, 100, 30)));
    container->addSubview(a11yButtonWith("左", CGRectMake(10, 0, 100, 30)));
    // This button and the next two share a frame that lies well inside the container, so it cannot
    // be their place that leaves them out, only the one property set on each.
    auto hidden = a11yButtonWith("藏起来", CGRectMake(10, 100, 100, 30));
    hidden->setHidden(true);
    container->addSubview(hidden);
    auto transparent = a11yButtonWith("透明", CGRectMake(10, 100, 100, 30));
    transparent->setAlpha(0);
    container->addSubview(transparent);
    auto flagged = a11yButtonWith("不读", CGRectMake(10, 100, 100, 30));
    flagged->setAccessibilityElementsHidden(true);
    container->addSubview(flagged);
    // The clipping view is 20 points high and its button starts at y 30, ten points below the
    // bottom edge, so no part of the button is seen.
    auto clip = std::make_shared<UIView>(CGRectMake(0, 150, 320, 20));
    clip->setClipsToBounds(true);
    clip->addSubview(a11yButtonWith("剪掉", CGRectMake(0, 30, 100, 20)));
    container->addSubview(clip);
    // The container does not clip, so this button is left out for lying off the screen at x 400,
    // not for lying outside its parent.
    container->addSubview(a11yButtonWith("窗外", CGRectMake(400, 0, 50, 20)));
    window->layoutIfNeeded();
    // The three survivors were added as 第二行, 右, 左, so the expected list is exactly the reverse of
    // insertion order: y 0 and y 2 form the first line, y 50 the second.
    EXPECT_EQ(a11yNames(a11y::topElements()), (std::vector<std::string>{"左", "右", "第二行"}));

    // A screen laid over the container with a background of its own hides it; a light dimming does not.
    auto cover = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
    cover->setBackgroundColor(UIColor::colorWithWhite(0, 0.3));
    cover->addSubview(a11yButtonWith("上面", CGRectMake(10, 400, 100, 30)));
    window->addSubview(cover);
    EXPECT_EQ(a11yNames(a11y::topElements()), (std::vector<std::string>{"左", "右", "第二行", "上面"}));
    // Only the background changes here. The container spans y 60 to 260, wholly under the cover,
    // so an opaque colour drops its three elements and leaves the cover's own button.
    cover->setBackgroundColor(UIColor::colorWithWhite(1, 1));
    EXPECT_EQ(a11yNames(a11y::topElements()), (std::vector<std::string>{"上面"}));
}

// The tree an alert makes, the tab bar's tabs and a segmented control's segments as parts.
TEST(Accessibility, AlertsTabsAndSegmentsAreContainersOfTheirElements) {
    auto window = testenv::keyWindow(uitest::kWindowTag);
    auto segments = std::make_shared<UISegmentedControl>(std::vector<std::string>{"最新", "最热"});
    segments->setFrame(CGRectMake(60, 30, 200, 30));
    // Starts on the second segment so that pressing the first one below makes a visible change.
    segments->setSelectedSegmentIndex(1);
    window->addSubview(segments);
    auto bar = std::make_shared<UITabBar>(CGRectMake(0, 519, 320, 49));
    auto home = std::make_shared<UITabBarItem>("首页", nullptr, 0);
    auto mine = std::make_shared<UITabBarItem>("我的", nullptr, 1);
    bar->setItems({home, mine}, false);
    bar->setSelectedItem(mine);
    // A picture laid over the tabs to draw them, as the root screen does: the tabs show through it.
    auto drawn = std::make_shared<UIImageView>(CGRectMake(0, 0, 320, 49));
    drawn->setImage(UIImage::imageNamed("qaSeach.png"));
    bar->addSubview(drawn);
    window->addSubview(bar);
    window->layoutIfNeeded();

    const auto top = a11y::topElements();
    // Position decides the order: the segmented control at y 30 comes first, the bar at y 519
    // second. The indexes below rely on it.
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(a11y::describe(top[0]).role, a11y::Role::PageTabList);
    const auto segs = a11y::children(top[0]);
    EXPECT_EQ(a11yNames(segs), (std::vector<std::string>{"最新", "最热"}));
    EXPECT_EQ(a11y::describe(segs[1]).states & a11y::kSelected, a11y::kSelected);
    EXPECT_EQ(a11y::describe(segs[0]).states & a11y::kSelected, 0u);
    // Part frames are in window coordinates. The control is 200 wide from x 60, so each of its two
    // segments is 100 wide and the second starts at 60 + 100 = 160.
    EXPECT_EQ(a11y::describe(segs[1]).frame, CGRectMake(160, 30, 100, 30));
    // Going down to a part and up again must give an element equal to the one started from.
    EXPECT_EQ(a11y::parent(segs[1]), top[0]);
    EXPECT_TRUE(a11y::press(segs[0]));
    EXPECT_EQ(segments->selectedSegmentIndex(), 0);

    EXPECT_EQ(a11y::describe(top[1]).role, a11y::Role::PageTabList);
    const auto tabs = a11y::children(top[1]);
    EXPECT_EQ(a11yNames(tabs), (std::vector<std::string>{"首页", "我的"}));
    EXPECT_EQ(a11y::describe(tabs[0]).role, a11y::Role::PageTab);
    EXPECT_EQ(a11y::describe(tabs[1]).states & a11y::kSelected, a11y::kSelected);
    // The second tab was selected beforehand, so finding home selected afterwards can only come
    // from this press.
    EXPECT_TRUE(a11y::press(tabs[0]));
    EXPECT_EQ(bar->selectedItem(), home);

    auto alert =
        std::make_shared<UIAlertView>("发现新版本", "是否更新？", nullptr, "取消", std::vector<std::string>{"更新"});
    alert->show();
    // Lets the pending work of the main loop finish, so that the tree is read with the alert
    // settled.
    yv::RunLoop::main().runUntilIdle();
    const auto withAlert = a11y::topElements();
    ASSERT_FALSE(withAlert.empty());
    // The alert lies above everything else and so comes last. The test looks at no other entry,
    // which leaves open whether the views underneath are still listed.
    const auto& last = withAlert.back();
    EXPECT_EQ(a11y::describe(last).role, a11y::Role::Alert);
    EXPECT_EQ(a11y::describe(last).name, "发现新版本");
    const auto inAlert = a11yNames(a11y::children(last));
    // An alert may have more children than its buttons, its message for instance, so each title is
    // searched for instead of comparing the whole list.
    EXPECT_NE(std::find(inAlert.begin(), inAlert.end(), "取消"), inAlert.end());
    EXPECT_NE(std::find(inAlert.begin(), inAlert.end(), "更新"), inAlert.end());
    // The alert would otherwise stay on screen and turn up in the queries of the tests that
    // follow. It goes without animation, and the loop is drained once more.
    alert->dismissWithClickedButtonIndex(0, false);
    yv::RunLoop::main().runUntilIdle();
}

// Pressing acts as a tap; the tour's check lists the controls without a name or with a file name.
TEST(Accessibility, PressTapsAndTheCheckListsControlsWithoutWords) {
    auto window = testenv::keyWindow(uitest::kWindowTag);
    auto target = std::make_shared<PressTarget>();
    auto named = a11yButtonWith("提问", CGRectMake(10, 100, 100, 40));
    named->addTarget(target, &PressTarget::tapped, UIControlEventTouchUpInside);
    window->addSubview(named);
    window->layoutIfNeeded();
    ASSERT_EQ(a11y::topElements().size(), 1u);
    EXPECT_TRUE(a11y::press(a11y::topElements()[0]));
    EXPECT_EQ(target->taps, 1);
    EXPECT_TRUE(a11y::unnamedActionableElements().empty());

    // A row half scrolled out of its list is tapped where it shows, not at its hidden middle.
    auto list = std::make_shared<UIView>(CGRectMake(0, 460, 320, 50));
    list->setClipsToBounds(true);
    auto halfOut = a11yButtonWith("半行", CGRectMake(10, 30, 100, 40));
    halfOut->addTarget(target, &PressTarget::tapped, UIControlEventTouchUpInside);
    list->addSubview(halfOut);
    window->addSubview(list);
    EXPECT_TRUE(a11y::press({halfOut.get(), -1}));
    EXPECT_EQ(target->taps, 2);
    list->removeFromSuperview();

    window->addSubview(a11yButtonWith("", CGRectMake(10, 200, 40, 40)));
    auto fileNamed = a11yButtonWith("", CGRectMake(10, 300, 40, 40));
    fileNamed->setAccessibilityLabel("btn_share_normal");
    window->addSubview(fileNamed);
    // A disabled control cannot be acted on, so it is not reported even though it has no name.
    // That is why three buttons without a title give two lines.
    auto disabled = a11yButtonWith("", CGRectMake(10, 400, 40, 40));
    disabled->setEnabled(false);
    window->addSubview(disabled);
    const auto lines = a11y::unnamedActionableElements();
    ASSERT_EQ(lines.size(), 2u);
    // Only a fragment of each line is checked, which leaves the rest of the wording free to
    // change. The order matters: the nameless button at y 200 comes before the file-named one at y
    // 300.
    EXPECT_NE(lines[0].find("has no name"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("btn_share_normal"), std::string::npos) << lines[1];
}

// A clear button laid over a row's words, and a switch in a row, are named by the words a person
// sees there.
TEST(Accessibility, ControlsWithoutWordsOfTheirOwnAreNamedByTheWordsAroundThem) {
    auto window = testenv::keyWindow(uitest::kWindowTag);
    auto row = std::make_shared<UIView>(CGRectMake(0, 100, 320, 45));
    row->addSubview(a11yLabelWith("历史迷老张", CGRectMake(57, 12, 150, 18)));
    // Has exactly the label's frame and is its sibling, not its parent, so the name must be found
    // by where the words lie and not by looking inside the button.
    auto clear = a11yButtonWith("", CGRectMake(57, 12, 150, 18));
    row->addSubview(clear);
    window->addSubview(row);
    auto cell = std::make_shared<UITableViewCell>(UITableViewCellStyle::Default, "");
    cell->setFrame(CGRectMake(0, 200, 320, 44));
    cell->textLabel()->setText("消息提醒");
    // The switch and the cell's text do not overlap; here it is the shared row that supplies the
    // name.
    auto toggle = std::make_shared<UISwitch>(CGRectMake(250, 6, 51, 31));
    cell->contentView()->addSubview(toggle);
    window->addSubview(cell);
    window->layoutIfNeeded();
    // The elements are built by hand from the view pointers, so these checks do not depend on
    // where the controls end up in the tree.
    EXPECT_EQ(a11y::describe({clear.get(), -1}).name, "历史迷老张");
    EXPECT_EQ(a11y::describe({toggle.get(), -1}).name, "消息提醒");
    // A name borrowed from nearby words counts as a name for the check too.
    EXPECT_TRUE(a11y::unnamedActionableElements().empty());
}

TEST(Accessibility, FileNamesAreToldFromWords) {
    for (const char* name : {"nav_back", "icon@2x", "logo.png", "btn-close_normal"})
        EXPECT_TRUE(a11y::looksLikeFileName(name)) << name;
    // Latin letters or a hyphen alone do not make a file name: Wi-Fi passes as words, while
    // btn-close_normal above also has an underscore.
    for (const char* name : {"返回", "QQ", "OK", "QQ登录", "Wi-Fi"})
        EXPECT_FALSE(a11y::looksLikeFileName(name)) << name;
}
