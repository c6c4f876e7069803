/*
 * Keeps the user's assets in a JSON file, by default assets.json in the application data
 * directory. The constructor loads the file once into m_assets, keyed by ID, and find() answers
 * from that map. save() writes the whole map plus the given asset back to disk and updates the map
 * only after the write has committed. Enums are stored as string keys through the Name tables, so
 * the file does not depend on enum numbering. A file that is too large or cannot be parsed is
 * ignored at load and moved aside as a .damaged copy before the first save would overwrite it.
 */
#include "assetstore.h"

#include "irmeterlogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace {

// Pairs an enum value with the key that stands for it in the file.
template <typename E> struct Name
{
    E value;
    const char *key;
};

// The first entry of each table is the value used for a missing or unknown key.
constexpr Name<AssetInfo::Type> TypeNames[] = {
    {AssetInfo::Type::Other, "other"},
    {AssetInfo::Type::WindingBefore1970, "winding-before-1970"},
    {AssetInfo::Type::WindingAfter1970, "winding-after-1970"},
    {AssetInfo::Type::RandomWound, "random-wound"},
    {AssetInfo::Type::Cable, "cable"},
    {AssetInfo::Type::Transformer, "transformer"},
};

// None has an empty key: it is written as "" and read back as None, and keysOf() and findKey()
// leave it out.
constexpr Name<AssetInfo::ThermalClass> ClassNames[] = {
    {AssetInfo::ThermalClass::None, ""}, {AssetInfo::ThermalClass::A, "A"},
    {AssetInfo::ThermalClass::B, "B"},   {AssetInfo::ThermalClass::F, "F"},
    {AssetInfo::ThermalClass::H, "H"},
};

// Returns an empty string for a value that is not in the table.
template <typename E, size_t N> QString keyOf(E value, const Name<E> (&names)[N])
{
    for (const auto &n : names) {
        if (n.value == value)
            return QString::fromLatin1(n.key);
    }
    return QString();
}

// A missing, unknown or non-string value falls back to names[0]. Only a value that is present gets
// logged. A non-string value becomes an empty string, so for the class table it matches None's
// empty key and is accepted without a warning.
template <typename E, size_t N>
E valueOf(const QJsonValue &json, const Name<E> (&names)[N], const QString &where)
{
    const QString key = json.toString();
    for (const auto &n : names) {
        if (key == QLatin1String(n.key))
            return n.value;
    }
    if (!json.isUndefined())
        qCWarning(irmSettings).noquote()
            << "assets: unknown value" << json.toVariant().toString() << "of" << where << "ignored";
    return names[0].value;
}

template <typename E, size_t N> QStringList keysOf(const Name<E> (&names)[N])
{
    QStringList keys;
    for (const auto &n : names) {
        if (*n.key)
            keys << QString::fromLatin1(n.key);
    }
    return keys;
}

template <typename E, size_t N>
std::optional<E> findKey(const QString &key, const Name<E> (&names)[N])
{
    for (const auto &n : names) {
        if (*n.key && key == QLatin1String(n.key))
            return n.value;
    }
    return std::nullopt;
}

// Absent and null both mean no value. A string, a bool or a non-finite number is logged and also
// treated as absent.
std::optional<double> numberOf(const QJsonObject &o, const QString &key, const QString &id)
{
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble() || !std::isfinite(v.toDouble())) {
        qCWarning(irmSettings).noquote() << "assets:" << key << "of" << id << "is not a number";
        return std::nullopt;
    }
    return v.toDouble();
}

// An empty optional is written as JSON null, which numberOf() reads back as empty.
QJsonValue jsonOf(const std::optional<double> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

QString AssetStore::defaultFileName()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("assets.json"));
}

AssetStore::AssetStore(const QString &fileName) : m_fileName(fileName)
{
    load();
}

