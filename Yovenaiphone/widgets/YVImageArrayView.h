#pragma once
// A row of picture thumbnails on the question detail screens. Up to five pictures: one 43 × 43
// cell per picture at x 47 × i, its thumbnail at (1.5, 1.5, 40, 40). More than five: one
// stacked cell at the start ("mutiImageBG" frame, the first picture at (3, 3, 38, 38) and the
// number of pictures in white). Each cell holds a button as large as the row with tag 10 + i
// (10 in the stacked cell); cells pass on no touches outside their own bounds, so a tap reaches
// the button of the cell under the finger, and opens the full-screen photo browser on the key
// window at index tag − 10, over every picture of the last fill.
//
// initData takes picture ids from the service (loaded from their addresses with the placeholder
// "newImgPlaceHolder.png"), initFakeData picture data just posted from the device (decoded at
// once; the stacked cell is then 57 × 57 with its count at (47, 15, 8, 10) in font 9 instead of
// 57 × 43 with (45, 16, 12, 10) in font 7). Each fill removes what the previous one built and
// makes a new browser data source. The owner sets the frame. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Yovenaiphone/widgets/PHBImageDataSource.h"
#include "platform/uikit/UIView.h"

class PHBPhotoScrollViewController;
class UIButton;

class YVImageArrayView : public UIView {
public:
    static constexpr size_t kMaxSingleCells = 5;
    static constexpr double kCellStep = 47;
    static constexpr int64_t kFirstButtonTag = 10;

    explicit YVImageArrayView(const CGRect& frame);

    std::vector<PHBImageDataSource::Entry> imageArrayRemember;
    std::shared_ptr<PHBImageDataSource> dataSource;
    std::shared_ptr<PHBPhotoScrollViewController> phbPhotoScrollViewController;

    void initData(const std::vector<std::string>& pictureIds);
    void initFakeData(const std::vector<std::vector<uint8_t>>& pictures);

    // The browser over `list`, started at `index`, laid on top of the key window.
    void showImageByDataAtIndex(const std::vector<PHBImageDataSource::Entry>& list, int64_t index);

private:
    void fill(std::vector<PHBImageDataSource::Entry> list, bool fake);
    std::shared_ptr<UIButton> makeButton(int64_t tag);
    void onImageClicked(UIButton* button);
};
