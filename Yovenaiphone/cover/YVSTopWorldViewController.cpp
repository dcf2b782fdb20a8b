/*
 * Builds the category grid with its bar, and pushes a list or the search screen when tapped.
 * loadView makes the grid, but only for the matching interface file name; viewDidLoad then adds
 * the bar and calls initCollection, which fills dataArray and registers the cell and header. The
 * grid's callbacks read dataArray by row, so the title in a cell and the category handed to the
 * list come from the same entry. Without the grid, the bar is still built and dataArray stays
 * empty.
 */
#include "Yovenaiphone/cover/YVSTopWorldViewController.h"

#include "TMCommon/TMHelpers/TMLog.h"
#include "TMCommon/TMUtility/UIColorHexPresentation.h"
#include "Yovenaiphone/cover/YVSTopWorldCollectionViewCell.h"
#include "Yovenaiphone/cover/YVSTopWorldHeaderView.h"
#include "Yovenaiphone/cover/YVSTopWorldListViewController.h"
#include "Yovenaiphone/cover/YVSTopWorldSearchViewController.h"
#include "Yovenaiphone/data/YVStatisticsManager.h"
#include "Yovenaiphone/widgets/YVNavigationBar.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

// Only remembers the interface file name; loadView compares it later. The order of nameArray
// decides which picture number each category gets in initCollection.
YVSTopWorldViewController::YVSTopWorldViewController(const std::optional<std::string>& nibName)
    : nameArray(std::begin(kCategoryNames), std::end(kCategoryNames)), nibName_(nibName) {}

YVSTopWorldViewController::~YVSTopWorldViewController() { TMLogDebug("deinit"); }

void YVSTopWorldViewController::loadView() {
    UIViewController::loadView();
    // An absent name also counts as different. The view then stays plain and
    // topWorldCollectionView null, which initCollection checks for.
    if (nibName_ != kInterfaceFile) return;
    // The interface file: the grid fills the screen under the 64-point bar, two columns of
    // category cells 10 points apart.
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    // The layout is given no column count: it puts as many cells in a row as fit. Two columns need
    // a width of at least 2 × kWidth + 30 points (two insets and one gap), and less than 3 ×
    // kWidth + 40.
    layout->itemSize = CGSizeMake(YVSTopWorldCollectionViewCell::kWidth, YVSTopWorldCollectionViewCell::kHeight);
    layout->minimumInteritemSpacing = 10;
    layout->minimumLineSpacing = 10;
    layout->sectionInset = UIEdgeInsets{10, 10, 10, 10};
    const CGSize size = view()->bounds().size;
    // In a view 568 points high the grid is 504 high and ends at the bottom edge.
    topWorldCollectionView =
        std::make_shared<UICollectionView>(CGRectMake(0, 64, size.width, size.height - 64), layout);
    // The margins are not flexible, so when the view changes size the 64 points above the grid
    // stay and the grid takes up the difference.
    topWorldCollectionView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    topWorldCollectionView->setDataSource(self<YVSTopWorldViewController>());
    topWorldCollectionView->setDelegate(self<YVSTopWorldViewController>());
    view()->addSubview(topWorldCollectionView);
}

void YVSTopWorldViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    naviBar = std::make_shared<YVNavigationBar>(CGRectMake(0, 0, 320, 64));
    naviBar->setLeftArrowBackItemWithWord("", "", self<YVSTopWorldViewController>());
    naviBar->setTopWorldStyle();
    view()->addSubview(naviBar);

    auto search = UIButton::buttonWithType(UIButtonType::Custom);
    search->setImage(UIImage::imageNamed("topWorldNavSearch.png"), UIControlStateNormal);
    search->addTarget(self<YVSTopWorldViewController>(), &YVSTopWorldViewController::goToSearch,
                      UIControlEventTouchUpInside);
    search->setFrame(CGRectMake(265, 13, 60, 60));
    naviBar->addSubview(search);

    auto title = std::make_shared<UIImageView>(UIImage::imageNamed("topWorldTitle.png"));
    // The image view starts at its picture's size; replacing only the origin keeps the title
    // unstretched.
    CGRect frame = title->frame();
    frame.origin = CGPointMake(114, 27);
    title->setFrame(frame);
    naviBar->addSubview(title);

    initCollection();
}

