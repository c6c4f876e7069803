#ifndef ASSETSTORE_H
#define ASSETSTORE_H

#include "assetinfo.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Remembers the asset fields per asset ID in a JSON file of its own
// ("assets.json" in the application's data folder; options.ini is not
// touched). The whole file is read at construction and rewritten through a
// QSaveFile at every save.
//
// Bad files lose nothing: a file over MaxFileSize, unreadable or not valid
// JSON is logged and ignored, and the first save afterwards keeps it beside
// the new one as "<name>.damaged". Fields of a wrong kind are logged and
// left empty.
//
// Used on the GUI thread; not shared between threads.
class AssetStore
{
public:
    static constexpr qint64 MaxFileSize = 1024 * 1024;

    explicit AssetStore(const QString &fileName = defaultFileName());
    [[nodiscard]] static QString defaultFileName();

    [[nodiscard]] std::optional<AssetInfo> find(const QString &id) const;
    // Known IDs in alphabetical order.
    [[nodiscard]] QStringList ids() const { return m_assets.keys(); }
    // The asset saved last, for the next session.
    [[nodiscard]] std::optional<AssetInfo> lastUsed() const { return find(m_lastId); }
    // Remembers `asset` under its ID (an empty ID is refused) and writes the file.
    [[nodiscard]] bool save(const AssetInfo &asset);
    QString errorString() const { return m_error; }
    QString fileName() const { return m_fileName; }

    // The names the file gives asset types and thermal classes, in table
    // order (the classes without the empty "not stated"), and back.
    [[nodiscard]] static QStringList typeKeys();
    [[nodiscard]] static std::optional<AssetInfo::Type> typeOfKey(const QString &key);
    [[nodiscard]] static QStringList classKeys();
    [[nodiscard]] static std::optional<AssetInfo::ThermalClass> classOfKey(const QString &key);

private:
    void load();

    QString m_fileName;
    QMap<QString, AssetInfo> m_assets;
    QString m_lastId;
    bool m_keepDamaged = false;
    QString m_error;
};

#endif // ASSETSTORE_H
