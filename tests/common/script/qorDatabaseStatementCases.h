// CONNECT and CREATE DATABASE statements with what they name: the one table that both the reader
// of a statement's text and the script parser must read alike.
#pragma once

#include <string>
#include <vector>

namespace qor::testkit {

struct TDatabaseStatementCase {
    std::string Text;  // without the terminator
    bool Complete;     // every clause read; else the reading stops at a symbol that is no clause
    bool Create;
    std::string Database, User, Password, Role, CharSet;
    int PageSize;
};

inline const std::vector<TDatabaseStatementCase>& DatabaseStatementCases() {
    static const std::vector<TDatabaseStatementCase> cases = {
        {"CONNECT 'srv:/d.fdb' USER 'U' PASSWORD 'P' ROLE 'R'", true, false, "srv:/d.fdb", "U", "P", "R", "", 0},
        // Clauses in any order: the password before the user was once read as the user name.
        {"CONNECT 'd.fdb' PASSWORD 'P' USER 'U'", true, false, "d.fdb", "U", "P", "", "", 0},
        {"connect 'd.fdb' role 'R' password 'P' user 'U'", true, false, "d.fdb", "U", "P", "R", "", 0},
        {"CONNECT 'd.fdb' ROLE 'R' USER 'U'", true, false, "d.fdb", "U", "", "R", "", 0},
        {"CONNECT DATABASE 'd.fdb' USER 'A' USER 'B'", true, false, "d.fdb", "B", "", "", "", 0},
        // Doubled apostrophes, blanks and comments between the symbols.
        {"CONNECT 'C:\\O''Neil\\v.fdb'\r\n  USER 'O''Brien' /* the owner */ PASSWORD 'p''w' -- a remark\r\n ROLE 'R''1'",
         true, false, "C:\\O'Neil\\v.fdb", "O'Brien", "p'w", "R'1", "", 0},
        {"CONNECT '/data/PASSWORD ''x''.fdb' USER 'PASSWORD'", true, false, "/data/PASSWORD 'x'.fdb", "PASSWORD", "", "",
         "", 0},
        {"CREATE DATABASE 'x.fdb' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8", true, true, "x.fdb", "", "", "", "UTF8",
         8192},
        // The script header's own form: clauses on lines of their own, two blanks before the set.
        {"CREATE DATABASE 'db.fdb'\r\n USER 'ADMIN' PASSWORD 'pw'\r\nPAGE_SIZE 8192  DEFAULT CHARACTER SET WIN1251", true,
         true, "db.fdb", "ADMIN", "pw", "", "WIN1251", 8192},
        {"create schema 'x.fdb' default character set win1251 collation pxw_cyrl page_size = 16384 role 'R' user 'U' "
         "password 'P'",
         true, true, "x.fdb", "U", "P", "R", "WIN1251", 16384},
        {"CREATE DATABASE 'x.fdb' PASSWORD 'P' PAGE_SIZE=4096 USER 'U'", true, true, "x.fdb", "U", "P", "", "", 4096},
        // A symbol that is no clause ends the reading; what stood before it is read all the same.
        {"CREATE DATABASE 'x.fdb' USER 'U' LENGTH 100", false, true, "x.fdb", "U", "", "", "", 0},
        {"CREATE DATABASE 'x.fdb' PASSWORD secret", false, true, "x.fdb", "", "", "", "", 0},
        {"CREATE DATABASE 'x.fdb' PAGE_SIZE big", false, true, "x.fdb", "", "", "", "", 0},
        {"CREATE DATABASE 'x.fdb' DEFAULT SET UTF8", false, true, "x.fdb", "", "", "", "", 0},
        {"CONNECT 'd.fdb' 'U' 'P'", false, false, "d.fdb", "", "", "", "", 0},
        {"CONNECT 'd.fdb' ROLE 'R' ANYTHING 'P'", false, false, "d.fdb", "", "", "R", "", 0},
        {"CONNECT 'd.fdb' USER", false, false, "d.fdb", "", "", "", "", 0},
        {"CONNECT d.fdb", false, false, "", "", "", "", "", 0},
    };
    return cases;
}

}  // namespace qor::testkit
