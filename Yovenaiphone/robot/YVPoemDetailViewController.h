#pragma once
// The poem detail page of one verse record.
//
// Least form: the titled empty page keeping what its opener gave it, with the annotation
// button ("注释" on the bar); its subsystem's screen replaces it (same name, same calls).
// annotationBtnClick slides a YVPoemAnnotationView with the poem's annotation up from below the
// page to just under the bar over 0.5 seconds; a tap while a panel is still sliding in is
// ignored.
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVVerseObject;
class YVPoemAnnotationView;

class YVPoemDetailViewController : public YVPlaceholderViewController {
public:
    YVPoemDetailViewController();

    std::shared_ptr<YVVerseObject> verse;
    void setVerse(const std::shared_ptr<YVVerseObject>& value) { verse = value; }

    void viewDidLoad() override;
    void annotationBtnClick();
    // The panel shown last (it removes itself when closed).
    std::weak_ptr<YVPoemAnnotationView> annotationView;

private:
    bool sliding_ = false;
};
