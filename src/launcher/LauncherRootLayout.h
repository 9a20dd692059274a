#pragma once

#include "base/Geometry.h"

namespace tb {

// Where the launcher's parts sit in its root view, from the root view's size alone: the search
// field on top, the settings button beside it, the main grid between them and the page dots,
// and the open folder's grid in the middle.
struct LauncherRootLayout {
    Rect searchContainer;
    Rect menuContainer;
    Rect mainContainer;  // clips the main grid
    Rect mainGrid;       // reaches 2 points beyond its container at top and bottom
    Rect folderGrid;
    Rect folderPanel;  // the open folder's panel: around its grid, with the title above it
    Rect folderTitle;  // the folder's name field on the panel
    Rect pageControl;

    [[nodiscard]] static LauncherRootLayout forSize(Size root, int numberOfPages);
};

}  // namespace tb
