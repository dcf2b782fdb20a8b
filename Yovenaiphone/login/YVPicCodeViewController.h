#pragma once
// The picture verification screen: the picture the QQ account login client asks about during a
// password login, a field for its characters, another picture on request, and the submission.
// The QQ account screen makes it for the first picture of an attempt (setImageData, then a
// push); later pictures of the attempt replace the one shown (setPicData). Submitting and asking
// for another picture go to the login manager. Leaving it resets the client's login process. On a
// desktop's keyboard Return submits the form, as its "确定" does (the phone's return key does
// nothing here). Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"

class UIButton;
class UIImageView;

class YVPicCodeViewController : public UIViewController, public UITextFieldDelegate, public UINavigationBarDelegate {
public:
    // How far the content moves up while the field is edited.
    static constexpr double kEditingShift = 50;
    static constexpr double kEditingAnimationDuration = 0.3;

    std::vector<uint8_t> imageData;  // read once, when the view is built
    std::shared_ptr<UIImageView> codeImgView;
    std::shared_ptr<UIButton> changeCodeBtn;
    std::shared_ptr<UITextField> codePicTextFiled;
    std::shared_ptr<UIView> bgView;

    void setImageData(std::vector<uint8_t> data) { imageData = std::move(data); }
    // Shows another picture; imageData stays as it was.
    void setPicData(const std::vector<uint8_t>& data);

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    // Return: onSubmitPicBottonPress.
    std::vector<UIKeyCommand> keyCommands() override;

    void onRefreshBottonPress(UIButton* sender);
    void onSubmitPicBottonPress(UIButton* sender);
    void viewTap();

    void textFieldDidBeginEditing(UITextField* textField) override;
    void textFieldDidEndEditing(UITextField* textField) override;
    bool navigationBarShouldPopItem(UINavigationBar* navigationBar, UINavigationItem* item) override;

private:
    void shiftContent(double dy);
};
