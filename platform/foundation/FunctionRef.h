#pragma once
// A callable passed down a call and called there, not kept: yv::FunctionRef<void(Canvas&)> refers
// to the caller's lambda instead of copying it, so passing one allocates nothing (a
// std::function holding a lambda that captures more than two pointers allocates on every call
// that makes one). It must not outlive the callable it was made from: take it as a parameter,
// never store it.
#include <memory>
#include <type_traits>
#include <utility>

namespace yv {

template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
        FunctionRef(F&& f)
    noexcept  // NOLINT(google-explicit-constructor): stands in for a callable
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

private:
    void* object_;
    R (*call_)(void*, Args...);
};

}  // namespace yv
