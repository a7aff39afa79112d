#include "PostalData.h"

#include "Cp949Text.h"
#include "PlatformError.h"

#include <QFile>
#include <QFileInfo>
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

// Messages name the file, never the folder it lives in.
QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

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
            failHere(QStringLiteral("자료 묶음 <DATAPACKET>이 없습니다"));
        if (m_xml.name() != u"DATAPACKET")
            failHere(QStringLiteral("맨 바깥 요소가 <DATAPACKET>이 아니라 <%1>입니다").arg(m_xml.name()));

        bool haveMetadata = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"METADATA") {
                readMetadata();
                haveMetadata = true;
            } else if (m_xml.name() == u"ROWDATA") {
                if (!haveMetadata)
                    failHere(QStringLiteral("<ROWDATA>가 <METADATA>보다 먼저 나옵니다"));
                readRows();
            } else {
                m_xml.skipCurrentElement();
            }
        }
        // Read to the end so that anything broken after the packet shows too.
        while (!m_xml.atEnd())
            m_xml.readNext();
        if (m_xml.hasError())
            failHere(syntaxError());
        if (!haveMetadata)
            failHere(QStringLiteral("<METADATA>가 없습니다"));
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
        throw PlatformError(QStringLiteral("우편번호 파일(%1) %2번째 줄: %3")
                                .arg(fileNameOf(m_path), QString::number(line), what));
    }

    [[noreturn]] void failHere(const QString &what) const
    {
        // A syntax error is the more useful report than what it led to.
        fail(m_xml.lineNumber(), m_xml.hasError() ? syntaxError() : what);
    }

    QString syntaxError() const
    {
        switch (m_xml.error()) {
        case QXmlStreamReader::PrematureEndOfDocumentError: return QStringLiteral("파일이 도중에 끝납니다");
        case QXmlStreamReader::UnexpectedElementError: return QStringLiteral("있을 수 없는 요소가 있습니다");
        default: return QStringLiteral("XML 형식이 올바르지 않습니다");
        }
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
            failHere(syntaxError());

        for (const FieldSpec &field : kFields) {
            const auto it = declared.constFind(QString(field.name));
            if (it == declared.cend())
                failHere(QStringLiteral("<METADATA>에 필드 %1이(가) 없습니다").arg(field.name));
            if (it->type != u"string" || it->width != QString::number(field.width)) {
                fail(it->line, QStringLiteral("필드 %1이(가) fieldtype=\"%2\" WIDTH=\"%3\"(으)로 선언되어 있습니다. "
                                        "너비 %4의 string이어야 합니다")
                                   .arg(field.name, it->type, it->width, QString::number(field.width)));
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
                failHere(QStringLiteral("%1 값 \"%2\"은(는) %3바이트로, 필드의 %4바이트를 넘습니다")
                             .arg(field.name, value, QString::number(bytes), QString::number(field.width)));
            }
            row.*field.member = value.toString();
        }
        // Callers cut the answer at fixed places: the code must be whole.
        if (!isSixDigits(row.pno))
            failHere(QStringLiteral("PNO 값 \"%1\"이(가) 여섯 자리 숫자가 아닙니다").arg(row.pno));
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
    if (!file.open(QIODevice::ReadOnly)) {
        throw PlatformError((file.exists() ? QStringLiteral("우편번호 파일(%1)을 열 수 없습니다.")
                                           : QStringLiteral("우편번호 파일(%1)을 찾을 수 없습니다."))
                                .arg(fileNameOf(path)));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw PlatformError(QStringLiteral("우편번호 파일(%1)을 읽을 수 없습니다.").arg(fileNameOf(path)));
    return PacketReader(path, bytes).read();
}
