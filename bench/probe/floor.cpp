// The floor for the launcher's start-up: the least a Qt 6 program does to show the same first
// frame — a frameless full-screen window painting 35 theme icons with their titles — and exit
// once that frame has been handed to the X server. Icons come from the theme named on the
// command line (the same theme and sizes the launcher uses); the window is painted once.
//
//   bench_floor THEME ICON-NAME...   (up to 35 names; fewer are repeated)
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

class FloorWindow final : public QWidget {
public:
    explicit FloorWindow(QStringList names) : names_(std::move(names)) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(40, 60, 90));
        const int columns = 7;
        const int rows = 5;
        const int cellWidth = width() / (columns + 2);
        const int cellHeight = (height() - 300) / rows;
        const int icon = 96;
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        for (int i = 0; i < columns * rows; ++i) {
            const QString& name = names_[i % names_.size()];
            const int x = cellWidth + (i % columns) * cellWidth;
            const int y = 150 + (i / columns) * cellHeight;
            const QRect iconRect(x + (cellWidth - icon) / 2, y, icon, icon);
            QIcon::fromTheme(name).paint(&painter, iconRect);
            painter.drawText(QRect(x, y + icon + 6, cellWidth, 24), Qt::AlignHCenter | Qt::AlignTop, name);
        }
        if (!painted_) {
            painted_ = true;
            // The backing store is flushed to the server when this paint returns.
            QTimer::singleShot(0, qApp, &QApplication::quit);
        }
    }

private:
    QStringList names_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_floor THEME ICON-NAME...\n");
        return 2;
    }
    QIcon::setThemeName(arguments.takeFirst());
    FloorWindow window(arguments);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    return QApplication::exec();
}
