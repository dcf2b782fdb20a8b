#pragma once
// Findings of the tour's checks on what a stop's picture shows (SeenChecks.h) that the design of
// the screen fixes: each names the screen, the kind of finding, the element and why the design
// has it so. A finding explained here is reported as a note with why; any other fails its stop.
#include <string>
#include <vector>

#include "app/tour/SeenChecks.h"

namespace yv::tour {

struct Explanation {
    // The class of the screen on top, and the class of the view of the application's own that
    // holds the element (Finding::owner); either may be empty (any), not both: a bar or a cell
    // shown on many screens is named by its own class.
    const char* screen;
    const char* owner;
    Fault fault;
    // The finding's element, whole; empty: any element there, as the colours or the figures below
    // narrow it (a name of any length cut at the width the design fixes).
    const char* element;
    // Which element it is and what the design fixes there ("the cards' 查看更多 buttons: the
    // design fixes #0C82DA 15 pt titles on #FBFBFB here").
    const char* why;
    // Faint text: the colours as the design fixes them ("#0C82DA", "#FFFFFF"); a finding's
    // measured colours match within kColourTolerance in each channel.
    const char* ink = nullptr;
    const char* behind = nullptr;
    // Words the finding's figures hold ("in a 64×20 UILabel"); null: any.
    const char* figures = nullptr;
};
inline constexpr int kColourTolerance = 10;

const std::vector<Explanation>& explanations();
// The explanation of a finding on the screen, or null.
const Explanation* explanationOf(const std::string& screen, const Finding& finding);

}  // namespace yv::tour
