#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tb::test {

// HOME and XDG_CONFIG_HOME pointed at an empty folder for as long as it lives, and files
// written into it.
class TemporaryHome {
public:
    TemporaryHome() : savedHome_(qgetenv("HOME")), savedConfigHome_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", folder_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config().toUtf8());
    }
    ~TemporaryHome() {
        qputenv("HOME", savedHome_);
        if (savedConfigHome_.isNull()) {
            qunsetenv("XDG_CONFIG_HOME");
        } else {
            qputenv("XDG_CONFIG_HOME", savedConfigHome_);
        }
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    [[nodiscard]] QString path() const { return folder_.path(); }
    [[nodiscard]] QString config() const { return folder_.path() + QStringLiteral("/config"); }

    // Writes `bytes` to `relativePath` below the home folder; returns the full path.
    QString write(const QString& relativePath, const QByteArray& bytes) const {
        const QString target = path() + QLatin1Char('/') + relativePath;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(target);
        file.write(bytes);
        return target;
    }

private:
    QTemporaryDir folder_;
    QByteArray savedHome_;
    QByteArray savedConfigHome_;
};

}  // namespace tb::test
