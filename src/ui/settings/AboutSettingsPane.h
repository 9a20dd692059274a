#pragma once

#include "settings/AboutInfo.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QLabel;

namespace tb {

// The about pane: the icon, the name, version and build, the home page (when the build names
// one), the acknowledgements and a notice. The first time it shows, its content fades in while
// the icon settles (SettingsAnimations).
class AboutSettingsPane : public QWidget {
public:
    AboutSettingsPane(AboutInfo info, QIcon icon, std::function<void(const QString&)> openUrl,
                      std::function<void()> showAcknowledgements, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void stepEntrance();
    void recolour();

    QWidget* content_ = nullptr;
    QGraphicsOpacityEffect* contentOpacity_ = nullptr;
    class IconView* icon_ = nullptr;
    QWidget* versionBox_ = nullptr;
    bool entrancePlayed_ = false;
    QElapsedTimer entranceClock_;
    QTimer entranceFrames_;
};

}  // namespace tb
