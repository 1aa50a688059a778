// Peak memory of reading the preferences store: stores refused for their size, stores at
// the limits the reader admits, and the program's own store at its largest. Each store is
// written to a scratch folder and read by a fresh copy of this program, which reports its
// peak resident size (VmHWM) before and after the read.
//
//   bench_store_peak            runs every case and prints a table
//   bench_store_peak --read D   reads the standard store under config folder D (internal)

#include "core/HeapReuse.h"
#include "core/SavedAdjustment.h"
#include "core/Tables.h"
#include "looks/Look.h"
#include "looks/LookBook.h"
#include "platform/qt/Defaults.h"
#include "platform/qt/PropertyList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>
#include <cstdio>
#include <functional>

namespace {

qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
    return -1;
}

int readStore(const QString& config)
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const qint64 before = peakKiB();
    const Defaults store = Defaults::standard();
    const std::size_t keys = store.keys().size();
    // What a start decodes from the store: the session memory and the looks.
    const std::size_t displays = SavedAdjustment::decodeMemory(store.dataForKey(QStringLiteral("lastAdjustments"))).size();
    const auto looks = Look::decodeList(store.dataForKey(LookBook::key));
    std::printf("%lld %lld %zu %zu %zu\n", (long long)before, (long long)peakKiB(), keys, displays,
                looks ? looks->size() : std::size_t(0));
    return 0;
}

QByteArray xmlWith(const QByteArray& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + inner + "</dict></plist>\n";
}

QByteArray xmlData(qsizetype payload)
{
    return xmlWith("<key>big</key><data>" + QByteArray(payload, 'q').toBase64() + "</data>");
}

QByteArray binary(const PlistValue& root) { return PropertyList::encodeBinary(root).value(); }

// A binary list of `count` reals under one key, written as the reader's limits allow or,
// beyond them, as the same layout the writer uses.
QByteArray manyValues(quint64 count)
{
    if (count < PropertyList::maxNodes) {
        PlistValue::Array reals(count, PlistValue(0.5));
        return binary(PlistValue::Dictionary{{QStringLiteral("many"), PlistValue(std::move(reals))}});
    }
    // Beyond the limits no encoder here writes it: a hand-made file of the same shape.
    const quint64 objects = count + 3;
    QByteArray out("bplist00");
    std::vector<quint32> offsets;
    offsets.push_back(quint32(out.size()));
    out += QByteArray("\xD1\x00\x00\x00\x01\x00\x00\x00\x02", 9); // dict {1: 2}, 4-byte refs
    offsets.push_back(quint32(out.size()));
    out += "\x54many";
    offsets.push_back(quint32(out.size()));
    out += "\xAF\x12";
    const quint32 n = qToBigEndian(quint32(count));
    out += QByteArray(reinterpret_cast<const char*>(&n), 4);
    for (quint64 i = 0; i < count; ++i) {
        const quint32 ref = qToBigEndian(quint32(3 + i));
        out += QByteArray(reinterpret_cast<const char*>(&ref), 4);
    }
    for (quint64 i = 0; i < count; ++i) {
        offsets.push_back(quint32(out.size()));
        out += QByteArray("\x23\x3F\xE0\x00\x00\x00\x00\x00\x00", 9);
    }
    const quint64 table = quint64(out.size());
    for (const quint32 o : offsets) {
        const quint32 be = qToBigEndian(o);
        out += QByteArray(reinterpret_cast<const char*>(&be), 4);
    }
    QByteArray trailer(32, '\0');
    trailer[6] = 4;
    trailer[7] = 4;
    qToBigEndian(objects, trailer.data() + 8);
    qToBigEndian(quint64(0), trailer.data() + 16);
    qToBigEndian(table, trailer.data() + 24);
    return out + trailer;
}