void AssetStore::load()
{
    QFile file(m_fileName);
    // A missing file means an empty store, not a damaged one. An unreadable file is only logged,
    // so a later save replaces it without keeping a copy.
    if (!file.exists())
        return;
    if (file.size() > MaxFileSize) {
        qCWarning(irmSettings).noquote()
            << "assets:" << m_fileName << "is larger than" << MaxFileSize << "bytes; ignored";
        m_keepDamaged = true;
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(irmSettings).noquote()
            << "assets: cannot read" << m_fileName << ":" << file.errorString();
        return;
    }
    QJsonParseError error{};
    // Reads at most MaxFileSize bytes, in line with the size check above.
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(MaxFileSize), &error);
    const QJsonObject assets = doc.object().value(QStringLiteral("assets")).toObject();
    // A parse error or a top-level value that is not an object marks the file damaged. A valid
    // object without an "assets" object simply loads nothing.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        qCWarning(irmSettings).noquote()
            << "assets:" << m_fileName << "is damaged (" << error.errorString() << "); ignored";
        m_keepDamaged = true;
        return;
    }
    for (auto it = assets.begin(); it != assets.end(); ++it) {
        // Entries with an empty ID or a non-object value are skipped without a message.
        if (it.key().isEmpty() || !it.value().isObject())
            continue;
        const QJsonObject o = it.value().toObject();
        AssetInfo a;
        a.id = it.key();
        a.description = o.value(QStringLiteral("description")).toString();
        a.location = o.value(QStringLiteral("location")).toString();
        a.operatorName = o.value(QStringLiteral("operator")).toString();
        a.ambientTemperature = numberOf(o, QStringLiteral("ambientTemperature"), a.id);
        a.humidity = numberOf(o, QStringLiteral("humidity"), a.id);
        a.windingTemperature = numberOf(o, QStringLiteral("windingTemperature"), a.id);
        a.ratedKilovolts = numberOf(o, QStringLiteral("ratedKilovolts"), a.id);
        a.minimumMegohms = numberOf(o, QStringLiteral("minimumMegohms"), a.id);
        a.type = valueOf(o.value(QStringLiteral("type")), TypeNames, a.id);
        a.thermalClass = valueOf(o.value(QStringLiteral("thermalClass")), ClassNames, a.id);
        m_assets.insert(a.id, a);
    }
    // lastUsed is taken as it stands, even when it names no loaded asset.
    m_lastId = doc.object().value(QStringLiteral("lastUsed")).toString();
}

std::optional<AssetInfo> AssetStore::find(const QString &id) const
{
    const auto it = m_assets.constFind(id);
    if (it == m_assets.constEnd())
        return std::nullopt;
    return *it;
}

bool AssetStore::save(const AssetInfo &asset)
{
    // The JSON is built from a copy of the map, so a failed write leaves m_assets and m_lastId
    // unchanged. An asset with an existing ID replaces the earlier entry.
    m_error.clear();
    // An ID of only spaces is refused, but a non-blank ID is stored untrimmed.
    if (asset.id.trimmed().isEmpty()) {
        m_error = QStringLiteral("an asset needs an ID to be remembered");
        return false;
    }
    QJsonObject assets;
    QMap<QString, AssetInfo> next = m_assets;
    next.insert(asset.id, asset);
    for (const AssetInfo &a : std::as_const(next)) {
        assets.insert(
            a.id, QJsonObject{{QStringLiteral("description"), a.description},
                              {QStringLiteral("location"), a.location},
                              {QStringLiteral("operator"), a.operatorName},
                              {QStringLiteral("ambientTemperature"), jsonOf(a.ambientTemperature)},
                              {QStringLiteral("humidity"), jsonOf(a.humidity)},
                              {QStringLiteral("windingTemperature"), jsonOf(a.windingTemperature)},
                              {QStringLiteral("ratedKilovolts"), jsonOf(a.ratedKilovolts)},
                              {QStringLiteral("minimumMegohms"), jsonOf(a.minimumMegohms)},
                              {QStringLiteral("type"), keyOf(a.type, TypeNames)},
                              {QStringLiteral("thermalClass"), keyOf(a.thermalClass, ClassNames)}});
    }
    const QJsonObject root{{QStringLiteral("assets"), assets},
                           {QStringLiteral("lastUsed"), asset.id}};

    // The result of mkpath is not checked here; a missing directory shows up as an open error
    // below.
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    // The damaged file is moved aside once, before it would be overwritten, after removing any
    // older .damaged copy. If the rename fails, nothing is written and the flag stays set, so the
    // next save tries again.
    if (m_keepDamaged) {
        const QString kept = m_fileName + QStringLiteral(".damaged");
        QFile::remove(kept);
        if (!QFile::rename(m_fileName, kept)) {
            m_error = QStringLiteral("cannot keep the damaged %1 as %2").arg(m_fileName, kept);
            qCWarning(irmSettings).noquote() << "assets:" << m_error;
            return false;
        }
        qCWarning(irmSettings).noquote() << "assets: damaged file kept as" << kept;
        m_keepDamaged = false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the old file in place.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(root).toJson()) < 0 ||
        !file.commit()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_fileName, file.errorString());
        qCWarning(irmSettings).noquote() << "assets:" << m_error;
        return false;
    }
    m_assets = next;
    m_lastId = asset.id;
    return true;
}

// Key lists for the user interface; keysOf() leaves out the None class's empty key.
QStringList AssetStore::typeKeys()
{
    return keysOf(TypeNames);
}

// Unlike the file loader, an unknown key gives an empty result here instead of the table's first
// entry.
std::optional<AssetInfo::Type> AssetStore::typeOfKey(const QString &key)
{
    return findKey(key, TypeNames);
}

QStringList AssetStore::classKeys()
{
    return keysOf(ClassNames);
}

std::optional<AssetInfo::ThermalClass> AssetStore::classOfKey(const QString &key)
{
    return findKey(key, ClassNames);
}
