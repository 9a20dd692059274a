#pragma once

#include <QImage>
#include <QSize>

#include <future>
#include <optional>

namespace tb {

// A large image made and touched on a worker thread before the frame that needs it. The first
// touch of a fresh full-screen buffer costs tens of milliseconds in page faults here; a worker pays
// them while the main thread builds the rest of the frame. Used from one thread (the main one).
class ImageReserve {
public:
    ImageReserve() = default;
    ~ImageReserve();
    ImageReserve(const ImageReserve&) = delete;
    ImageReserve& operator=(const ImageReserve&) = delete;

    // Starts making a cleared image of this shape, unless one of it is made or being made already.
    void reserve(QSize pixels, QImage::Format format, double ratio);
    // A cleared image of this shape (transparent, or black without alpha): the reserved one when its
    // shape matches, waiting for the worker if it has not finished; otherwise one made now.
    [[nodiscard]] QImage take(QSize pixels, QImage::Format format, double ratio);
    // Something is reserved or being made.
    [[nodiscard]] bool holds() const { return shape_.has_value(); }

    // The image as `reserve` makes it, on the calling thread.
    [[nodiscard]] static QImage cleared(QSize pixels, QImage::Format format, double ratio);

private:
    struct Shape {
        QSize pixels;
        QImage::Format format = QImage::Format_Invalid;
        double ratio = 1;
        bool operator==(const Shape&) const = default;
    };
    std::optional<Shape> shape_;
    std::future<QImage> made_;
};

}  // namespace tb
