#pragma once

#include "base/Subscription.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QSlider;

namespace tb {

class GeneralPaneModel;
class HotCornerSelector;
namespace settings_form {
class FormGroup;
class ToggleSwitch;
}  // namespace settings_form

// The general pane: launch at login, full screen, the page-swipe threshold, the pinch, hot
// corners and, while missing, the permissions the pinch and hot corners need. Draws what the
// model shows and forwards what the person does.
class GeneralSettingsPane : public QWidget {
public:
    explicit GeneralSettingsPane(std::unique_ptr<GeneralPaneModel> model, QWidget* parent = nullptr);
    ~GeneralSettingsPane() override;

    [[nodiscard]] GeneralPaneModel& model() { return *model_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    std::unique_ptr<GeneralPaneModel> model_;
    settings_form::ToggleSwitch* launchAtLogin_ = nullptr;
    settings_form::ToggleSwitch* fullScreen_ = nullptr;
    QSlider* threshold_ = nullptr;
    QLabel* thresholdValue_ = nullptr;
    QComboBox* pinch_ = nullptr;
    HotCornerSelector* corners_ = nullptr;
    settings_form::FormGroup* pinchGroup_ = nullptr;
    settings_form::FormGroup* hotCornerGroup_ = nullptr;
    QWidget* touchpadRow_ = nullptr;
    QWidget* hotCornerRow_ = nullptr;
    Subscription changes_;
};

}  // namespace tb
