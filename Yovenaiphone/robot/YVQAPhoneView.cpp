#include "Yovenaiphone/robot/YVQAPhoneView.h"

#include "Yovenaiphone/data/models/YVQANewContainerObject.h"

void YVQAPhoneView::updatePhoneList(const std::shared_ptr<YVFirmtel>& f) {
    firmtel = f;
    std::vector<std::string> lines;
    if (f)
        for (auto& firm : f->firm) lines.push_back(firm->name.value_or("") + " " + firm->tel.value_or(""));
    showLines("电话号码", lines, false);
    if (auto d = delegate()) d->updateViewLayout();
}
