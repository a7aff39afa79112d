#pragma once
// Reads back the first worksheet of an .xlsx file for tests: the cells with
// their resolved formats, merged ranges, column widths, row heights, page
// set-up and margins, straight from the package's XML.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

struct XlsxBorder {
    QString style; // "hair", "thin", ... ; empty when the side has no line
    QString color; // ARGB text such as "FF000000"; empty for automatic
};

struct XlsxFormat {
    bool bold = false;
    QString fontName;
    double fontSize = 0;
    QString fontColor;
    QString fill;           // ARGB of a solid fill; empty for none
    QString numberFormat;   // format code; empty for General
    QString horizontal;     // alignment; empty for general
    QString vertical;
    XlsxBorder left, right, top, bottom;
};

struct XlsxCell {
    QString type;  // "s", "inlineStr", "str", "n" (also for an absent t)
    QString value; // the text, or the number as written
    bool hasValue = false;
    int style = 0;
};

class XlsxSheet
{
public:
    // False when the file is no readable package with a first worksheet.
    bool load(const QString &path)
    {
        int error = 0;
        zip_t *zip = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
        if (!zip)
            return false;
        const QByteArray sheet = entry(zip, "xl/worksheets/sheet1.xml");
        const QByteArray styles = entry(zip, "xl/styles.xml");
        const QByteArray strings = entry(zip, "xl/sharedStrings.xml");
        zip_close(zip);
        if (sheet.isEmpty() || styles.isEmpty())
            return false;
        readStrings(strings);
        readStyles(styles);
        readSheet(sheet);
        return true;
    }

    bool has(const QString &ref) const { return m_cells.contains(ref); }
    XlsxCell cell(const QString &ref) const { return m_cells.value(ref); }
    QString text(const QString &ref) const { return m_cells.value(ref).value; }
    XlsxFormat format(const QString &ref) const { return formatOf(m_cells.value(ref).style); }
    XlsxFormat formatOf(int style) const { return m_formats.value(style); }
    // The rows that hold at least one cell, 1-based.
    QList<int> rows() const { return m_rows; }
    int lastRow() const { return m_rows.isEmpty() ? 0 : m_rows.last(); }

    QStringList mergedRanges() const { return m_merged; }
    // Stored width of a 1-based column; 0 when not set.
    double columnWidth(int column) const { return columnAttr(column).first; }
    // Format of a 1-based column; -1 when none.
    int columnStyle(int column) const { return columnAttr(column).second; }
    double defaultRowHeight() const { return m_defaultRowHeight; }
    double rowHeight(int row) const { return m_rowHeights.value(row, m_defaultRowHeight); }
    bool gridlinesShown() const { return m_gridlinesShown; }
    // Attributes of <pageSetup> (empty when absent) and <pageMargins>.
    QHash<QString, QString> pageSetup() const { return m_pageSetup; }
    QHash<QString, QString> margins() const { return m_margins; }

    // "B12" -> column 2, row 12.
    static int columnOf(const QString &ref)
    {
        int column = 0;
        for (QChar c : ref) {
            if (!c.isUpper())
                break;
            column = column * 26 + (c.unicode() - 'A' + 1);
        }
        return column;
    }
    static QString ref(int column, int row)
    {
        QString letters;
        for (int c = column; c > 0; c = (c - 1) / 26)
            letters.prepend(QChar(u'A' + (c - 1) % 26));
        return letters + QString::number(row);
    }

private:
    static QByteArray entry(zip_t *zip, const char *name)
    {
        zip_stat_t stat;
        if (zip_stat(zip, name, 0, &stat) != 0)
            return {};
        zip_file_t *file = zip_fopen(zip, name, 0);
        if (!file)
            return {};
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        return read == zip_int64_t(stat.size) ? data : QByteArray();
    }

