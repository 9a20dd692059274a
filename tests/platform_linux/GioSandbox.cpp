/*
 * Sets up, once for the whole run, a private GIO environment so tests touch neither the user's nor
 * the system's settings and default applications. A global gtest environment writes and compiles a
 * small GSettings schema set. It installs a shell script as the default application for folders.
 * It also points the XDG folders and GSettings at a temporary folder with an in-memory backend.
 * schemasAvailable and folderViewerRecord report what SetUp found and created.
 */
#include "GioSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tb::test::gio_sandbox {
namespace {

// Declares only the keys the desktop picture tests use. The MATE key's default names a file; the
// background keys default to empty.
const char* const kSchemas = R"(<schemalist>
  <schema id="org.gnome.desktop.background" path="/org/gnome/desktop/background/">
    <key name="picture-uri" type="s"><default>''</default></key>
    <key name="picture-uri-dark" type="s"><default>''</default></key>
  </schema>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="color-scheme" type="s"><default>'default'</default></key>
  </schema>
  <schema id="org.mate.background" path="/org/mate/background/">
    <key name="picture-filename" type="s"><default>'/usr/share/backgrounds/default.png'</default></key>
  </schema>
</schemalist>
)";

bool write(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return false;
    }
    if (executable) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return true;
}

class Sandbox : public ::testing::Environment {
public:
    void SetUp() override {
        folder = std::make_unique<QTemporaryDir>();
        const QString root = folder->path();
        const QString schemas = root + QStringLiteral("/data/glib-2.0/schemas");
        write(schemas + QStringLiteral("/test.gschema.xml"), kSchemas);
        // This fixed path is tried first, then PATH. available is true only if a compiler was
        // found and exited with 0.
        const QString compiler = QStringLiteral("/usr/lib/x86_64-linux-gnu/glib-2.0/glib-compile-schemas");
        const QString found = QFileInfo(compiler).isExecutable()
                                  ? compiler
                                  : QStandardPaths::findExecutable(QStringLiteral("glib-compile-schemas"));
        available = !found.isEmpty() && QProcess::execute(found, {schemas}) == 0;

        // The folder viewer: the default application for folders, a script that records its
        // argument and renames the record into place, so a reader never sees half of it.
        record = root + QStringLiteral("/folder-viewer-record");
        const QString viewer = root + QStringLiteral("/folder-viewer");
        // $1 is the record path and $2 the folder URI passed through %u in the desktop entry's
        // Exec line.
        write(viewer, "#!/bin/sh\nprintf '%s' \"$2\" > \"$1.part\" && mv \"$1.part\" \"$1\"\n", true);
        write(root + QStringLiteral("/data/applications/tb-folder-viewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Folder Viewer\nMimeType=inode/directory;\nExec=" +
                  viewer.toUtf8() + " " + record.toUtf8() + " %u\n");
        // Makes the entry above the default for inode/directory, the MIME type of folders.
        write(root + QStringLiteral("/data/applications/mimeapps.list"),
              "[Default Applications]\ninode/directory=tb-folder-viewer.desktop\n");

        // Only these folders: the system's and the user's hold schemas and default applications
        // of their own.
        qputenv("XDG_DATA_DIRS", (root + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data-home")).toUtf8());
        qputenv("XDG_CONFIG_DIRS", (root + QStringLiteral("/config-dirs")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config-home")).toUtf8());
        // Schemas come only from the compiled folder, and the memory backend keeps every value
        // inside the test process.
        qputenv("GSETTINGS_SCHEMA_DIR", schemas.toUtf8());
        qputenv("GSETTINGS_BACKEND", "memory");
    }
    // Deleting the QTemporaryDir removes the whole sandbox folder.
    void TearDown() override { folder.reset(); }

    // Static so the free functions below can read these values without the environment object.
    static inline bool available = false;
    static inline QString record;
    std::unique_ptr<QTemporaryDir> folder;
};

// Registering during static initialisation runs SetUp before any test; gtest owns the environment
// from here on.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new Sandbox);

}  // namespace

bool schemasAvailable() {
    return Sandbox::available;
}
QString folderViewerRecord() {
    return Sandbox::record;
}

}  // namespace tb::test::gio_sandbox
