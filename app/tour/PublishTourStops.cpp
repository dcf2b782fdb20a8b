#include <memory>

#include "Yovenaiphone/answertab/YVSearchBar.h"
#include "Yovenaiphone/detail/YVMutipleQuestionDetailViewController.h"
#include "Yovenaiphone/publish/PKAAlbumPickerController.h"
#include "Yovenaiphone/publish/PKAAssetTablePicker.h"
#include "Yovenaiphone/publish/YVAssetPickerViewController.h"
#include "Yovenaiphone/publish/YVNewPublishBottomView.h"
#include "Yovenaiphone/publish/YVNewPublishQuestionViewController.h"
#include "Yovenaiphone/publish/YVNewPublishTextView.h"
#include "Yovenaiphone/publish/YVPublishAnswerSuccessAnimationManager.h"
#include "Yovenaiphone/publish/YVPublishSuccessViewController.h"
#include "Yovenaiphone/robot/YVNewQAViewController.h"
#include "Yovenaiphone/widgets/PHBPhotoBrowserDataSource.h"
#include "Yovenaiphone/widgets/PHBPhotoScrollViewController.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "app/tour/CoverTourSteps.h"
#include "app/tour/LoginTourSteps.h"
#include "app/tour/TourDriver.h"
#include "app/tour/TourStops.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITextView.h"
#include "platform/uikit/UIViewController.h"

namespace yv::tour {

// The pieces the composers share, laid out as the question composer lays them: the text box
// under the navigation bar and the bottom bar with only its strip showing at the bottom, slid up
// by its panel's height when a tab is tapped. The composers come with their own issue; until
// then the tour opens this screen itself.
class PublishPiecesTourScreen : public UIViewController, public YVNewPublishBottomViewDelegate {
public:
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        view()->setBackgroundColor(UIColor::whiteColor());
        auto bar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, 320, YVTopBarHeight()));
        bar->setTitle("提问");
        view()->addSubview(bar);
        textBox = YVNewPublishTextView::loadFromInterfaceFile(CGRectMake(0, YVTopBarHeight(), 320, 175));
        textBox->textView->setAccessibilityLabel("问题内容");
        view()->addSubview(textBox);
        bottomBar = YVNewPublishBottomView::loadFromInterfaceFile();
        CGRect f = bottomBar->frame();
        f.origin.y = view()->bounds().size.height - bottomBar->keyBoardTopView->frame().size.height;
        bottomBar->setFrame(f);
        view()->addSubview(bottomBar);
        bottomBar->setDelegate(std::dynamic_pointer_cast<YVNewPublishBottomViewDelegate>(self<UIViewController>()));
        bottomBar->dealWithShowLocationBtnAfterSetting();
        bottomBar->setUpLoCation();
    }
    void viewWillAppear(bool animated) override {
        UIViewController::viewWillAppear(animated);
        if (bottomBar) bottomBar->updateImagesWithType(1);  // deletions made in the gallery
    }
    void onBarClicked() override {
        textBox->doResignFirstResponser();
        CGRect f = bottomBar->frame();
        f.origin.y = view()->bounds().size.height - f.size.height;
        auto moving = bottomBar;
        UIView::animateWithDuration(0.25, [moving, f] { moving->setFrame(f); });
    }
    std::shared_ptr<YVNewPublishTextView> textBox;
    std::shared_ptr<YVNewPublishBottomView> bottomBar;
};

// The search field with its speaker, as the search screen (its own issue) will show it.
class SearchBarTourScreen : public UIViewController {
public:
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        view()->setBackgroundColor(UIColor::whiteColor());
        searchBar = YVSearchBar::create(CGRectMake(0, 20, 320, 44), YVSearchBar::kTypeWithSpeaker);
        view()->addSubview(searchBar);
    }
    std::shared_ptr<YVSearchBar> searchBar;
};

namespace {
// The pictures the browser pages through: the demo service's avatars, bundled.
class DemoPictures : public PHBPhotoBrowserDataSource, public PHBPhotoBrowserImageSource {
public:
    int64_t numberOfPhotos() override { return 4; }
    std::shared_ptr<UIImage> imageAtIndex(int64_t index) override {
        return UIImage::imageNamed("demo/yvavatr_0" + std::to_string(index) + ".png");
    }
};

template <class T>
T* screen(Driver& d, const char* what) {
    auto* found = dynamic_cast<T*>(Driver::visibleScreen());
    if (!found) d.fail(std::string("not on ") + what);
    return found;
}

PublishPiecesTourScreen* pieces(Driver& d) { return screen<PublishPiecesTourScreen>(d, "the composer's pieces"); }

// Pushes a screen whose opener comes with a later issue on the navigation of the screen on top.
void openFromTour(Driver& d, std::shared_ptr<UIViewController> screen) {
    auto* top = Driver::visibleScreen();
    auto navigation = top ? top->navigationController() : nullptr;
    if (!navigation) return d.fail("the screen on top has no navigation controller");
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(std::move(screen), true);
}

void tapCell(Driver& d, UITableView* table, int64_t row, const std::string& what) {
    auto cell = table ? table->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0)) : nullptr;
    if (!cell) return d.fail("no " + what);
    d.tapView(*cell, what);
}

