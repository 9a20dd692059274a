#pragma once

#include "platform/KeyCombination.h"

#include <QPushButton>

#include <functional>
#include <optional>

namespace tb {

// Shows a recorded shortcut; clicked, it records the next key combination typed (Escape gives
// up, Backspace or Delete clears). What the keys mean is keyCombinationForPress's.
class ShortcutRecorderButton : public QPushButton {
public:
    explicit ShortcutRecorderButton(QWidget* parent = nullptr);

    void setCombinationText(const QString& text);
    [[nodiscard]] bool isRecording() const { return recording_; }

    std::function<void(const KeyCombination&)> onRecorded;
    std::function<void()> onCleared;
    // A combination no shortcut may use was typed (a plain letter, say).
    std::function<void(const QString&)> onRefused;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void startRecording();
    void stopRecording();
    void updateText();

    QString combinationText_;
    bool recording_ = false;
};

}  // namespace tb
