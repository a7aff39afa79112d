// Opens the account analysis from the ledger page over a month of sample
// lines, in a throwaway program folder, and saves pictures of it: the chart
// page to the first argument and, when given, the lines of the fourth
// account to the second.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" grab_analysis docs/analysis.png [lines.png]

#include "FontSubstitutions.h"
#include "LedgerFixture.h"
#include "MaskEdit.h"
#include "uDetail.h"

#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

struct Sample {
    const char *day;
    const char *jpno;
    int code;
    double income;
    double expense;
    const char *text;
};

const Sample kSamples[] = {
    {"2009.03.25", "090325090000A", 1, 2850000, 0, "3월 급여"},
    {"2009.03.14", "090314110000A", 2, 320000, 0, "원고료"},
    {"2009.03.21", "090321100000A", 3, 12400, 0, "예금 이자"},
    {"2009.03.02", "090302063000P", 5, 0, 86500, "마트 장보기"},
    {"2009.03.09", "090309071500P", 5, 0, 54200, "시장"},
    {"2009.03.16", "090316064500P", 5, 0, 73900, "마트 장보기"},
    {"2009.03.23", "090323070000P", 5, 0, 61300, "마트 장보기"},
    {"2009.03.07", "090307080000P", 6, 0, 68000, "가족 외식"},
    {"2009.03.10", "090310090000A", 8, 0, 187000, "아파트 관리비"},
    {"2009.03.12", "090312091000A", 9, 0, 43600, "전기요금"},
    {"2009.03.12", "090312091500A", 9, 0, 21800, "가스요금"},
    {"2009.03.18", "090318100000A", 10, 0, 92300, "휴대전화"},
    {"2009.03.04", "090304080000A", 11, 0, 50000, "교통카드 충전"},
    {"2009.03.27", "090327030000P", 13, 0, 35000, "치과"},
    {"2009.03.05", "090305020000P", 14, 0, 240000, "학원비"},
    {"2009.03.19", "090319050000P", 16, 0, 129000, "봄 옷"},
    {"2009.03.28", "090328020000P", 18, 0, 100000, "결혼 축의금"},
    {"2009.03.30", "090330090000A", 21, 0, 500000, "적금"},
    {"2009.03.31", "090331090000A", 23, 0, 24000, "영화"},
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: grab_analysis chart.png [lines.png]\n");
        return 2;
    }
    const QString chartFile = QString::fromLocal8Bit(argv[1]);
    const QString linesFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    installFontSubstitutions();
    LedgerFixture program;
    QList<LedgerLine> lines;
    for (const Sample &s : kSamples)
        lines.append({QString::fromUtf8(s.day), QString::fromUtf8(s.jpno), s.income, s.expense, s.code,
                      QString::fromUtf8(s.text)});
    if (!program.ready() || !program.insert(lines)) {
        std::fprintf(stderr, "no database to show\n");
        return 1;
    }

    // The ledger page for March, then its analysis button.
    TfSubunt *list = program.openLedger();
    if (!list) {
        std::fprintf(stderr, "the ledger did not open\n");
        return 1;
    }
    list->fAday->setMaskedText(QStringLiteral("2009.03.01"));
    list->eAday->setMaskedText(QStringLiteral("2009.03.31"));
    list->IndexA->setChecked(true);
    list->LoadLedgerList();

    bool saved = false;
    QTimer poll;
    poll.setInterval(20);
    poll.callOnTimeout([&] {
        TfDetail *w = fDetail;
        if (!w || QApplication::activeModalWidget() != w)
            return;
        poll.stop();
        QApplication::processEvents(); // the chart lays itself out on posted events
        saved = w->grab().save(chartFile);
        if (!linesFile.isEmpty()) {
            w->AuntGrd->setCurrentIndex(w->AuntGrd->model()->index(3, 0));
            w->gDetail->click();
            QApplication::processEvents();
            saved = w->grab().save(linesFile) && saved;
        }
        w->mExit0->click();
    });
    poll.start();
    list->BnSukBtnClick();

    for (const MessageSpec &shown : program.boxes().shown)
        std::fprintf(stderr, "box: %s\n", qPrintable(shown.text));
    return saved ? 0 : 1;
}
