// The post.cds reader, the postal list's order and search, and the pick text.

#include "PlatformError.h"
#include "PostalModel.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Field {
    const char *name;
    const char *type;
    const char *width;
};

const QList<Field> kGoodFields{
    {"PNO", "string", "6"}, {"PDONG", "string", "30"}, {"PADDR", "string", "60"}, {"DDD", "string", "4"}};

// A data packet: the XML declaration and <DATAPACKET> on lines 1-2,
// <METADATA><FIELDS> on 3-4, one line per field from line 5, then
// </FIELDS></METADATA><ROWDATA> and one line per row.
QByteArray packet(const QList<Field> &fields, const QStringList &rows)
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                  "<DATAPACKET Version=\"2.0\">\n<METADATA>\n<FIELDS>\n");
    for (const Field &f : fields) {
        text += QStringLiteral("<FIELD attrname=\"%1\" fieldtype=\"%2\" WIDTH=\"%3\"/>\n")
                    .arg(QLatin1String(f.name), QLatin1String(f.type), QLatin1String(f.width));
    }
    text += QStringLiteral("</FIELDS>\n</METADATA>\n<ROWDATA>\n");
    for (const QString &row : rows)
        text += row + u'\n';
    text += QStringLiteral("</ROWDATA>\n</DATAPACKET>\n");
    return text.toUtf8();
}

QString row(const QString &pno, const QString &pdong, const QString &paddr, const QString &ddd = QStringLiteral("02"))
{
    return QStringLiteral("<ROW PNO=\"%1\" PDONG=\"%2\" PADDR=\"%3\" DDD=\"%4\"/>").arg(pno, pdong, paddr, ddd);
}

// The cut that the callers make: address from the 8th character, code
// rebuilt from characters 1-3 and 5-7.
struct Cut {
    QString code;
    QString address;
};
Cut cutPickText(const QString &text)
{
    return {text.left(3) + u'-' + text.mid(4, 3), text.mid(7)};
}

PostalRow postal(const char *pno, const char *pdong, const char *paddr)
{
    return {QString::fromUtf8(pno), QString::fromUtf8(pdong), QString::fromUtf8(paddr), QStringLiteral("02")};
}

} // namespace

class TestPostalCore : public QObject
{
    Q_OBJECT

private slots:
    void pickText_data();
    void pickText();
    void noPickWithoutListedRow();

    void readGoodFile();
    void readerRejects_data();
    void readerRejects();
    void unreadableFile_data();
    void unreadableFile();
    void deliveredFileReads();

    void search_data();
    void search();
    void listIsReadOnly();

private:
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("post.cds"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write the fixture");
        return path;
    }

    QTemporaryDir m_dir;
};

void TestPostalCore::pickText_data()
{
    QTest::addColumn<QString>("pno");
    QTest::addColumn<QString>("paddr");
    QTest::addColumn<QString>("postno");
    QTest::addColumn<QString>("expected");

    QTest::newRow("hangul address") << "135080" << "서울 강남구 역삼동" << "135-080" << "135-080서울 강남구 역삼동";
    QTest::newRow("leading zeros") << "000001" << "A동" << "000-001" << "000-001A동";
    QTest::newRow("quote and wildcards") << "609735" << "부산 '장전' 100% _동" << "609-735" << "609-735부산 '장전' 100% _동";
    QTest::newRow("empty address") << "110050" << "" << "110-050" << "110-050";
}

void TestPostalCore::pickText()
{
    QFETCH(QString, pno);
    QFETCH(QString, paddr);
    QFETCH(QString, postno);
    QFETCH(QString, expected);

    const PostalRow r{pno, QStringLiteral("동"), paddr, QStringLiteral("02")};
    QCOMPARE(postNo(r.pno), postno);
    const QString text = ::pickText(r);
    QCOMPARE(text, expected);
    QVERIFY(text != kNoPick);
    const Cut cut = cutPickText(text);
    QCOMPARE(cut.code, postno);
    QCOMPARE(cut.address, paddr);
}

void TestPostalCore::noPickWithoutListedRow()
{
    PostalModel model;
    QCOMPARE(model.pickTextAt(0), QStringLiteral("Non"));
    model.setRows({postal("135080", "역삼동", "서울 강남구 역삼동")});
    model.search(QStringLiteral("부산"));
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.pickTextAt(0), QStringLiteral("Non"));
    QCOMPARE(model.pickTextAt(-1), QStringLiteral("Non"));
    model.search({});
    QCOMPARE(model.pickTextAt(0), QStringLiteral("135-080서울 강남구 역삼동"));
}

