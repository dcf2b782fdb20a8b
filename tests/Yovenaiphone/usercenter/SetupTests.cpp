// The personal settings screen: the rows a record gives (hints for absent values, the keyword
// row), what each row opens, the refetch on an editor's change (only the latest answer counts),
// the stored record shown for an error of code 1, and the photo path (no camera, permission
// denied, the picker's cancel, a cropped picture uploaded).
#include <gtest/gtest.h>

#include <filesystem>

#include "TMCommon/TMUI/TMFixedTableView.h"
#include "Yovenaiphone/data/models/YVUserObject.h"
#include "Yovenaiphone/data/providers/YVUserInfoProvider.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/usercenter/YVCropImageViewController.h"
#include "Yovenaiphone/usercenter/YVFixedTableViewCell.h"
#include "Yovenaiphone/usercenter/YVGenderSetupViewController.h"
#include "Yovenaiphone/usercenter/YVIntroductionSetupViewController.h"
#include "Yovenaiphone/usercenter/YVKeywordSetupCell.h"
#include "Yovenaiphone/usercenter/YVKeywordSetupViewController.h"
#include "Yovenaiphone/usercenter/YVLocationSetupViewController.h"
#include "Yovenaiphone/usercenter/YVSetupViewController.h"
#include "Yovenaiphone/widgets/YVAvatarView.h"
#include "Yovenaiphone/widgets/YVLoadingCoverManager.h"
#include "platform/clients/CameraDevice.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITouchSimulation.h"
#include "tests/Yovenaiphone/usercenter/EditorTestSupport.h"
#include "tests/support/Settle.h"

using namespace editortest;
using Reply = testenv::TestServer::Reply;

namespace {

// The screen is driven through its real fetch: the server's answer is set, the screen is opened,
// and loaded() waits until its provider is done and the rows are filled. The observer counts
// "infoChanged", which tells whether an answer was taken over or dropped.
class SettingsScreen : public EditorTest, public ::testing::Test {
protected:
    // Registered in the constructor, before a test can make its first screen, so that screen's
    // notification is counted too.
    SettingsScreen() {
        NSNotificationCenter::defaultCenter().addObserver(observer, "infoChanged",
                                                          [this](const NSNotification&) { ++infoChanged; });
    }
    // The device profile and the camera are shared by the process. Resetting them in the
    // destructor also covers a test that an ASSERT ends early.
    ~SettingsScreen() override {
        yv::DeviceProfile::resetToDefaults();
        yv::CameraDevice::shared().resetForTesting();
    }
    // The answer is set before the screen opens, because opening it starts the fetch. The default
    // record is the full one, with gender, region, introduction and two keywords.
    void openSettings(const UserRecord& record = {}) {
        server.on(kUserPath, Reply::text(userXML(record)));
        settings = std::make_shared<YVSetupViewController>();
        open(settings);
        loaded();
    }
    void loaded() {
        // The provider is tested for null first, as there is none until the screen starts its
        // fetch. The settle() after it lets the screen act on the answer before the rows are read.
        testenv::settle(0, [&] { return settings->provider && !settings->provider->isLoading(); });
        settle();
    }
    // Null if there is no such cell or it is of another class. The keyword cell comes through here
    // too and is cast once more by the test that needs it.
    std::shared_ptr<YVFixedTableViewCell> row(int section, int index) const {
        return std::dynamic_pointer_cast<YVFixedTableViewCell>(settings->fixedTableView->fixedCellAt(section, index));
    }
    // Holds for section 0, where index 1 is the gender, 2 the region and 3 the introduction. The
    // name in row 0 is read from secondLabel instead.
    std::string value(int index) const { return row(0, index)->detailTextLabel()->text(); }

    std::shared_ptr<YVSetupViewController> settings;
    std::shared_ptr<NSObject> observer = std::make_shared<NSObject>();
    int infoChanged = 0;
};

}  // namespace

