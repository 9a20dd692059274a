/*
 * Paints the launcher's pieces with QPainter: translucent glass and folder panels, selection,
 * folder and creation highlights, a magnifier, a gear path, a caution sign, shadowed titles and
 * the wallpaper behind them. Each drawing function saves and restores the painter, so the caller's
 * pen, brush, hints and clip come back unchanged. A title is drawn once into a device-pixel image:
 * a black copy of the text is blurred in alpha by boxBlurAlpha and laid under the white text.
 * onThisThread and inBands cut large draws into horizontal clipped bands a few dozen device pixels
 * high. kWallpaperShade is shared, so a picture passed through darkenedWallpaper and the gradient
 * that drawWallpaper paints when given a null image get the same shade.
 */
#include "ui/LauncherPainting.h"

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace tb::paint {
namespace {

// A cheap blur of an image's alpha: three box passes in each direction approach a Gaussian. The
// alpha is blurred in a plain array and written back once as black of that alpha.
void boxBlurAlpha(QImage& image, int radius) {
    // A radius below 1 leaves the image untouched; the window would hold a single value anyway.
    if (radius < 1) {
        return;
    }
    const int width = image.width();
    const int height = image.height();
    // Alpha is kept as int so a window's sum cannot overflow; pixel (x, y) sits at y * width + x,
    // multiplied in size_t.
    std::vector<int> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            alpha[static_cast<std::size_t>(y) * width + x] = qAlpha(row[x]);
        }
    }
    // One pass over `count` values `stride` apart, edges repeated, through a scratch line.
    std::vector<int> line(static_cast<std::size_t>(std::max(width, height)));
    // Each output is the mean of 2 * radius + 1 inputs, e.g. 5 values for radius 2.
    const int window = 2 * radius + 1;
    // The line is copied into scratch first because outputs are written in place while the running
    // sum still needs the original inputs.
    const auto blurLine = [&line, radius, window](int* values, int count, int stride) {
        for (int i = 0; i < count; ++i) {
            line[static_cast<std::size_t>(i)] = values[static_cast<std::ptrdiff_t>(i) * stride];
        }
        int sum = 0;
        // The first window is centred on index 0, and indices below 0 clamp to the first value, so
        // edges repeat. Radius 1 over 10, 20, 30 starts with sum 10 + 10 + 20 = 40, and the first
        // output is 40 / 3 = 13.
        for (int i = -radius; i <= radius; ++i) {
            sum += line[static_cast<std::size_t>(std::clamp(i, 0, count - 1))];
        }
        for (int i = 0; i < count; ++i) {
            values[static_cast<std::ptrdiff_t>(i) * stride] = sum / window;
            // The window slides one step: it adds the value entering at i + radius + 1 (clamped to
            // the last) and drops the one leaving at i - radius (clamped to the first). Integer
            // division truncates, so each pass can lower alpha slightly.
            sum += line[static_cast<std::size_t>(std::min(i + radius + 1, count - 1))];
            sum -= line[static_cast<std::size_t>(std::max(i - radius, 0))];
        }
    };
    // Each of the three passes blurs every row (stride 1) and then every column (stride width).
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            blurLine(alpha.data() + static_cast<std::ptrdiff_t>(y) * width, width, 1);
        }
        for (int x = 0; x < width; ++x) {
            blurLine(alpha.data() + x, height, width);
        }
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The colour is dropped: every pixel becomes black with the blurred alpha, which is
            // valid for premultiplied formats at any alpha.
            row[x] = qRgba(0, 0, 0, alpha[static_cast<std::size_t>(y) * width + x]);
        }
    }
}

}  // namespace

