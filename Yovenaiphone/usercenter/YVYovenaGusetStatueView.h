#pragma once
// The card of the service's own official account on a user page: one full picture and a back
// button. The back button asks the card's delegate (the page that shows it) to close, so only
// that page closes. Made from its interface file (loadFromInterfaceFile). Main thread only.
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIButton;
class UIImageView;
class YVUserObject;

class YVYovenaGusetStatueViewDelegate {
public:
    virtual ~YVYovenaGusetStatueViewDelegate() = default;
    virtual void goBack() = 0;
};

class YVYovenaGusetStatueView : public UIView {
public:
    static std::shared_ptr<YVYovenaGusetStatueView> loadFromInterfaceFile();
    explicit YVYovenaGusetStatueView(yv::InterfaceFile file);
    void awakeFromNib();

    std::shared_ptr<UIImageView> backGroundImg;
    std::shared_ptr<UIButton> backButton;
    std::weak_ptr<YVYovenaGusetStatueViewDelegate> delegate;

    // Shows the picture ("yovenaGuestBGL" on a 640 × 1136 screen, "yovenaGuestBG" otherwise) at
    // the card's origin in its natural size; the record's fields are not shown.
    void initWithUserObject(const std::shared_ptr<YVUserObject>& user);
    void goBackBtn();
};
