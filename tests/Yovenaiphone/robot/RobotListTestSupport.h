/*
 * Gives the robot tests a key window with a navigation stack and ready-made records to show in it.
 * SetUp builds the stack on a blank root controller, and push() puts a screen on it and lays it
 * out in the same call, so frames can be read straight away. The record builders take only the
 * distinguishing text and fill the rest with fixed values; fields they leave unset are for the
 * tests to fill.
 */
#pragma once
// A window with a navigation stack for the answer robot's screens, on the shell fixture (manual
// clock, loopback server), and records made up for the longer lists.
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"
#include "platform/uikit/UINavigationController.h"
#include "tests/Yovenaiphone/shell/ShellTestSupport.h"
#include "tests/support/KeyWindow.h"
#include "tests/support/Settle.h"

namespace robottest {

class ScreenTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        // The base fixture goes first, so its clock and server are in place before any window or
        // screen exists.
        ShellTest::SetUp();
        window = testenv::keyWindow();
        nav = std::make_shared<UINavigationController>(std::make_shared<UIViewController>());
        window->setRootViewController(nav);
    }
    void push(const std::shared_ptr<UIViewController>& screen) {
        nav->pushViewController(screen, false);
        window->layoutIfNeeded();
    }
    // Waits for the fire-and-forget requests to reach the server.
    void waitForRequests(const std::string& uri, size_t count) {
        // The count is a minimum, so further requests to the same address do not keep the wait
        // going.
        testenv::settle(0, [&] { return server.requestsTo(front(uri)).size() >= count; });
    }
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> nav;
};

inline std::shared_ptr<YVIdiom> idiom(const std::string& name) {
    auto i = std::make_shared<YVIdiom>();
    i->name = name;
    i->pronunciation = "yī xīn yī yì";
    i->meaning = "心思意念专一。";
    i->lid = "5001";
    return i;
}

inline std::shared_ptr<YVVerseObject> verse(const std::string& title) {
    auto v = std::make_shared<YVVerseObject>();
    v->title = title;
    v->author = "李白";
    v->dynasty = "唐";
    v->content = "床前明月光，疑是地上霜。";
    return v;
}

inline std::shared_ptr<YVRiddleObject> riddle(const std::string& face) {
    auto r = std::make_shared<YVRiddleObject>();
    r->face = face;
    r->hint = "打一字";
    r->answer = "告";
    r->annotation = "“牛”去掉尾巴加“口”成“告”。";
    return r;
}

// Builds n records titled 第1条, 第2条 and so on, using one of the builders above or a lambda. The
// element type is whatever make returns, and n = 0 gives an empty vector.
template <class Make>
auto many(size_t n, Make make) {
    std::vector<decltype(make(std::string()))> out;
    for (size_t i = 0; i < n; ++i) out.push_back(make("第" + std::to_string(i + 1) + "条"));
    return out;
}

}  // namespace robottest