void drawGlass(QPainter& painter, const QRectF& rect, double radius, bool highlighted) {
    // The radius is capped at half the shorter side, e.g. a 40 × 20 rect asked for 16 gets 10, so
    // opposite corners never overlap.
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    // A highlighted panel is darker: alpha 96 instead of 72.
    painter.fillPath(path, QColor(0, 0, 0, highlighted ? 96 : 72));
    // A faint light from above gives the glass some depth.
    QLinearGradient sheen(rect.topLeft(), rect.bottomLeft());
    sheen.setColorAt(0, QColor(255, 255, 255, 18));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillPath(path, sheen);
    painter.setPen(QPen(QColor(255, 255, 255, 51), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1-pixel pen on whole pixels at ratio 1; the radius shrinks
    // by the same 0.5, never below 0, to stay concentric.
    const QRectF hairline = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(hairline, std::max(0.0, r - 0.5), std::max(0.0, r - 0.5));
    painter.restore();
}

void drawMagnifier(QPainter& painter, const QRectF& box) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(255, 255, 255, 190), 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The lens radius is 30 % of the shorter side, and its centre moves up and left by 0.35 radius
    // so that the lens and handle together sit near the box centre.
    const double radius = std::min(box.width(), box.height()) * 0.3;
    const QPointF centre = box.center() - QPointF(radius * 0.35, radius * 0.35);
    painter.drawEllipse(centre, radius, radius);
    // cos 45° equals sin 45°, so the handle starts on the lens rim at the lower right and runs
    // outward along that diagonal.
    const double diagonal = std::numbers::sqrt2 / 2;
    const QPointF handleStart = centre + QPointF(radius * diagonal, radius * diagonal);
    painter.drawLine(handleStart, handleStart + QPointF(radius * 0.8, radius * 0.8));
    painter.restore();
}

// Only builds the outline; the caller chooses fill and pen.
QPainterPath gearPath(const QPointF& centre, double outerRadius) {
    constexpr int kTeeth = 8;
    const double inner = outerRadius * 0.74;
    QPainterPath gear;
    QPolygonF outline;
    for (int tooth = 0; tooth < kTeeth; ++tooth) {
        // Each tooth owns one eighth of the circle, step = 45°.
        const double base = 2 * std::numbers::pi * tooth / kTeeth;
        const double step = 2 * std::numbers::pi / kTeeth;
        // Each tooth: rise, top, fall, then the gap at the inner radius.
        const double angles[] = {base, base + step * 0.12, base + step * 0.38, base + step * 0.5};
        const double radii[] = {inner, outerRadius, outerRadius, inner};
        for (int i = 0; i < 4; ++i) {
            outline << centre + QPointF(std::cos(angles[i]) * radii[i], std::sin(angles[i]) * radii[i]);
        }
        const double gapEnd = base + step;
        outline << centre + QPointF(std::cos(gapEnd) * inner, std::sin(gapEnd) * inner);
    }
    gear.addPolygon(outline);
    gear.closeSubpath();
    // With odd-even fill, the circle of 0.34 × outerRadius becomes a hole in the middle.
    gear.addEllipse(centre, outerRadius * 0.34, outerRadius * 0.34);
    gear.setFillRule(Qt::OddEvenFill);
    return gear;
}

void drawCaution(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The sign's side is 80 % of the shorter side; h is the height of an equilateral triangle,
    // which is centred on its height's midpoint.
    const double side = std::min(rect.width(), rect.height()) * 0.8;
    const QPointF c = rect.center();
    const double h = side * std::numbers::sqrt3 / 2;
    QPainterPath triangle;
    triangle.moveTo(c.x(), c.y() - h / 2);
    triangle.lineTo(c.x() + side / 2, c.y() + h / 2);
    triangle.lineTo(c.x() - side / 2, c.y() + h / 2);
    triangle.closeSubpath();
    QPen edge(QColor(240, 190, 40), side * 0.06);
    edge.setJoinStyle(Qt::RoundJoin);
    painter.setPen(edge);
    painter.setBrush(QColor(255, 214, 64));
    painter.drawPath(triangle);
    QPen mark(QColor(40, 30, 10), side * 0.09);
    mark.setCapStyle(Qt::RoundCap);
    painter.setPen(mark);
    // The bar runs from 0.15 h above the centre to 0.16 h below, and the dot sits at 0.33 h below.
    // Pen widths scale with side, so the sign keeps its proportions at any size.
    painter.drawLine(QPointF(c.x(), c.y() - h * 0.15), QPointF(c.x(), c.y() + h * 0.16));
    painter.drawPoint(QPointF(c.x(), c.y() + h * 0.33));
    painter.restore();
}

double iconCornerRadius(double side) {
    // Two ninths of the side, e.g. 16 for a 72-pixel icon.
    return std::min(side * 2 / 9, side / 2);
}

void drawSelection(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The radius comes from the width alone.
    const double radius = iconCornerRadius(rect.width());
    // The shadow: a few widening, fainter outlines read as a soft edge without a blur pass.
    for (int ring = 4; ring >= 1; --ring) {
        const double grow = ring * 1.5;
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(rect.adjusted(-grow, -grow + 1.5, grow, grow + 1.5), radius + grow, radius + grow);
    }
    painter.setBrush(QColor(0, 0, 0, 31));
    painter.drawRoundedRect(rect, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 28), 1));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void drawFolderSelection(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = iconCornerRadius(rect.width());
    // White, unshifted rings: a glow around the folder rather than a shadow below it.
    for (int ring = 4; ring >= 1; --ring) {
        const double grow = ring * 1.5;
        painter.setBrush(QColor(255, 255, 255, 8));
        painter.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    painter.setBrush(QColor(255, 255, 255, 46));
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void drawCreationBubble(QPainter& painter, const QRectF& rect) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = iconCornerRadius(rect.width());
    painter.setPen(Qt::NoPen);
    // Five rings 2 px apart at alpha 7 each, reaching 10 px out.
    for (int ring = 5; ring >= 1; --ring) {
        const double grow = ring * 2.0;
        painter.setBrush(QColor(255, 255, 255, 7));
        painter.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    QLinearGradient glass(rect.topLeft(), rect.bottomLeft());
    glass.setColorAt(0, QColor(255, 255, 255, 92));
    glass.setColorAt(1, QColor(255, 255, 255, 48));
    painter.setBrush(glass);
    painter.setPen(QPen(QColor(255, 255, 255, 130), 1.2));
    // The 0.6 inset is half the 1.2 pen width, so the stroke stays inside rect.
    painter.drawRoundedRect(rect.adjusted(0.6, 0.6, -0.6, -0.6), radius, radius);
    painter.restore();
}

void drawFolderPanel(QPainter& painter, const QRectF& rect, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The soft shadow: rings around the panel only, not under it. Large antialiased fills are
    // slow, and the part of each ring under the panel is folded into the glass's colour below.
    QPainterPath panel;
    panel.addRoundedRect(rect, radius, radius);
    painter.setBrush(QColor(0, 0, 0, 9));
    // Each band is the grown rect minus the panel under odd-even fill, so only the part outside
    // the panel is painted. Six rings 3 px apart reach 18 px out and sit 4 px lower.
    for (int ring = 6; ring >= 1; --ring) {
        const double grow = ring * 3.0;
        QPainterPath band;
        band.setFillRule(Qt::OddEvenFill);
        band.addRoundedRect(rect.adjusted(-grow, -grow + 4, grow, grow + 4), radius + grow, radius + grow);
        band.addPath(panel);
        painter.drawPath(band);
    }
    // The glass as it looks over six shadow rings: slightly darker and denser than alone.
    QLinearGradient glass(rect.topLeft(), rect.bottomLeft());
    glass.setColorAt(0, QColor(32, 34, 44, 211));
    glass.setColorAt(1, QColor(17, 18, 25, 222));
    painter.setBrush(glass);
    painter.drawRoundedRect(rect, radius, radius);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, 40), 1));
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

