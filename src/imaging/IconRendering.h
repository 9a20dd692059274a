#pragma once

#include <QImage>
#include <QString>

namespace tb::icon_rendering {

// The image file at `path` drawn at exactly `pixelSize` × `pixelSize`: aspect kept, centred on
// transparent padding, ARGB32_Premultiplied. SVG through the vector renderer, other formats
// decoded at the size they are shown at when the format allows it. A null image when the file is
// missing, not a regular file, too large or does not decode. Any thread.
[[nodiscard]] QImage renderFile(const QString& path, int pixelSize);

// The neutral application-shaped icon: a rounded square with a soft grey-blue gradient and a
// simple window glyph, drawn at exactly `pixelSize`. Any thread.
[[nodiscard]] QImage drawGenericApplicationIcon(int pixelSize);

}  // namespace tb::icon_rendering
