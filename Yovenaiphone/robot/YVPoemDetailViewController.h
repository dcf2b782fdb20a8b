#pragma once
// The poem detail page of one verse record.
//
// Least form: the titled empty page keeping what its opener gave it; its subsystem's screen
// replaces it (same name, same calls).
#include <memory>
#include <optional>
#include <string>

#include "Yovenaiphone/shell/YVPlaceholderViewController.h"

class YVVerseObject;

class YVPoemDetailViewController : public YVPlaceholderViewController {
public:
    YVPoemDetailViewController();

    std::shared_ptr<YVVerseObject> verse;
    void setVerse(const std::shared_ptr<YVVerseObject>& value) { verse = value; }
};
