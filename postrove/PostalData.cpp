#include "PostalData.h"

#include "Cp949Text.h"
#include "PlatformError.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <array>

QString postNo(QStringView pno)
{
    QString result;
    result.reserve(7);
    result += pno.left(3);
    result += u'-';
    result += pno.mid(3, 3);
    return result;
}

QString pickText(const PostalRow &row)
{
    return postNo(row.pno) + row.paddr;
}

namespace {

struct FieldSpec {
    QLatin1StringView name;
    int width;
    QString PostalRow::*member;
};

const std::array<FieldSpec, 4> kFields{{
    {QLatin1StringView("PNO"), 6, &PostalRow::pno},
    {QLatin1StringView("PDONG"), 30, &PostalRow::pdong},
    {QLatin1StringView("PADDR"), 60, &PostalRow::paddr},
    {QLatin1StringView("DDD"), 4, &PostalRow::ddd},
}};

bool isSixDigits(QStringView text)
{
    if (text.size() != 6)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

class PacketReader
{
public:
    PacketReader(const QString &path, const QByteArray &bytes)
        : m_path(path)
        , m_xml(bytes)
    {
    }

    QList<PostalRow> read()
    {
        if (!m_xml.readNextStartElement())
            failHere(QStringLiteral("the file holds no data packet"));
        if (m_xml.name() != u"DATAPACKET")
            failHere(QStringLiteral("the root element is <%1>, not <DATAPACKET>").arg(m_xml.name()));

        bool haveMetadata = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"METADATA") {
                readMetadata();
                haveMetadata = true;
            } else if (m_xml.name() == u"ROWDATA") {
                if (!haveMetadata)
                    failHere(QStringLiteral("<ROWDATA> comes before <METADATA>"));
                readRows();
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // Read to the end so that anything broken after the packet shows too.
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            failHere(m_xml.errorString());
        if (!haveMetadata)
            failHere(QStringLiteral("the data packet has no <METADATA>"));
        return std::move(m_rows);
    }

private:
    struct Declared {
        QString type;
        QString width;
        qint64 line = 0;
    };

    [[noreturn]] void fail(qint64 line, const QString &what) const
    {
        throw PlatformError(QStringLiteral("%1, line %2: %3").arg(m_path).arg(line).arg(what));
    }

    [[noreturn]] void failHere(const QString &what) const
    {
        // A syntax error is the more useful report than what it led to.
        fail(m_xml.lineNumber(), m_xml.hasError() ? m_xml.errorString() : what);
    }

    void readMetadata()
    {
        QHash<QString, Declared> declared;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"FIELDS") {
                m_xml.skipCurrentElement();
                continue;
            }
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == u"FIELD") {
                    const QXmlStreamAttributes a = m_xml.attributes();
                    declared.insert(a.value(QLatin1StringView("attrname")).toString(),
                                    {a.value(QLatin1StringView("fieldtype")).toString(),
                                     a.value(QLatin1StringView("WIDTH")).toString(),
                                     m_xml.lineNumber()});
                }
                m_xml.skipCurrentElement();
            }
        }
        if (m_xml.hasError())
            failHere(m_xml.errorString());

        for (const FieldSpec &field : kFields) {
            const auto it = declared.constFind(QString(field.name));
            if (it == declared.cend())
                failHere(QStringLiteral("the field %1 is missing from <METADATA>").arg(field.name));
            if (it->type != u"string" || it->width != QString::number(field.width)) {
                fail(it->line, QStringLiteral("the field %1 is declared as fieldtype=\"%2\" WIDTH=\"%3\"; "
                                              "it must be a string of width %4")
                                   .arg(field.name, it->type, it->width)
                                   .arg(field.width));
            }
        }
    }

    void readRows()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"ROW")
                m_rows.append(readRow());
            m_xml.skipCurrentElement();
        }
    }

    PostalRow readRow()
    {
        const QXmlStreamAttributes attributes = m_xml.attributes();
        PostalRow row;
        for (const FieldSpec &field : kFields) {
            const QStringView value = attributes.value(field.name);
            const int bytes = cp949::width(value);
            if (bytes > field.width) {
                failHere(QStringLiteral("%1 \"%2\" is %3 bytes wide; the field holds %4")
                             .arg(field.name, value)
                             .arg(bytes)
                             .arg(field.width));
            }
            row.*field.member = value.toString();
        }
        // Callers cut the answer at fixed places: the code must be whole.
        if (!isSixDigits(row.pno))
            failHere(QStringLiteral("PNO \"%1\" is not six digits").arg(row.pno));
        return row;
    }

    QString m_path;
    QXmlStreamReader m_xml;
    QList<PostalRow> m_rows;
};

} // namespace

QList<PostalRow> readPostalFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return PacketReader(path, bytes).read();
}
