#include "imaging/Wallpaper.h"

#include "base/CachedPixels.h"
#include "platform/SafeFile.h"
#include "platform/XdgPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tb::wallpaper {

namespace {

// Four channels in float, one pixel per SSE register.
using Pixel = float __attribute__((vector_size(16)));

// The blur's standard deviation in pixels of the reduced copy. Large enough that the reduction
// loses nothing a Gaussian of this width keeps, small enough that the blur stays cheap.
constexpr double kReducedSigma = 4.0;
// The working copy never gets larger than this on its long side: a small radius on a large
// picture is blurred a little coarser rather than in a full-size float buffer.
constexpr int kMaxWorkingSide = 2048;
// Column sums of a block are 16-bit: 257 rows of 255 still fit.
constexpr int kMaxReduction = 256;
// The kernel reaches four standard deviations; what lies beyond weighs less than 0.01 %.
constexpr double kKernelReach = 4.0;

// Reused between calls on the same thread, so a blur allocates nothing but its result.
struct Scratch {
    std::vector<std::uint16_t> columnSums;
    std::vector<Pixel> reduced;
    std::vector<Pixel> horizontal;
    std::vector<Pixel> paddedRow;
    std::vector<float> kernel;
    std::vector<int> sampleColumn;
    std::vector<float> sampleColumnWeight;
};

thread_local Scratch scratch;

// Adds rows of 32-bit pixels, byte by byte, into 16-bit sums.
void addRows(const std::uint8_t* const* rows, int rowCount, int byteCount, std::uint16_t* sums) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= byteCount; i += 16) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sums + i + 8));
        for (int r = 0; r < rowCount; ++r) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[r] + i));
            low = _mm_add_epi16(low, _mm_unpacklo_epi8(bytes, zero));
            high = _mm_add_epi16(high, _mm_unpackhi_epi8(bytes, zero));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sums + i + 8), high);
    }
#endif
    for (; i < byteCount; ++i) {
        for (int r = 0; r < rowCount; ++r) sums[i] = std::uint16_t(sums[i] + rows[r][i]);
    }
}

// Rows of the picture as premultiplied 32-bit pixels: the picture's own memory when it is in
// such a format already, else a converted copy of that one row.
class PremultipliedRows {
public:
    explicit PremultipliedRows(const QImage& picture) : picture_(picture) {
        const QImage::Format format = picture.format();
        direct_ = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    }

