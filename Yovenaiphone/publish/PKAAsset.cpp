/*
 * Changes a photo's choice, storing the flag before any listener is called, so listeners read the
 * new value.
 */
#include "Yovenaiphone/publish/PKAAsset.h"

void PKAAsset::setSelected(bool selected) {
    // Keeps the photo alive should a listener release it during the call.
    auto keep = self<PKAAsset>();
    selected_ = selected;
    if (auto p = parent.lock()) p->assetSelectedChanged(this);
}

void PKAAsset::unselect(bool tellParent) {
    auto keep = self<PKAAsset>();
    selected_ = false;
    if (auto m = mom.lock()) m->assetSelectedChanged(this);
    if (tellParent)
        if (auto p = parent.lock()) p->assetSelectedChanged(this);
}
