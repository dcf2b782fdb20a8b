/*
 * Drives a chain of table screens in which the check mark, the next level's prefix and the upload
 * all use the same path text. A tap goes through placeAt and fullTextFor, and the text then either
 * becomes the prefix of another controller of this class or goes to updateLocation. Both submitter
 * callbacks end in onUpdateFinished, where an unset failure means success. A pushed level must get
 * its locations, selectedLocation and currentSelection before its view loads, because viewDidLoad
 * takes unset locations as the sign to read the file.
 */
#include "Yovenaiphone/usercenter/YVLocationSetupViewController.h"

#include "TMCommon/TMModel/TMFormDataSubmiter.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/usercenter/YVFixedTableViewCell.h"
#include "Yovenaiphone/usercenter/YVLocationSetupObject.h"
#include "Yovenaiphone/usercenter/YVProfileUpdate.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"

// The label's frame here is only a start value, as layoutSubviews computes it again from the
// current width. The check mark is left out because showChooseImageView creates it on first use.
YVLocationSetupViewCell::YVLocationSetupViewCell(UITableViewCellStyle style, const std::string& reuseIdentifier)
    : UITableViewCell(style, reuseIdentifier) {
    const CGRect b = contentView()->bounds();
    nameLabel = std::make_shared<UILabel>(CGRectMake(35, 0, b.size.width - 35, b.size.height));
    nameLabel->setFont(UIFont::systemFontOfSize(17));
    nameLabel->setTextColor(UIColor::blackColor());
    nameLabel->setTextAlignment(NSTextAlignment::Left);
    nameLabel->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(nameLabel);
}

// The picture is created on the first call, even for show == false, and is added to the cell
// itself rather than to contentView. Its position must therefore be computed from the cell's own
// bounds. The new view has no position yet, hence the request for a layout pass.
void YVLocationSetupViewCell::showChooseImageView(bool show) {
    if (!chooseImageView) {
        chooseImageView = std::make_shared<UIImageView>(UIImage::imageNamed("secondChoose.png"));
        chooseImageView->setHidden(true);
        addSubview(chooseImageView);
        setNeedsLayout();
    }
    chooseImageView->setHidden(!show);
}

void YVLocationSetupViewCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    const CGRect b = contentView()->bounds();
    // The width is clamped so that a content view narrower than 35 points gives 0 and not a
    // negative width: 20 points would otherwise give -15.
    nameLabel->setFrame(CGRectMake(35, 0, std::max(0.0, b.size.width - 35), b.size.height));
    if (chooseImageView) {
        CGRect f = chooseImageView->frame();
        // The picture keeps its size and ends 15 points before the cell's right edge: in a cell
        // 320 wide, a picture 20 wide starts at 285.
        f.origin.x = bounds().size.width - 15 - f.size.width;
        f.origin.y = (bounds().size.height - f.size.height) / 2;
        chooseImageView->setFrame(f);
    }
}

YVLocationSetupViewController::YVLocationSetupViewController() = default;

void YVLocationSetupViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    const CGSize size = root->bounds().size;
    auto me = self<YVLocationSetupViewController>();
    fixedTableView =
        std::make_shared<UITableView>(CGRectMake(0, 44, size.width, size.height - 44), UITableViewStyle::Plain);
    fixedTableView->scrollEnabled = true;
    fixedTableView->setDelegate(me);
    fixedTableView->setDataSource(me);
    fixedTableView->setBackgroundView(nullptr);
    fixedTableView->setBackgroundColor(colorFromHexString("#f1f1f1"));
    yv::insetBelowTopBar(*fixedTableView, 44);
    root->addSubview(fixedTableView);
    // Unset and empty differ here: an empty list counts as loaded and is not read again. The table
    // already exists at this point, so loadLocations can reload it.
    if (!locations) loadLocations();

    // The bar is added after the table and so lies above it where the two overlap.
    navigationBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, size.width, YVTopBarHeight()));
    navigationBar->setLeftArrowBackItemWithWord("个人设置", "地区", me);
    root->addSubview(navigationBar);
}

void YVLocationSetupViewController::loadLocations() {
    const std::string path = yv::Resources::pathFor(kFileName);
    const auto bytes = path.empty() ? std::nullopt : yv::Files::read(path);
    // Only the first level is kept. The copied list shares ownership of its places, so the
    // subtrees outlive the root object. Both branches leave `locations` set, even when nothing was
    // read.
    locations = bytes ? YVLocationSetupObject::readTree(*bytes)->location
                      : std::vector<std::shared_ptr<YVLocationSetupObject>>{};
    if (fixedTableView) fixedTableView->reloadData();
}

// Gives null for an unset list, a negative row or a row past the end, so callers test the pointer
// instead of the index.
std::shared_ptr<YVLocationSetupObject> YVLocationSetupViewController::placeAt(int64_t row) const {
    if (!locations || row < 0 || row >= static_cast<int64_t>(locations->size())) return nullptr;
    return (*locations)[static_cast<size_t>(row)];
}