    const std::uint8_t* row(int y) {
        if (direct_)
            return picture_.constScanLine(y);
        QImage line(picture_.constScanLine(y), picture_.width(), 1, picture_.bytesPerLine(), picture_.format());
        if (!picture_.colorTable().isEmpty())
            line.setColorTable(picture_.colorTable());
        converted_.push_back(line.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        return converted_.back().constScanLine(0);
    }

    // Converted rows live until the block that uses them is summed.
    void release() { converted_.clear(); }

private:
    const QImage& picture_;
    bool direct_ = false;
    std::vector<QImage> converted_;
};

// The picture averaged over `factor` × `factor` blocks into `out` (columns × rows), repeating the
// last row and column where a block reaches past the edge: the same edge rule as the blur.
void reduce(const QImage& picture, int factor, int columns, int rows, std::vector<Pixel>& out) {
    const int width = picture.width();
    const int height = picture.height();
    std::vector<std::uint16_t>& sums = scratch.columnSums;
    sums.resize(std::size_t(width) * 4);
    out.resize(std::size_t(columns) * std::size_t(rows));
    PremultipliedRows source(picture);
    const float scale = 1.0f / float(factor * factor);
    for (int by = 0; by < rows; ++by) {
        std::fill(sums.begin(), sums.end(), std::uint16_t(0));
        // A few rows per sweep keep the sums in registers for longer.
        constexpr int kRowsPerSweep = 4;
        for (int k = 0; k < factor; k += kRowsPerSweep) {
            const std::uint8_t* batch[kRowsPerSweep];
            const int count = std::min(kRowsPerSweep, factor - k);
            for (int r = 0; r < count; ++r) batch[r] = source.row(std::min(by * factor + k + r, height - 1));
            addRows(batch, count, width * 4, sums.data());
        }
        source.release();
        Pixel* outRow = out.data() + std::size_t(by) * std::size_t(columns);
        for (int bx = 0; bx < columns; ++bx) {
            std::uint32_t total[4] = {0, 0, 0, 0};
            for (int k = 0; k < factor; ++k) {
                const std::uint16_t* pixel = sums.data() + std::size_t(std::min(bx * factor + k, width - 1)) * 4;
                total[0] += pixel[0];
                total[1] += pixel[1];
                total[2] += pixel[2];
                total[3] += pixel[3];
            }
            outRow[bx] = Pixel{float(total[0]), float(total[1]), float(total[2]), float(total[3])} * scale;
        }
    }
}

void makeKernel(double sigma, std::vector<float>& kernel) {
    const int reach = std::max(1, int(std::ceil(kKernelReach * sigma)));
    kernel.resize(std::size_t(2 * reach + 1));
    double total = 0;
    for (int t = -reach; t <= reach; ++t) {
        const double weight = sigma > 0 ? std::exp(-0.5 * (t * t) / (sigma * sigma)) : (t == 0 ? 1.0 : 0.0);
        kernel[std::size_t(t + reach)] = float(weight);
        total += weight;
    }
    for (float& weight : kernel) weight = float(weight / total);
}

// Separable Gaussian over `image` (columns × rows) in place, edges clamped.
void gaussian(std::vector<Pixel>& image, int columns, int rows, double sigma) {
    std::vector<float>& kernel = scratch.kernel;
    makeKernel(sigma, kernel);
    const int reach = int(kernel.size() / 2);
    const int taps = int(kernel.size());

    std::vector<Pixel>& horizontal = scratch.horizontal;
    horizontal.resize(image.size());
    std::vector<Pixel>& padded = scratch.paddedRow;
    padded.resize(std::size_t(columns + 2 * reach));
    for (int y = 0; y < rows; ++y) {
        const Pixel* row = image.data() + std::size_t(y) * std::size_t(columns);
        for (int x = -reach; x < columns + reach; ++x)
            padded[std::size_t(x + reach)] = row[std::clamp(x, 0, columns - 1)];
        Pixel* out = horizontal.data() + std::size_t(y) * std::size_t(columns);
        for (int x = 0; x < columns; ++x) {
            Pixel sum = {0, 0, 0, 0};
            const Pixel* window = padded.data() + x;
            for (int t = 0; t < taps; ++t) sum += window[t] * kernel[std::size_t(t)];
            out[x] = sum;
        }
    }
    for (int y = 0; y < rows; ++y) {
        Pixel* out = image.data() + std::size_t(y) * std::size_t(columns);
        std::fill(out, out + columns, Pixel{0, 0, 0, 0});
        for (int t = 0; t < taps; ++t) {
            const Pixel* row =
                horizontal.data() + std::size_t(std::clamp(y + t - reach, 0, rows - 1)) * std::size_t(columns);
            const float weight = kernel[std::size_t(t)];
            for (int x = 0; x < columns; ++x) out[x] += row[x] * weight;
        }
    }
}

std::uint8_t toByte(float value) {
    return std::uint8_t(std::clamp(int(value + 0.5f), 0, 255));
}

}  // namespace

