#pragma once
// A pass-key: a member that only one class may call takes a yv::Badge<ThatClass> as its first
// parameter. Only ThatClass can make one (the constructor is private and ThatClass its friend),
// so the compiler refuses a call from anywhere else; the badge itself carries nothing.
//
//   class UIApplication { public: void windowGone(yv::Badge<UIWindow>, UIWindow* window); };
//   // in UIWindow's code:  UIApplication::sharedApplication()->windowGone({}, this);

namespace yv {

template <class T>
class Badge {
    friend T;
    Badge() = default;
};

}  // namespace yv
