#pragma once
// The world-records browser's entry screen: under a bar in the world-records look, a banner
// header and a grid of ten fixed categories. A category opens the list of its records
// (YVSTopWorldListViewController), the bar's search button the keyword search
// (YVSTopWorldSearchViewController). The screen sends no request and stores nothing.
//
// The highlights hub makes it with the interface file kInterfaceFile, hides the tab bar and
// pushes it. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

class YVNavigationBar;

class YVSTopWorldViewController : public UIViewController,
                                  public UICollectionViewDataSource,
                                  public UICollectionViewDelegateFlowLayout,
                                  public UINavigationBarDelegate {
public:
    static constexpr const char* kInterfaceFile = "YVSTopWorldViewController";
    static constexpr const char* kPageName = "YVSTopWorldViewController";
    static constexpr const char* kCellIdentifier = "topWorldCollectionCell";
    static constexpr const char* kHeaderIdentifier = "topWorldHeader";
    // The categories in grid order; each is also the title and query of its list.
    static constexpr const char* kCategoryNames[] = {"世界最贵", "世界最早", "世界最高", "世界最长", "世界最小",
                                                     "世界最大", "世界最美", "世界十大", "中国之最", "世界吉尼斯纪录"};

    // initWithNibName:bundle: — the only initializer. With kInterfaceFile the view is the
    // interface file's: the grid under the bar, connected to the screen.
    explicit YVSTopWorldViewController(const std::optional<std::string>& nibName);
    ~YVSTopWorldViewController() override;

    std::shared_ptr<UICollectionView> topWorldCollectionView;
    std::vector<std::string> nameArray;
    // One entry per cell in grid order: "image" (picture name) and "title" (category name).
    std::vector<std::map<std::string, std::string>> dataArray;
    std::shared_ptr<YVNavigationBar> naviBar;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override {}
    void didReceiveMemoryWarning() override { UIViewController::didReceiveMemoryWarning(); }

    // Fills dataArray and registers the cell's interface file and the header class. Once.
    void initCollection();
    // The bar's search button: pushes a new keyword search and logs "worldTopSearch".
    void goToSearch();

    std::shared_ptr<UICollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
        UICollectionView* cv, const std::string& kind, const NSIndexPath& indexPath) override;
    CGSize collectionViewLayoutReferenceSizeForHeaderInSection(UICollectionView* cv, UICollectionViewLayout* layout,
                                                               int64_t section) override;
    int64_t collectionViewNumberOfItemsInSection(UICollectionView* cv, int64_t section) override;
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(UICollectionView* cv,
                                                                               const NSIndexPath& indexPath) override;
    // Pushes the list of the category (logged as "worldTopItem" with the row as extra). The
    // cell stays selected.
    void collectionViewDidSelectItemAtIndexPath(UICollectionView* cv, const NSIndexPath& indexPath) override;
    // Pops the screen (animated) and answers true.
    bool navigationBarShouldPopItem(UINavigationBar* bar, UINavigationItem* item) override;

private:
    std::optional<std::string> nibName_;
};
