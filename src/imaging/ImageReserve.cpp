#include "imaging/ImageReserve.h"

#include "base/MemoryPages.h"

#include <algorithm>

namespace tb {

ImageReserve::~ImageReserve() {
    if (made_.valid()) {
        made_.wait();
    }
}

QImage ImageReserve::cleared(QSize pixels, QImage::Format format, double ratio) {
    QImage image(std::max(1, pixels.width()), std::max(1, pixels.height()), format);
    image.setDevicePixelRatio(ratio);
    // Every page touched here, not in the frame that paints on it; mapped in one call first.
    memory::populate(image.constBits(), static_cast<std::size_t>(image.sizeInBytes()));
    image.fill(Qt::transparent);
    return image;
}

void ImageReserve::reserve(QSize pixels, QImage::Format format, double ratio) {
    const Shape shape{pixels, format, ratio};
    if (shape_ == shape) {
        return;
    }
    if (made_.valid()) {
        made_.wait();  // a reserve of another shape is dropped; its worker ends first
    }
    shape_ = shape;
    made_ = std::async(std::launch::async, [shape] { return cleared(shape.pixels, shape.format, shape.ratio); });
}

QImage ImageReserve::take(QSize pixels, QImage::Format format, double ratio) {
    const Shape wanted{pixels, format, ratio};
    if (shape_ == wanted && made_.valid()) {
        shape_.reset();
        return made_.get();
    }
    return cleared(pixels, format, ratio);
}

}  // namespace tb
