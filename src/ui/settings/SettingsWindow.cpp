/*
 * Builds the Qt side of the settings window and lets a SettingsWindowModel drive it. The
 * constructor hands the model five hooks that reach Impl methods (make the window, make a pane,
 * show a pane, show the window, hand back focus), while sidebar choices and closing the window are
 * passed back to the model. Panes go into a QStackedWidget and are remembered by section index.
 * QtSettingsAlerts supplies confirmations, messages and the import file picker from QMessageBox
 * and QFileDialog, parented to the window. The sidebar paints its own rows, titles and icons, each
 * icon drawn in a 16-unit square.
 */
#include "ui/settings/SettingsWindow.h"

#include "base/Text.h"
#include "settings/AboutInfo.h"
#include "settings/LayoutPaneModel.h"
#include "settings/SettingsAlerts.h"
#include "settings/SettingsSections.h"
#include "settings/SettingsWindowModel.h"
#include "settings/ShortcutsPaneModel.h"
#include "ui/settings/AboutSettingsPane.h"
#include "ui/settings/GeneralSettingsPane.h"
#include "ui/settings/LayoutSettingsPane.h"
#include "ui/settings/SettingsForm.h"
#include "ui/settings/ShortcutsSettingsPane.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>

#include <array>
#include <cmath>
#include <numbers>

namespace tb {

using namespace settings_form;

namespace {

// --- sidebar icons, drawn in 16 × 16 points ----------------------------------------------------

QPainterPath gearIcon() {
    QPainterPath gear;
    const QPointF centre(8, 8);
    constexpr int teeth = 8;
    // Sixteen steps of pi/8 each, with two points per step at ±0.17 rad, give 32 vertices; even
    // steps sit on radius 7.4 and odd ones on 5.6, so eight teeth alternate with eight gaps.
    for (int i = 0; i < teeth * 2; ++i) {
        // Alternating outer and inner radius, each held over a small arc, makes square-ish teeth.
        const double radius = (i % 2 == 0) ? 7.4 : 5.6;
        for (const double offset : {-0.17, 0.17}) {
            const double angle = (i * std::numbers::pi / teeth) + offset;
            const QPointF p(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
            // The first point starts the path and every later one extends it.
            gear.elementCount() == 0 ? gear.moveTo(p) : gear.lineTo(p);
        }
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(centre, 2.4, 2.4);
    return gear.subtracted(hole);
}

QPainterPath gridIcon() {
    QPainterPath grid;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Squares are 3.6 wide on a 4.7 pitch, so the third starts at 10.9 and ends at 14.5,
            // inside the 16-unit box.
            grid.addRoundedRect(QRectF(1.5 + column * 4.7, 1.5 + row * 4.7, 3.6, 3.6), 0.9, 0.9);
        }
    }
    return grid;
}

// The command key's looped square, as an outline to stroke.
QPainterPath commandIcon() {
    QPainterPath path;
    const double inner = 5.6;
    const double outer = 10.4;
    const double r = 2.4;
    path.moveTo(inner, inner);
    path.lineTo(outer, inner);
    path.lineTo(outer, outer);
    path.lineTo(inner, outer);
    path.closeSubpath();
    const std::array<QPointF, 4> corners{QPointF(inner, inner), QPointF(outer, inner), QPointF(outer, outer),
                                         QPointF(inner, outer)};
    const std::array<QPointF, 4> outward{QPointF(-1, -1), QPointF(1, -1), QPointF(1, 1), QPointF(-1, 1)};
    for (std::size_t i = 0; i < 4; ++i) {
        // Each loop's centre is 2.4 out from its corner on both axes, for example (3.2, 3.2) at
        // top-left, so the circle just meets the lines through the square's sides at 5.6.
        path.addEllipse(corners[i] + outward[i] * r, r, r);
    }
    return path;
}

void drawSectionIcon(QPainter& painter, const char* name, const QRectF& box, const QColor& colour) {
    painter.save();
    painter.translate(box.topLeft());
    // Scaling by box / 16 maps the 16-unit icon space onto the box, so a 16 px box draws at 1:1;
    // save and restore keep this transform from reaching the caller.
    painter.scale(box.width() / 16.0, box.height() / 16.0);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString icon = QString::fromLatin1(name);
    if (icon == QLatin1String("gear")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(gearIcon());
    } else if (icon == QLatin1String("grid")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPath(gridIcon());
    } else if (icon == QLatin1String("command")) {
        painter.setPen(QPen(colour, 1.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(commandIcon());
    } else {
        painter.setPen(QPen(colour, 1.4));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(8, 8), 6.8, 6.8);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(8, 4.9), 1.0, 1.0);
        painter.drawRoundedRect(QRectF(7.2, 6.9, 1.6, 5.0), 0.8, 0.8);
    }
    painter.restore();
}

// --- sidebar -----------------------------------------------------------------------------------

class SettingsSidebar : public QWidget {
public:
    static constexpr int kRowHeight = 36;
    static constexpr int kRowSpacing = 4;
    static constexpr int kTop = 12;