TEST_F(SettingsScreen, RowsShowTheRecordWithHintsForWhatIsMissing) {
    struct Case {
        const char* what;
        UserRecord record;
        // Absent and empty texts are not treated alike: gender and region show their hint for
        // both, while the introduction shows "点击编辑" only when it is absent and stays blank when it
        // is empty.
        std::string gender, region, introduction;
    } cases[] = {
        {"a full record", {}, "女", "北京 海淀", "有问必答"},
        {"nothing set", {"小悠", std::nullopt, std::nullopt, std::nullopt, {}}, "点击选择", "点击选择", "点击编辑"},
        {"empty texts", {"小悠", "", "", "", {}}, "点击选择", "点击选择", ""},
    };
    for (const auto& c : cases) {
        openSettings(c.record);
        EXPECT_FALSE(settings->fixedTableView->isHidden());
        ASSERT_EQ(settings->fixedTableView->fixedSections().size(), 2u);
        ASSERT_EQ(settings->fixedTableView->fixedSections()[0].size(), 4u);
        EXPECT_EQ(row(0, 0)->secondLabel->text(), c.record.name) << c.what;
        // The avatar below fits this height exactly: 15 above, 65 for the picture and 15 beneath
        // make 95.
        EXPECT_EQ(row(0, 0)->height, 95);
        EXPECT_EQ(settings->avatarView->frame(), CGRectMake(15, 15, 65, 65));
        EXPECT_EQ(row(0, 1)->firstLabel->text(), "性别");
        EXPECT_EQ(value(1), c.gender) << c.what;
        EXPECT_EQ(value(2), c.region) << c.what;
        EXPECT_EQ(value(3), c.introduction) << c.what;
        EXPECT_EQ(row(0, 3)->position(), 2);
        auto keywords = std::dynamic_pointer_cast<YVKeywordSetupCell>(row(1, 0));
        ASSERT_TRUE(keywords);
        // The row is taller when there are keywords to show: 110 for the full record, and 72 for
        // the two records with an empty list.
        EXPECT_EQ(keywords->height, c.record.keywords.empty() ? 72 : 110) << c.what;
        // Loading also puts the fetched record into the login manager, where the other screens
        // find the user.
        EXPECT_EQ(YVLoginManager::sharedLoginManager()->userObject->name, c.record.name);
        nav->popToRootViewControllerAnimated(false);
    }
    // One notification for each record loaded, and three cases were opened.
    EXPECT_EQ(infoChanged, 3);
}

TEST_F(SettingsScreen, EachRowOpensItsEditorWithTheShownValue) {
    openSettings();
    struct Case {
        int section, index;
        // Gets the screen on top after the row was chosen. The cast gives null for a wrong class,
        // so the check answers false instead of reading a field of the wrong editor.
        std::function<bool(const std::shared_ptr<UIViewController>&)> check;
    } cases[] = {
        {0, 1,
         [](const auto& top) {
             auto e = std::dynamic_pointer_cast<YVGenderSetupViewController>(top);
             return e && e->selectedGender == "女";
         }},
        {0, 2,
         [](const auto& top) {
             auto e = std::dynamic_pointer_cast<YVLocationSetupViewController>(top);
             // The present region is handed over as text only; the selection stays empty until the
             // user picks something.
             return e && e->selectedLocation == "北京 海淀" && e->currentSelection.empty();
         }},
        {0, 3,
         [](const auto& top) {
             auto e = std::dynamic_pointer_cast<YVIntroductionSetupViewController>(top);
             return e && e->introduction == "有问必答";
         }},
        {1, 0,
         [](const auto& top) {
             auto e = std::dynamic_pointer_cast<YVKeywordSetupViewController>(top);
             return e && e->keywords == std::vector<std::string>{"旅游", "诗词"};
         }},
    };
    for (const auto& c : cases) {
        // Runs the row's own action directly, without a simulated touch.
        ASSERT_TRUE(settings->fixedTableView->fixedCellAt(c.section, c.index)->performSelectingAction());
        settle();
        EXPECT_TRUE(c.check(nav->topViewController())) << c.section << "," << c.index;
        // Each row is chosen from the settings screen, so the editor has to be gone before the
        // next case.
        nav->popToViewController(settings, false);
        settle();
    }
}

