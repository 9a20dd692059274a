/*
 * Builds the shortcuts pane from ShortcutsPaneModel::rows(): one recorder button per row in a form
 * group, a hint, and a red plain-text line for a problem. Recorded and cleared combinations go to
 * the model, whose changed signal calls refresh. A refused combination is kept in the pane itself
 * and shown at once. refresh writes each row's shown combination into its recorder and picks the
 * problem to show, a typed refusal before the model's.
 */
#include "ui/settings/ShortcutsSettingsPane.h"

#include "base/Text.h"
#include "settings/ShortcutsPaneModel.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/ShortcutRecorderButton.h"

#include <QLabel>

namespace tb {

using namespace settings_form;

ShortcutsSettingsPane::ShortcutsSettingsPane(std::unique_ptr<ShortcutsPaneModel> model, QWidget* parent)
    : QWidget(parent), model_(std::move(model)) {
    QVBoxLayout* page = makePage(this);
    page->addWidget(makeHeader(uiText("Shortcuts")));
    auto* group = new FormGroup;
    for (const auto& row : ShortcutsPaneModel::rows()) {
        auto* recorder = new ShortcutRecorderButton;
        recorder->setAccessibleName(uiText(row.title));
        // With no model every recorder is disabled, so none can start recording and reach the
        // callbacks below that dereference model_.
        recorder->setEnabled(model_ != nullptr);
        const QString name = row.name;
        recorder->onRecorded = [this, name](const KeyCombination& combination) {
            // Any earlier refusal is dropped so that the next refresh shows the model's own
            // problem instead of a stale one.
            typedProblem_.clear();
            model_->record(name, combination);
        };
        recorder->onCleared = [this, name] {
            typedProblem_.clear();
            model_->clear(name);
        };
        recorder->onRefused = [this](const QString& problem) {
            typedProblem_ = problem;
            refresh();
        };
        // recorders_ keeps the order of rows(), which refresh relies on to pair recorders_[i] with
        // rows[i].
        recorders_.push_back(recorder);
        group->addRow(uiText(row.title), recorder);
    }
    page->addWidget(group);
    auto* hint = new ToneLabel(model_ ? uiText("Click a shortcut, then type the keys: Ctrl, Alt or Super with a key, or "
                                              "a function key alone. Backspace clears it, Escape leaves it as it is.")
                                      : uiText("Global shortcuts need an X11 session."),
                               ToneLabel::Tone::tertiary);
    hint->setFont(pixelFont(11));
    hint->setWordWrap(true);
    page->addWidget(hint);
    problem_ = new QLabel;
    problem_->setFont(pixelFont(12));
    problem_->setTextFormat(Qt::PlainText);
    QPalette warning = problem_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xE0, 0x4F, 0x3F));
    problem_->setPalette(warning);
    page->addWidget(problem_);
    page->addStretch(1);

    if (model_) {
        changes_ = model_->changed.connect([this] { refresh(); });
    }
    refresh();
}

ShortcutsSettingsPane::~ShortcutsSettingsPane() = default;

void ShortcutsSettingsPane::refresh() {
    const auto& rows = ShortcutsPaneModel::rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        recorders_[i]->setCombinationText(model_ ? model_->shownCombination(rows[i].name) : QString());
    }
    // For example, after a refused press typedProblem_ wins over model_->problem() until the next
    // record or clear empties it; with no model and no refusal the text is empty and the line is
    // hidden.
    const QString problem = !typedProblem_.isEmpty() ? typedProblem_ : (model_ ? model_->problem() : QString());
    // One line: a long refusal is cut, the whole of it is in the tooltip.
    problem_->setText(problem_->fontMetrics().elidedText(problem, Qt::ElideRight, 600));
    problem_->setToolTip(problem);
    problem_->setVisible(!problem.isEmpty());
}

}  // namespace tb