QImage blurWallpaper(const QImage& picture, double radius) {
    if (picture.isNull())
        return {};
    if (!(radius > 0))
        return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = picture.width();
    const int height = picture.height();

    // Growing by 3r on each side and blurring with r equals blurring the picture itself with
    // r / growth (edges clamped) and reading it zoomed in by the growth around its centre.
    const double growth = (width + 6 * radius) / width;
    const double pictureSigma = radius / growth;
    const int longSide = std::max(width, height);
    const int smallestFactor = (longSide + kMaxWorkingSide - 1) / kMaxWorkingSide;
    const int factor = std::clamp(std::max(int(pictureSigma / kReducedSigma), smallestFactor), 1, kMaxReduction);
    const int columns = (width + factor - 1) / factor;
    const int rows = (height + factor - 1) / factor;

    std::vector<Pixel>& reduced = scratch.reduced;
    reduce(picture, factor, columns, rows, reduced);
    // The block average already blurs by a box of `factor` (variance factor² / 12).
    const double boxVariance = factor > 1 ? factor * factor / 12.0 : 0.0;
    const double reducedSigma = std::sqrt(std::max(0.0, pictureSigma * pictureSigma - boxVariance)) / factor;
    gaussian(reduced, columns, rows, reducedSigma);

    // The result at the reduction's scale, its aspect as close to the picture's as whole pixels
    // allow; each of its pixels samples the blurred copy where the zoomed-in crop puts it.
    const int outWidth = std::max(1, int(std::lround(double(width) / factor)));
    const int outHeight = std::max(1, int(std::lround(double(height) / factor)));
    const double offsetX = 3 * radius;
    const double offsetY = height * (growth - 1) / 2;
    auto sourcePosition = [&](int i, int outSize, int size, double offset) {
        const double x = (i + 0.5) * size / outSize;  // in the picture's pixels, after the crop
        const double u = (x + offset) / growth;       // in the picture before growing
        return std::clamp(u / factor - 0.5, 0.0, double(std::max(0, (size + factor - 1) / factor - 1)));
    };
    std::vector<int>& column0 = scratch.sampleColumn;
    std::vector<float>& columnWeight = scratch.sampleColumnWeight;
    column0.resize(std::size_t(outWidth));
    columnWeight.resize(std::size_t(outWidth));
    for (int i = 0; i < outWidth; ++i) {
        const double sx = sourcePosition(i, outWidth, width, offsetX);
        column0[std::size_t(i)] = std::min(int(sx), columns - 1);
        columnWeight[std::size_t(i)] = float(sx - column0[std::size_t(i)]);
    }

    QImage result(outWidth, outHeight, QImage::Format_ARGB32_Premultiplied);
    for (int j = 0; j < outHeight; ++j) {
        const double sy = sourcePosition(j, outHeight, height, offsetY);
        const int y0 = std::min(int(sy), rows - 1);
        const int y1 = std::min(y0 + 1, rows - 1);
        const float wy = float(sy - y0);
        const Pixel* row0 = reduced.data() + std::size_t(y0) * std::size_t(columns);
        const Pixel* row1 = reduced.data() + std::size_t(y1) * std::size_t(columns);
        std::uint8_t* out = result.scanLine(j);
        for (int i = 0; i < outWidth; ++i) {
            const int x0 = column0[std::size_t(i)];
            const int x1 = std::min(x0 + 1, columns - 1);
            const float wx = columnWeight[std::size_t(i)];
            const Pixel top = row0[x0] + (row0[x1] - row0[x0]) * wx;
            const Pixel bottom = row1[x0] + (row1[x1] - row1[x0]) * wx;
            const Pixel value = top + (bottom - top) * wy;
            for (int c = 0; c < 4; ++c) out[4 * i + c] = toByte(value[c]);
        }
    }
    return result;
}

// --- BlurCache ---------------------------------------------------------------------------------

namespace {

// A blurred picture is cached as raw pixels under the identity of the picture it was made from.
constexpr cached_pixels::Magic kMagic = {'T', 'B', 'B', 'L', 'U', 'R', '1', '\n'};
constexpr int kMaxCachedSide = 8192;
constexpr qint64 kMaxCacheFileSize = 64LL * 1024 * 1024;
constexpr qsizetype kKeptPictures = 8;

QString cacheFileName(const QString& identity) {
    return cached_pixels::fileNameFor(identity, QStringLiteral(".blur"));
}

}  // namespace

BlurCache::BlurCache() : folder_(xdg::tilebloomCacheDirectory()) {}

BlurCache::BlurCache(QString folder) : folder_(std::move(folder)) {}

std::optional<QImage> BlurCache::load(const QString& identity) const {
    const safe_file::ReadOutcome file = safe_file::read(folder_ + u'/' + cacheFileName(identity), kMaxCacheFileSize);
    if (!file.ok())
        return std::nullopt;
    const auto picture = cached_pixels::decode(file.bytes, kMagic, identity, kMaxCachedSide);
    if (!picture)
        return std::nullopt;
    return QImage(picture->pixels, picture->width, picture->height, picture->width * 4,
                  QImage::Format_ARGB32_Premultiplied)
        .copy();
}

bool BlurCache::store(const QString& identity, const QImage& blurred) const {
    if (blurred.isNull() || blurred.width() > kMaxCachedSide || blurred.height() > kMaxCachedSide)
        return false;
    const QImage image = blurred.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QByteArray data =
        cached_pixels::encode(kMagic, identity, image.width(), image.height(), image.constBits(), image.bytesPerLine());
    if (!QDir().mkpath(folder_))
        return false;
    if (safe_file::writeAtomically(folder_ + u'/' + cacheFileName(identity), data).has_value())
        return false;
    // Every new desktop picture adds a file; keep the newest few (one per screen and the ones
    // switched between recently) so the folder does not grow for ever.
    const QFileInfoList files = QDir(folder_).entryInfoList({QStringLiteral("*.blur")}, QDir::Files, QDir::Time);
    for (qsizetype i = kKeptPictures; i < files.size(); ++i) {
        if (files[i].fileName() != cacheFileName(identity))
            QFile::remove(files[i].filePath());
    }
    return true;
}

}  // namespace tb::wallpaper