void TestPostalCore::readGoodFile()
{
    const QString path = writeFile(packet(
        kGoodFields, {row("135080", "역삼동", "서울 강남구 역삼동"),
                      // 30 Hangul syllables: exactly the 60 bytes PADDR holds
                      row("609735", "장전동", QString(30, QChar(0xAC00)), "051"),
                      // fields of a row may be absent (null), except the code
                      QStringLiteral("<ROW PNO=\"110050\" RowState=\"4\"/>")}));
    const QList<PostalRow> rows = readPostalFile(path);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].pno, QStringLiteral("135080"));
    QCOMPARE(rows[0].pdong, QStringLiteral("역삼동"));
    QCOMPARE(rows[0].paddr, QStringLiteral("서울 강남구 역삼동"));
    QCOMPARE(rows[0].ddd, QStringLiteral("02"));
    QCOMPARE(rows[1].paddr, QString(30, QChar(0xAC00)));
    QCOMPARE(rows[1].ddd, QStringLiteral("051"));
    QCOMPARE(rows[2].pno, QStringLiteral("110050"));
    QVERIFY(rows[2].paddr.isEmpty());
}

void TestPostalCore::readerRejects_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("what");

    const QString good = row("135080", "역삼동", "서울 강남구 역삼동");
    QList<Field> noAddress = kGoodFields;
    noAddress.removeAt(2);
    QList<Field> narrowCode = kGoodFields;
    narrowCode[0].width = "5";
    QList<Field> wideText = kGoodFields;
    wideText[2].type = "string.uni";

    QTest::newRow("missing field") << packet(noAddress, {good}) << 9 << "<METADATA>에 필드 PADDR이(가) 없습니다";
    QTest::newRow("declared width") << packet(narrowCode, {good}) << 5 << "필드 PNO이(가) fieldtype=\"string\" WIDTH=\"5\"(으)로 선언되어 있습니다. 너비 6의 string이어야 합니다";
    QTest::newRow("declared type") << packet(wideText, {good}) << 7 << "fieldtype=\"string.uni\"";
    QTest::newRow("address too wide")
        << packet(kGoodFields, {good, row("609735", "장전동", QString(30, QChar(0xAC00)) + u'x')}) << 13
        << "PADDR 값 \"" + QString(30, QChar(0xAC00)) + "x\"은(는) 61바이트로, 필드의 60바이트를 넘습니다";
    QTest::newRow("dong too wide")
        << packet(kGoodFields, {row("609735", QString(16, QChar(0xAC00)), "부산")}) << 12 << "PDONG 값";
    QTest::newRow("code of five digits") << packet(kGoodFields, {row("13508", "역삼동", "서울")}) << 12
                                         << "PNO 값 \"13508\"이(가) 여섯 자리 숫자가 아닙니다";
    QTest::newRow("code with a letter") << packet(kGoodFields, {row("13508A", "역삼동", "서울")}) << 12
                                        << "여섯 자리 숫자가 아닙니다";
    QTest::newRow("row without code") << packet(kGoodFields, {QStringLiteral("<ROW PDONG=\"역삼동\"/>")}) << 12
                                      << "여섯 자리 숫자가 아닙니다";

    QByteArray unclosed = packet(kGoodFields, {good});
    unclosed.replace("</ROWDATA>", "<ROW PNO=\"135080\"\n</ROWDATA>");
    QTest::newRow("broken xml") << unclosed << 14 << "XML 형식이 올바르지 않습니다";
    QTest::newRow("not a data packet") << QByteArray("<?xml version=\"1.0\"?>\n<TABLE/>\n") << 2 << "맨 바깥 요소가 <DATAPACKET>이 아니라 <TABLE>입니다";
    QTest::newRow("empty file") << QByteArray() << 1 << "파일이 도중에 끝납니다";
    QTest::newRow("rows before fields")
        << QByteArray("<DATAPACKET>\n<ROWDATA/>\n<METADATA/>\n</DATAPACKET>\n") << 2 << "<ROWDATA>가 <METADATA>보다 먼저 나옵니다";
}

void TestPostalCore::readerRejects()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(QString, what);

    const QString path = writeFile(content);
    try {
        readPostalFile(path);
        QFAIL("the file was accepted");
    } catch (const PlatformError &e) {
        const QString message = e.message();
        // The line and the fault, in Korean; the file by its name only.
        QVERIFY2(message.startsWith(QStringLiteral("우편번호 파일(post.cds) %1번째 줄: ").arg(line)), qPrintable(message));
        QVERIFY2(message.contains(what), qPrintable(message));
        QVERIFY2(!message.contains(m_dir.path()), qPrintable(message));
    }

    // The list stays empty and usable.
    PostalModel model;
    QVERIFY_THROWS_EXCEPTION(PlatformError, model.open(path));
    QCOMPARE(model.rowCount(), 0);
}

