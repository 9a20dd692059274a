#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace tb {

// The launcher's background: the desktop picture blurred with a Gaussian of standard deviation
// `radius` (points of the picture) after growing it by 3 × radius on each side and cropping back,
// so there is no dark or transparent border. The blur is computed on a reduced copy (a blurred
// picture has no detail to lose) and scaled up when painted; `blurWallpaper` returns that reduced
// image. Pure functions, any thread.
namespace wallpaper {

inline constexpr double kBlurRadius = 50;

[[nodiscard]] QImage blurWallpaper(const QImage& picture, double radius = kBlurRadius);

// Blurred pictures kept between runs in $XDG_CACHE_HOME/Tilebloom, keyed by the picture's
// identity (a path with its size and modification time, or the pixels' hash), so a later start
// paints the background at once. Files hold the raw pixels with the identity and a checksum
// (loading one takes a fraction of a millisecond); a damaged or foreign file loads as none. The
// newest eight pictures are kept.
class BlurCache {
public:
    // The standard folder for this user.
    BlurCache();
    explicit BlurCache(QString folder);

    [[nodiscard]] std::optional<QImage> load(const QString& identity) const;
    // Replaces the cached picture atomically; false (with nothing changed) when it cannot.
    bool store(const QString& identity, const QImage& blurred) const;

private:
    QString folder_;
};

}  // namespace wallpaper
}  // namespace tb