    std::function<void(SettingsSection)> onSelection;

    SettingsSidebar() {
        setMinimumWidth(180);
        setMaximumWidth(240);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(uiText("Settings"));
    }

    void setCurrent(SettingsSection section) {
        current_ = sectionIndex(section);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = isDark(palette());
        painter.fillRect(rect(), dark ? QColor(0x19, 0x1A, 0x1F) : QColor(0xE9, 0xE9, 0xED));
        painter.fillRect(QRectF(width() - 1, 0, 1, height()), separator(palette()));
        const auto& sections = settingsSections();
        for (std::size_t i = 0; i < sections.size(); ++i) {
            const QRectF row = rowRect(static_cast<int>(i));
            const bool selected = static_cast<int>(i) == current_;
            if (selected) {
                QColor fill = accent(palette());
                fill.setAlphaF(dark ? 0.32f : 0.18f);
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                painter.drawRoundedRect(row, 7, 7);
            }
            // The 16 px icon box starts 12 px into the row and ends at 28; the title starts at 38
            // and stops 8 px short of the row's right edge.
            drawSectionIcon(painter, sections[i].iconName, QRectF(row.left() + 12, row.center().y() - 8, 16, 16),
                            accent(palette()));
            painter.setPen(palette().color(QPalette::WindowText));
            painter.setFont(pixelFont(13, QFont::Medium));
            painter.drawText(row.adjusted(34 + 4, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             uiText(sections[i].title));
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        for (int i = 0; i < static_cast<int>(settingsSections().size()); ++i) {
            // Presses outside every row, including the 4 px gaps between rows, are ignored.
            if (rowRect(i).contains(event->position())) {
                choose(i);
                return;
            }
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int count = static_cast<int>(settingsSections().size());
        if (event->key() == Qt::Key_Down) {
            // Up and Down clamp at the first and last rows; current_ is not changed here, only
            // when the model calls back through showPane and setCurrent.
            choose(std::min(current_ + 1, count - 1));
        } else if (event->key() == Qt::Key_Up) {
            choose(std::max(current_ - 1, 0));
        } else {
            QWidget::keyPressEvent(event);
        }
    }

private:
    [[nodiscard]] QRectF rowRect(int index) const {
        // Rows are inset 8 px on each side; for index 2 the top is 12 + 2 × (36 + 4) = 92.
        return {8.0, double(kTop + index * (kRowHeight + kRowSpacing)), double(width() - 16), double(kRowHeight)};
    }

    void choose(int index) {
        if (onSelection) {
            // With no onSelection set, clicks and keys select nothing.
            onSelection(settingsSections()[static_cast<std::size_t>(index)].section);
        }
    }

    int current_ = 0;
};

// --- alerts --------------------------------------------------------------------------------------

// A message box of the settings: the message in bold over the longer text, wide enough that a
// file's path wraps in few lines. Texts are plain (a path may hold markup characters).
void styleMessageBox(QMessageBox& box, const SettingsAlert& alert) {
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.message);
    box.setInformativeText(alert.informativeText);
    // The style sheet widens the informative label by its object name, and the main label is
    // looked up the same way; if it is not found, its font is left unchanged.
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 340px; }"));
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setFont(pixelFont(14, QFont::DemiBold));
    }
}

class QtSettingsAlerts final : public SettingsAlerts {
public:
    explicit QtSettingsAlerts(QWidget* parent) : parent_(parent) {}

