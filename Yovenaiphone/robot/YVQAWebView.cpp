#include "Yovenaiphone/robot/YVQAWebView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"

void YVQAWebView::loadWebViewByUrlLoadedBlockFailedBlockUrl(LoadedBlock loaded, FailedBlock failed,
                                                            const std::optional<std::string>& address) {
    loaded_ = std::move(loaded);
    failed_ = std::move(failed);
    url = address;
    showLines(bHiddenInfo ? "网页" : "网页结果", {address.value_or("")}, searchURL.has_value());
    yv::RunLoop::main().post(yv::weakBind(this, &YVQAWebView::pageLaidOut));
}

void YVQAWebView::pageLaidOut() {
    // The load has ended: both callbacks go, the loaded one after its call.
    auto loaded = std::move(loaded_);
    loaded_ = nullptr;
    failed_ = nullptr;
    if (loaded)
        loaded(this);
    else if (auto d = delegate())
        d->updateViewLayoutByWebViewLoadedFlag(true);
}

void YVQAWebView::rowClicked(size_t) {
    if (auto d = delegate(); d && url) d->webViewClick(*url);
}

void YVQAWebView::seeMoreClicked() {
    if (auto d = delegate()) d->webViewSeeMore(searchURL);
}
