// The extraction benchmarks' schema: N tables of 15 columns with 2N indices, N foreign keys
// (besides the N primary keys) and N/4 views; N procedures, 2N triggers and N/2 generators that
// call and use each other; built with isql-fb, and one database read by the engine. A target
// variant differs from the master in every tenth table, index, foreign key rule, view body,
// procedure body and trigger body.
#pragma once

#include "ScratchDatabase.h"
#include "TestShell.h"
#include "qorConnectionIBX.h"
#include "qorDBStructure.h"
#include "qorIBDBExtract.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

using namespace qor;
using velmora::test::ScratchDatabase;
using velmora::test::Shell;

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point aStart) { return std::chrono::duration<double>(Clock::now() - aStart).count(); }

inline bool Differs(int aNumber, bool aTarget) { return aTarget && aNumber % 10 == 0; }

// The code of the schema: procedure P<i> reads table T<i>, draws from generator G<i/2> and calls
// P<i-1>; the two triggers of T<i> draw from a generator and call P<i>. Bodies of some twenty lines.
inline std::string CodeScript(int aTables, bool aTarget) {
    std::string sql;
    for (int i = 0; i < std::max(1, aTables / 2); ++i) sql += "create sequence G" + std::to_string(i) + ";\n";
    sql += "commit;\nset term ^ ;\n";
    auto commitEvery = [&sql](int i) {
        if (i % 100 == 99) sql += "commit^\n";
    };
    for (int i = 0; i < aTables; ++i) {
        const std::string n = std::to_string(i), t = "T" + n, g = "G" + std::to_string(i / 2);
        sql += "create procedure P" + n + " (A integer, B varchar(20) = null) returns (R integer, S varchar(40)) as\n"
               "declare variable K integer;\n"
               "declare variable TOTAL numeric(18,2);\n"
               "begin\n"
               "  K = next value for " + g + ";\n"
               "  select count(*), coalesce(sum(C4), 0) from " + t + " where C1 = :A or C2 = :B into :R, :TOTAL;\n"
               "  if (R > " + (Differs(i, aTarget) ? "1" : "0") + ") then\n"
               "  begin\n"
               "    S = 'rows ' || R || ' total ' || TOTAL;\n"
               "    update " + t + " set C7 = C7 + 1 where ID = :A;\n"
               "  end\n"
               "  else\n"
               "    S = 'none';\n";
        if (i > 0)
            sql += "  for select R from P" + std::to_string(i - 1) + "(:A, :B) into :K do\n"
                   "    R = R + K;\n";
        sql += "  for select ID, C9 from " + t + " where C13 = :K into :K, :S do\n"
               "  begin\n"
               "    if (K is null) then leave;\n"
               "    suspend;\n"
               "  end\n"
               "  suspend;\n"
               "end^\n";
        commitEvery(i);
    }
    sql += "commit^\n";
    for (int i = 0; i < aTables; ++i) {
        const std::string n = std::to_string(i), t = "T" + n, g = "G" + std::to_string(i / 2);
        sql += "create trigger TB" + n + " for " + t + " active before insert or update position 0 as\n"
               "begin\n"
               "  if (new.ID is null) then new.ID = next value for " + g + ";\n"
               "  if (new.C9 is null) then new.C9 = '" + (Differs(i, aTarget) ? "-" : "?") + "';\n"
               "  new.C14 = upper(coalesce(new.C14, 'x'));\n"
               "  if (new.C7 < 0) then new.C7 = 0;\n"
               "end^\n"
               "create trigger TA" + n + " for " + t + " active after insert position 1 as\n"
               "declare variable R integer;\n"
               "declare variable S varchar(40);\n"
               "begin\n"
               "  select first 1 R, S from P" + n + "(new.C1, new.C2) into :R, :S;\n"
               "  if (R > 100) then\n"
               "    update " + t + " set C13 = :R where ID = new.ID;\n"
               "end^\n";
        commitEvery(i);
    }
    return sql + "commit^\nset term ; ^\n";
}