TEST_F(SettingsScreen, AnEditorsChangeRefetchesAndOnlyTheLatestAnswerCounts) {
    openSettings();
    // Taken after the opening fetch, so only the two refetches below are added to it.
    const size_t before = server.requestCountTo(kUserPath);
    UserRecord older;
    // Only the gender is changed, so the older record keeps the default region "北京 海淀". The region
    // is what tells the two answers apart at the end; the newer gender equals the default and
    // would prove nothing.
    older.gender = "男";
    UserRecord newer;
    newer.gender = "女";
    newer.location = "上海 浦东";
    // The delay lets the older answer come in after the newer one, the order in which a screen
    // that took over every answer would end with the older record.
    server.on(kUserPath, Reply::text(userXML(older)).after(0.3));
    NSNotificationCenter::defaultCenter().postNotificationName("needUpdateUserInfo");
    auto first = settings->provider;
    server.on(kUserPath, Reply::text(userXML(newer)));
    NSNotificationCenter::defaultCenter().postNotificationName("needUpdateUserInfo");
    // Each refetch gets a provider of its own, and the first is kept so that the test can still
    // wait for it.
    ASSERT_NE(first, settings->provider);
    // Waits for both. With the older answer still on its way, the checks below could not show that
    // it is ignored.
    testenv::settle(0, [&] { return !first->isLoading() && !settings->provider->isLoading(); });
    settle();
    // Both refetches reached the server, so the older one is dropped when it answers and not held
    // back when it is sent.
    EXPECT_EQ(server.requestCountTo(kUserPath), before + 2);
    EXPECT_EQ(value(2), "上海 浦东");
    EXPECT_EQ(YVLoginManager::sharedLoginManager()->userObject->location, "上海 浦东");
}

TEST_F(SettingsScreen, AnErrorOfCodeOneShowsTheStoredRecord) {
    // The long delay keeps the server's own answer out of the test, which calls the error method
    // by hand.
    server.on(kUserPath, Reply::text(userXML({})).after(5));
    settings = std::make_shared<YVSetupViewController>();
    show(settings);  // its fetch still in flight: the errors below are its answers
    auto stored = std::make_shared<YVUserObject>();
    stored->name = "本地记录";
    stored->gender = "男";
    // Replaced before the error is delivered, since code 1 makes the screen show the login
    // manager's record at that moment.
    YVLoginManager::sharedLoginManager()->userObject = stored;
    settings->modelDidFinishLoadWithError(settings->provider.get(), NSError{"TMDataProvider", 1, "缓存"});
    EXPECT_EQ(row(0, 0)->secondLabel->text(), "本地记录");
    EXPECT_EQ(value(1), "男");
    EXPECT_EQ(infoChanged, 1);

    // Without a stored record the cover says so; another code shows the error's description.
    YVLoginManager::sharedLoginManager()->userObject = nullptr;
    // Starts a new fetch before the next error, so that the provider passed along is the one the
    // screen holds now.
    settings->refreshData();
    settings->modelDidFinishLoadWithError(settings->provider.get(), NSError{"TMDataProvider", 1, "缓存"});
    EXPECT_EQ(YVLoadingCoverManager::defaultManager()->textLabel->text(), "数据错误，请稍候重试.");
    settings->refreshData();
    // With a code other than 1 the stored record is not asked for, and the error's own description
    // goes on the cover.
    settings->modelDidFinishLoadWithError(settings->provider.get(), NSError{"NSURLErrorDomain", -1009, "网络不可用"});
    EXPECT_EQ(YVLoadingCoverManager::defaultManager()->textLabel->text(), "网络不可用");
    // The rows keep what the stored record put there; a later error does not clear them.
    EXPECT_EQ(value(1), "男");
    // Still the 1 from showing the stored record: the two errors after it changed no information
    // and notify nobody.
    EXPECT_EQ(infoChanged, 1);
}

