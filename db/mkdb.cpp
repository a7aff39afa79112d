// Build tool: creates the delivered database file from SQL scripts.
//
//   pelvaro_mkdb <output.gdb> <script.sql>...
//
// The file is made under a temporary name beside the output and renamed
// into place only when every statement has run, so a failed build never
// leaves a half-made database behind. Statements end with ';' at the end
// of a line; lines starting with "--" are comments.

#include "FirebirdLock.h"

#include <ibase.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned short kDialect = 3;

struct Failure {
    std::string what;
};

std::string statusText(const ISC_STATUS *status)
{
    std::string text;
    char buffer[1024];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.empty())
            text += "; ";
        text += buffer;
    }
    return text;
}

void check(const ISC_STATUS *status, const std::string &context)
{
    if (status[0] == 1 && status[1] != 0)
        throw Failure{context + ": " + statusText(status)};
}

std::string sqlLiteral(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += '\'';
    }
    return quoted + "'";
}

std::vector<std::string> readStatements(const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw Failure{"cannot read " + path};
    std::vector<std::string> statements;
    std::string line;
    std::string current;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line.compare(first, 2, "--") == 0)
            continue;
        const auto last = line.find_last_not_of(" \t\r");
        std::string text = line.substr(0, last + 1);
        if (text.back() == ';') {
            current += text.substr(0, text.size() - 1);
            statements.push_back(current);
            current.clear();
        } else {
            current += text + "\n";
        }
    }
    if (current.find_first_not_of(" \t\r\n") != std::string::npos)
        throw Failure{path + ": statement without ';' at the end"};
    return statements;
}

void createDatabase(const std::string &path)
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // 16 KB pages: a rewrite of the running balances writes every data page
    // it changes at the commit, each write waiting for the disk (forced
    // writes), and the collection of the versions it leaves writes them
    // again; larger pages halve both counts.
    const std::string create = "CREATE DATABASE " + sqlLiteral(path)
        + " USER 'SYSDBA' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8";
    isc_dsql_execute_immediate(status, &db, &tr, 0, create.c_str(), kDialect, nullptr);
    check(status, "create database");
    isc_detach_database(status, &db);
    check(status, "detach");
}

void runStatements(const std::string &path, const std::vector<std::string> &statements)
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    // The scripts are UTF-8: the attachment must say so, or the Korean
    // literals would be stored byte by byte under the wrong character set.
    std::string dpb;
    dpb += char(isc_dpb_version1);
    dpb += char(isc_dpb_user_name);
    dpb += char(6);
    dpb += "SYSDBA";
    dpb += char(isc_dpb_lc_ctype);
    dpb += char(4);
    dpb += "UTF8";
    isc_attach_database(status, 0, path.c_str(), &db, short(dpb.size()), dpb.data());
    check(status, "attach");
    for (const std::string &sql : statements) {
        isc_tr_handle tr = 0;
        isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
        check(status, "start transaction");
        isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), kDialect, nullptr);
        if (status[0] == 1 && status[1] != 0) {
            const std::string message = statusText(status);
            ISC_STATUS_ARRAY ignored{};
            isc_rollback_transaction(ignored, &tr);
            isc_detach_database(ignored, &db);
            throw Failure{message + "\nin: " + sql};
        }
        isc_commit_transaction(status, &tr);
        check(status, "commit");
    }
    isc_detach_database(status, &db);
    check(status, "detach");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output.gdb> <script.sql>...\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path output = fs::absolute(argv[1]);
    const fs::path scratch = output.string() + ".new";
    try {
        std::vector<std::string> statements;
        for (int i = 2; i < argc; ++i) {
            auto more = readStatements(argv[i]);
            statements.insert(statements.end(), more.begin(), more.end());
        }
        ensureFirebirdLockFolder();
        fs::create_directories(output.parent_path());
        fs::remove(scratch);
        createDatabase(scratch.string());
        runStatements(scratch.string(), statements);
        fs::rename(scratch, output);
    } catch (const Failure &failure) {
        std::error_code ignored;
        fs::remove(scratch, ignored);
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.what.c_str());
        return 1;
    } catch (const std::exception &e) {
        std::error_code ignored;
        fs::remove(scratch, ignored);
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
