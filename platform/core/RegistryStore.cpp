#include "RegistryStore.h"
#include "PlatformError.h"
#include "ProgramFolder.h"
#include "SafeSave.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <optional>

namespace {

struct KeyEntry {
    QStringList path;
    QList<QPair<QString, QString>> values;
};

using Keys = QList<KeyEntry>;

QString joined(const QStringList &path)
{
    return path.join(u'\\');
}

QStringList split(const QString &key)
{
    return key.split(u'\\', Qt::SkipEmptyParts);
}

bool samePath(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

KeyEntry *findKey(Keys &keys, const QStringList &path)
{
    for (KeyEntry &k : keys) {
        if (samePath(k.path, path))
            return &k;
    }
    return nullptr;
}

qsizetype findValue(const KeyEntry &key, const QString &name)
{
    for (qsizetype i = 0; i < key.values.size(); ++i) {
        if (key.values[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The keys in the file; nothing when there is no file yet. An unreadable
// or damaged file gives no answer, so that no change overwrites it.
std::optional<Keys> load(const QString &filePath)
{
    QFile file(filePath);
    if (!file.exists())
        return Keys{};
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    Keys keys;
    const QJsonObject stored = doc.object().value(u"keys").toObject();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        KeyEntry entry{split(it.key()), {}};
        const QJsonObject values = it.value().toObject();
        for (auto v = values.begin(); v != values.end(); ++v)
            entry.values.append({v.key(), v.value().toString()});
        keys.append(entry);
    }
    return keys;
}

bool isReadOnly(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (!info.exists())
        return false;
    // The mode bits alone: what the current user may do says nothing for root.
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return (info.permissions() & anyWrite) == 0;
}

bool save(const QString &filePath, const Keys &keys)
{
    if (isReadOnly(filePath))
        return false;
    QJsonObject stored;
    for (const KeyEntry &k : keys) {
        QJsonObject values;
        for (const auto &v : k.values)
            values.insert(v.first, v.second);
        stored.insert(joined(k.path), values);
    }
    QJsonObject root;
    root.insert(u"keys", stored);
    return SafeSave::writeWhole(filePath, QJsonDocument(root).toJson(QJsonDocument::Indented), SafeSave::kPrivate);
}

// Adds the key and every missing parent; true when something was added.
bool addKey(Keys &keys, const QStringList &path)
{
    bool added = false;
    for (qsizetype n = 1; n <= path.size(); ++n) {
        const QStringList prefix = path.first(n);
        if (!findKey(keys, prefix)) {
            keys.append({prefix, {}});
            added = true;
        }
    }
    return added;
}

} // namespace

QString RegistryStore::defaultPath()
{
    return programFile(QStringLiteral("registry.dat"));
}

RegistryStore::RegistryStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QStringList RegistryStore::resolve(const QString &key) const
{
    if (key.startsWith(u'\\'))
        return split(key);
    return m_current + split(key);
}

bool RegistryStore::openKey(const QString &key, bool canCreate)
{
    const QStringList path = resolve(key);
    if (path.isEmpty()) {
        m_current.clear();
        return true;
    }
    std::optional<Keys> keys = load(m_filePath);
    if (!keys)
        return false;
    if (KeyEntry *found = findKey(*keys, path)) {
        m_current = found->path;
        return true;
    }
    if (!canCreate)
        return false;
    addKey(*keys, path);
    if (!save(m_filePath, *keys))
        return false;
    m_current = findKey(*keys, path)->path;
    return true;
}

void RegistryStore::closeKey()
{
    m_current.clear();
}

QString RegistryStore::currentPath() const
{
    return u'\\' + joined(m_current);
}

bool RegistryStore::keyExists(const QString &key) const
{
    const QStringList path = resolve(key);
    if (path.isEmpty())
        return true;
    std::optional<Keys> keys = load(m_filePath);
    return keys && findKey(*keys, path);
}

bool RegistryStore::valueExists(const QString &name) const
{
    std::optional<Keys> keys = load(m_filePath);
    if (!keys)
        return false;
    const KeyEntry *key = findKey(*keys, m_current);
    return key && findValue(*key, name) >= 0;
}

QString RegistryStore::readString(const QString &name) const
{
    std::optional<Keys> keys = load(m_filePath);
    if (!keys)
        return {};
    const KeyEntry *key = findKey(*keys, m_current);
    if (!key)
        return {};
    const qsizetype at = findValue(*key, name);
    return at >= 0 ? key->values[at].second : QString();
}

void RegistryStore::writeString(const QString &name, const QString &value)
{
    std::optional<Keys> keys = load(m_filePath);
    if (keys) {
        addKey(*keys, m_current);
        KeyEntry *key = findKey(*keys, m_current);
        if (!key) { // the root
            keys->append({m_current, {}});
            key = &keys->last();
        }
        const qsizetype at = findValue(*key, name);
        if (at >= 0)
            key->values[at].second = value;
        else
            key->values.append({name, value});
        if (save(m_filePath, *keys))
            return;
    }
    throw PlatformError(QStringLiteral("Failed to set data for '%1'").arg(name));
}

bool RegistryStore::deleteValue(const QString &name)
{
    std::optional<Keys> keys = load(m_filePath);
    if (!keys)
        return false;
    KeyEntry *key = findKey(*keys, m_current);
    if (!key)
        return false;
    const qsizetype at = findValue(*key, name);
    if (at < 0)
        return false;
    key->values.removeAt(at);
    return save(m_filePath, *keys);
}