// With currentSelection "A B" and a place "C" the result is "A B C"; with an empty
// currentSelection it is "C". The check mark compares this text exactly, so changing the separator
// here would also stop stored regions from matching.
std::string YVLocationSetupViewController::fullTextFor(const YVLocationSetupObject& place) const {
    const std::string name = place.name.value_or("");
    return currentSelection.empty() ? name : currentSelection + " " + name;
}

int64_t YVLocationSetupViewController::tableViewNumberOfRowsInSection(UITableView*, int64_t) {
    return locations ? static_cast<int64_t>(locations->size()) : 0;
}

double YVLocationSetupViewController::tableViewHeightForRowAtIndexPath(UITableView*, const NSIndexPath&) {
    return kRowHeight;
}

std::shared_ptr<UITableViewCell> YVLocationSetupViewController::tableViewCellForRowAtIndexPath(
    UITableView* tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVLocationSetupViewCell>(
        tableView ? tableView->dequeueReusableCellWithIdentifier(kCellIdentifier) : nullptr);
    if (!cell) {
        cell = std::make_shared<YVLocationSetupViewCell>(UITableViewCellStyle::Default, kCellIdentifier);
        cell->textLabel()->setBackgroundColor(UIColor::clearColor());
        cell->textLabel()->setFont(UIFont::systemFontOfSize(16));
        cell->textLabel()->setTextColor(colorFromHexString("#222222"));
        cell->setAccessoryView(YVFixedTableViewCell::makeArrowView());
    }
    auto place = placeAt(indexPath.row);
    if (!place) return cell;
    cell->nameLabel->setText(place->name.value_or(""));
    const bool hasSubPlaces = !place->location.empty();
    // A reused cell may come from a row of the other kind, so the arrow's visibility is set both
    // ways each time.
    if (cell->accessoryView()) cell->accessoryView()->setHidden(!hasSubPlaces);
    if (hasSubPlaces) {
        // A row with sub-places only hides a mark left from earlier use; the test avoids creating
        // a picture that would never be shown.
        if (cell->chooseImageView) cell->showChooseImageView(false);
    } else {
        cell->showChooseImageView(selectedLocation && fullTextFor(*place) == *selectedLocation);
        cell->setAccessoryType(UITableViewCellAccessoryType::None);
    }
    cell->selectionStyle = UITableViewCellSelectionStyle::Gray;
    return cell;
}

void YVLocationSetupViewController::tableViewDidSelectRowAtIndexPath(UITableView* tableView,
                                                                     const NSIndexPath& indexPath) {
    if (tableView) tableView->deselectRowAtIndexPath(indexPath, true);
    auto place = placeAt(indexPath.row);
    if (!place) return;
    const std::string text = fullTextFor(*place);
    if (place->location.empty()) return updateLocation(text);
    auto next = std::make_shared<YVLocationSetupViewController>();
    // The next level shares the place objects with this one. Its prefix is the path including the
    // tapped place, so the text grows by one name per level.
    next->locations = place->location;
    next->selectedLocation = selectedLocation;
    next->currentSelection = text;
    if (auto nav = navigationController()) nav->pushViewController(next, true);
}

void YVLocationSetupViewController::updateLocation(const std::string& text) {
    // A second tap replaces the upload: the former submitter loses its delegate first, so it no
    // longer reports here. The new one is stored before it starts, because the callbacks accept
    // only the submitter held in this field.
    if (submitter) submitter->setDelegate(nullptr);
    submitter = YVProfileUpdate::makeSubmitter({{"location", text}}, self<YVLocationSetupViewController>());
    YVProfileUpdate::start(submitter);
}

void YVLocationSetupViewController::onUpdateFinished(const std::optional<std::string>& failure) {
    // This runs for both outcomes; only a success goes on to leave the screen.
    YVProfileUpdate::finish(failure);
    if (failure) return;
    auto nav = navigationController();
    if (!nav) return;
    const auto stack = nav->viewControllers();
    // The search goes from the top of the stack down and skips every region level, this one
    // included. With a stack of profile, level 1, level 2 it pops to profile. If there are only
    // region levels, nothing is popped.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (std::dynamic_pointer_cast<YVLocationSetupViewController>(*it)) continue;
        nav->popToViewController(*it, true);
        return;
    }
}

void YVLocationSetupViewController::submitterDidFinishLoadWithResult(TMFormDataSubmiter* from,
                                                                     const std::shared_ptr<TMSerializable>& result) {
    // The null test comes first because a null sender would otherwise equal an unset submitter.
    if (!from || from != submitter.get()) return;
    onUpdateFinished(YVProfileUpdate::failureText(result));
}

void YVLocationSetupViewController::submitterDidFinishLoadWithError(TMFormDataSubmiter* from, const NSError& error) {
    if (!from || from != submitter.get()) return;
    // The description is passed as a set optional, so even an empty text counts as a failure and
    // keeps the screen open.
    onUpdateFinished(error.localizedDescription);
}

bool YVLocationSetupViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    // The back arrow goes up a single level, unlike an accepted change.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
