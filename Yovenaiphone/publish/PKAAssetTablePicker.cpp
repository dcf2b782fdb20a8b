/*
 * Runs the photo grid of one album and its preview bar. viewDidLoad builds the bar and starts
 * preparePhotos, which reads the album in the background and hands the finished list to
 * photosPrepared on the main thread. Every change of a photo's choice arrives in
 * assetSelectedChanged, which enforces the limit, updates selectedAssets and redraws the previews.
 * The photos' own flags decide what doneAction hands to the parent; selectedAssets only feeds the
 * preview bar.
 */
#include "Yovenaiphone/publish/PKAAssetTablePicker.h"

#include <algorithm>
#include <cstdio>

#include "TMCommon/TMUI/TMMessageCenter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/publish/PKAAssetCell.h"
#include "Yovenaiphone/publish/PKAAssetSelectionDelegate.h"
#include "platform/clients/ALAsset.h"
#include "platform/clients/ALAssetsGroup.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakBind.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"

std::string PKAAssetTablePicker::limitMessage(int64_t limit) {
    // The fixed text takes 27 bytes in UTF-8 and an int at most 11 characters, so 64 bytes hold it
    // with the terminator.
    char text[64];
    std::snprintf(text, sizeof text, kLimitMessage, static_cast<int>(limit));
    return text;
}

void PKAAssetTablePicker::loadView() {
    tableView = std::make_shared<UITableView>(CGRectMake(0, 0, 320, 480));
    tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(tableView);
}

void PKAAssetTablePicker::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto me = self<PKAAssetTablePicker>();
    tableView->setDataSource(me);
    tableView->setDelegate(me);
    tableView->separatorStyle = UITableViewCellSeparatorStyle::None;
    // Row selection is off because the cell's own tap recognizer picks the single photo within the
    // row.
    tableView->allowsSelection = false;
    previewButtons.clear();
    selectedAssets.clear();
    tableView->setBackgroundColor(colorWithRGBAHex(0xF1F1F1FF));
    pkaAssets.clear();
    buildPreviewBar();
    preparePhotos();
}

void PKAAssetTablePicker::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    // The division truncates: a width of 320 or 375 gives 4 columns. The lower bound of 1 keeps
    // the row arithmetic from dividing by zero on a very narrow view.
    columns = std::max(1, static_cast<int32_t>(view()->bounds().size.width / 80));
}

void PKAAssetTablePicker::buildPreviewBar() {
    previewBar = std::make_shared<UIView>(CGRectMake(0, 0, 320, 60));
    auto background = std::make_shared<UIImageView>(CGRectMake(0, -3, 320, 63));
    background->setImage(UIImage::imageNamed("bgPublishImageToolbar.png"));
    previewBar->addSubview(background);
    auto me = self<PKAAssetTablePicker>();
    // Slots start 50 points apart and are 46 wide, so five of them end at 256, just before the
    // confirm button at 263. A limit below 1 makes no slots.
    for (int64_t i = 0; i < maxPickNumber; ++i) {
        auto slot = UIButton::buttonWithType(UIButtonType::Custom);
        slot->setBackgroundImage(UIImage::imageNamed("bgPublishImageBorder.png"), UIControlStateNormal);
        slot->setBackgroundImage(UIImage::imageNamed("bgPublishImageBorderDown.png"), UIControlStateHighlighted);
        slot->setFrame(CGRectMake(10 + 50 * i, 7, 46, 47));
        // The tag is the slot's index into selectedAssets, which onPreviewImageClicked reads back.
        // The slot stays disabled until updatePreviews puts a photo in it.
        slot->setTag(i);
        slot->addTarget(me, &PKAAssetTablePicker::onPreviewImageClicked, UIControlEventTouchUpInside);
        slot->setEnabled(false);
        previewBar->addSubview(slot);
        previewButtons.push_back(slot);
    }
    auto confirm = UIButton::buttonWithType(UIButtonType::Custom);
    confirm->setBackgroundImage(UIImage::imageNamed("buttonPublishOK.png"), UIControlStateNormal);
    confirm->setBackgroundImage(UIImage::imageNamed("buttonPublishOKDown.png"), UIControlStateHighlighted);
    confirm->setTitle("确认", UIControlStateNormal);
    confirm->setFrame(CGRectMake(263, 7, 47, 47));
    confirm->addTarget(me, &PKAAssetTablePicker::doneAction, UIControlEventTouchUpInside);
    previewBar->addSubview(confirm);
}

void PKAAssetTablePicker::preparePhotos() {
    // The list is built apart and handed over whole: the grid's own list belongs to the main
    // thread, where the table reads it.
    auto group = assetGroup;
    // The background work holds the group strongly but the grid only weakly, so a long read does
    // not keep a closed screen alive.
    std::weak_ptr<PKAAssetDelegate> grid = self<PKAAssetTablePicker>();
    auto done = yv::weakBind(this, &PKAAssetTablePicker::photosPrepared);
    yv::runInBackground([group, grid, done] {
        std::vector<std::shared_ptr<PKAAsset>> assets;
        if (group)
            group->enumerateAssetsUsingBlock([&](const std::shared_ptr<ALAsset>& result, uint64_t, bool*) {
                if (!result) return;
                auto asset = std::make_shared<PKAAsset>(result);
                asset->parent = grid;
                assets.push_back(std::move(asset));
            });
        // The list is moved through the posted task, which must be mutable to give it away; done
        // therefore runs on the main thread.
        yv::RunLoop::main().post([done, assets = std::move(assets)]() mutable { done(std::move(assets)); });
    });
}

