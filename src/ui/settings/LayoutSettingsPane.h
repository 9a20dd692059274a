#pragma once

#include "base/Subscription.h"

#include <QWidget>

#include <memory>

class QComboBox;

namespace tb {

class LayoutPaneModel;

// The layout pane: the grid size, and the Reset and Import commands (their questions and answers
// are the model's; the alerts come up through SettingsAlerts).
class LayoutSettingsPane : public QWidget {
public:
    explicit LayoutSettingsPane(std::unique_ptr<LayoutPaneModel> model, QWidget* parent = nullptr);
    ~LayoutSettingsPane() override;

private:
    void refresh();

    std::unique_ptr<LayoutPaneModel> model_;
    QComboBox* grid_ = nullptr;
    Subscription changes_;
};

}  // namespace tb
