#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <vector>

namespace tb::settings_form {

// Colours of the settings window. Qt 6.4 cannot ask the desktop for its colour scheme, so a
// palette whose window colour is dark counts as dark.
[[nodiscard]] bool isDark(const QPalette& palette);
[[nodiscard]] QColor groupBackground(const QPalette& palette);  // #26272F dark, #F7F7F7 light
[[nodiscard]] QColor secondaryText(const QPalette& palette);
[[nodiscard]] QColor tertiaryText(const QPalette& palette);
[[nodiscard]] QColor separator(const QPalette& palette);
[[nodiscard]] QColor accent(const QPalette& palette);
// A dark palette for the Fusion style, for desktops that give none (and for screenshots).
[[nodiscard]] QPalette darkPalette();

[[nodiscard]] QFont pixelFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// A label in the secondary or tertiary text colour of the current palette (so it follows light
// and dark), eliding its tail on one line or wrapping words.
class ToneLabel : public QLabel {
public:
    enum class Tone { secondary, tertiary };
    ToneLabel(const QString& text, Tone tone, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_;
};

// A section header: 13 px semibold.
[[nodiscard]] QLabel* makeHeader(const QString& text);
// A row's title: 12 px in the secondary text colour, one line.
[[nodiscard]] QLabel* makeRowTitle(const QString& text);

// A rounded group of rows (radius 12) with a separator between visible rows. Rows are at least
// 44 px high with 12/16 px insets. Hiding a row hides its separator with it.
class FormGroup : public QFrame {
public:
    explicit FormGroup(QWidget* parent = nullptr);
    // A row of a title, flexible space and the control; returns the row.
    QWidget* addRow(const QString& title, QWidget* control);
    // A row with arbitrary content.
    QWidget* addCustomRow(QWidget* content);
    void setRowVisible(QWidget* row, bool visible);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateSeparators();

    QVBoxLayout* rows_;
    std::vector<QWidget*> rowWidgets_;
    std::vector<QFrame*> separators_;  // separators_[i] sits above rowWidgets_[i + 1]
};

// A small on/off switch.
class ToggleSwitch : public QAbstractButton {
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return {34, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A slider with a given number of tick marks spread evenly below its groove.
class TickedSlider : public QSlider {
public:
    TickedSlider(int tickCount, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int tickCount_;
};

// The page of a pane: a column 20 px below the top and 24 px from the sides, in a scroll area
// that shows only when the window is too short. Returns the column to fill.
[[nodiscard]] QVBoxLayout* makePage(QWidget* pane);

}  // namespace tb::settings_form