void PKAAssetTablePicker::photosPrepared(std::vector<std::shared_ptr<PKAAsset>> assets) {
    pkaAssets = std::move(assets);
    photosReady_ = true;
    tableView->reloadData();
    // The rows are counted after the reload, so the table already knows the row it scrolls to. Ten
    // photos in 4 columns make 3 rows and the scroll goes to row 2; an empty album skips it.
    const int64_t rows = tableViewNumberOfRowsInSection(tableView.get(), 0);
    if (rows > 0)
        tableView->scrollToRowAtIndexPath(NSIndexPath::indexPathForRowInSection(rows - 1, 0),
                                          UITableViewScrollPosition::Bottom, false);
}

int64_t PKAAssetTablePicker::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    const int64_t n = static_cast<int64_t>(pkaAssets.size());
    // Rounds up so a partly filled last row counts: with 4 columns, 8 photos give 2 rows, 9 give
    // (9 + 3) / 4 = 3, and none give 0.
    return columns > 0 ? (n + columns - 1) / columns : 0;
}

double PKAAssetTablePicker::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) { return kRowHeight; }

std::shared_ptr<UITableViewCell> PKAAssetTablePicker::tableViewCellForRowAtIndexPath(UITableView* table,
                                                                                     const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PKAAssetCell>(table->dequeueReusableCellWithIdentifier("Cell"));
    if (!cell) cell = PKAAssetCell::create("Cell");
    const size_t from = static_cast<size_t>(indexPath.row * columns);
    // With 10 photos in 4 columns, row 2 covers indexes 8 up to 10, so two photos. A row past the
    // end has from at or beyond to and gets an empty list instead of invalid iterators.
    const size_t to = std::min(pkaAssets.size(), from + static_cast<size_t>(columns));
    cell->setAssets(from < to ? std::vector<std::shared_ptr<PKAAsset>>(pkaAssets.begin() + from, pkaAssets.begin() + to)
                              : std::vector<std::shared_ptr<PKAAsset>>{});
    return cell;
}

void PKAAssetTablePicker::assetSelectedChanged(PKAAsset* changed) {
    if (!changed) return;
    auto asset = changed->self<PKAAsset>();
    if (!asset) return;
    if (asset->selected() && maxPickNumber >= 1) {
        // The flag is already set when this runs, so the count includes the changed photo. With a
        // limit of 3, a fourth choice counts 4 and is refused.
        const auto chosen = std::count_if(pkaAssets.begin(), pkaAssets.end(), [](auto& a) { return a->selected(); });
        if (chosen > maxPickNumber) {
            // False keeps the refusal from coming back into this method; the cell is still told
            // and hides its overlay. selectedAssets needs no repair, as the photo was not added
            // yet.
            asset->unselect(false);
            TMMessageCenter::defaultCenter()->sendMessage(limitMessage(maxPickNumber), nullptr, true);
            return;
        }
    }
    if (asset->selected()) {
        // With a limit below 1 this never holds, so the preview list stays empty while the photos
        // keep their flags.
        if (static_cast<int64_t>(selectedAssets.size()) < maxPickNumber) {
            selectedAssets.push_back(asset);
            updatePreviews();
        }
    } else {
        // The later photos move up one place, which is why updatePreviews goes over all the slots
        // again.
        std::erase(selectedAssets, asset);
        updatePreviews();
    }
}

void PKAAssetTablePicker::updatePreviews() {
    if (maxPickNumber < 1) return;
    for (size_t i = 0; i < previewButtons.size() && static_cast<int64_t>(i) < maxPickNumber; ++i) {
        auto& slot = previewButtons[i];
        // The picture view is created on a slot's first use and found by its tag afterwards. That
        // tag must differ from the slot indexes, since viewWithTag also checks the slot itself.
        auto picture = std::dynamic_pointer_cast<UIImageView>(slot->viewWithTag(kPreviewImageTag));
        if (!picture) {
            picture = std::make_shared<UIImageView>(CGRectMake(3, 3, 40, 40));
            picture->setTag(kPreviewImageTag);
            slot->addSubview(picture);
        }
        const bool shows = i < selectedAssets.size();
        picture->setImage(shows && selectedAssets[i]->asset ? selectedAssets[i]->asset->thumbnail() : nullptr);
        picture->setHidden(!shows);
        slot->setEnabled(shows);
    }
}

void PKAAssetTablePicker::onPreviewImageClicked(UIButton* sender) {
    if (!sender) return;
    const int64_t i = sender->tag();
    if (i < 0 || i >= static_cast<int64_t>(selectedAssets.size())) return;
    auto keep = self<PKAAssetTablePicker>();
    // A copy of the pointer is needed: unselect(true) leads back to assetSelectedChanged, which
    // erases this very entry from selectedAssets during the call.
    auto asset = selectedAssets[static_cast<size_t>(i)];
    asset->unselect(true);
}

void PKAAssetTablePicker::doneAction(UIButton*) {
    auto keep = self<PKAAssetTablePicker>();
    std::vector<std::shared_ptr<ALAsset>> chosen;
    // Walking pkaAssets rather than selectedAssets gives album order and also finds photos chosen
    // without a limit. With nothing chosen, the parent receives an empty list.
    for (auto& a : pkaAssets)
        if (a->selected()) chosen.push_back(a->asset);
    if (auto p = parent.lock()) p->selectedAssets(chosen);
}
