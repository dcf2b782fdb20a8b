#pragma once
// Weak binding: the one way a delayed step or an asynchronous callback (a delayed call, a timer
// block, an animation completion, a network answer, a notification handler) reaches the object
// that scheduled it. The callback never captures `this` or a strong self; it is bound to its
// owner weakly and does nothing once the owner is gone:
//
//   yv::RunLoop::main().postDelayed(1.0, yv::weakBind(this, &TMMessageCenter::fadeAnimation));
//   op->setCompletionBlockWithSuccess(
//       yv::weakBind(this, [](TMURLRequest& request, const auto& op, const auto& bytes) { ... }), ...);
//
// When a later step must drop the earlier ones (a toast replaced by the next one, a transition
// finished early), the owner holds a yv::CancelScope and binds those steps through it:
//
//   steps_.cancel();  // everything bound through steps_ so far now does nothing
//   UIView::animateWithDuration(d, 0, 0, animations, steps_.bind(this, &TMMessageCenter::afterShow));
//
// Contract of a bound call:
// - The owner is held strongly for the length of the call (the callee may drop the last outside
//   reference to itself); the callee is a member function of the owner or a callable taking the
//   owner by reference first.
// - It returns the callee's result, or a value-initialised one (nothing, 0, false, null) when
//   the owner is gone or the scope was cancelled, replaced or destroyed since binding.
// - Arguments the callee does not take are dropped all together (an animation's `finished`, a
//   timer's NSTimer&): it is called with all of them when it takes them, else with none.
// - Owners: a raw pointer to an object owned by a std::shared_ptr (anything with
//   weak_from_this(): NSObject and its subclasses), a std::shared_ptr or a std::weak_ptr. A raw
//   pointer to an object not owned by a shared_ptr (during its constructor) binds nothing.
//
// Threads: a weakly bound call holds nothing but a weak reference, so it may be bound on one
// thread and called on another (a request thread handing an answer to the main queue); the callee
// runs on the thread that calls it. A CancelScope belongs to the thread that owns the object (the
// main thread for views, controllers and providers): bind, call and cancel through it there.
// Weak references that ARE the design's contract (a delegate, a data source, an action's target)
// stay std::weak_ptr with "lock, test, call" at the call site.
#include <memory>
#include <type_traits>
#include <utility>

namespace yv {

namespace weak_bind_detail {

template <class T>
std::weak_ptr<T> ownerOf(const std::weak_ptr<T>& owner) {
    return owner;
}
template <class T>
std::weak_ptr<T> ownerOf(const std::shared_ptr<T>& owner) {
    return owner;
}
// The object's own control block, aliased to the derived type: no cast, and empty when the
// object is not (yet) owned by a shared_ptr.
template <class T>
requires requires(T* p) { p->weak_from_this(); }
std::weak_ptr<T> ownerOf(T* owner) {
    if (!owner) return {};
    auto base = owner->weak_from_this().lock();
    if (!base) return {};
    return std::shared_ptr<T>(std::move(base), owner);
}

// Calls `fn` on the owner with the arguments when it takes them, else with none.
template <class F, class O, class... A>
decltype(auto) callOn(const F& fn, O& owner, A&&... args) {
    if constexpr (std::is_invocable_v<const F&, O&, A...>) {
        if constexpr (std::is_member_function_pointer_v<F>)
            return (owner.*fn)(std::forward<A>(args)...);
        else
            return fn(owner, std::forward<A>(args)...);
    } else {
        static_assert(std::is_invocable_v<const F&, O&>, "the callee takes neither these arguments nor none");
        if constexpr (std::is_member_function_pointer_v<F>)
            return (owner.*fn)();
        else
            return fn(owner);
    }
}

// Calls `fn` with the arguments when it takes them, else with none.
template <class F, class... A>
decltype(auto) callPlain(const F& fn, A&&... args) {
    if constexpr (std::is_invocable_v<const F&, A...>) {
        return fn(std::forward<A>(args)...);
    } else {
        static_assert(std::is_invocable_v<const F&>, "the callee takes neither these arguments nor none");
        return fn();
    }
}

template <class R>
R nothing() {
    static_assert(!std::is_reference_v<R>, "a weakly bound callee cannot return a reference");
    if constexpr (!std::is_void_v<R>) return R{};
}

// A callee bound to a weak owner.
template <class T, class F>
class WeakCall {
public:
    WeakCall(std::weak_ptr<T> owner, F fn) : owner_(std::move(owner)), fn_(std::move(fn)) {}
    template <class... A>
    auto operator()(A&&... args) const {
        using R = decltype(callOn(fn_, std::declval<T&>(), std::forward<A>(args)...));
        auto owner = owner_.lock();
        if (!owner) return nothing<R>();
        return callOn(fn_, *owner, std::forward<A>(args)...);
    }

private:
    std::weak_ptr<T> owner_;
    F fn_;
};

// A callable that runs while the scope it was bound through lives on.
template <class F>
class ScopedCall {
public:
    ScopedCall(std::weak_ptr<const void> token, F fn) : token_(std::move(token)), fn_(std::move(fn)) {}
    template <class... A>
    auto operator()(A&&... args) const {
        using R = decltype(callPlain(fn_, std::forward<A>(args)...));
        if (token_.expired()) return nothing<R>();
        return callPlain(fn_, std::forward<A>(args)...);
    }

private:
    std::weak_ptr<const void> token_;
    F fn_;
};

}  // namespace weak_bind_detail

// `fn` (a member function of the owner, or a callable taking the owner by reference first),
// called on the owner while the owner lives.
template <class O, class F>
auto weakBind(O&& owner, F fn) {
    auto weak = weak_bind_detail::ownerOf(std::forward<O>(owner));
    using T = typename decltype(weak)::element_type;
    return weak_bind_detail::WeakCall<T, F>(std::move(weak), std::move(fn));
}

// An invalidating scope, held by the object whose steps it guards. Callbacks bound through it
// do nothing once it is cancelled, replaced (assigned a new scope) or destroyed; callbacks bound
// after a cancel run again. Not copyable: each scope guards its own steps.
class CancelScope {
public:
    CancelScope() = default;
    CancelScope(CancelScope&&) noexcept = default;
    CancelScope& operator=(CancelScope&&) noexcept = default;
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

    // Drops everything bound through this scope so far.
    void cancel() { token_.reset(); }

    // A callable that runs `fn` (arguments it does not take dropped) until the scope is cancelled.
    template <class F>
    auto bind(F fn) {
        return weak_bind_detail::ScopedCall<F>(token(), std::move(fn));
    }
    // weakBind(owner, fn) that also stops when the scope is cancelled.
    template <class O, class F>
    auto bind(O&& owner, F fn) {
        return bind(weakBind(std::forward<O>(owner), std::move(fn)));
    }

private:
    std::weak_ptr<const void> token() {
        if (!token_) token_ = std::make_shared<char>();
        return token_;
    }
    std::shared_ptr<const void> token_;
};

}  // namespace yv
