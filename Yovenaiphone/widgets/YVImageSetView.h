#pragma once
// A plain view with nothing of its own (kept for the screens that name it).
#include "platform/uikit/UIView.h"

class YVImageSetView : public UIView {
public:
    using UIView::UIView;
};
