// Speed of the postal list: opening a post.cds of 50,000 rows (reading,
// checking, ordering by PDONG) and one search over all rows, each beside a
// bare baseline. Run by hand; prints a table.

#include "PostalModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kRows = 50000;

QString syllables(std::mt19937 &random, int count)
{
    std::uniform_int_distribution<int> syllable(0xAC00, 0xD7A3);
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(syllable(random));
    return text;
}

// Addresses of the usual shape: province, city or gu, dong, optional place.
QByteArray generatePacket()
{
    std::mt19937 random(49);
    const QStringList provinces{"서울", "부산", "대구", "인천", "광주", "대전", "울산", "경기",
                                "강원", "충북", "충남", "전북", "전남", "경북", "경남", "제주"};
    const QStringList ddd{"02", "051", "053", "032", "062", "042", "052", "031",
                          "033", "043", "041", "063", "061", "054", "055", "064"};
    std::uniform_int_distribution<int> province(0, int(provinces.size()) - 1);
    std::uniform_int_distribution<int> code(0, 999999);
    std::uniform_int_distribution<int> coin(0, 1);

    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                  "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>\n"
                                  "<FIELD attrname=\"PNO\" fieldtype=\"string\" WIDTH=\"6\"/>\n"
                                  "<FIELD attrname=\"PDONG\" fieldtype=\"string\" WIDTH=\"30\"/>\n"
                                  "<FIELD attrname=\"PADDR\" fieldtype=\"string\" WIDTH=\"60\"/>\n"
                                  "<FIELD attrname=\"DDD\" fieldtype=\"string\" WIDTH=\"4\"/>\n"
                                  "</FIELDS><PARAMS/></METADATA><ROWDATA>\n");
    for (int i = 0; i < kRows; ++i) {
        const int p = province(random);
        const QString dong = syllables(random, 2) + QStringLiteral("동");
        QString address = provinces[p] + u' ' + syllables(random, 2) + QStringLiteral("구 ") + dong;
        if (coin(random))
            address += u' ' + syllables(random, 4);
        text += QStringLiteral("<ROW PNO=\"%1\" PDONG=\"%2\" PADDR=\"%3\" DDD=\"%4\"/>\n")
                    .arg(code(random), 6, 10, QChar(u'0'))
                    .arg(dong, address, ddd[p]);
    }
    text += QStringLiteral("</ROWDATA></DATAPACKET>\n");
    return text.toUtf8();
}

// Median of repeated runs, in milliseconds.
double timeMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void printRow(const char *figure, double ours, double baseline)
{
    std::printf("| %-44s | %9.3f | %9.3f | %6.2f |\n", figure, ours, baseline, ours / baseline);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("post.cds"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(generatePacket()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    PostalModel model;
    const double open = timeMs(9, [&] { model.open(path); });

    // Baseline: the same file read into memory as rows, with no checks and no order.
    const double readRows = timeMs(9, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        QXmlStreamReader xml(file.readAll());
        std::vector<QStringList> rows;
        rows.reserve(kRows);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"ROW") {
                const QXmlStreamAttributes a = xml.attributes();
                rows.push_back({a.value(QLatin1StringView("PNO")).toString(), a.value(QLatin1StringView("PDONG")).toString(),
                                a.value(QLatin1StringView("PADDR")).toString(), a.value(QLatin1StringView("DDD")).toString()});
            }
        }
    });
    const double readBytes = timeMs(9, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        volatile qsizetype size = file.readAll().size();
        (void)size;
    });

    // One search over all rows, for text that one row in sixteen holds.
    const QString text = QStringLiteral("부산");
    QStringList addresses;
    model.search({});
    for (int i = 0; i < model.rowCount(); ++i)
        addresses << model.listedRow(i).paddr;
    int found = 0;
    const double search = timeMs(51, [&] {
        model.search(text);
        found = model.rowCount();
    });
    int scanned = 0;
    const double scan = timeMs(51, [&] {
        scanned = 0;
        for (const QString &address : std::as_const(addresses)) {
            if (address.contains(text))
                ++scanned;
        }
    });
    if (found != scanned) {
        std::fprintf(stderr, "search found %d rows, the scan %d\n", found, scanned);
        return 1;
    }

    std::printf("post.cds: %d rows, %lld bytes; search \"%s\" lists %d rows\n\n", kRows,
                static_cast<long long>(QFile(path).size()), qPrintable(text), found);
    std::printf("| %-44s | %9s | %9s | %6s |\n", "figure (median ms)", "ours", "baseline", "ratio");
    std::printf("|%s|%s|%s|%s|\n", QByteArray(46, '-').constData(), QByteArray(11, '-').constData(),
                QByteArray(11, '-').constData(), QByteArray(8, '-').constData());
    printRow("open + PDONG order vs bare XML read to rows", open, readRows);
    printRow("search vs plain substring scan", search, scan);
    printRow("(open vs raw byte read of the file)", open, readBytes);
    return 0;
}
