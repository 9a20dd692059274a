#include "imaging/IconStore.h"

#include "imaging/IconDiskCache.h"
#include "imaging/IconRendering.h"
#include "imaging/IconTheme.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <deque>
#include <list>
#include <mutex>

namespace tb {

namespace {

// Least recently used images by key. Not locked itself: the store's mutex guards it.
class LruCache {
public:
    explicit LruCache(int limit) : limit_(std::max(1, limit)) {}

    bool contains(const QString& key) const { return index_.contains(key); }

    std::optional<QImage> get(const QString& key) {
        const auto found = index_.constFind(key);
        if (found == index_.cend())
            return std::nullopt;
        entries_.splice(entries_.begin(), entries_, *found);
        return entries_.front().second;
    }

    void put(const QString& key, const QImage& image) {
        if (const auto found = index_.constFind(key); found != index_.cend()) {
            (*found)->second = image;
            entries_.splice(entries_.begin(), entries_, *found);
            return;
        }
        entries_.emplace_front(key, image);
        index_.insert(key, entries_.begin());
        while (int(entries_.size()) > limit_) {
            index_.remove(entries_.back().first);
            entries_.pop_back();
        }
    }

private:
    using Entries = std::list<std::pair<QString, QImage>>;
    int limit_;
    Entries entries_;
    QHash<QString, Entries::iterator> index_;
};

// Loads run on a few threads of their own, so icons never wait behind other pool work and
// never take every core from the window.
constexpr int kMaxLoadThreads = 3;

}  // namespace

// One icon to load.
struct IconLoad {
    QString source;
    int pixelSize = 0;
    QString key;
    bool keepOnDisk = false;  // asked for the screen, not preloaded in the background
};

// What the workers share with the store. Held by shared pointer so a worker finishing after the
// store is gone still has somewhere to put its result.
struct IconStoreShared {
    const IconStore::Options options;
    std::unique_ptr<IconDiskCache> diskCache;  // none without a folder
    std::mutex mutex;
    // Guarded by `mutex`:
    std::shared_ptr<const IconTheme> theme;  // replaced whole when the folders are read again
    LruCache cache;
    QSet<QString> genericKeys;                    // cached keys whose source did not render
    QHash<QString, IconStore::Priority> pending;  // queued or rendering
    // Loads not started yet. A worker takes the newest visible one first (the page just shown
    // matters more than the one before), then background ones in order.
    std::deque<IconLoad> visibleQueue;
    std::deque<IconLoad> backgroundQueue;
    int runningWorkers = 0;
    IconStore* store = nullptr;  // null once the store is being destroyed

    explicit IconStoreShared(const IconStore::Options& storeOptions)
        : options(storeOptions),
          theme(std::make_shared<IconTheme>(options.themeName, options.searchPaths)),
          cache(options.cacheLimit) {
        if (!options.diskCacheFolder.isEmpty())
            diskCache = std::make_unique<IconDiskCache>(options.diskCacheFolder);
    }

    std::shared_ptr<const IconTheme> currentTheme() {
        std::lock_guard lock(mutex);
        return theme;
    }

    QImage genericIcon(int pixelSize) {
        const QString genericKey = IconStore::key(QString(), pixelSize);
        {
            std::lock_guard lock(mutex);
            if (auto cached = cache.get(genericKey))
                return *cached;
        }
        QImage image = icon_rendering::drawGenericApplicationIcon(pixelSize);
        std::lock_guard lock(mutex);
        cache.put(genericKey, image);
        return image;
    }

    // The icon of a source, or none when it does not resolve or decode: from the disk cache
    // when it holds the file's current rendering, else rendered (and kept there when asked).
    std::optional<QImage> render(const QString& nameOrPath, int pixelSize, bool keepOnDisk) {
        const std::optional<QString> file = QDir::isAbsolutePath(nameOrPath)
                                                ? std::optional<QString>(nameOrPath)
                                                : currentTheme()->find(nameOrPath, pixelSize);
        if (!file)
            return std::nullopt;
        if (diskCache) {
            if (std::optional<QImage> kept = diskCache->load(*file, pixelSize))
                return kept;
        }
        QImage image = icon_rendering::renderFile(*file, pixelSize);
        if (image.isNull())
            return std::nullopt;
        if (diskCache && keepOnDisk)
            diskCache->store(*file, pixelSize, image);
        return image;
    }

    // Renders a source and caches it (the generic icon when it does not render).
    QImage renderAndStore(const QString& nameOrPath, int pixelSize, const QString& key, bool keepOnDisk) {
        std::optional<QImage> image = render(nameOrPath, pixelSize, keepOnDisk);
        const QImage result = image ? *image : genericIcon(pixelSize);
        std::lock_guard lock(mutex);
        cache.put(key, result);
        if (image) {
            genericKeys.remove(key);
        } else if (!nameOrPath.isEmpty()) {
            genericKeys.insert(key);
        }
        return result;
    }

    // Called with `mutex` held.
    std::optional<IconLoad> takeNext() {
        if (!visibleQueue.empty()) {
            IconLoad load = std::move(visibleQueue.back());
            visibleQueue.pop_back();
            return load;
        }
        if (!backgroundQueue.empty()) {
            IconLoad load = std::move(backgroundQueue.front());
            backgroundQueue.pop_front();
            return load;
        }
        return std::nullopt;
    }