// The program's own store: the session memory of `displays` displays with 4096-entry
// curves and their retained bases, `lookCount` looks, and the settings.
QByteArray programStore(int displays, int lookCount)
{
    std::map<QString, SavedAdjustment> memory;
    std::vector<double> values = neutral;
    values[6] = 35;
    for (int d = 0; d < displays; ++d) {
        Curve base;
        for (int c = 0; c < 3; ++c) {
            std::vector<float> table(4096);
            for (int i = 0; i < 4096; ++i) table[size_t(i)] = float(i) / 4095.0f * (1.0f - 0.01f * float(c));
            base.rgb.push_back(std::move(table));
        }
        memory[QStringLiteral("display-token-%1").arg(d)] = SavedAdjustment{values, 1.2, QUuid::createUuid(), base};
    }
    std::vector<Look> looks;
    for (int i = 0; i < lookCount; ++i) {
        Look look;
        look.name = QStringLiteral("프리셋 %1").arg(i);
        look.values = values;
        if (i % 3 == 1)
            look.parts = std::vector<ProfilePart>{{QStringLiteral("display-token-0"), QStringLiteral("모니터 A"), values, 1},
                                                  {QStringLiteral("display-token-1"), QStringLiteral("모니터 B"), neutral, 1.1}};
        looks.push_back(std::move(look));
    }
    return binary(PlistValue::Dictionary{{QStringLiteral("lastAdjustments"), *SavedAdjustment::encodeMemory(memory)},
                                         {LookBook::key, *Look::encodeList(looks)},
                                         {QStringLiteral("resumeLast"), true},
                                         {QStringLiteral("restoreOriginal"), false}});
}

struct Case {
    const char* what;
    std::function<QByteArray()> make;
};

} // namespace

int main(int argc, char** argv)
{
    keepStoreBuffersForReuse(); // as the program's start does
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QStringLiteral("--read")) return readStore(args[2]);

    const qint64 limit = Defaults::maxFileBytes;
    const std::vector<Case> cases = {
        {"refused: XML, one 45 MB <data> (60 MB file)", [] { return xmlData(45 << 20); }},
        {"refused: binary, 2 M values", [] { return manyValues(quint64(2) << 20); }},
        {"admitted: binary, data at the payload limit", [&] { return binary(PlistValue::Dictionary{{"big", QByteArray(limit - 128, 'q')}}); }},
        {"admitted: XML, one <data> filling the file limit", [&] { return xmlData((limit - 256) / 4 * 3); }},
        {"refused: binary, values at the general node limit", [] { return manyValues(PropertyList::maxNodes - 3); }},
        {"admitted: binary, values at the store's node limit", [] { return manyValues(Defaults::fileLimits.nodes - 3); }},
        {"admitted: XML, values at the store's node limit", [] {
             return xmlWith("<key>many</key><array>" + QByteArray("<real>0.5</real>").repeated(qsizetype(Defaults::fileLimits.nodes - 3)) + "</array>");
         }},
        {"program's largest: 16 displays' memory, 1000 looks", [] { return programStore(16, 1000); }},
        {"admitted: 42 displays' memory (its node limit), 1000 looks", [] { return programStore(42, 1000); }},
    };
    std::printf("%-52s %12s %12s %12s %8s\n", "store", "file bytes", "peak KiB", "read KiB", "x file");
    for (const Case& c : cases) {
        QTemporaryDir config;
        QDir().mkpath(config.path() + QStringLiteral("/Quorvel"));
        qint64 size = 0;
        {
            const QByteArray bytes = c.make();
            size = bytes.size();
            QFile f(config.path() + QStringLiteral("/Quorvel/Quorvel.plist"));
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != size) return 1;
        }
        QProcess reader;
        reader.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read"), config.path()});
        if (!reader.waitForFinished(600000)) return 1;
        const QList<QByteArray> out = reader.readAllStandardOutput().trimmed().split(' ');
        if (out.size() != 5) return 1;
        const qint64 before = out[0].toLongLong();
        const qint64 peak = out[1].toLongLong();
        std::printf("%-52s %12lld %12lld %12lld %8.2f   (keys %s, displays %s, looks %s)\n", c.what, (long long)size,
                    (long long)peak, (long long)(peak - before), double(peak - before) * 1024.0 / double(size),
                    out[2].constData(), out[3].constData(), out[4].constData());
    }
    return 0;
}
