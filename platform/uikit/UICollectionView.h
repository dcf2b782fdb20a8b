#pragma once
// Collection views with the flow layout: what a grid of cells needs. Items of each section are
// laid out in lines from left to right and top to bottom (vertical scrolling), with the
// section's insets, a header above and a footer below (supplementary views of the kinds
// UICollectionElementKindSectionHeader / Footer, asked for when their reference size has a
// height). A full line shares its spare width between its gaps; the last line of a section
// keeps the gap of the full lines (the minimum spacing when it is the only line); items are
// centred vertically in their line. Sizes, insets and spacings come from a
// UICollectionViewDelegateFlowLayout delegate, else from the layout's properties.
//
// Cells and supplementary views are made from registered classes and reused by identifier;
// only the visible ones are realised. A tap selects an item (shouldHighlight, shouldSelect,
// didSelect; with multiple selection a second tap deselects). reloadData, and insertions and
// deletions of items (which reload the whole grid, keeping no selection), are read at once;
// reloadItemsAtIndexPaths asks again for those cells only. The background is black until set,
// as on the platform.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Badge.h"
#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UIScrollView.h"

class UICollectionView;
class UICollectionViewLayout;

inline const std::string UICollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline const std::string UICollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

using UICollectionViewScrollPosition = uint32_t;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionNone = 0;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionTop = 1 << 0;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionCenteredVertically = 1 << 1;
inline constexpr UICollectionViewScrollPosition UICollectionViewScrollPositionBottom = 1 << 2;

class UICollectionReusableView : public UIView {
public:
    UICollectionReusableView() : UICollectionReusableView(CGRectZero) {}
    explicit UICollectionReusableView(const CGRect& frame) : UIView(frame) {}
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    virtual void prepareForReuse() {}
    // Set by the collection view when it makes the view.
    void setReuseIdentifier(yv::Badge<UICollectionView>, const std::string& id) { reuseIdentifier_ = id; }

private:
    std::string reuseIdentifier_;
};

class UICollectionViewCell : public UICollectionReusableView {
public:
    UICollectionViewCell() : UICollectionViewCell(CGRectZero) {}
    explicit UICollectionViewCell(const CGRect& frame);
    std::shared_ptr<UIView> contentView() const { return contentView_; }
    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    std::shared_ptr<UIView> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<UIView> view);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    void prepareForReuse() override;
    void layoutSubviews() override;
    void appendDumpAttributes(std::string& line) const override;

private:
    std::shared_ptr<UIView> contentView_, backgroundView_, selectedBackgroundView_;
    bool selected_ = false, highlighted_ = false;
};

struct UICollectionViewLayoutAttributes {
    NSIndexPath indexPath;
    CGRect frame;
    std::string representedElementKind;  // empty for cells
};

class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual int64_t collectionViewNumberOfItemsInSection(UICollectionView* collectionView, int64_t section) = 0;
    virtual std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAtIndexPath(
        UICollectionView* collectionView, const NSIndexPath& indexPath) = 0;
    virtual int64_t numberOfSectionsInCollectionView(UICollectionView* collectionView) { return 1; }
    virtual std::shared_ptr<UICollectionReusableView> collectionViewViewForSupplementaryElementOfKindAtIndexPath(
        UICollectionView* collectionView, const std::string& kind, const NSIndexPath& indexPath) {
        return nullptr;
    }
};

// Every operation is optional.
class UICollectionViewDelegate : public virtual UIScrollViewDelegate {
public:
    virtual bool collectionViewShouldHighlightItemAtIndexPath(UICollectionView* cv, const NSIndexPath& p) {
        return true;
    }
    virtual bool collectionViewShouldSelectItemAtIndexPath(UICollectionView* cv, const NSIndexPath& p) { return true; }
    virtual bool collectionViewShouldDeselectItemAtIndexPath(UICollectionView* cv, const NSIndexPath& p) {
        return true;
    }
    virtual void collectionViewDidSelectItemAtIndexPath(UICollectionView* cv, const NSIndexPath& p) {}
    virtual void collectionViewDidDeselectItemAtIndexPath(UICollectionView* cv, const NSIndexPath& p) {}
    virtual void collectionViewWillDisplayCellForItemAtIndexPath(UICollectionView* cv, UICollectionViewCell* cell,
                                                                 const NSIndexPath& p) {}
    virtual void collectionViewDidEndDisplayingCellForItemAtIndexPath(UICollectionView* cv, UICollectionViewCell* cell,
                                                                      const NSIndexPath& p) {}
};

class UICollectionViewLayout : public NSObject {
public:
    UICollectionView* collectionView() const { return collectionView_; }
    // Recomputes the layout (the collection view calls it when its data or width changed).
    virtual void prepareLayout() {}
    virtual CGSize collectionViewContentSize() { return CGSizeZero; }
    virtual std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const CGRect& rect) {
        return {};
    }
    virtual std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& p) {
        return std::nullopt;
    }
    virtual std::optional<UICollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKindAtIndexPath(
        const std::string& kind, const NSIndexPath& p) {
        return std::nullopt;
    }
    void invalidateLayout();

    // Set by the collection view showing this layout.
    void setCollectionView(yv::Badge<UICollectionView>, UICollectionView* cv) { collectionView_ = cv; }

private:
    UICollectionView* collectionView_ = nullptr;
};

class UICollectionViewFlowLayout : public UICollectionViewLayout {
public:
    CGSize itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    UIEdgeInsets sectionInset{};
    CGSize headerReferenceSize{};
    CGSize footerReferenceSize{};