    // The text of an <si> or <is> element, read to its end.
    static QString richText(QXmlStreamReader &xml, const QString &end)
    {
        QString text;
        while (!xml.atEnd() && !(xml.isEndElement() && xml.name() == end)) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"t")
                text += xml.readElementText();
        }
        return text;
    }

    void readStrings(const QByteArray &data)
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si")
                m_strings << richText(xml, QStringLiteral("si"));
        }
    }

    static XlsxBorder side(QXmlStreamReader &xml)
    {
        XlsxBorder b;
        b.style = xml.attributes().value(QLatin1String("style")).toString();
        const QString name = xml.name().toString();
        while (xml.readNext() != QXmlStreamReader::Invalid && !(xml.isEndElement() && xml.name() == name)) {
            if (xml.isStartElement() && xml.name() == u"color")
                b.color = xml.attributes().value(QLatin1String("rgb")).toString();
        }
        return b;
    }

    void readStyles(const QByteArray &data)
    {
        struct Font {
            bool bold = false;
            QString name, color;
            double size = 0;
        };
        QHash<int, QString> numberFormats;
        QList<Font> fonts;
        QList<QString> fills;
        QList<QList<XlsxBorder>> borders;
        QString section;
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QStringView n = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            if (n == u"fonts" || n == u"fills" || n == u"borders" || n == u"cellXfs" || n == u"cellStyleXfs") {
                section = n.toString();
            } else if (n == u"numFmt") {
                numberFormats.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (section == u"fonts" && n == u"font") {
                fonts << Font();
            } else if (section == u"fonts" && n == u"b") {
                fonts.last().bold = true;
            } else if (section == u"fonts" && n == u"sz") {
                fonts.last().size = a.value(QLatin1String("val")).toDouble();
            } else if (section == u"fonts" && n == u"name") {
                fonts.last().name = a.value(QLatin1String("val")).toString();
            } else if (section == u"fonts" && n == u"color") {
                fonts.last().color = a.value(QLatin1String("rgb")).toString();
            } else if (section == u"fills" && n == u"fill") {
                fills << QString();
            } else if (section == u"fills" && n == u"fgColor") {
                fills.last() = a.value(QLatin1String("rgb")).toString();
            } else if (section == u"borders" && n == u"border") {
                borders << QList<XlsxBorder>();
            } else if (section == u"borders" && (n == u"left" || n == u"right" || n == u"top" || n == u"bottom")) {
                borders.last() << side(xml);
            } else if (section == u"cellXfs" && n == u"xf") {
                XlsxFormat f;
                const Font font = fonts.value(a.value(QLatin1String("fontId")).toInt());
                f.bold = font.bold;
                f.fontName = font.name;
                f.fontSize = font.size;
                f.fontColor = font.color;
                f.fill = fills.value(a.value(QLatin1String("fillId")).toInt());
                f.numberFormat = numberFormats.value(a.value(QLatin1String("numFmtId")).toInt());
                const QList<XlsxBorder> b = borders.value(a.value(QLatin1String("borderId")).toInt());
                if (b.size() == 4) {
                    f.left = b[0];
                    f.right = b[1];
                    f.top = b[2];
                    f.bottom = b[3];
                }
                while (xml.readNext() != QXmlStreamReader::Invalid && !(xml.isEndElement() && xml.name() == u"xf")) {
                    if (xml.isStartElement() && xml.name() == u"alignment") {
                        f.horizontal = xml.attributes().value(QLatin1String("horizontal")).toString();
                        f.vertical = xml.attributes().value(QLatin1String("vertical")).toString();
                    }
                }
                m_formats << f;
            }
        }
    }

    void readSheet(const QByteArray &data)
    {
        QXmlStreamReader xml(data);
        int row = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const QStringView n = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            if (n == u"sheetView") {
                m_gridlinesShown = a.value(QLatin1String("showGridLines")) != u"0";
            } else if (n == u"sheetFormatPr") {
                m_defaultRowHeight = a.value(QLatin1String("defaultRowHeight")).toDouble();
            } else if (n == u"col") {
                const QPair<double, int> attr{a.value(QLatin1String("width")).toDouble(),
                                              a.hasAttribute(QLatin1String("style")) ? a.value(QLatin1String("style")).toInt() : -1};
                m_columns.insert(a.value(QLatin1String("min")).toInt(), {a.value(QLatin1String("max")).toInt(), attr});
            } else if (n == u"row") {
                row = a.value(QLatin1String("r")).toInt();
                m_rows << row;
                if (a.hasAttribute(QLatin1String("ht")))
                    m_rowHeights.insert(row, a.value(QLatin1String("ht")).toDouble());
            } else if (n == u"c") {
                const QString ref = a.value(QLatin1String("r")).toString();
                XlsxCell c;
                c.type = a.hasAttribute(QLatin1String("t")) ? a.value(QLatin1String("t")).toString() : QStringLiteral("n");
                c.style = a.value(QLatin1String("s")).toInt();
                while (xml.readNext() != QXmlStreamReader::Invalid && !(xml.isEndElement() && xml.name() == u"c")) {
                    if (xml.isStartElement() && xml.name() == u"v") {
                        c.value = xml.readElementText();
                        c.hasValue = true;
                    } else if (xml.isStartElement() && xml.name() == u"is") {
                        c.value = richText(xml, QStringLiteral("is"));
                        c.hasValue = true;
                    }
                }
                if (c.type == u"s")
                    c.value = m_strings.value(c.value.toInt());
                m_cells.insert(ref, c);
            } else if (n == u"mergeCell") {
                m_merged << a.value(QLatin1String("ref")).toString();
            } else if (n == u"pageMargins") {
                for (const QXmlStreamAttribute &attr : a)
                    m_margins.insert(attr.name().toString(), attr.value().toString());
            } else if (n == u"pageSetup") {
                for (const QXmlStreamAttribute &attr : a)
                    m_pageSetup.insert(attr.name().toString(), attr.value().toString());
            }
        }
    }

    QPair<double, int> columnAttr(int column) const
    {
        for (auto it = m_columns.cbegin(); it != m_columns.cend(); ++it) {
            if (column >= it.key() && column <= it.value().first)
                return it.value().second;
        }
        return {0, -1};
    }

    QStringList m_strings;
    QList<XlsxFormat> m_formats;
    QHash<QString, XlsxCell> m_cells;
    QList<int> m_rows;
    QHash<int, double> m_rowHeights;
    QStringList m_merged;
    QMap<int, QPair<int, QPair<double, int>>> m_columns; // min -> (max, (width, style))
    double m_defaultRowHeight = 0;
    bool m_gridlinesShown = true;
    QHash<QString, QString> m_pageSetup;
    QHash<QString, QString> m_margins;
};