TEST_F(SettingsScreen, LeavingDropsThePendingAnswer) {
    server.on(kUserPath, Reply::text(userXML({})).after(0.3));
    settings = std::make_shared<YVSetupViewController>();
    show(settings);  // its fetch still in flight when the user leaves
    auto pending = settings->provider;
    // Makes sure the fetch really is unanswered at this point; if it had finished already, there
    // would be nothing left to drop.
    ASSERT_TRUE(pending && pending->isLoading());
    // The pop is done by this call: the root screen is on top afterwards without a further step
    // from the test.
    EXPECT_TRUE(settings->navigationBarShouldPopItem(nullptr, nullptr));
    // Waits until the request has ended, so that a count of 0 means its answer was ignored and not
    // that it had yet to come.
    testenv::settle(0, [&] { return !pending->isLoading(); });
    settle();
    EXPECT_EQ(infoChanged, 0);
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_FALSE(YVLoadingCoverManager::defaultManager()->loadingView);
}

TEST_F(SettingsScreen, ThePhotoPathRefusesWhatTheDeviceCannotDo) {
    // The rows give the order of the rules. A device without a camera is refused whatever the
    // permission says, then a denied permission is refused on system 7.0 and later, and anything
    // else opens the picker. The album asks about neither, so it opens with the permission denied.
    struct Case {
        const char* what;
        int button;  // 0 album, 1 camera, 2 cancel
        bool cameraAvailable;
        yv::PrivacyPermission::Status permission;
        std::string systemVersion;
        std::string alert;  // "" when the picker opens, "-" when nothing happens
    } cases[] = {
        {"no camera", 1, false, yv::PrivacyPermission::Status::Authorized, "8.1", "该设备不支持拍照"},
        {"camera denied", 1, true, yv::PrivacyPermission::Status::Denied, "8.1",
         "请在iphone的“设置-隐私-相机”选项中，允许悠维访问您的相机"},
        {"denied before 7.0 is not asked", 1, true, yv::PrivacyPermission::Status::Denied, "6.1", ""},
        {"not yet asked", 1, true, yv::PrivacyPermission::Status::NotDetermined, "8.1", ""},
        {"restricted passes", 1, true, yv::PrivacyPermission::Status::Restricted, "8.1", ""},
        {"the album", 0, true, yv::PrivacyPermission::Status::Denied, "8.1", ""},
        {"cancel", 2, true, yv::PrivacyPermission::Status::Authorized, "8.1", "-"},
    };
    for (const auto& c : cases) {
        openSettings();
        // Set after the screen has loaded, so the version bears on the photo path and not on how
        // the rows were built.
        yv::DeviceProfile::current().systemVersion = c.systemVersion;
        yv::CameraDevice::shared().available = c.cameraAvailable;
        yv::CameraDevice::shared().permission.setStatus(c.permission);
        // The first row, with the avatar and the name, opens the sheet.
        settings->fixedTableView->fixedCellAt(0, 0)->performSelectingAction();
        auto sheet = UIActionSheet::visibleActionSheet();
        ASSERT_TRUE(sheet) << c.what;
        EXPECT_EQ(sheet->buttonTitleAtIndex(0), "从相册选择");
        EXPECT_EQ(sheet->buttonTitleAtIndex(1), "拍照");
        EXPECT_EQ(sheet->buttonTitleAtIndex(2), "取消");
        ASSERT_TRUE(sheet->tapButtonAtIndex(c.button)) << c.what;
        settle();
        auto alert = UIAlertView::visibleAlertView();
        if (c.alert.empty()) {
            EXPECT_FALSE(alert) << c.what;
            ASSERT_TRUE(settings->picker) << c.what;
            // The picker is presented over the settings screen and not pushed on its navigation
            // stack.
            EXPECT_EQ(settings->presentedViewController(), settings->picker) << c.what;
            // The picker's own "取消" closes it whichever source it shows.
            auto item = settings->picker->navigationBar()->topItem()->rightBarButtonItem();
            // The bar item wraps a button as its custom view, so the test sends the touch event to
            // that button and not to the item.
            ASSERT_TRUE(item && item->customView()) << c.what;
            auto cancel = std::dynamic_pointer_cast<UIButton>(item->customView());
            ASSERT_TRUE(cancel);
            EXPECT_EQ(cancel->titleForState(UIControlStateNormal), "取消");
            cancel->sendActionsForControlEvents(UIControlEventTouchUpInside);
            settle();
            EXPECT_FALSE(settings->presentedViewController()) << c.what;
        } else if (c.alert == "-") {
            EXPECT_FALSE(alert) << c.what;
            // Cancelling does not even create a picker, which a check for the presented screen
            // alone would not show.
            EXPECT_FALSE(settings->picker) << c.what;
        } else {
            ASSERT_TRUE(alert) << c.what;
            EXPECT_EQ(alert->message(), c.alert) << c.what;
            EXPECT_FALSE(settings->presentedViewController()) << c.what;
            // Closes the alert, so that the next case cannot find this one as the visible alert.
            alert->tapButtonAtIndex(0);
            settle();
        }
        nav->popToRootViewControllerAnimated(false);
        // Back to the default system version before the next case opens its screen. The camera
        // values need no reset here, as each case sets both of them.
        yv::DeviceProfile::resetToDefaults();
    }
}

