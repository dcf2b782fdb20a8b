#pragma once
// Positions in table and collection views: a section and a row (an item in collection views).
// Index paths are plain values here, compared section first; "no index path" is an empty
// std::optional. NSIndexSet, the sections of the section operations, is an ordered set.
#include <compare>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

struct NSIndexPath {
    int64_t section = 0;
    int64_t row = 0;

    // indexPathForRow:inSection: and indexPathForItem:inSection:
    static NSIndexPath indexPathForRowInSection(int64_t row, int64_t section) { return {section, row}; }
    static NSIndexPath indexPathForItemInSection(int64_t item, int64_t section) { return {section, item}; }
    int64_t item() const { return row; }

    auto operator<=>(const NSIndexPath&) const = default;
    bool operator==(const NSIndexPath&) const = default;
    // "{section, row}", for messages and dumps.
    std::string description() const { return "{" + std::to_string(section) + ", " + std::to_string(row) + "}"; }
};

using NSIndexSet = std::set<int64_t>;
