// Fuzzes the legacy launcher database import with arbitrary database file bytes: the import
// gives a layout or a one-line error, never a crash, and every imported layout can be written
// to the layout file and read back unchanged.
#include "model/LayoutFileCodec.h"
#include "model/LegacyDatabaseImporter.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const QString path = QDir::tempPath() + QStringLiteral("/tilebloom-fuzz-legacy-%1.db").arg(::getpid());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    }
    const auto outcome = tb::LegacyDatabaseImporter::importDatabase(path);
    if (const auto* error = std::get_if<tb::MigrationError>(&outcome)) {
        if (error->message.isEmpty() || error->message.contains(QLatin1Char('\n'))) {
            std::abort();
        }
        return 0;
    }
    const auto& layout = std::get<tb::RudidiveItem::List>(outcome);
    const auto again = tb::LayoutFileCodec::decode(tb::LayoutFileCodec::encode(layout));
    if (!again || again.value() != layout) {
        std::abort();
    }
    return 0;
}
