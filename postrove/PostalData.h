#pragma once
// The postal data file post.cds: the XML data packet of a client dataset
// with the fields PNO (string 6), PDONG (string 30), PADDR (string 60) and
// DDD (string 4), widths in code-page-949 bytes, UTF-8 on disk.
//
// <DATAPACKET Version="2.0">
//   <METADATA><FIELDS>
//     <FIELD attrname="PNO" fieldtype="string" WIDTH="6"/> ...
//   </FIELDS></METADATA>
//   <ROWDATA><ROW PNO="135080" PDONG="역삼동" PADDR="서울 강남구 역삼동" DDD="02"/> ...</ROWDATA>
// </DATAPACKET>

#include <QList>
#include <QString>
#include <QStringView>

struct PostalRow {
    QString pno;   // six digits, no hyphen
    QString pdong; // dong name; the list's order
    QString paddr; // the searched address text
    QString ddd;   // telephone area code
};

// The text that means "nothing was picked".
inline constexpr QStringView kNoPick = u"Non";

// The calculated postno: PNO characters 1-3, "-", characters 4-6.
QString postNo(QStringView pno);

// The clipboard answer for a picked row: postno followed at once by PADDR.
QString pickText(const PostalRow &row);

// Reads every row of a post.cds file in file order. Throws PlatformError,
// in Korean, naming the file (not its folder), the line and what is wrong
// when the file cannot be read, is not well-formed XML, lacks a field,
// declares a field with another type or width, or holds a value that does
// not fit its field.
QList<PostalRow> readPostalFile(const QString &path);
