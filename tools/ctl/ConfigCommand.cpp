// tilebloomctl config: list, read and change the settings.

#include "CtlCommand.h"

#include "base/SystemClock.h"
#include "config/ConfigurationManager.h"
#include "config/SettingsText.h"
#include "platform/FileDefaultsStore.h"
#include "platform/InMemoryDefaultsStore.h"

#include <cstdio>

namespace tb::ctl {
namespace {

// Printed for `config --help` and registered as the command's full help; the rows example holds
// because `set` validates through assignFromText as the settings window does.
const QString kHelp = QStringLiteral(
    "usage: tilebloomctl config list\n"
    "       tilebloomctl config get KEY\n"
    "       tilebloomctl config set KEY VALUE\n"
    "\n"
    "Tilebloom's settings, kept in $XDG_CONFIG_HOME/Tilebloom/defaults.json. A running Tilebloom\n"
    "takes changed values at once.\n"
    "\n"
    "  list           one line per setting: KEY<TAB>VALUE\n"
    "  get KEY        the value alone; KEY is the full key, for example tilebloom.rows\n"
    "  set KEY VALUE  assigns the value, validated as the settings window would\n"
    "                 (tilebloom.rows 12 is stored as 9)\n"
    "\n"
    "Values: true/false for switches, decimal numbers (C locale) for sizes and the threshold,\n"
    "whole numbers for tilebloom.pinchFingerCount and tilebloom.hotCorners (a bit set:\n"
    "top-left 1, top-right 2, bottom-left 4, bottom-right 8). tilebloom.installedDate is\n"
    "read-only.\n");

// The stored settings for the commands that only read: nothing is written, not even a missing
// installation date (which the first start of Tilebloom or the first `config set` records).
class ReadOnlyDefaults final : public DefaultsStore {
public:
    // Passes reads through to the wrapped store. Writes report success without storing anything,
    // and external changes are never observed. A ConfigurationManager built over it can therefore
    // save defaults without touching the file.
    explicit ReadOnlyDefaults(std::shared_ptr<const DefaultsStore> stored) : stored_(std::move(stored)) {}
    QVariant value(const QString& key) const override { return stored_->value(key); }
    QStringList keys() const override { return stored_->keys(); }
    // No error, so the manager treats the write as done.
    std::optional<Error> write(const QVariantMap&, const QVariantMap&) override { return std::nullopt; }
    Subscription observeExternalChanges(std::function<void()>) override { return {}; }

private:
    std::shared_ptr<const DefaultsStore> stored_;
};

// Checks the argument shape before any file is opened. `set` then assigns twice: first on a
// scratch in-memory manager, then on one over the real file.
int runConfig(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        return fail(QStringLiteral("config needs list, get or set (see tilebloomctl config --help)"));
    }
    if (wantsHelp(arguments)) {
        return printHelp(kHelp);
    }
    const QString action = arguments.first();
    const QStringList rest = arguments.mid(1);
    // list takes no argument, get exactly one, set exactly two; `set rows` alone fails here.
    const bool shapeOk = (action == QStringLiteral("list") && rest.size() == 0) ||
                         (action == QStringLiteral("get") && rest.size() == 1) ||
                         (action == QStringLiteral("set") && rest.size() == 2);
    if (!shapeOk) {
        return fail(QStringLiteral("usage: tilebloomctl config list | get KEY | set KEY VALUE"));
    }

    SystemClock clock;
    if (action == QStringLiteral("set")) {
        // Try the value on a scratch copy first, so a refused value writes nothing at all.
        auto scratch = ConfigurationManager::create(std::make_shared<InMemoryDefaultsStore>(), clock);
        // A refused value ends the command here. The scratch manager is discarded either way, so
        // the file is never opened.
        if (const auto error = settings_text::assignFromText(*scratch, rest[0], rest[1])) {
            return fail(error->message);
        }
    }
    // Warnings are held back so that a failed save ends in one error line, not a warning too.
    QStringList warnings;
    // The store reports problems through this callback into `warnings`; they are printed after the
    // outcome is known.
    auto store = std::make_shared<FileDefaultsStore>(FileDefaultsStore::defaultPath(),
                                                     [&warnings](const QString& warning) { warnings.append(warning); });
    // Removes duplicates, then skips any warning whose text equals the failure message, so one
    // problem is not printed both as a warning and as an error.
    auto printWarnings = [&warnings](const std::optional<Error>& failure) {
        warnings.removeDuplicates();
        for (const QString& warning : warnings) {
            if (!failure || warning != failure->message) {
                std::fprintf(stderr, "warning: %s\n", qUtf8Printable(warning));
            }
        }
    };

    if (action != QStringLiteral("set")) {
        // Reading has no failure of its own, so every collected warning is printed before the
        // output.
        printWarnings(std::nullopt);
        auto settings = ConfigurationManager::create(std::make_shared<ReadOnlyDefaults>(store), clock);
        if (action == QStringLiteral("list")) {
            for (const auto& info : ConfigurationManager::keyTable()) {
                // One line per key of keyTable, in table order: KEY, a tab, then the value's text
                // form.
                printLine(info.key + QLatin1Char('\t') + settings_text::valueText(*settings, info.key).value());
            }
            return 0;
        }
        const auto text = settings_text::valueText(*settings, rest[0]);
        // An unknown key has no text form; its error message becomes the error line and exit
        // status 1.
        if (!text) {
            return fail(text.error().message);
        }
        printLine(text.value());
        return 0;
    }
    auto settings = ConfigurationManager::create(store, clock);
    const auto error = settings_text::assignFromText(*settings, rest[0], rest[1]);
    // An assignment error wins. Otherwise the store's last write error decides, so a value that is
    // accepted but not saved still exits with 1.
    const std::optional<Error> failure = error ? error : store->lastWriteError();
    printWarnings(failure);
    if (failure) {
        return fail(failure->message);
    }
    return 0;
}

// Constructed during static initialisation, which adds `config` to the registry before main runs.
const CommandRegistration registration({QStringLiteral("config"), QStringLiteral("list, read and change the settings"),
                                        kHelp, runConfig});

}  // namespace
}  // namespace tb::ctl
