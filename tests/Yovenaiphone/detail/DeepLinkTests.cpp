// Question links: who sees the answer, who is asked to sign in or to change account, the guest
// road, links too short or malformed to open, and that neither a link nor declining its login
// ever signs the user out.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Yovenaiphone/detail/YVCoupleQuestionDetailViewController.h"
#include "Yovenaiphone/login/YVQQLoginViewController.h"
#include "Yovenaiphone/services/YVLoginHooks.h"
#include "Yovenaiphone/services/YVLoginManager.h"
#include "Yovenaiphone/shell/YVWXDirectJumpManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextField.h"
#include "tests/Yovenaiphone/detail/DetailTestSupport.h"

using Jump = YVWXDirectJumpManager;

namespace {

// Every "logout", "login" and change-account prompt, with its user information.
struct Prompts : NSObject {
    // The two vectors grow together in one callback, so infos[i] belongs to names[i]. They keep
    // delivery order, which lets a test compare the whole list and read the payload of the first
    // prompt.
    std::vector<std::string> names;
    std::vector<nlohmann::json> infos;
    // Registration needs a shared_ptr to the log, so it happens in this factory after make_shared
    // and not in a constructor. The callback captures the raw pointer, so the lambda itself holds
    // no reference that would keep the log alive. Call it after the sign-in step, since prompts
    // posted before that are not recorded.
    static std::shared_ptr<Prompts> observe() {
        auto log = std::make_shared<Prompts>();
        for (const char* name : {"logout", "login", Jump::kChangeAccountNotification})
            NSNotificationCenter::defaultCenter().addObserver(log, name, [raw = log.get()](const NSNotification& n) {
                raw->names.push_back(n.name);
                raw->infos.push_back(n.userInfo);
            });
        return log;
    }
};

// Each test gets a plain root controller in the window; a link that opens lays a navigation
// controller over it as a child of root.
class DeepLink : public ::testing::Test, protected detailtest::DetailTest {
protected:
    // The root is installed and the main loop drained before the hooks are reset, so a test body
    // starts with no work left over from the window's setup.
    DeepLink() {
        root = std::make_shared<UIViewController>();
        window->setRootViewController(root);
        yv::RunLoop::main().runUntilIdle();
        YVLoginHooks::resetForTesting();
    }
    // The hooks outlive a fixture object, so they are reset here as well; otherwise what one test
    // left in them could reach a test of another fixture.
    ~DeepLink() override { YVLoginHooks::resetForTesting(); }
    // Finds the opened answer screen through the last child of root, the one added most recently.
    // It gives null when there is no child, when that child is no navigation controller, or when
    // something other than the single-answer screen is on top, for instance a login screen.
    std::shared_ptr<YVCoupleQuestionDetailViewController> overlay() const {
        if (root->childViewControllers().empty()) return nullptr;
        auto nav = std::dynamic_pointer_cast<UINavigationController>(root->childViewControllers().back());
        return nav ? std::dynamic_pointer_cast<YVCoupleQuestionDetailViewController>(nav->topViewController())
                   : nullptr;
    }
    // Signs a user in and then sets the WeChat open id; nullopt here means a signed-in user
    // without one. This differs from detailtest::signIn(std::nullopt), which leaves nobody signed
    // in. The open id is set last so that it replaces whatever the helper put there.
    static void signIn(std::optional<std::string> openID) {
        detailtest::signIn();
        YVLoginManager::sharedLoginManager()->openID = std::move(openID);
    }
    std::shared_ptr<UIViewController> root;
};

const std::string kLink = "action=qudetail&qid=12&aid=3&openid=oA&from=wx&photo=http%3A%2F%2F127.0.0.1%2Fh.png";

}  // namespace