    void prepareLayout() override;
    CGSize collectionViewContentSize() override { return contentSize_; }
    std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const CGRect& rect) override;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& p) override;
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKindAtIndexPath(
        const std::string& kind, const NSIndexPath& p) override;

private:
    struct Section {
        CGRect header{}, footer{};
        std::vector<CGRect> items;
        double top = 0, bottom = 0;
    };
    std::vector<Section> sections_;
    CGSize contentSize_{};
};

// The flow layout's questions; the defaults answer with the layout's properties.
class UICollectionViewDelegateFlowLayout : public UICollectionViewDelegate {
public:
    virtual CGSize collectionViewLayoutSizeForItemAtIndexPath(UICollectionView* cv, UICollectionViewLayout* layout,
                                                              const NSIndexPath& p);
    virtual UIEdgeInsets collectionViewLayoutInsetForSectionAtIndex(UICollectionView* cv,
                                                                    UICollectionViewLayout* layout, int64_t section);
    virtual double collectionViewLayoutMinimumLineSpacingForSectionAtIndex(UICollectionView* cv,
                                                                           UICollectionViewLayout* layout,
                                                                           int64_t section);
    virtual double collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(UICollectionView* cv,
                                                                                UICollectionViewLayout* layout,
                                                                                int64_t section);
    virtual CGSize collectionViewLayoutReferenceSizeForHeaderInSection(UICollectionView* cv,
                                                                       UICollectionViewLayout* layout, int64_t section);
    virtual CGSize collectionViewLayoutReferenceSizeForFooterInSection(UICollectionView* cv,
                                                                       UICollectionViewLayout* layout, int64_t section);
};

class UICollectionView : public UIScrollView {
public:
    UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewLayout> layout);
    ~UICollectionView() override;

    std::shared_ptr<UICollectionViewLayout> collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout, bool animated = false);
    std::shared_ptr<UICollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UICollectionViewDataSource>& dataSource);
    std::shared_ptr<UICollectionViewDelegate> delegate() const { return collectionDelegate_.lock(); }
    void setDelegate(const std::shared_ptr<UICollectionViewDelegate>& delegate);
    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;

    void reloadData();
    void reloadSections(const NSIndexSet& sections);
    void reloadItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void insertItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);
    void deleteItemsAtIndexPaths(const std::vector<NSIndexPath>& indexPaths);

    int64_t numberOfSections();
    int64_t numberOfItemsInSection(int64_t section);
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& p);
    std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point);
    std::optional<NSIndexPath> indexPathForCell(const UICollectionViewCell* cell);
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(const NSIndexPath& p);
    std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells();
    std::vector<NSIndexPath> indexPathsForVisibleItems();
    void scrollToItemAtIndexPath(const NSIndexPath& p, UICollectionViewScrollPosition position, bool animated);

    std::vector<NSIndexPath> indexPathsForSelectedItems();
    void selectItemAtIndexPath(const NSIndexPath& p, bool animated, UICollectionViewScrollPosition position);
    void deselectItemAtIndexPath(const NSIndexPath& p, bool animated);

    template <class Cell>
    void registerClassForCellWithReuseIdentifier(const std::string& identifier) {
        cellFactories_[identifier] = [] { return std::make_shared<Cell>(CGRectZero); };
    }
    // registerNib:forCellWithReuseIdentifier: — the "nib" is the function that makes a cell as
    // its interface file holds it.
    void registerNibForCellWithReuseIdentifier(std::function<std::shared_ptr<UICollectionViewCell>()> nib,
                                               const std::string& identifier) {
        cellFactories_[identifier] = std::move(nib);
    }
    template <class View>
    void registerClassForSupplementaryViewOfKindWithReuseIdentifier(const std::string& kind,
                                                                    const std::string& identifier) {
        viewFactories_[kind + "\n" + identifier] = [] { return std::make_shared<View>(CGRectZero); };
    }
    // A cell from the pool, else a new one of the registered class (null without one).
    std::shared_ptr<UICollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                                 const NSIndexPath& p);
    std::shared_ptr<UICollectionReusableView> dequeueReusableSupplementaryViewOfKindWithReuseIdentifier(
        const std::string& kind, const std::string& identifier, const NSIndexPath& p);

    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

protected:
    void boundsSizeDidChange(CGSize oldSize) override;

private:
    void ensureLoaded();
    void reloadNow();
    void updateVisible();
    void recycle(const NSIndexPath& p, const std::shared_ptr<UICollectionViewCell>& cell);
    void recycleSupplementary();
    bool isValid(const NSIndexPath& p) const;
    void setItemSelected(const NSIndexPath& p, bool selected);

    std::shared_ptr<UICollectionViewLayout> layout_;
    std::weak_ptr<UICollectionViewDataSource> dataSource_;
    std::weak_ptr<UICollectionViewDelegate> collectionDelegate_;
    std::shared_ptr<UIView> backgroundView_;
    std::vector<int64_t> counts_;
    bool needsReload_ = true;
    bool updating_ = false;
    double laidOutWidth_ = -1;
    std::map<NSIndexPath, std::shared_ptr<UICollectionViewCell>> visible_;
    std::map<std::pair<std::string, int64_t>, std::shared_ptr<UICollectionReusableView>> supplementary_;
    std::map<std::string, std::vector<std::shared_ptr<UICollectionViewCell>>> pool_;
    std::map<std::string, std::vector<std::shared_ptr<UICollectionReusableView>>> viewPool_;
    std::map<std::string, std::function<std::shared_ptr<UICollectionViewCell>()>> cellFactories_;
    std::map<std::string, std::function<std::shared_ptr<UICollectionReusableView>()>> viewFactories_;
    std::vector<NSIndexPath> selected_;
    std::optional<NSIndexPath> touchItem_;
};