    bool confirm(const SettingsAlert& alert) override {
        // The message serves as window title and text; styleMessageBox then sets the texts again
        // as plain text.
        QMessageBox box(QMessageBox::Warning, alert.message, alert.message, QMessageBox::NoButton, parent_);
        styleMessageBox(box, alert);
        QPushButton* yes = box.addButton(alert.confirmButton, QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(uiText("Cancel"), QMessageBox::RejectRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(cancel);
        box.exec();
        // Only the confirm button gives true; Cancel, Escape or closing the box give false.
        return box.clickedButton() == yes;
    }
    void inform(const SettingsAlert& alert) override { show(QMessageBox::Information, alert); }
    void critical(const SettingsAlert& alert) override { show(QMessageBox::Critical, alert); }

    std::optional<QString> chooseImportFile() override {
        QFileDialog dialog(parent_, uiText("Import Layout"), QDir::homePath());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({uiText("Layout exports and launcher databases (*.json *.db db)"), uiText("All files (*)")});
        // The Qt file dialog is used instead of the platform's, and the object name lets it be
        // found by name.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setObjectName(QStringLiteral("importFileDialog"));
        // Cancelling, or accepting with nothing selected, gives nullopt; otherwise the first
        // selected file is returned.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return dialog.selectedFiles().front();
    }

private:
    void show(QMessageBox::Icon icon, const SettingsAlert& alert) {
        QMessageBox box(icon, alert.message, alert.message, QMessageBox::NoButton, parent_);
        styleMessageBox(box, alert);
        box.addButton(uiText("OK"), QMessageBox::AcceptRole);
        box.exec();
    }

    QWidget* parent_;
};

// The top-level window: closing hides it and tells the model.
class SettingsWindowWidget : public QWidget {
public:
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent* event) override {
        // Accepting the close of this top-level widget hides it, so the same window and panes come
        // back on the next showWindow; the model hears of it only after the hide.
        event->accept();
        QWidget::closeEvent(event);
        if (onClosed) {
            onClosed();
        }
    }
};

}  // namespace

struct SettingsWindow::Impl {
    Environment env;
    // Through Qt parenting the window owns every widget below it, panes included; the raw pointers
    // here only give access.
    std::unique_ptr<SettingsWindowWidget> window;
    SettingsSidebar* sidebar = nullptr;
    QStackedWidget* content = nullptr;
    std::unique_ptr<QtSettingsAlerts> alerts;
    // Indexed by sectionIndex; a slot stays null until makePane has run for that section.
    std::array<QWidget*, 4> panes{};
    std::unique_ptr<SettingsWindowModel> model;

    explicit Impl(Environment environment) : env(std::move(environment)) {}

    void makeWindow() {
        window = std::make_unique<SettingsWindowWidget>();
        window->setWindowTitle(uiText("Settings"));
        window->setWindowIcon(env.applicationIcon);
        window->setObjectName(QStringLiteral("settingsWindow"));
        // The window opens at its minimum of 700 × 600 and can grow to 1200 × 900.
        window->resize(700, 600);
        window->setMinimumSize(700, 600);
        window->setMaximumSize(1200, 900);
        window->onClosed = [this] { model->windowClosed(); };
        // The alerts must exist before the layout pane is made, because its model takes a
        // reference to them.
        alerts = std::make_unique<QtSettingsAlerts>(window.get());

        auto* layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        auto* splitter = new QSplitter(Qt::Horizontal);
        splitter->setChildrenCollapsible(false);
        splitter->setHandleWidth(1);
        sidebar = new SettingsSidebar;
        sidebar->setObjectName(QStringLiteral("settingsSidebar"));
        sidebar->onSelection = [this](SettingsSection section) { model->select(section); };
        content = new QStackedWidget;
        splitter->addWidget(sidebar);
        splitter->addWidget(content);
        splitter->setStretchFactor(0, 0);
        splitter->setStretchFactor(1, 1);
        // The sidebar keeps its width when the window resizes (stretch 0) and the content takes
        // the rest; the starting 200 px lies within the sidebar's 180–240 bounds.
        splitter->setSizes({200, 500});
        layout->addWidget(splitter);

        // Centred on the screen under the pointer.
        if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
            const QRect area = screen->availableGeometry();
            // 350 and 300 are half of 700 × 600, so the window at its starting size is centred in
            // the screen's available area; with no screen under the pointer it keeps its default
            // position.
            window->move(area.center() - QPoint(350, 300));
        }
    }

