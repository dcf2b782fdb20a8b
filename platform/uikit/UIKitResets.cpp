// Resets of the singletons of the scroll, table, text and alert views and the edit menu between
// tests.
#include "platform/uikit/UIAlertPresenter.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIKitInternal.h"
#include "platform/uikit/UIMenuController.h"
#include "platform/uikit/UITextInput.h"
#include "platform/uikit/UIToolbar.h"

namespace uikit_internal {
void resetInputAndAlertState() {
    yv::UIKeyboard::resetForTesting();
    UIMenuController::sharedMenuController().resetForTesting();
    yv::TextEditing::resetForTesting();
    resetOverlays();
    UIToolbar::resetForTesting();
}
}  // namespace uikit_internal
