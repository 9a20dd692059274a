/*
 * Computes the launcher grid's counts, icon size, spacings and insets from the view bounds and the
 * column and row settings. applyGridLayout is the main entry. The main grid uses the configured
 * counts as they are. The folder grid first takes the icon size the main rule gives for its own
 * bounds, then counts how many such icons fit there. Spacings take whatever room the icons leave,
 * clamped between the kind's smallest and largest spacing, and room left beyond that goes into the
 * insets to centre the content.
 */
#include "launcher/GridMetrics.h"

#include <algorithm>
#include <cmath>

namespace tb::grid {
namespace {

struct GridConstants {
    double smallestSpacing;
    double largestSpacing;
};

// The smallest and largest spacing for each grid kind; applyGridLayout keeps every spacing within
// these bounds.
constexpr GridConstants kMain{10, 150};
constexpr GridConstants kFolder{8, 40};
constexpr double kFolderBaseInset = 60;
// The folder grid keeps this much free room around its icons when counting what fits.
constexpr double kFolderFitMargin = 120;
constexpr double kRelayoutTolerance = 0.05;

// The largest count n from 1 to the cap with n·extent + spacing·(n − 1) ≤ room; at least 1.
int largestFittingCount(double extent, double spacing, double room) {
    // Starting at 1 keeps at least one even when a single icon does not fit. The test grows with
    // n, so the last n that passes is the largest. Example: extent 64, spacing 8, room 300 gives
    // 4, since 4·64+3·8 = 280 but 5·64+4·8 = 352.
    int best = 1;
    for (int n = 1; n <= kFolderGridCap; ++n) {
        if (n * extent + spacing * (n - 1) <= room) {
            best = n;
        }
    }
    return best;
}

}  // namespace

int gridCount(double setting) {
    // NaN and infinities give 1. Otherwise the setting is truncated toward zero: 3.9 gives 3,
    // while 0.5 and −2 give 1, and anything above 1000 gives 1000.
    if (!std::isfinite(setting)) {
        return 1;
    }
    const double truncated = std::trunc(setting);
    if (truncated < 1) {
        return 1;
    }
    return truncated > 1000 ? 1000 : static_cast<int>(truncated);
}

GridSize configuredGrid(double columnsSetting, double rowsSetting) {
    return {gridCount(columnsSetting), gridCount(rowsSetting)};
}

double mainHorizontalBaseInset(double width, int columns) {
    // Half the width left over by the narrowest possible grid, clamped to between 0 and 15 % of
    // the width. Example: width 1000 and 7 columns leave (1000 − 284) / 2 = 358, which is cut to
    // 150.
    const double h = (width - (kSmallestIcon * columns + kMain.smallestSpacing * (columns - 1))) / 2;
    return std::min(std::max(h, 0.0), 0.15 * width);
}

int referenceIconSize(Size bounds, GridSize grid) {
    const int c = grid.columns;
    const int r = grid.rows;
    const double availableWidth = bounds.width - 2 * mainHorizontalBaseInset(bounds.width, c);
    const double byWidth = (availableWidth - kMain.smallestSpacing * (c - 1)) / c;
    const double byHeight = (bounds.height - kMain.smallestSpacing * (r - 1) - kTitleBand * r) / r;
    const double best = std::max(kSmallestIcon, std::min(byWidth, byHeight));
    // Mirrors the main-grid icon computation in applyGridLayout. Example: 1000×700 with 7×5 leaves
    // 700 across, so 91.43 per column, and 98 per row down, so the result is 91.
    return static_cast<int>(std::max(kSmallestIcon, std::floor(std::min(std::floor(byWidth), best))));
}

GridSize fitFolderGrid(double iconSize, Size bounds) {
    // Columns fit the icon width and rows fit the icon plus its title band, each within the bounds
    // less 120. Example: icon 91 in 1000×700 gives 8 columns and 4 rows.
    return {largestFittingCount(iconSize, kFolder.smallestSpacing, bounds.width - kFolderFitMargin),
            largestFittingCount(iconSize + kTitleBand, kFolder.smallestSpacing, bounds.height - kFolderFitMargin)};
}

GridSize folderGridFor(Size bounds, GridSize configured) {
    return fitFolderGrid(referenceIconSize(bounds, configured), bounds);
}

FlowLayoutParams initialFlowLayout() {
    return {{0, 0}, 28, 32, {24, 80, 48, 80}};
}

FlowLayoutParams applyGridLayout(GridKind kind, Size bounds, GridSize configured) {
    const bool isMain = kind == GridKind::main;
    const GridSize grid = isMain ? configured : folderGridFor(bounds, configured);
    const int c = grid.columns;
    const int r = grid.rows;
    const GridConstants& k = isMain ? kMain : kFolder;
    const double verticalBase = isMain ? 0 : kFolderBaseInset;
    const double horizontalBase = isMain ? mainHorizontalBaseInset(bounds.width, c) : kFolderBaseInset;
    const double aW = bounds.width - 2 * horizontalBase;
    const double aH = bounds.height - 2 * verticalBase;
    const double S = k.smallestSpacing;
    const double M = k.largestSpacing;

    const double best =
        std::max(kSmallestIcon, std::min((aW - S * (c - 1)) / c, (aH - S * (r - 1) - kTitleBand * r) / r));
    const double icon =
        std::max(kSmallestIcon, std::floor(std::min(std::floor((aW - S * std::max(0, c - 1)) / c), best)));
    // The leftover height is shared among the r − 1 gaps, with a divisor of at least 1 when r is
    // 1. Example: 1000×700 with 7×5 and icon 91 gives floor(75/4) = 18 for the line spacing and
    // floor(63/6) = 10 for the interitem spacing.
    const double line =
        std::max(S, std::floor(std::min(M, std::max(0.0, aH - r * (icon + kTitleBand)) / std::max(1, r - 1))));
    const double interitem = std::max(S, std::floor(std::min(M, std::max(0.0, aW - c * icon) / std::max(1, c - 1))));

    const double contentWidth = c * icon + std::max(0, c - 1) * interitem;
    const double contentHeight = r * (icon + kTitleBand) + std::max(0, r - 1) * line;
    // Room left after the content is split evenly on both sides and is never negative. In the
    // example, 700 − 697 gives insets of 1.5 vertically and 151.5 horizontally.
    const double vertical = verticalBase + std::max(0.0, (aH - contentHeight) / 2);
    const double horizontal = horizontalBase + std::max(0.0, (aW - contentWidth) / 2);
    return {{icon, icon + kTitleBand}, interitem, line, {vertical, horizontal, vertical, horizontal}};
}

bool needsFullRelayout(Size lastSize, Size newSize) {
    // A last size of 0×0 means no size is known yet, so it always rebuilds.
    if (lastSize.width == 0 && lastSize.height == 0) {
        return true;
    }
    const auto changedMuch = [](double oldValue, double newValue) {
        if (oldValue == 0) {
            return newValue != 0;
        }
        // A relative change: from 1000, a new value of 1049 stays under 5 % and 1051 goes over. An
        // old dimension of 0 counts any nonzero new value as a large change.
        return std::abs(newValue - oldValue) / oldValue > kRelayoutTolerance;
    };
    return changedMuch(lastSize.width, newSize.width) || changedMuch(lastSize.height, newSize.height);
}

}  // namespace tb::grid
