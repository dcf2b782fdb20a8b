#pragma once
// The world-records search bar: no background of its own, the search field on the
// "topWorldSearchBar.png" picture with white text and a white "搜索" placeholder, and the
// world-records search and clear icons. Made in code with a frame only.
#include "platform/uikit/UISearchBar.h"

class YVSTopWorldSearchBar : public UISearchBar {
public:
    explicit YVSTopWorldSearchBar(const CGRect& frame);
    // Applies the look above (the frame initializer calls it).
    void customWork();
};