QImage renderTitle(const QString& text, double width, double pixelRatio, int pixelFontSize) {
    return renderTitle(text, width, pixelRatio, pixelFontSize, QApplication::font());
}

// font arrives by value, so setPixelSize changes only this copy. The other overload passes the
// application font.
QImage renderTitle(const QString& text, double width, double pixelRatio, int pixelFontSize, QFont font) {
    font.setPixelSize(pixelFontSize);
    const QFontMetricsF metrics(font);
    // The text is elided to two pixels less than the width, so the shadow, shifted one pixel
    // right, still fits.
    const QString elided = metrics.elidedText(text, Qt::ElideRight, width - 2);
    // The four extra pixels are split above and below the text box, leaving room for the shadow's
    // one-pixel drop and its blur.
    const double height = std::ceil(metrics.height()) + 4;
    // The size is rounded up to whole device pixels and kept at least 1 × 1, so a zero or negative
    // width still yields a valid image.
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(width * pixelRatio))),
                       std::max(1, static_cast<int>(std::ceil(height * pixelRatio))));

    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    const QRectF box(0, 1, width, height - 2);
    {
        QPainter painter(&shadow);
        painter.scale(pixelRatio, pixelRatio);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(box.translated(1, 1), Qt::AlignHCenter | Qt::AlignTop, elided);
    }
    // The blur reaches about one logical pixel: radius lround(pixelRatio), at least 1, e.g. 2 at
    // ratio 1.5.
    boxBlurAlpha(shadow, std::max(1, static_cast<int>(std::lround(pixelRatio))));

    QImage title(pixels, QImage::Format_ARGB32_Premultiplied);
    title.fill(Qt::transparent);
    QPainter painter(&title);
    painter.setOpacity(0.3 * 2.2);  // the blur spreads the shadow; this brings it back to about 30 %
    // Drawn before scaling, because the shadow image is already in device pixels.
    painter.drawImage(0, 0, shadow);
    painter.setOpacity(1);
    painter.scale(pixelRatio, pixelRatio);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, elided);
    painter.end();
    // With the ratio set, the image draws at its logical width × height.
    title.setDevicePixelRatio(pixelRatio);
    return title;
}

