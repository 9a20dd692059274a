/*
 * A push button that either shows a combination or records one. A click starts recording, which
 * focuses the button and grabs the keyboard. keyCombinationForPress then turns each key press into
 * a combination or a refusal, which goes to onRecorded, onCleared or onRefused. Recording ends on
 * a result, on Escape, Backspace or Delete, on a second click, or when the focus leaves, and each
 * end releases the grab and restores the label.
 */
#include "ui/settings/ShortcutRecorderButton.h"

#include "base/Text.h"
#include "settings/ShortcutsPaneModel.h"
#include "ui/settings/SettingsForm.h"

#include <QKeyEvent>

namespace tb {

ShortcutRecorderButton::ShortcutRecorderButton(QWidget* parent) : QPushButton(parent) {
    setFont(settings_form::pixelFont(12));
    setMinimumWidth(170);
    setCursor(Qt::PointingHandCursor);
    // A click while recording ends it with no result, so a second click gives up just as Escape
    // does.
    connect(this, &QPushButton::clicked, this, [this] { recording_ ? stopRecording() : startRecording(); });
    updateText();
}

void ShortcutRecorderButton::setCombinationText(const QString& text) {
    combinationText_ = text;
    updateText();
}

void ShortcutRecorderButton::updateText() {
    if (recording_) {
        setText(uiText("Type Shortcut…"));
    } else if (combinationText_.isEmpty()) {
        setText(uiText("Record Shortcut"));
    } else {
        setText(combinationText_);
    }
}

void ShortcutRecorderButton::startRecording() {
    recording_ = true;
    setFocus(Qt::OtherFocusReason);
    // Every key goes to the recorder, Tab included, until it ends.
    grabKeyboard();
    updateText();
}

void ShortcutRecorderButton::stopRecording() {
    // The guard keeps releaseKeyboard and the label update from running when no recording is
    // active, because focusOutEvent calls this in every state.
    if (recording_) {
        recording_ = false;
        releaseKeyboard();
        updateText();
    }
}

bool ShortcutRecorderButton::event(QEvent* event) {
    // Tab and Backtab would move the focus away before keyPressEvent sees them.
    if (recording_ && event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QPushButton::event(event);
}

void ShortcutRecorderButton::keyPressEvent(QKeyEvent* event) {
    if (!recording_) {
        QPushButton::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    // The keypad flag is masked out so that a plain key passes the modifiers == 0 tests below
    // whether or not it comes from the number pad.
    const auto modifiers = static_cast<int>(event->modifiers() & ~Qt::KeypadModifier);
    if (key == Qt::Key_Escape && modifiers == 0) {
        stopRecording();
        return;
    }
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete) && modifiers == 0) {
        stopRecording();
        if (onCleared) {
            onCleared();
        }
        return;
    }
    // A press that gives neither a combination nor a problem keeps recording and waits for the
    // next key.
    const RecordedKey recorded = keyCombinationForPress(key, modifiers);
    if (recorded.combination) {
        stopRecording();
        if (onRecorded) {
            onRecorded(*recorded.combination);
        }
    } else if (!recorded.problem.isEmpty() && onRefused) {
        onRefused(recorded.problem);
    }
}

void ShortcutRecorderButton::focusOutEvent(QFocusEvent* event) {
    stopRecording();
    QPushButton::focusOutEvent(event);
}

}  // namespace tb