TEST_F(DeepLink, WhoSeesTheAnswer) {
    enum class User { Nobody, SameWeChat, OtherWeChat, NotWeChat };
    enum class Outcome { Answer, SignIn, ChangeAccount, Nothing };
    // The photo matters only where the outcome is ChangeAccount. The flag guestRoad chooses which
    // of the two jump methods receives the link, and the guest one needs no open id.
    struct Case {
        const char* name;
        User user;
        // Two rows show the order of lookup. In "action=qudetail&aid=12&qid=3&openid=oA" the
        // second place gives question 12 and the third gives answer 3, despite the swapped keys.
        // In "action=qudetail&qid=12&aid&openid=oA&aid=3" the third place has no value, so the
        // later aid=3 supplies the answer.
        std::string link;
        bool guestRoad;
        Outcome outcome;
        std::string photo = "";
    } cases[] = {
        {"the WeChat user the link was made for", User::SameWeChat, kLink, false, Outcome::Answer},
        {"another WeChat user", User::OtherWeChat, kLink, false, Outcome::ChangeAccount, "http://127.0.0.1/h.png"},
        {"a user signed in without WeChat", User::NotWeChat, kLink, false, Outcome::ChangeAccount,
         "http://127.0.0.1/h.png"},
        {"a photo from elsewhere is dropped", User::OtherWeChat,
         "action=qudetail&qid=12&aid=3&openid=oA&from=wx&photo=http%3A%2F%2Ftracker.example%2Fh.png", false,
         Outcome::ChangeAccount, ""},
        {"nobody signed in", User::Nobody, kLink, false, Outcome::SignIn},
        {"guest road, another user signed in", User::OtherWeChat, kLink, true, Outcome::Answer},
        {"guest road, nobody signed in", User::Nobody, "action=qudetail&qid=12&aid=3", true, Outcome::Answer},
        // Values are read by their places; the application's own key names only where a place
        // gives none.
        {"other key texts", User::SameWeChat, "action=qudetail&q=12&a=3&o=oA&from=wx&p=http%3A%2F%2F127.0.0.1%2Fh.png",
         false, Outcome::Answer},
        {"other key texts, another WeChat user", User::OtherWeChat,
         "a=qudetail&b=12&c=3&d=oA&e=wx&f=http%3A%2F%2F127.0.0.1%2Fh.png", false, Outcome::ChangeAccount,
         "http://127.0.0.1/h.png"},
        {"other key texts, guest road", User::Nobody, "x=qudetail&id=12&answer=3", true, Outcome::Answer},
        {"own names in other places: the places win", User::SameWeChat, "action=qudetail&aid=12&qid=3&openid=oA", false,
         Outcome::Answer},
        {"a place without a value: the own name", User::SameWeChat, "action=qudetail&qid=12&aid&openid=oA&aid=3", false,
         Outcome::Answer},
        {"no open id", User::SameWeChat, "action=qudetail&qid=12&aid=3", false, Outcome::Nothing},
        {"no answer id", User::SameWeChat, "action=qudetail&qid=12&&openid=oA", false, Outcome::Nothing},
        {"guest road without answer id", User::Nobody, "action=qudetail&qid=12", true, Outcome::Nothing},
        {"empty", User::Nobody, "", false, Outcome::Nothing},
        {"no values", User::Nobody, "action&qid&aid&openid", false, Outcome::Nothing},
        {"separators only", User::Nobody, "&&==&", true, Outcome::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen opened by the previous case is taken out first. Otherwise overlay() would
        // find it again, and a case that should open nothing would seem to have opened an answer.
        for (auto& child : root->childViewControllers()) {
            child->view()->removeFromSuperview();
            child->removeFromParentViewController();
        }
        // The unqualified signIn is the fixture's, which sets an open id; the qualified call with
        // nullopt is the one that signs out. The user is set anew for each case, so the order of
        // the cases doesn't matter.
        if (c.user == User::Nobody) detailtest::signIn(std::nullopt);
        if (c.user == User::SameWeChat) signIn("oA");
        if (c.user == User::OtherWeChat) signIn("oB");
        if (c.user == User::NotWeChat) signIn(std::nullopt);
        // Observing starts after the user is set up, so notifications caused by the sign-in can't
        // be mistaken for prompts of the link.
        auto prompts = Prompts::observe();
        if (c.guestRoad)
            Jump::defaultManager()->directlyjumpQuestionDetailWithQstring(c.link);
        else
            Jump::defaultManager()->jumpQuestionDetailWithQstring(c.link);
        yv::RunLoop::main().runUntilIdle();

        auto answer = overlay();
        EXPECT_EQ(static_cast<bool>(answer), c.outcome == Outcome::Answer);
        if (answer) {
            // Every link that opens must give question 12 and answer 3, including those with
            // foreign or swapped keys, so one pair of values checks how the places are read.
            EXPECT_EQ(answer->questionID, "12");
            EXPECT_EQ(answer->answerID, "3");
            EXPECT_TRUE(answer->forJump);
            EXPECT_EQ(answer->forGuest, c.guestRoad);
        }
        // The list stays empty for Answer and Nothing. Comparing the full list also rules out a
        // stray "login" or a second prompt beside the expected one.
        std::vector<std::string> expected;
        if (c.outcome == Outcome::SignIn) expected = {"logout"};
        if (c.outcome == Outcome::ChangeAccount) expected = {Jump::kChangeAccountNotification};
        EXPECT_EQ(prompts->names, expected);
        if (c.outcome == Outcome::SignIn) {
            // The jumpUrl must be the link exactly as it was passed in, so that it can be opened
            // again after the login.
            EXPECT_EQ(prompts->infos[0], (nlohmann::json{{"loginType", "WeixinJumpLogin"}, {"jumpUrl", c.link}}));
        }
        if (c.outcome == Outcome::ChangeAccount) {
            // The photo arrives decoded while jumpUrl keeps the link's encoded text. A photo from
            // another host becomes an empty string, yet the link inside jumpUrl is left as it was.
            EXPECT_EQ(prompts->infos[0],
                      (nlohmann::json{
                          {"loginType", "WeixinJumpChangeAccountLogin"}, {"photo", c.photo}, {"jumpUrl", c.link}}));
        }
        EXPECT_EQ(static_cast<bool>(YVLoginManager::sharedLoginManager()->userObject), c.user != User::Nobody)
            << "a link signs nobody in or out";
    }
}

// Puts the login screen up by hand in the state a link for oA gives it while oB is signed in, then
// closes it. The user must stay, and the same link must open on the guest road.
TEST_F(DeepLink, DecliningTheLinksLoginKeepsTheUserAndOpensAsGuest) {
    signIn("oB");
    auto login = std::make_shared<YVQQLoginViewController>();
    login->forWeixinJump = true;
    login->changeAccount = true;
    login->weixinUrl = kLink;
    auto nav = std::make_shared<UINavigationController>(login);
    // The navigation controller is added as a child and its view as a subview, because closing has
    // to undo both. The answer opened afterwards is then the last child of root, which is where
    // overlay() looks.
    root->addChildViewController(nav);
    root->view()->addSubview(nav->view());
    yv::RunLoop::main().runUntilIdle();
    // Observing starts once the login screen is up, so the empty list below speaks of the closing
    // alone: no "logout", no "login" and no new prompt.
    auto prompts = Prompts::observe();
    login->weixinJumpClose();
    yv::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(YVLoginManager::sharedLoginManager()->userObject);
    EXPECT_TRUE(prompts->names.empty());
    EXPECT_FALSE(nav->view()->superview()) << "the login screen has gone";
    auto answer = overlay();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->forGuest);
}

TEST_F(DeepLink, AnOpenKeyboardIsClosedFirst) {
    auto field = std::make_shared<UITextField>(CGRectMake(10, 100, 200, 30));
    root->view()->addSubview(field);
    // An assertion, because without a field that really took the keyboard the check at the end
    // would pass without proving anything.
    ASSERT_TRUE(field->becomeFirstResponder());
    Jump::defaultManager()->directlyjumpQuestionDetailWithQstring("qid=1");  // not opened, still closes it
    EXPECT_FALSE(field->isFirstResponder());
}
