#pragma once

#include <QString>

namespace tb::test {

// GIO reads the XDG folders, its schemas and the default applications once per process, so
// before any test runs the whole test program is pointed at folders of its own: our schemas with
// values kept in memory (no test sees or changes the user's desktop settings), and a folder
// viewer that records what it was asked to open.
namespace gio_sandbox {

// Whether the schemas could be compiled (glib-compile-schemas is installed).
[[nodiscard]] bool schemasAvailable();
// The file the folder viewer writes the location it was given to.
[[nodiscard]] QString folderViewerRecord();

}  // namespace gio_sandbox
}  // namespace tb::test
