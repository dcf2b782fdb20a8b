// The weak-bind idiom: callbacks bound to a weak owner, and steps bound through a cancel scope,
// driven through the run loop's manual clock as screens use them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSTimer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"

namespace {
yv::RunLoop& mainLoop() { return yv::RunLoop::main(); }

// An owner with a few kinds of steps: no argument, an argument it takes, a result.
class Stepper : public NSObject {
public:
    std::vector<std::string> log;
    yv::CancelScope steps;
    std::shared_ptr<Stepper>* outsideReference = nullptr;

    void step() { log.push_back("step"); }
    void finished(bool done) { log.push_back(done ? "finished" : "interrupted"); }
    int answer() const { return 42; }
    // Drops the last outside reference to itself, then keeps using its members.
    void dropSelf() {
        if (outsideReference) outsideReference->reset();
        log.push_back("still here");
    }
};
}  // namespace

TEST(WeakBind, ACallReachesTheOwnerOnlyWhileItLives) {
    auto owner = std::make_shared<Stepper>();
    std::vector<std::string> seen;
    // Member functions and callables taking the owner; bound from a raw pointer, a shared_ptr
    // and a weak_ptr alike.
    mainLoop().postDelayed(1, yv::weakBind(owner.get(), &Stepper::step));
    mainLoop().postDelayed(1, yv::weakBind(owner, [&seen](Stepper& s) { seen.push_back("lambda " + s.log.back()); }));
    mainLoop().postDelayed(2, yv::weakBind(std::weak_ptr<Stepper>(owner), &Stepper::step));
    mainLoop().fastForwardBy(1);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"step"}));
    EXPECT_EQ(seen, (std::vector<std::string>{"lambda step"}));

    owner.reset();
    mainLoop().fastForwardBy(1);  // the second step finds no owner and does nothing
    EXPECT_EQ(seen.size(), 1u);
}

TEST(WeakBind, ResultsArgumentsAndAbsentOwners) {
    auto owner = std::make_shared<Stepper>();
    auto answer = yv::weakBind(owner, &Stepper::answer);
    auto isOwnerBack = yv::weakBind(owner, [](Stepper&) { return true; });
    // Arguments the callee does not take are dropped; those it takes are passed.
    std::function<void(bool)> completion = yv::weakBind(owner, &Stepper::step);
    std::function<void(bool)> finished = yv::weakBind(owner, &Stepper::finished);
    completion(true);
    finished(false);
    EXPECT_EQ(owner->log, (std::vector<std::string>{"step", "interrupted"}));
    EXPECT_EQ(answer(), 42);
    EXPECT_TRUE(isOwnerBack());

    owner.reset();
    EXPECT_EQ(answer(), 0) << "an absent owner yields a value-initialised result";
    EXPECT_FALSE(isOwnerBack());
    completion(true);

    // An object not owned by a shared_ptr (as during its constructor) binds nothing.
    Stepper unowned;
    auto call = yv::weakBind(&unowned, &Stepper::step);
    call();
    EXPECT_TRUE(unowned.log.empty());
}

TEST(WeakBind, TheOwnerIsHeldForTheLengthOfTheCall) {
    auto owner = std::make_shared<Stepper>();
    owner->outsideReference = &owner;
    std::weak_ptr<Stepper> watch = owner;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(0.5, false, yv::weakBind(owner, &Stepper::dropSelf));
    mainLoop().fastForwardBy(0.5);
    EXPECT_FALSE(owner);
    EXPECT_TRUE(watch.expired()) << "released once the call returned";
}

TEST(CancelScope, CancellingReplacingOrDestroyingDropsWhatWasBoundBefore) {
    auto owner = std::make_shared<Stepper>();
    struct Case {
        const char* name;
        std::function<void(Stepper&)> invalidate;
    };
    const std::vector<Case> cases = {
        {"cancel", [](Stepper& s) { s.steps.cancel(); }},
        {"replace", [](Stepper& s) { s.steps = yv::CancelScope(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->log.clear();
        mainLoop().postDelayed(1, owner->steps.bind(owner.get(), [](Stepper& s) { s.log.push_back("before"); }));
        c.invalidate(*owner);
        mainLoop().postDelayed(1, owner->steps.bind(owner.get(), &Stepper::step));
        mainLoop().fastForwardBy(1);
        EXPECT_EQ(owner->log, (std::vector<std::string>{"step"})) << "only the step bound after it runs";
    }

    // A scope that goes away takes its steps with it, also plain callables bound without owner.
    int plain = 0;
    auto scope = std::make_unique<yv::CancelScope>();
    mainLoop().postDelayed(1, scope->bind([&plain] { ++plain; }));
    std::function<int(int)> doubled = scope->bind([](int x) { return 2 * x; });
    EXPECT_EQ(doubled(4), 8);
    scope.reset();
    mainLoop().fastForwardBy(1);
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(doubled(4), 0);
}

TEST(CancelScope, AScopedStepAlsoStopsWhenItsOwnerIsGone) {
    auto owner = std::make_shared<Stepper>();
    int heard = 0;
    yv::CancelScope outside;  // a scope that outlives the owner
    mainLoop().postDelayed(1, outside.bind(owner, [&heard](Stepper&) { ++heard; }));
    owner.reset();
    mainLoop().fastForwardBy(1);
    EXPECT_EQ(heard, 0);
}
