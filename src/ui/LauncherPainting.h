#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QPainter;

namespace tb::paint {

// The launcher's drawn pieces, shared by the window and its folder panel. Pure painting: every
// position comes from the core's geometry; these only say how a piece looks.

// Translucent dark glass with a white hairline, the look of the search field and the buttons.
void drawGlass(QPainter& painter, const QRectF& rect, double radius, bool highlighted = false);

// The search field's magnifier, centred in `box`.
void drawMagnifier(QPainter& painter, const QRectF& box);

// A gear of eight teeth with a hole, centred in `box`.
[[nodiscard]] QPainterPath gearPath(const QPointF& centre, double outerRadius);

// The caution sign drawn for items of a kind the launcher does not know.
void drawCaution(QPainter& painter, const QRectF& rect);

// The rounded square behind a selected icon, with its soft shadow.
void drawSelection(QPainter& painter, const QRectF& rect);

// The same inside an open folder: light on the dark panel.
void drawFolderSelection(QPainter& painter, const QRectF& rect);

// The glass bubble that grows behind an application while another rests on it, before the two
// become a folder: a frosted rounded square with a bright rim and a soft glow.
void drawCreationBubble(QPainter& painter, const QRectF& rect);

// The open folder's panel: dark frosted glass, rounded, with a hairline rim and a soft shadow.
void drawFolderPanel(QPainter& painter, const QRectF& rect, double radius);

// The rounded corner radius the launcher uses for a square of side `side`.
[[nodiscard]] double iconCornerRadius(double side);

// A title under an icon: white on a soft dark shadow, one line, pre-rendered once so a frame
// only copies it. `width` in points; the text is elided at the tail to fit.
[[nodiscard]] QImage renderTitle(const QString& text, double width, double pixelRatio, int pixelFontSize);
// The same in `font` (at `pixelFontSize`): safe on a worker thread, which must not read the
// application's font itself.
[[nodiscard]] QImage renderTitle(const QString& text, double width, double pixelRatio, int pixelFontSize,
                                 QFont font);

// Runs `draw` once for each band of `area`, `bandPixels` device rows high, clipped to it. Qt
// hands a large scaled or blended drawing in pieces to its shared thread pool, at normal priority,
// and waits for them: it splits a fill of 96 rows or more, so bands of 64 rows stay on the calling
// thread. For a worker's drawing: it keeps the worker's priority and never puts pieces in the
// queue ahead of a frame's. `area` in the painter's coordinates, with no scaling besides the
// device's pixel ratio.
void inBands(QPainter& painter, const QRectF& area, const std::function<void()>& draw, int bandPixels = 64);

// Runs `draw`, which paints within `area` (in the painter's coordinates, any scaling included), in
// bands small enough that Qt paints each on the calling thread. A small drawing takes less time
// than the pool's threads take to wake, and a frame of the zoom draws dozens of them, scaled and
// faded. Run once, whole, when the painter turns or shears.
void onThisThread(QPainter& painter, const QRectF& area, const std::function<void()>& draw);

// QPainter::drawImage with the image's top left corner at `topLeft`, on the calling thread.
void drawImageInBands(QPainter& painter, const QPointF& topLeft, const QImage& image);

// The blurred picture darkened a little, so white titles read on any picture: what
// drawWallpaper takes. Done once on the small picture, not over every screenful drawn from it.
[[nodiscard]] QImage darkenedWallpaper(const QImage& blurred);

// The wallpaper over `target`: the darkened picture scaled up smoothly to cover it; without a
// picture a calm gradient, darkened the same. Drawn straight from the small picture, so a frame
// needs no full-size copy of it.
void drawWallpaper(QPainter& painter, const QImage& darkened, const QRectF& target);

}  // namespace tb::paint
