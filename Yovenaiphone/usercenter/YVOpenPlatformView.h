#pragma once
// The card of an open-platform account on a user page: a picture near the top, the account's
// name under it and its introduction in Chinese quotation marks, each centred. Made from its
// interface file (loadFromInterfaceFile). Main thread only.
#include <memory>

#include "Yovenaiphone/widgets/YVInterfaceFile.h"
#include "platform/uikit/UIView.h"

class UIImageView;
class YVAutoResizeLabel;
class YVUserObject;

class YVOpenPlatformView : public UIView {
public:
    static std::shared_ptr<YVOpenPlatformView> loadFromInterfaceFile();
    explicit YVOpenPlatformView(yv::InterfaceFile file);
    void awakeFromNib() {}

    std::shared_ptr<UIImageView> backGroundImg;
    std::shared_ptr<YVAutoResizeLabel> openName;
    std::shared_ptr<YVAutoResizeLabel> openIntroduction;

    void initWithUserObject(const std::shared_ptr<YVUserObject>& user);
};