void TestPostalCore::unreadableFile_data()
{
    QTest::addColumn<bool>("folderInItsPlace");
    QTest::addColumn<QString>("expected");

    QTest::newRow("missing") << false << QStringLiteral("우편번호 파일(absent.cds)을 찾을 수 없습니다.");
    QTest::newRow("a folder in its place") << true << QStringLiteral("우편번호 파일(absent.cds)을 열 수 없습니다.");
}

void TestPostalCore::unreadableFile()
{
    QFETCH(bool, folderInItsPlace);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("absent.cds"));
    if (folderInItsPlace)
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("absent.cds")));
    try {
        readPostalFile(path);
        QFAIL("the file was accepted");
    } catch (const PlatformError &e) {
        QCOMPARE(e.message(), expected);
    }
}

void TestPostalCore::deliveredFileReads()
{
    const QString path = qEnvironmentVariable("PELVARO_SOURCE_DIR") + QStringLiteral("/data/post.cds");
    QVERIFY2(QFile::exists(path), qPrintable(path));
    const QList<PostalRow> rows = readPostalFile(path);
    QVERIFY(rows.size() > 10);
    for (const PostalRow &r : rows)
        QVERIFY2(r.paddr.contains(r.pdong), qPrintable(r.paddr));
}

void TestPostalCore::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");

    QTest::newRow("empty lists all in dong order")
        << "" << QStringList{"135090", "135080", "790784", "609001", "609002", "609003", "609004", "609005", "609735"};
    QTest::newRow("substring anywhere") << "강남" << QStringList{"135090", "135080"};
    QTest::newRow("same dong keeps file order") << "효자동" << QStringList{"790784", "609001"};
    QTest::newRow("quote is a character") << "'" << QStringList{"609002"};
    QTest::newRow("percent is a character") << "%" << QStringList{"609003"};
    QTest::newRow("underscore is a character") << "_" << QStringList{"609003"};
    QTest::newRow("dot is a character") << "." << QStringList{"609004"};
    QTest::newRow("open bracket is a character") << "(" << QStringList{"609005"};
    QTest::newRow("square bracket is a character") << "[" << QStringList{"609005"};
    QTest::newRow("star is a character") << "*" << QStringList{"609005"};
    QTest::newRow("no wildcard") << "서울%역삼" << QStringList{};
    QTest::newRow("no expression") << "' or 'a'='a" << QStringList{};
    QTest::newRow("no match") << "대구" << QStringList{};
}

void TestPostalCore::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, codes);

    PostalModel model;
    // Listed by PDONG (삼성동 < 역삼동 < 효자동 < 효자동x); rows of one dong
    // keep the file's order.
    model.setRows({
        postal("790784", "효자동", "경북 포항시 남구 효자동"),
        postal("135080", "역삼동", "서울 강남구 역삼동"),
        postal("609735", "효자동x", "부산 금정구 장전동"),
        postal("135090", "삼성동", "서울 강남구 삼성동"),
        postal("609001", "효자동", "강원 춘천시 효자동"),
        postal("609002", "효자동", "부산 '따옴표' 동"),
        postal("609003", "효자동", "부산 100%_동"),
        postal("609004", "효자동", "부산 1.5가"),
        postal("609005", "효자동", "부산 (주)[별관]*동"),
    });
    model.search(QStringLiteral("서울")); // a previous search is replaced, not narrowed
    model.search(text);

    QStringList listed;
    for (int i = 0; i < model.rowCount(); ++i)
        listed << model.listedRow(i).pno;
    QCOMPARE(listed, codes);
}

void TestPostalCore::listIsReadOnly()
{
    PostalModel model;
    model.setRows({postal("135080", "역삼동", "서울 강남구 역삼동")});
    const QModelIndex address = model.index(0, PostalModel::AddressColumn);
    QVERIFY(!(model.flags(address) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(address, QStringLiteral("x")));
    QVERIFY(!model.insertRows(0, 1));
    QVERIFY(!model.removeRows(0, 1));
    QCOMPARE(model.data(model.index(0, PostalModel::PostNoColumn)).toString(), QStringLiteral("135-080"));
    QCOMPARE(address.data().toString(), QStringLiteral("서울 강남구 역삼동"));
    QCOMPARE(model.data(model.index(0, PostalModel::DddColumn)).toString(), QStringLiteral("02"));
}

QTEST_APPLESS_MAIN(TestPostalCore)
#include "tst_postalcore.moc"
