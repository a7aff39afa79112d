// Shows the main window with the ledger page docked, over two months of
// sample lines in a throwaway program folder, and saves a picture of it.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" grab_ledger docs/ledger.png

#include "FontSubstitutions.h"
#include "LedgerFixture.h"
#include "MaskEdit.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

namespace {

struct Sample {
    const char *day;
    const char *jpno;
    int code;
    double income;
    double expense;
    const char *text;
    const char *etc;
};

const Sample kSamples[] = {
    {"2009.03.02", "090302063000P", 5, 0, 86500, "이마트 장보기", ""},
    {"2009.03.04", "090304080000A", 11, 0, 50000, "교통카드 충전", ""},
    {"2009.03.05", "090305020000P", 14, 0, 240000, "영어학원 수강료", "카드"},
    {"2009.03.07", "090307080000P", 6, 0, 68000, "가족 외식 (갈비집)", "카드"},
    {"2009.03.10", "090310090000A", 8, 0, 187000, "아파트 관리비", "자동이체"},
    {"2009.03.12", "090312091000A", 9, 0, 43600, "전기요금", ""},
    {"2009.03.14", "090314110000A", 2, 320000, 0, "원고료", ""},
    {"2009.03.18", "090318100000A", 10, 0, 92300, "휴대폰 요금", "자동이체"},
    {"2009.03.21", "090321100000A", 3, 12400, 0, "정기예금 이자", ""},
    {"2009.03.25", "090325090000A", 1, 2850000, 0, "3월 급여", ""},
    {"2009.03.28", "090328020000P", 18, 0, 100000, "친구 결혼 축의금", ""},
    {"2009.03.30", "090330090000A", 21, 0, 500000, "적금 입금", ""},
    {"2009.04.01", "090401071500P", 5, 0, 54200, "재래시장 장보기", ""},
    {"2009.04.03", "090403030000P", 13, 0, 35000, "치과 진료비", ""},
    {"2009.04.06", "090406020000P", 16, 0, 129000, "봄 옷 구입", "카드"},
    {"2009.04.08", "090408090000A", 15, 0, 27000, "서점 책 구입", ""},
    {"2009.04.10", "090410090000A", 8, 0, 181000, "아파트 관리비", "자동이체"},
    {"2009.04.11", "090411063000P", 23, 0, 24000, "영화 관람", ""},
    {"2009.04.13", "090413081000A", 12, 0, 70000, "주유", "카드"},
    {"2009.04.15", "090415120000P", 19, 0, 50000, "아이 용돈", ""},
    {"2009.04.17", "090417090000A", 5, 0, 61300, "홈플러스 장보기", "카드"},
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Pelvaro"));
    if (argc < 2) {
        std::fprintf(stderr, "usage: grab_ledger picture.png\n");
        return 2;
    }
    installFontSubstitutions();
    LedgerFixture program;
    QList<LedgerLine> lines;
    for (const Sample &s : kSamples)
        lines.append({QString::fromUtf8(s.day), QString::fromUtf8(s.jpno), s.income, s.expense, s.code,
                      QString::fromUtf8(s.text), QString::fromUtf8(s.etc)});
    if (!program.ready() || !program.insert(lines)) {
        std::fprintf(stderr, "no database to show\n");
        return 1;
    }

    TfSubunt *list = program.openLedger();
    if (!list) {
        std::fprintf(stderr, "the ledger did not open\n");
        return 1;
    }
    list->fAday->setMaskedText(QStringLiteral("2009.03.01"));
    list->eAday->setMaskedText(QStringLiteral("2009.04.30"));
    list->rCalBtnClick();
    list->THAcunt->setCurrentRow(2);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();

    const bool saved = fmain->grab().save(QString::fromLocal8Bit(argv[1]));
    for (const MessageSpec &shown : program.boxes().shown)
        std::fprintf(stderr, "box: %s\n", qPrintable(shown.text));
    return saved ? 0 : 1;
}