    void makePane(SettingsSection section) {
        QWidget* pane = nullptr;
        switch (section) {
            case SettingsSection::general:
                pane = new GeneralSettingsPane(std::make_unique<GeneralPaneModel>(env.settings, env.loginItem,
                                                                                  env.mainQueue, env.permissions));
                break;
            case SettingsSection::layout:
                pane = new LayoutSettingsPane(
                    std::make_unique<LayoutPaneModel>(env.settings, env.layout, env.notifications, *alerts));
                break;
            case SettingsSection::keyboardShortcuts:
                // With no shortcuts service, the pane gets a null model.
                pane = new ShortcutsSettingsPane(env.shortcuts ? std::make_unique<ShortcutsPaneModel>(*env.shortcuts)
                                                               : nullptr);
                break;
            case SettingsSection::about:
                pane = new AboutSettingsPane(
                    AboutInfo::fromBuild(), env.applicationIcon, env.openUrl, [this] { showAcknowledgements(); });
                break;
        }
        // The pane is recorded for showPane and added to the stack, which takes it as a child.
        panes[static_cast<std::size_t>(sectionIndex(section))] = pane;
        content->addWidget(pane);
    }

    void showPane(SettingsSection section) {
        // Relies on makePane having run for this section; otherwise the slot is null.
        content->setCurrentWidget(panes[static_cast<std::size_t>(sectionIndex(section))]);
        sidebar->setCurrent(section);
    }

    void showWindow() {
        window->show();
        window->raise();
        window->activateWindow();
        // activate is an optional extra step after Qt's own show, raise and activate.
        if (env.activate) {
            env.activate(window.get());
        }
    }

    void showAcknowledgements() {
        QMessageBox box(QMessageBox::Information, uiText("Acknowledgements"), uiText("Acknowledgements"),
                        QMessageBox::NoButton, window.get());
        // The acknowledgements reuse the alert styling, with the third field left empty.
        styleMessageBox(box, {uiText("Acknowledgements"), AboutInfo::acknowledgements(), {}});
        box.addButton(uiText("Ok"), QMessageBox::AcceptRole);
        box.exec();
    }
};

SettingsWindow::SettingsWindow(Environment environment) : impl_(std::make_unique<Impl>(std::move(environment))) {
    Impl* impl = impl_.get();
    // The hooks capture the raw Impl pointer; the model holding them lives inside that same Impl,
    // so it goes when the Impl does.
    impl->model = std::make_unique<SettingsWindowModel>(
        impl->env.mainQueue,
        SettingsWindowModel::Hooks{[impl] { impl->makeWindow(); }, [impl](SettingsSection s) { impl->makePane(s); },
                                   [impl](SettingsSection s) { impl->showPane(s); }, [impl] { impl->showWindow(); },
                                   [impl] {
                                       if (impl->env.handBackFocus) {
                                           impl->env.handBackFocus();
                                       }
                                   }});
}

// Members would otherwise be destroyed in reverse order of declaration, freeing the model and
// alerts before the window; resetting the window first removes the panes and their models while
// the alerts they refer to still exist.
SettingsWindow::~SettingsWindow() {
    // The panes go with the window, before the models they draw.
    impl_->window.reset();
}

void SettingsWindow::open() { impl_->model->open(); }

QString SettingsWindow::stateLine() const { return impl_->model->stateLine(); }

bool SettingsWindow::isActive() const {
    const QWidget* active = QApplication::activeWindow();
    // A window parented to the settings window, such as one of its message boxes or the import
    // dialog, also counts as active; before makeWindow has run, this is false.
    return impl_->window && active != nullptr &&
           (active == impl_->window.get() || active->parentWidget() == impl_->window.get());
}

// Null until the model has called makeWindow.
QWidget* SettingsWindow::widget() const { return impl_->window.get(); }

}  // namespace tb
