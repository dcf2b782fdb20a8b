/*
 * Sorts a load error into one of four outcomes and picks the sentence shown for it. The text is
 * chosen from the outcome alone, except for a page that cannot be shown, where the error's own
 * description may be used.
 */
#include "platform/uikit/WebViewFailure.h"

#include "platform/net/NSURLError.h"
#include "platform/uikit/UIWebView.h"

namespace yv {

WebPageFailure webPageFailureOf(const NSError& error) {
    // The domain is settled before the code is read, because a code has meaning only within its
    // domain.
    if (error.domain == WebKitErrorDomain) return WebPageFailure::Stopped;
    if (error.domain != NSURLErrorDomain) return WebPageFailure::CannotShow;
    switch (error.code) {
        case NSURLErrorCancelled:
            return WebPageFailure::Stopped;
        case NSURLErrorCannotParseResponse:
            return WebPageFailure::CannotShow;
        case NSURLErrorUnsupportedURL:
        case NSURLErrorBadURL:
            return WebPageFailure::Refused;
        case NSURLErrorBadServerResponse:
            // An answer with a failing status carries it; one without is a broken answer.
            return error.userInfo.contains(NSURLErrorStatusCodeErrorKey) ? WebPageFailure::Refused
                                                                         : WebPageFailure::Network;
        default:
            return WebPageFailure::Network;
    }
}

std::string webPageFailureText(const NSError& error) {
    switch (webPageFailureOf(error)) {
        case WebPageFailure::Stopped:
            return {};
        case WebPageFailure::Network:
            return kWebPageNetworkFailureText;
        case WebPageFailure::Refused:
            return kWebPageRefusedText;
        case WebPageFailure::CannotShow:
            // Within NSURLErrorDomain only NSURLErrorCannotParseResponse leads here, and its
            // description is shown when it has one; errors of other domains get the fixed
            // sentence.
            return error.localizedDescription.empty() || error.domain != NSURLErrorDomain ? kWebPageCannotShowText
                                                                                          : error.localizedDescription;
    }
    return {};
}

}  // namespace yv