TEST_F(SettingsScreen, APickedPictureIsCroppedOnThePickerAndUploaded) {
    openSettings();
    // Goes straight to the album; the way there through the sheet has its own test above.
    settings->showLibrary();
    settle();
    ASSERT_TRUE(settings->picker);
    ASSERT_TRUE(settings->picker->simulatePickPhoto(0, 0));
    settle();
    // The crop page is on the picker's own stack, which is why it is looked up there and not
    // through nav.
    auto crop = std::dynamic_pointer_cast<YVCropImageViewController>(settings->picker->topViewController());
    ASSERT_TRUE(crop);
    ASSERT_TRUE(crop->cropImageView->zoomingImageView);

    // Back returns to the album pages, the picker still open.
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*crop->backButton));
    settle();
    EXPECT_EQ(settings->presentedViewController(), settings->picker);
    EXPECT_FALSE(std::dynamic_pointer_cast<YVCropImageViewController>(settings->picker->topViewController()));

    // Picks another picture after going back, which shows that the picker still works.
    ASSERT_TRUE(settings->picker->simulatePickPhoto(0, 1));
    settle();
    // Looked up again, because the second pick is answered by a new crop page and the old pointer
    // still holds the one that was left.
    crop = std::dynamic_pointer_cast<YVCropImageViewController>(settings->picker->topViewController());
    ASSERT_TRUE(crop);
    UserRecord changed;
    // A photo name that differs from the record shown so far, so finding it in the login manager
    // at the end proves a refetch after the upload.
    changed.photo = "yvavatr_09.png";
    // Must be in place before the button is tapped, as the refetch follows the upload at once.
    server.on(kUserPath, Reply::text(userXML(changed)));
    const size_t fetches = server.requestCountTo(kUserPath);
    ASSERT_TRUE(yv::UITouchSimulation::tapView(*crop->doneButton));
    // The test's own pointer keeps the crop page and its submitter reachable while the picker
    // closes.
    ASSERT_TRUE(answered(crop->submitter));
    // The upload is answered by now; this waits for the refetch it sets off.
    loaded();
    EXPECT_FALSE(settings->presentedViewController());
    EXPECT_EQ(server.requestCountTo(kUserPath), fetches + 1);
    EXPECT_EQ(YVLoginManager::sharedLoginManager()->userObject->photo, "yvavatr_09.png");
}