    // A worker: loads until both queues are empty.
    static void work(const std::shared_ptr<IconStoreShared>& state) {
        std::unique_lock lock(state->mutex);
        while (std::optional<IconLoad> load = state->takeNext()) {
            lock.unlock();
            state->renderAndStore(load->source, load->pixelSize, load->key, load->keepOnDisk);
            lock.lock();
            state->pending.remove(load->key);
            // Posted under the lock the destructor takes, so the store cannot be half gone here;
            // events posted to it and not yet delivered die with it.
            if (state->store != nullptr) {
                QMetaObject::invokeMethod(
                    state->store, [store = state->store, key = load->key] { Q_EMIT store->iconReady(key); },
                    Qt::QueuedConnection);
            }
        }
        --state->runningWorkers;
    }
};

struct IconStore::Impl {
    std::shared_ptr<IconStoreShared> shared;
    QThreadPool pool;

    // `evenIfCached`: render again although the key is cached (after the folders changed).
    void startLoad(const QString& nameOrPath, int pixelSize, Priority priority, bool evenIfCached = false) {
        const QString loadKey = key(nameOrPath, pixelSize);
        std::lock_guard lock(shared->mutex);
        if (!evenIfCached && shared->cache.get(loadKey))
            return;
        if (const auto queued = shared->pending.find(loadKey); queued != shared->pending.end()) {
            // Asked for again: a shown icon overtakes the background loads it was queued behind.
            if (priority == Priority::visible && *queued == Priority::background) {
                *queued = Priority::visible;
                promote(loadKey);
            }
            return;
        }
        shared->pending.insert(loadKey, priority);
        (priority == Priority::visible ? shared->visibleQueue : shared->backgroundQueue)
            .push_back({nameOrPath, pixelSize, loadKey, priority == Priority::visible});
        if (shared->runningWorkers < pool.maxThreadCount()) {
            ++shared->runningWorkers;
            pool.start([state = shared] { IconStoreShared::work(state); });
        }
    }

    // Called with the mutex held.
    void promote(const QString& loadKey) {
        auto& background = shared->backgroundQueue;
        const auto found = std::find_if(background.begin(), background.end(),
                                        [&](const IconLoad& load) { return load.key == loadKey; });
        if (found == background.end())
            return;  // already rendering
        found->keepOnDisk = true;
        shared->visibleQueue.push_back(std::move(*found));
        background.erase(found);
    }
};

IconStore::IconStore(Options options, QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>()) {
    impl_->shared = std::make_shared<IconStoreShared>(options);
    impl_->shared->store = this;
    impl_->pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 2, kMaxLoadThreads));
    impl_->pool.setObjectName(QStringLiteral("IconStore"));
    // Listing the theme folders takes some tens of milliseconds; do it before the first icon is
    // asked for rather than in the way of the first page's loads.
    impl_->pool.start([state = impl_->shared] { state->currentTheme()->index(); });
}

IconStore::~IconStore() {
    {
        std::lock_guard lock(impl_->shared->mutex);
        impl_->shared->store = nullptr;
        impl_->shared->visibleQueue.clear();
        impl_->shared->backgroundQueue.clear();
    }
    impl_->pool.waitForDone();
}

QString IconStore::key(const QString& nameOrPath, int pixelSize) {
    return nameOrPath + u'#' + QString::number(pixelSize);
}

std::optional<QImage> IconStore::icon(const QString& nameOrPath, int pixelSize) {
    {
        std::lock_guard lock(impl_->shared->mutex);
        if (auto cached = impl_->shared->cache.get(key(nameOrPath, pixelSize)))
            return cached;
    }
    if (pixelSize <= 0)
        return QImage();
    impl_->startLoad(nameOrPath, pixelSize, Priority::visible);
    return std::nullopt;
}

QImage IconStore::iconNow(const QString& nameOrPath, int pixelSize) {
    if (pixelSize <= 0)
        return {};
    const QString iconKey = key(nameOrPath, pixelSize);
    {
        std::lock_guard lock(impl_->shared->mutex);
        if (auto cached = impl_->shared->cache.get(iconKey))
            return *cached;
    }
    return impl_->shared->renderAndStore(nameOrPath, pixelSize, iconKey, false);
}

void IconStore::warm(const QStringList& namesOrPaths, int pixelSize, Priority priority) {
    if (pixelSize <= 0)
        return;
    for (const QString& source : namesOrPaths) impl_->startLoad(source, pixelSize, priority);
}

void IconStore::reloadThemes() {
    auto fresh = std::make_shared<IconTheme>(impl_->shared->options.themeName, impl_->shared->options.searchPaths);
    QStringList generic;
    {
        std::lock_guard lock(impl_->shared->mutex);
        impl_->shared->theme = fresh;
        for (auto it = impl_->shared->genericKeys.begin(); it != impl_->shared->genericKeys.end();) {
            // Keys the cache has let go of are asked for again anyway.
            if (impl_->shared->cache.contains(*it)) {
                generic << *it;
                ++it;
            } else {
                it = impl_->shared->genericKeys.erase(it);
            }
        }
    }
    impl_->pool.start([fresh] { fresh->index(); });
    for (const QString& genericKey : generic) {
        const qsizetype hash = genericKey.lastIndexOf(u'#');
        impl_->startLoad(genericKey.left(hash), genericKey.mid(hash + 1).toInt(), Priority::background, true);
    }
}

void IconStore::waitForLoads() {
    impl_->pool.waitForDone();
}

QImage IconStore::genericApplicationIcon(int pixelSize) {
    if (pixelSize <= 0)
        return {};
    return impl_->shared->genericIcon(pixelSize);
}

}  // namespace tb
