/*
 * Places the launcher's parts using fixed offsets from the root size and the page count. The
 * search field is centred at the top with the menu button to its right, and the main grid's
 * container lies between the search field and a bottom margin. The folder grid is centred at eight
 * tenths of the width, and its panel and title are derived from that grid. The page dots are
 * centred above the bottom edge.
 */
#include "launcher/LauncherRootLayout.h"

#include "launcher/PageIndicatorGeometry.h"

namespace tb {
namespace {

constexpr double kSearchTop = 65;
constexpr Size kSearchSize{280, 40};
constexpr double kMenuGap = 12;
constexpr double kMenuSide = 36;
constexpr double kGridGapBelowSearch = 30;
constexpr double kGridBottomMargin = 160;
constexpr double kVerticalOverscan = 2;
constexpr double kPageControlBottomMargin = 108;
constexpr double kFolderTop = 148;
constexpr double kFolderBottomMargin = 48;
constexpr double kFolderWidthFraction = 0.8;

// The folder panel around its grid, and its name field near the panel's top.
constexpr double kPanelMarginSides = 20;
constexpr double kPanelMarginTop = 46;
constexpr double kPanelMarginBottom = 10;
constexpr double kFolderTitleTop = 6;
constexpr Size kFolderTitleSize{440, 40};

}  // namespace

LauncherRootLayout LauncherRootLayout::forSize(Size root, int numberOfPages) {
    LauncherRootLayout layout;
    // For a 1440×900 root the search field spans 580,65 to 860,105.
    layout.searchContainer =
        Rect::make((root.width - kSearchSize.width) / 2, kSearchTop, kSearchSize.width, kSearchSize.height);
    // Vertically centred on the search field and 12 points to its right: 872,67, 36 square, in the
    // 1440×900 example.
    layout.menuContainer = Rect::make(layout.searchContainer.maxX() + kMenuGap,
                                      layout.searchContainer.midY() - kMenuSide / 2, kMenuSide, kMenuSide);
    const double containerTop = layout.searchContainer.maxY() + kGridGapBelowSearch;
    const double containerBottom = root.height - kGridBottomMargin;
    layout.mainContainer = Rect::make(0, containerTop, root.width, containerBottom - containerTop);
    // The grid starts 2 points higher and is 4 points taller than its container; in the example
    // the container spans 135 to 740 and the grid 133 to 742.
    layout.mainGrid = Rect::make(0, containerTop - kVerticalOverscan, root.width,
                                 containerBottom - containerTop + 2 * kVerticalOverscan);
    // At 1440×900 the folder grid sits at 144,148 and is 1152 wide and 704 tall.
    layout.folderGrid = Rect::make(root.width * (1 - kFolderWidthFraction) / 2, kFolderTop,
                                   root.width * kFolderWidthFraction, root.height - kFolderTop - kFolderBottomMargin);
    // The panel adds 20 points on each side, 46 above and 10 below: 124,102, 1192 by 760 in the
    // example.
    layout.folderPanel = Rect::make(layout.folderGrid.minX() - kPanelMarginSides, layout.folderGrid.minY() - kPanelMarginTop,
                                    layout.folderGrid.size.width + 2 * kPanelMarginSides,
                                    layout.folderGrid.size.height + kPanelMarginTop + kPanelMarginBottom);
    // Centred on the panel, 6 points below its top: 500,108 in the example.
    layout.folderTitle = Rect::make(layout.folderPanel.midX() - kFolderTitleSize.width / 2,
                                    layout.folderPanel.minY() + kFolderTitleTop, kFolderTitleSize.width,
                                    kFolderTitleSize.height);
    const Size dots = PageIndicatorGeometry::intrinsicSize(numberOfPages);
    // The dots' size comes from the page count, so this frame depends on the number of pages as
    // well as the root size.
    layout.pageControl = Rect::make((root.width - dots.width) / 2, root.height - kPageControlBottomMargin - dots.height,
                                    dots.width, dots.height);
    return layout;
}

}  // namespace tb