void YVSTopWorldViewController::initCollection() {
    if (!topWorldCollectionView) return;
    topWorldCollectionView->setBackgroundColor(UIColor::whiteColor());
    // Cleared first, so that filling again would not double the entries and, with them, the cells.
    dataArray.clear();
    // Picture numbers start at 1 while nameArray starts at 0: the first category gets
    // topWorld1.png, the tenth topWorld10.png.
    for (size_t n = 1; n <= nameArray.size(); ++n)
        dataArray.push_back({{"image", "topWorld" + std::to_string(n) + ".png"}, {"title", nameArray[n - 1]}});
    // The frame already leaves room for the bar; automatic insets could push the content down a
    // second time.
    automaticallyAdjustsScrollViewInsets = false;
    // Both registrations must come before the grid first asks for a cell or header, under the same
    // identifiers the callbacks dequeue with.
    topWorldCollectionView->registerNibForCellWithReuseIdentifier(
        [] { return YVSTopWorldCollectionViewCell::loadFromInterfaceFile(); }, kCellIdentifier);
    topWorldCollectionView->registerClassForSupplementaryViewOfKindWithReuseIdentifier<YVSTopWorldHeaderView>(
        UICollectionElementKindSectionHeader, kHeaderIdentifier);
}

// The kind is ignored and a header is returned for each request: no other supplementary view is
// registered here.
std::shared_ptr<UICollectionReusableView>
YVSTopWorldViewController::collectionViewViewForSupplementaryElementOfKindAtIndexPath(UICollectionView* cv,
                                                                                      const std::string&,
                                                                                      const NSIndexPath& indexPath) {
    auto header =
        std::dynamic_pointer_cast<YVSTopWorldHeaderView>(cv->dequeueReusableSupplementaryViewOfKindWithReuseIdentifier(
            UICollectionElementKindSectionHeader, kHeaderIdentifier, indexPath));
    // Runs on every dequeue, so a reused header gets this call again.
    if (header) header->initHeader();
    return header;
}

// In a vertically scrolling flow layout only the height counts; the header takes the grid's width.
CGSize YVSTopWorldViewController::collectionViewLayoutReferenceSizeForHeaderInSection(UICollectionView*,
                                                                                      UICollectionViewLayout*,
                                                                                      int64_t) {
    return CGSizeMake(320, 76);
}

int64_t YVSTopWorldViewController::collectionViewNumberOfItemsInSection(UICollectionView*, int64_t) {
    return static_cast<int64_t>(dataArray.size());
}

std::shared_ptr<UICollectionViewCell> YVSTopWorldViewController::collectionViewCellForItemAtIndexPath(
    UICollectionView* cv, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<YVSTopWorldCollectionViewCell>(
        cv->dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    // A row outside dataArray gets the cell without new content instead of a read past the end.
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(dataArray.size())) return cell;
    const auto& entry = dataArray[indexPath.row];
    // An entry without a picture would leave a reused cell's old one showing, and at("title")
    // throws if the key is missing. initCollection writes both keys for each entry.
    if (auto image = entry.find("image"); image != entry.end() && cell->imageView)
        cell->imageView->setImage(UIImage::imageNamed(image->second));
    if (cell->titleLabel) {
        cell->titleLabel->setText(entry.at("title"));
        cell->titleLabel->setTextColor(colorFromHexString("#666666"));
    }
    return cell;
}

void YVSTopWorldViewController::collectionViewDidSelectItemAtIndexPath(UICollectionView*,
                                                                       const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(dataArray.size())) return;
    auto list = std::make_shared<YVSTopWorldListViewController>();
    // Set before the push, because the list's view may load as soon as it is pushed.
    list->topWorldCategory = dataArray[indexPath.row].at("title");
    if (auto nav = navigationController()) nav->pushViewController(list, true);
    // The row counts from 0, so a tap on the third category logs "2". It is logged even when there
    // is no navigation controller to push on.
    YVStatisticsManager::buttonClickedAtPageExtra("worldTopItem", kPageName, std::to_string(indexPath.row));
}

// Each tap makes a new search screen, so an earlier keyword and its rows are not carried over.
void YVSTopWorldViewController::goToSearch() {
    auto search = std::make_shared<YVSTopWorldSearchViewController>();
    if (auto nav = navigationController()) nav->pushViewController(search, true);
    YVStatisticsManager::buttonClickedAtPageExtra("worldTopSearch", kPageName, std::nullopt);
}

bool YVSTopWorldViewController::navigationBarShouldPopItem(UINavigationBar*, UINavigationItem*) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    return true;
}
