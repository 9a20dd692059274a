#pragma once

#include "launcher/GridMetrics.h"
#include "launcher/ItemMenu.h"
#include "launcher/PageMotionView.h"
#include "model/RudidiveItem.h"

#include <QString>

#include <optional>

namespace tb {

// What the launcher's view model tells its view. The view draws what it is told and reports
// input and animation ends back; it decides nothing.
class LauncherView : public PageMotionView {
public:
    // The shown grid's items changed (its selection is gone).
    virtual void reloadGrid(const RudidiveItem::List& items) = 0;
    virtual void showSelection(std::optional<int> index) = 0;
    // Page dots: hidden with fewer than two pages.
    virtual void showPageControl(int numberOfPages, int currentPage) = 0;
    // The search field's text, when the view model changes it.
    virtual void showSearchText(const QString& text) = 0;
    virtual void showSearchFieldFocused(bool focused) = 0;
    virtual void showEditMode(bool wiggling) = 0;
    virtual void applyFlowLayout(grid::GridKind kind, const grid::FlowLayoutParams& params) = 0;
    virtual void showItemMenu(const ItemMenu& menu) = 0;
    // The open folder, or none when the main grid is shown again.
    virtual void showFolder(const std::optional<RudidiveItem>& folder) = 0;
};

}  // namespace tb
