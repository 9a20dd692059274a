/*
 * Builds the layout pane's form and binds it both ways to a LayoutPaneModel it owns. The combo box
 * choice and the two command buttons go straight to the model. The model's selectionChanged signal
 * calls refresh, which copies the model's selection back into the combo box without firing it
 * again.
 */
#include "ui/settings/LayoutSettingsPane.h"

#include "base/Text.h"
#include "settings/LayoutPaneModel.h"
#include "ui/settings/SettingsForm.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalBlocker>

namespace tb {

using namespace settings_form;

namespace {
// Command buttons share the 12 px font and an 84 px minimum width; auto-default is off so taking
// focus does not make one the button Enter presses.
QPushButton* commandButton(const QString& title) {
    auto* button = new QPushButton(title);
    button->setFont(pixelFont(12));
    button->setMinimumWidth(84);
    button->setAutoDefault(false);
    return button;
}
}  // namespace

LayoutSettingsPane::LayoutSettingsPane(std::unique_ptr<LayoutPaneModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    QVBoxLayout* page = makePage(this);
    page->addWidget(makeHeader(uiText("Layout")));
    auto* group = new FormGroup;
    grid_ = new QComboBox;
    grid_->setFont(pixelFont(12));
    // Items are added in gridOptions order, so a combo index is the option index that chooseOption
    // and selectedOption use.
    for (const auto& option : LayoutPaneModel::gridOptions()) {
        grid_->addItem(option.title);
    }
    grid_->setAccessibleName(uiText("Select Layout"));
    group->addRow(uiText("Select Layout"), grid_);
    auto* reset = commandButton(uiText("Reset"));
    group->addRow(uiText("Reset all app layouts and positions"), reset);
    auto* import = commandButton(uiText("Import"));
    group->addRow(uiText("Import a layout from a launcher database or a file"), import);
    page->addWidget(group);
    page->addStretch(1);

    // activated fires only on user choices, not on setCurrentIndex, so refresh cannot feed back
    // into chooseOption.
    QObject::connect(grid_, &QComboBox::activated, this, [this](int index) { model_->chooseOption(index); });
    QObject::connect(reset, &QPushButton::clicked, this, [this] { model_->resetLayout(); });
    QObject::connect(import, &QPushButton::clicked, this, [this] { model_->importLayout(); });
    // changes_ is declared after model_, so it is destroyed before the model it subscribes to.
    changes_ = model_->selectionChanged.connect([this] { refresh(); });
    refresh();
}

// Defined here, where LayoutPaneModel is a complete type, as the unique_ptr deleter requires.
LayoutSettingsPane::~LayoutSettingsPane() = default;

void LayoutSettingsPane::refresh() {
    const QSignalBlocker block(grid_);
    // No selection gives -1, which leaves the combo box showing no item.
    grid_->setCurrentIndex(model_->selectedOption().value_or(-1));
}

}  // namespace tb
