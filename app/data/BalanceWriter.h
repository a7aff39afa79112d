#pragma once
// Writes the stored running balance of the ledger lines of a date range,
// together with the change of lines that moves it, in one transaction
// through the Firebird client library on an attachment that Qt's driver
// opened: after a crash at any moment either the change and every balance
// it moves are stored, or nothing of it.
//
// The range is read once in the order the balance runs, the balances are
// worked out by the ledger's one rounding rule (Ledger::runningBalances),
// and only those that differ are written back by record key in the order
// the records lie in the table, so that each data page changes in one
// stretch and is written about once.
//
// The lines read on the way, with their new balances, are what the ledger
// list shows of the range afterwards: the writer hands them back, so that
// the list need not read them again.

#include "PlatformError.h"
#include "SqlStatement.h"
#include "TrundLib.h"

#include <ibase.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A failure after the transaction began (the change, the balances or the
// commit); nothing of the write was kept.
class BalanceWriteError : public PlatformError
{
public:
    using PlatformError::PlatformError;
};

// A record's key in the table (RDB$DB_KEY).
using RecordKey = std::array<char, 8>;

// The texts of ledger lines as UTF-8 bytes: date, key, description and
// remark, the last two possibly NULL.
class LineTexts
{
public:
    struct Entry {
        quint32 start = 0;
        std::array<quint16, 4> lengths{};
        bool descriptionNull = false;
        bool remarkNull = false;
    };
    // Keeps the texts of four text variables (date, key, description,
    // remark) and answers where they are.
    Entry add(const XSQLVAR *texts);
    std::string_view day(const Entry &entry) const { return part(entry, 0); }
    std::string_view key(const Entry &entry) const { return part(entry, 1); }
    std::string_view description(const Entry &entry) const { return part(entry, 2); }
    std::string_view remark(const Entry &entry) const { return part(entry, 3); }

private:
    std::string_view part(const Entry &entry, int which) const;
    std::string m_bytes;
};

// The texts of the lines a select answers as RDB$DB_KEY, IDAY, JPNO, JKYU
// and ETC, found by their record keys. Reading touches nothing else, so it
// may run on a thread of its own with an attachment of its own.
class TextsByRecord
{
public:
    // Runs the select in a read-only transaction of its own on db and
    // keeps the texts of its lines beside those kept already.
    void read(isc_db_handle db, const QString &sql, const QVariantList &values);
    // Nothing when the line was not read.
    const LineTexts::Entry *find(const RecordKey &key) const;
    const LineTexts &texts() const { return m_texts; }

private:
    LineTexts m_texts;
    std::vector<std::pair<quint64, LineTexts::Entry>> m_byRecord; // by record number
};

// The lines of a rewritten range in the order the balance runs (date, then
// key, then record), each with its record key, the balance now stored, its
// amounts and account code, and whether the caller holds it, it lies
// outside that, or it is one the change touched: only those come with
// their texts.
class RangeLines
{
public:
    enum Kind : quint8 {
        Held,    // dated within the range the caller holds
        Outside, // dated outside it
        Changed, // keyed as the change's lines (with its texts)
    };
    enum Null : quint8 {
        IncomeNull = 1,
        ExpenseNull = 2,
        CodeNull = 4,
        BalanceNull = 8, // only while the stored balance is read
    };
    struct Line {
        RecordKey record{};
        double income = 0;
        double expense = 0;
        double balance = 0;
        qint32 code = 0;
        quint8 nulls = 0;
        Kind kind = Outside;
        LineTexts::Entry texts; // of a changed line
    };

    const std::vector<Line> &lines() const { return m_lines; }
    // The texts of the changed lines.
    const LineTexts &texts() const { return m_texts; }

    // Income less expense of the lines keyed as the change's key, before
    // and after the change, as the engine sums them (NULL when no line
    // counts).
    struct Net {
        bool isNull = true;
        double value = 0;
    };
    Net changedBefore;
    Net changedAfter;

private:
    friend class RangeReader;
    std::vector<Line> m_lines;
    LineTexts m_texts;
};

// What a write does and what the caller wants back.
struct BalancedWrite {
    const BoundSql *change = nullptr; // the change of lines, if any
    QString from;                     // the range whose balances are rewritten
    QString to;
    // The key of the lines the change inserts, updates or deletes.
    QString changedKey;
    // Filled with the range's lines when given; those dated heldFrom ..
    // heldTo (empty: none) are held by the caller.
    RangeLines *lines = nullptr;
    QString heldFrom;
    QString heldTo;
    // Called (on the thread that writes) once lines holds every line with
    // its new balance, before the balances are written.
    std::function<void()> balancesKnown;
};

// Runs the change (when given) and then gives every line with IDAY between
// from and to (compared as text), in IDAY, JPNO order, the balance before
// from plus its cumulated income less expense; one commit for all. The sums
// are counts of ten-thousandths as Currency rounds them; a sum beyond what
// they hold fails the write. A failure to start throws PlatformError, any
// later one BalanceWriteError; either way nothing is kept. Answers the rows
// the change inserted, updated or deleted and the balances written.
struct Balanced {
    int rowsChanged = 0;     // by the change
    int balancesWritten = 0; // lines whose stored balance changed
};
Balanced writeBalanced(isc_db_handle db, const BalancedWrite &write);

// For tests: called at each stage of a write, in the order below, while
// the write goes on (on the thread that writes); Rewriting after every
// call that wrote balances.
enum class WriteStage { Changed, Rewriting, Rewritten, Committed };
void setWriteObserver(std::function<void(WriteStage)> observer);