void inBands(QPainter& painter, const QRectF& area, const std::function<void()>& draw, int bandPixels) {
    // A band of bandPixels device pixels in logical units, e.g. 64 at ratio 2 is 32; without a
    // device the ratio is taken as 1.
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
    const double band = bandPixels / std::max(1.0, ratio);
    // An existing clip is intersected with each band; without one, the band becomes the clip.
    const bool clipped = painter.hasClipping();
    // The last band is cut at the area's bottom; an empty or inverted area draws nothing.
    for (double top = area.top(); top < area.bottom(); top += band) {
        painter.save();
        painter.setClipRect(QRectF(area.left(), top, area.width(), std::min(band, area.bottom() - top)),
                            clipped ? Qt::IntersectClip : Qt::ReplaceClip);
        draw();
        painter.restore();
    }
}

void onThisThread(QPainter& painter, const QRectF& area, const std::function<void()>& draw) {
    // The world transform is taken off so band clips are set in untransformed coordinates, then
    // put back for each draw.
    const QTransform world = painter.worldTransform();
    const double ratio = painter.device() != nullptr ? painter.device()->devicePixelRatio() : 1.0;
    // Where the drawing lands, in the painter's coordinates without the world transform, widened
    // to whole device pixels so that neighbouring bands meet exactly.
    const QRectF landed = world.mapRect(area);
    // Edges are rounded outward to device pixels, e.g. left 10.3 at ratio 2 becomes floor(20.6) /
    // 2 = 10.
    const QRectF bands(QPointF(std::floor(landed.left() * ratio) / ratio, std::floor(landed.top() * ratio) / ratio),
                       QPointF(std::ceil(landed.right() * ratio) / ratio, std::ceil(landed.bottom() * ratio) / ratio));
    // Qt splits by the spans it fills rather than by rows: bands of about 2,000 pixels stay on
    // this thread, antialiased edges included.
    const int bandPixels = std::clamp(static_cast<int>(2048 / std::max(1.0, bands.width() * ratio)), 8, 64);
    // Rotations and shears (types above TxScale) and areas that fit in one band are drawn in a
    // single call.
    if (world.type() > QTransform::TxScale || bands.height() * ratio <= bandPixels) {
        draw();
        return;
    }
    painter.save();
    painter.resetTransform();
    inBands(
        painter, bands,
        [&] {
            painter.setWorldTransform(world);
            draw();
            painter.resetTransform();
        },
        bandPixels);
    painter.restore();
}

void drawImageInBands(QPainter& painter, const QPointF& topLeft, const QImage& image) {
    // The area is the image's device-independent size, so a high-DPI image is banded by its
    // logical extent.
    onThisThread(painter, QRectF(topLeft, image.deviceIndependentSize()), [&] { painter.drawImage(topLeft, image); });
}

namespace {
// Over the wallpaper, so white titles read on any picture.
const QColor kWallpaperShade(0, 0, 0, 46);
}  // namespace

void drawWallpaper(QPainter& painter, const QImage& darkened, const QRectF& target) {
    painter.save();
    // A null image gets a gradient with a glow and the shared shade. Any other image is drawn as
    // given, so it should already come from darkenedWallpaper.
    if (darkened.isNull()) {
        QLinearGradient base(target.topLeft(), target.bottomRight());
        base.setColorAt(0, QColor(24, 38, 72));
        base.setColorAt(0.55, QColor(46, 40, 88));
        base.setColorAt(1, QColor(18, 56, 78));
        painter.fillRect(target, base);
        QRadialGradient glow(target.left() + target.width() * 0.3, target.top() + target.height() * 0.25,
                             target.width() * 0.6);
        glow.setColorAt(0, QColor(120, 110, 190, 90));
        glow.setColorAt(1, QColor(120, 110, 190, 0));
        painter.fillRect(target, glow);
        painter.fillRect(target, kWallpaperShade);
    } else {
        // Cover the target keeping the picture's proportions, centred. Bilinear filtering is
        // enough for a picture that is already blurred; it costs about twice a plain copy.
        const QSizeF source = darkened.size();
        // The larger ratio makes the picture cover the target. A 1920 × 1080 target over a 1000 ×
        // 1000 picture gives scales 1.92 and 1.08, so 1.92; 1000 × 562.5 is shown, cropped 218.75
        // from the top.
        const double scale = std::max(target.width() / source.width(), target.height() / source.height());
        const QSizeF shown(target.width() / scale, target.height() / scale);
        const QRectF crop(QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2), shown);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, darkened, crop);
    }
    painter.restore();
}

QImage darkenedWallpaper(const QImage& blurred) {
    // A null image comes back unchanged, and drawWallpaper then paints its gradient.
    if (blurred.isNull()) {
        return blurred;
    }
    // The shade is blended into a premultiplied copy; the input image is left as it was.
    QImage darkened = blurred.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&darkened);
    // The device-independent size covers the whole picture even when its device pixel ratio is
    // above 1.
    painter.fillRect(QRectF(QPointF(0, 0), darkened.deviceIndependentSize()), kWallpaperShade);
    return darkened;
}

}  // namespace tb::paint