// Taps the photo `index` of the album grid's first row (four to a row, 4-point gaps).
void tapPhoto(Driver& d, int index) {
    auto* grid = screen<YVAssetPickerViewController>(d, "the album grid");
    if (!grid || !grid->tablePicker) return;
    auto cell = grid->tablePicker->tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0));
    if (!cell) return d.fail("no row of photos");
    auto photos = cell->subviews();
    if (photos.size() <= static_cast<size_t>(index)) return d.fail("no photo " + std::to_string(index));
    d.tapView(*cell->subviews()[index], "a photo");
}
}  // namespace

// The question composer is reached from the robot's answer to "长城": its sample question in view
// on the cover page.
void preparePublish(Driver& d) { showSampleQuestion(d, "长城"); }

// Asking and answering: the composer's pieces (reached from the tour until the composers come),
// the bar's panels, the photo picker, the gallery of the chosen pictures, the answer's coin, the
// photo browser and the search field.
std::vector<Stop> publishStops() {
    return {
        {"publish-pieces", "yv::tour::PublishPiecesTourScreen",
         [](Driver& d) { openFromTour(d, std::make_shared<PublishPiecesTourScreen>()); }},
        {"publish-bar-pictures", "yv::tour::PublishPiecesTourScreen", [](Driver& d) { d.tapText("图片"); }},
        {"publish-picker-albums", "PKAAlbumPickerController",
         [](Driver& d) {
             if (auto* p = pieces(d)) d.tapView(*p->bottomBar->addImageButton, "the add-picture button");
             d.settle(0.5);
             d.tapText("从相册选择");
         }},
        {"publish-picker-grid", "YVAssetPickerViewController",
         [](Driver& d) {
             if (auto* albums = screen<PKAAlbumPickerController>(d, "the album list"))
                 tapCell(d, albums->tableView.get(), 0, "the camera roll");
         }},
        {"publish-picker-chosen", "YVAssetPickerViewController",
         [](Driver& d) {
             tapPhoto(d, 0);
             tapPhoto(d, 2);
         }},
        {"publish-bar-with-pictures", "yv::tour::PublishPiecesTourScreen", [](Driver& d) { d.tapText("确认"); }},
        {"publish-gallery", "YVPublishGalleryViewController",
         [](Driver& d) {
             if (auto* p = pieces(d)) d.tapView(*p->bottomBar->deleteImageButtons[0], "the first picture");
         }},
        {"publish-gallery-deleted", "YVPublishGalleryViewController", [](Driver& d) { d.tapText("删除"); }},
        {"publish-bar-voice", "yv::tour::PublishPiecesTourScreen",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(0.5);
             d.tapText("语音");
         }},
        {"publish-bar-reward", "yv::tour::PublishPiecesTourScreen", [](Driver& d) { d.tapText("悬赏"); }},
        {"publish-answer-coin", "yv::tour::PublishPiecesTourScreen",
         [](Driver& d) {
             // Shown by the answer composer after a post; until it comes, by the tour.
             YVPublishAnswerSuccessAnimationManager::defaultManager()->showAnimation();
             d.settle(0.6);
         }},
        {"publish-photo-browser", "PHBPhotoScrollViewController",
         [](Driver& d) {
             // Opened by the question screens' pictures; until they come, by the tour.
             d.settle(3);
             openFromTour(d, PHBPhotoScrollViewController::initNonFullScreenWithDataSourceAndStartIndex(
                                 std::make_shared<DemoPictures>(), 1));
         }},
        {"publish-search-bar", "yv::tour::SearchBarTourScreen",
         [](Driver& d) { openFromTour(d, std::make_shared<SearchBarTourScreen>()); }},
        {"publish-ask-composer", "YVNewPublishQuestionViewController",
         [](Driver& d) {
             // Back to the home screen the tour's own screens were pushed on.
             if (auto* top = Driver::visibleScreen(); top && top->navigationController())
                 top->navigationController()->popToRootViewControllerAnimated(false);
             d.settle(0.5);
             d.tapText("长城");
             d.settle(1);
             if (auto* robot = screen<YVNewQAViewController>(d, "the robot's answer page"))
                 d.tapView(*robot->askBarButton(), "the ask button");
             d.settle(1);
             // Two pictures as the picker would add them, and the place the bar fixed.
             if (auto* ask = screen<YVNewPublishQuestionViewController>(d, "the question composer")) {
                 ask->bottomView->selectedImages->push_back(UIImage::imageNamed("demo/yvavatr_01.png"));
                 ask->bottomView->selectedImages->push_back(UIImage::imageNamed("demo/yvavatr_02.png"));
                 ask->bottomView->updateImagesWithType(1);
             }
         }},
        {"publish-ask-success", "YVPublishSuccessViewController",
         [](Driver& d) {
             // Signed out, the composer's submit opens the login screen first; signed in, the
             // composer posts the question and puts this page, with the user's card, in its place.
             d.tapText("提交");
             d.settle(1);
             signInWithQQ(d);
             d.settle(2);
         }},
        {"publish-answer-composer", "YVMutipleQuestionDetailViewController",
         [](Driver& d) {
             d.tapText("返回");
             d.settle(1);
             d.tapText("长城到底是不是从太空能看到？");
             d.settle(1);
             // "我来回答" sits under the answers, below the screen's fold: its action directly.
             if (auto* detail = screen<YVMutipleQuestionDetailViewController>(d, "the question detail"))
                 detail->onCallAnswer();
             d.settle(0.5);
             d.typeText("站在月球上肉眼看不到长城。");
         }},
    };
}

}  // namespace yv::tour
