#pragma once
// One photo of an album as the picker's grid holds it: the platform asset, whether it is chosen,
// the grid that hears every change of the choice (`parent`) and the row cell that currently
// shows it (`mom`); both held weakly.
#include <memory>

#include "platform/foundation/NSObject.h"

class ALAsset;
class PKAAsset;

// assetSelectedChanged: — a photo was chosen or given up.
class PKAAssetDelegate {
public:
    virtual ~PKAAssetDelegate() = default;
    virtual void assetSelectedChanged(PKAAsset* asset) = 0;
};

class PKAAsset : public NSObject {
public:
    explicit PKAAsset(std::shared_ptr<ALAsset> asset) : asset(std::move(asset)) {}

    std::shared_ptr<ALAsset> asset;
    std::weak_ptr<PKAAssetDelegate> parent;
    std::weak_ptr<PKAAssetDelegate> mom;

    bool selected() const { return selected_; }
    // Stores the flag and tells the parent.
    void setSelected(bool selected);
    // Gives the photo up: tells its cell, and the parent too when `tellParent`.
    void unselect(bool tellParent);

private:
    bool selected_ = false;
};