// The relations of the schema: tables, indices, foreign keys and views.
inline std::string RelationScript(int aTables, bool aTarget) {
    std::string sql = "set autoddl off;\n";
    auto commitEvery = [&sql](int i) {
        if (i % 100 == 99) sql += "commit;\n";
    };
    for (int i = 0; i < aTables; ++i) {
        const std::string t = "T" + std::to_string(i);
        sql += "create table " + t +
               " (ID integer not null primary key, C1 integer, C2 varchar(20), C3 varchar(" +
               (Differs(i, aTarget) ? "20" : "30") +
               "), C4 numeric(9,2), C5 date, C6 timestamp, C7 smallint default 0, C8 bigint, C9 varchar(40) "
               "not null, C10 char(10), C11 double precision, C12 blob sub_type text, C13 integer default 1 not "
               "null, C14 varchar(20) default 'x'" +
               (Differs(i, aTarget) ? std::string() : ", C15 date") + ");\n";
        commitEvery(i);
    }
    sql += "commit;\n";
    for (int i = 0; i < aTables; ++i) {
        const std::string t = "T" + std::to_string(i);
        sql += "create index IXA_" + std::to_string(i) + " on " + t + " (" + (Differs(i, aTarget) ? "C4" : "C5") + ");\n";
        sql += "create descending index IXB_" + std::to_string(i) + " on " + t + " (C2, C3);\n";
        sql += "alter table " + t + " add constraint FK_" + std::to_string(i) + " foreign key (C1) references T" +
               std::to_string((i + 1) % aTables) + " (ID)" +
               (Differs(i + 5, aTarget) ? "" : " on delete set null") + ";\n";
        commitEvery(i);
    }
    sql += "commit;\n";
    for (int i = 0; i < aTables / 4; ++i) {
        sql += "create view V" + std::to_string(i) + " as select ID, C1, C2, C9 from T" + std::to_string(i) +
               " where C1 > " + (Differs(i, aTarget) ? "1" : "0") + ";\n";
        commitEvery(i);
    }
    return sql + "commit;\n";
}

// PSQL functions F<i> (some fifteen lines each): F<i> reads table T<i>, draws from generator
// G<i/2>, calls procedure P<i> and function F<i-1>.
inline std::string FunctionScript(int aTables) {
    std::string sql = "set term ^ ;\n";
    for (int i = 0; i < aTables; ++i) {
        const std::string n = std::to_string(i), t = "T" + n, g = "G" + std::to_string(i / 2);
        sql += "create function F" + n + " (A integer, B varchar(20) = null) returns integer as\n"
               "declare variable K integer;\n"
               "declare variable S varchar(40);\n"
               "begin\n"
               "  K = gen_id(" + g + ", 0);\n"
               "  select count(*) from " + t + " where C1 = :A or C2 = :B into :K;\n"
               "  select first 1 R, S from P" + n + "(:A, :B) into :K, :S;\n"
               "  if (K is null) then\n"
               "    K = 0;\n";
        if (i > 0) sql += "  K = K + F" + std::to_string(i - 1) + "(:A, :B);\n";
        sql += "  if (S = 'none') then\n"
               "    K = -K;\n"
               "  return K;\n"
               "end^\n";
        if (i % 100 == 99) sql += "commit^\n";
    }
    return sql + "commit^\nset term ; ^\n";
}

// The schema script; aTarget gives the variant that differs in every tenth object.
inline std::string SchemaScript(int aTables, bool aTarget) {
    return RelationScript(aTables, aTarget) + CodeScript(aTables, aTarget);
}

// Runs a script with isql-fb; the credentials come from the environment.
inline bool RunIsql(const ScratchDatabase& aDb, const std::string& aScript) {
    // Without a disk flush after every page write the schema is built many times faster.
    if (Shell("gfix -write async " + aDb.ConnectionString()) != 0) return false;
    const std::string file = velmora::test::UniqueScratchPath("bench-schema") + ".sql";
    std::ofstream(file) << aScript;
    const int exit = Shell("isql-fb -q -b -i " + file + " " + aDb.ConnectionString() + " >/dev/null");
    std::filesystem::remove(file);
    return exit == 0;
}

// One database read by the engine.
struct TSide {
    explicit TSide(const ScratchDatabase& aDb) : TSide(aDb.ConnectionString()) {}
    explicit TSide(const std::string& aDatabase) {
        Attachment.DatabaseName = aDatabase;
        Attachment.SetParamValue("user_name", velmora::test::TestCredentials().user);
        Attachment.SetParamValue("password", velmora::test::TestCredentials().password);
        Connection.SetDatabase(&Attachment);
        Structure.IBServerOptions()->SQLServerVersion = st_Firebird_30;
        Extract.ShowFullLog = false;
        Extract.SetQORConnection(&Connection);
        Extract.SetDBStructure(&Structure);
        Extract.OnErrorMessage = [](TObject*, const std::string& t) { std::fprintf(stderr, "error: %s\n", t.c_str()); };
        if (std::getenv("BENCH_PHASES"))
            Extract.OnProgressUpdateEx = [this](TObject*, bool aDetailed, const std::string& aText, int, int) {
                if (aDetailed) return;
                // A phase's time is known when the next one starts.
                std::fprintf(stderr, "  %-16s %.3f s\n", fPhase.c_str(), Seconds(fPhaseStart));
                fPhase = aText;
                fPhaseStart = Clock::now();
            };
    }
    Clock::time_point fPhaseStart = Clock::now();
    std::string fPhase = "Attach";
    TIBDatabase Attachment;
    TQORConnectionIBX Connection;
    TDBStructure Structure;
    TIBDBExtract Extract;
};


}  // namespace bench
