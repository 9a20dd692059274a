#include "imaging/IconRendering.h"

#include "platform/SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace tb::icon_rendering {

namespace {

// Icon files are small; anything beyond this is not an icon and would only cost memory.
constexpr qint64 kMaxIconFileSize = 16 * 1024 * 1024;
constexpr int kMaxDecodedSide = 8192;

QImage transparentCanvas(int pixelSize) {
    QImage canvas(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

// The largest rectangle of `source`'s aspect that fits the square, centred.
QRectF fittedRect(QSizeF source, int pixelSize) {
    if (source.width() <= 0 || source.height() <= 0)
        return QRectF(0, 0, pixelSize, pixelSize);
    const double scale = std::min(pixelSize / source.width(), pixelSize / source.height());
    const QSizeF size(source.width() * scale, source.height() * scale);
    return QRectF((pixelSize - size.width()) / 2, (pixelSize - size.height()) / 2, size.width(), size.height());
}

QImage renderSvg(const QByteArray& bytes, int pixelSize) {
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid())
        return {};
    QSizeF natural = renderer.viewBoxF().size();
    if (natural.isEmpty())
        natural = renderer.defaultSize();
    QImage canvas = transparentCanvas(pixelSize);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, fittedRect(natural, pixelSize));
    painter.end();
    return canvas;
}

QImage renderRaster(const QByteArray& bytes, int pixelSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    if (natural.isValid()) {
        if (natural.width() > kMaxDecodedSide || natural.height() > kMaxDecodedSide)
            return {};
        const QRectF target = fittedRect(natural, pixelSize);
        const QSize wanted(std::max(1, int(std::lround(target.width()))),
                           std::max(1, int(std::lround(target.height()))));
        // JPEG decodes straight at a reduced size, much faster; PNG's scaled read decodes in full
        // and then scales more slowly than the smooth scaling below, so it is left to that.
        if (wanted != natural && reader.format() == "jpeg" && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            reader.setScaledSize(wanted);
        }
    }
    QImage decoded = reader.read();
    if (decoded.isNull())
        return {};
    decoded = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRectF target = fittedRect(decoded.size(), pixelSize);
    const QSize wanted(std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
    if (decoded.size() != wanted)
        decoded = decoded.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (decoded.width() == pixelSize && decoded.height() == pixelSize)
        return decoded;
    QImage canvas = transparentCanvas(pixelSize);
    QPainter painter(&canvas);
    painter.drawImage(QPoint((pixelSize - decoded.width()) / 2, (pixelSize - decoded.height()) / 2), decoded);
    painter.end();
    return canvas;
}

}  // namespace

QImage renderFile(const QString& path, int pixelSize) {
    if (pixelSize <= 0 || !QDir::isAbsolutePath(path))
        return {};
    // Regular files only and a size cap: a FIFO would block the worker, a huge file is no icon.
    const safe_file::ReadOutcome file = safe_file::read(path, kMaxIconFileSize);
    if (!file.ok() || file.bytes.isEmpty())
        return {};
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"svg" || suffix == u"svgz")
        return renderSvg(file.bytes, pixelSize);
    QImage image = renderRaster(file.bytes, pixelSize);
    // Some packages ship SVG under a raster name; try the vector renderer on what looks like XML.
    if (image.isNull() && file.bytes.left(1024).contains("<svg"))
        image = renderSvg(file.bytes, pixelSize);
    return image;
}

QImage drawGenericApplicationIcon(int pixelSize) {
    if (pixelSize <= 0)
        return {};
    QImage canvas = transparentCanvas(pixelSize);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = pixelSize;
    // Same proportions as the usual application icon grid: a square of 0.84 S with soft corners.
    const QRectF body(s * 0.08, s * 0.08, s * 0.84, s * 0.84);
    const double radius = s * 0.2;
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0, QColor(0x9a, 0xa8, 0xbc));
    fill.setColorAt(1, QColor(0x5d, 0x6b, 0x80));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(body, radius, radius);
    // A faint lighter rim at the top gives the body some depth.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 60), std::max(1.0, s / 64)));
    painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    // The glyph: a small window with a title bar, in white.
    const QRectF window(s * 0.27, s * 0.3, s * 0.46, s * 0.4);
    const double glyphRadius = s * 0.05;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawRoundedRect(window, glyphRadius, glyphRadius);
    painter.setBrush(QColor(0x6f, 0x7d, 0x92));
    const QRectF content(window.left() + s * 0.04, window.top() + s * 0.1, window.width() - s * 0.08,
                         window.height() - s * 0.14);
    painter.drawRoundedRect(content, glyphRadius * 0.5, glyphRadius * 0.5);
    painter.setBrush(QColor(0x6f, 0x7d, 0x92));
    for (int i = 0; i < 3; ++i) {
        const double d = s * 0.035;
        painter.drawEllipse(QRectF(window.left() + s * 0.04 + i * d * 1.5, window.top() + s * 0.035, d, d));
    }
    painter.end();
    return canvas;
}

}  // namespace tb::icon_rendering
