#pragma once
// selectedAssets: — the chosen photos handed up the picker: grid → album list → picker.
#include <memory>
#include <vector>

class ALAsset;

class PKAAssetSelectionDelegate {
public:
    virtual ~PKAAssetSelectionDelegate() = default;
    virtual void selectedAssets(const std::vector<std::shared_ptr<ALAsset>>& assets) = 0;
};
