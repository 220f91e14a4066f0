// The script parser's handlers of the relation kinds: data types and column attributes, tables,
// constraints, indices and domains; and the links made after a whole script was read.
#include "qorIbParser.h"

#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Gnt.h"
#include "qorComp_Idx.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Viw.h"
#include "qorObjs.h"
#include "qorUtils.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

namespace qor {

namespace {
// True when the current symbol opens a table-level constraint; REFERENCES is left out, so the
// column attribute loop tests it separately where a column-level foreign key may start.
bool IsConstraintWord(const TIbParser& p) {
    return p.IsIdent("CONSTRAINT") || p.IsIdent("PRIMARY") || p.IsIdent("UNIQUE") || p.IsIdent("FOREIGN") ||
           p.IsIdent("CHECK");
}
}  // namespace

// ---- data types ----

std::string TIbParser::DataTypeWord() {
    // Only inspects the current symbol and never consumes it; it gives the upper-cased type word
    // when the symbol names a type for the server version in use, else an empty string. A quoted
    // identifier never counts, so a column typed with a quoted INTEGER is read as a domain of that
    // name.
    if (!IsName() || QuotedIdent) return {};
    static const std::unordered_set<std::string_view> types = {
        "BLOB",    "CHAR",     "CHARACTER", "CSTRING",   "DATE",    "BINARY",  "DECIMAL", "DEC",
        "DOUBLE",  "FLOAT",    "VARBINARY", "INTEGER",   "INT",     "NUMERIC", "NUM",     "REAL",
        "SMALLINT", "TIME",    "TIMESTAMP", "TYPE",      "VARCHAR", "NCHAR",   "BIGINT",  "BOOLEAN",
        "NATIONAL", "DECFLOAT", "INT128"};
    // Upper-cased so that the set lookups and the later branch comparisons ignore the case of the
    // script.
    std::string word = qorUpperCase(Ident);
    if (!types.contains(word)) return {};
    if (Sy != syIdent) return word;  // a keyword of this version
    // Plain words that a version reads as types all the same. Firebird 3 has BOOLEAN without
    // listing it as a keyword; before it a domain may be called BOOLEAN.
    static const std::unordered_set<std::string_view> yaffil = {
        "BIGINT", "REAL", "FLOAT", "NUMERIC", "NUM", "DECIMAL", "DEC", "BLOB", "CHAR", "CHARACTER", "INT",
        "INTEGER", "SMALLINT", "CSTRING", "TIME", "DATE", "TIMESTAMP", "NCHAR"};
    // Holds for both Firebird 3 and Firebird 4, so the BOOLEAN and CSTRING rule below covers each
    // of them.
    const bool fb3 = IsVersion({st_Firebird_30, st_Firebird_40});
    // TYPE is accepted in any version, since TYPE OF is read as a type. On other versions a plain
    // word such as BOOLEAN gives an empty result, and ParseDataType then takes it as a domain name
    // through its IsName branch.
    if (word == "TYPE" || (IsVersion({st_Yaffil_1x}) && yaffil.contains(word)) ||
        (fb3 && (word == "CSTRING" || word == "BOOLEAN")) || (IsVersion({st_Firebird_40}) && (word == "DECFLOAT" || word == "INT128")))
        return word;
    return {};
}

// True exactly when DataTypeWord finds a type word at the current symbol; nothing is consumed.
bool TIbParser::IsDataTypeStart() { return !DataTypeWord().empty(); }

// Entered with the current symbol on the opening bracket, which the first NextSymbol passes.
// Earlier bounds are cleared first. Each dimension is either "lo:hi" or a single upper bound; e.g.
// [0:5, 3] gives {0..5} and {1..3}. The loop stops at the first symbol that is not a comma, and a
// closing bracket must follow.
void TIbParser::ParseArrayBounds(TFldData* aFld) {
    aFld->ArrayBounds.clear();
    NextSymbol();
    for (;;) {
        Expect(syInteger);
        TDbArrayBound bound;
        const auto first = static_cast<int>(IntVal);
        NextSymbol();
        if (Sy == syColon) {
            NextSymbol();
            Expect(syInteger);
            bound.LowerBound = first;
            bound.UpperBound = static_cast<int>(IntVal);
            NextSymbol();
        } else {
            bound.LowerBound = 1;  // one bound: the server reads [10] as 1 to 10
            bound.UpperBound = first;
        }
        aFld->ArrayBounds.push_back(bound);
        if (Sy != syComma) break;
        NextSymbol();
    }
    Expect(syRBracket);
    NextSymbol();
}

// Reads one data type into aFld and then always its attributes, unless no type is found. aDmn is
// passed through to ParseColumnAttributes, where a non-null value selects domain rules. The length
// lambda defaults both lengths to 1, so a bare CHAR has length 1; the precision lambda defaults
// scale to 0, so NUMERIC(15,2) gives precision 15 and scale 2, and a bare NUMERIC gives 9 and 0.
void TIbParser::ParseDataType(TFldData* aFld, TDmnData* aDmn) {
    const auto length = [&] {
        aFld->FieldLength = aFld->CharLength = 1;
        if (Sy != syLParen) return;
        NextSymbol();
        aFld->FieldLength = aFld->CharLength = static_cast<int>(TakeInteger());
        Expect(syRParen);
        NextSymbol();
    };
    const auto precision = [&](int aDefault) {
        aFld->Precision = aDefault;
        aFld->Scale = 0;
        if (Sy != syLParen) return;
        NextSymbol();
        aFld->Precision = static_cast<int>(TakeInteger());
        if (Sy == syComma) {
            NextSymbol();
            aFld->Scale = static_cast<int>(TakeInteger());
        }
        Expect(syRParen);
        NextSymbol();
    };
    const std::string plain = IsName() && !QuotedIdent ? qorUpperCase(Ident) : std::string();
    // COMPUTED and GENERATED are not in the type set, so they are tested on the raw word first;
    // DataTypeWord would give an empty string for them.
    const std::string word = plain == "COMPUTED" || plain == "GENERATED" ? plain : DataTypeWord();
    bool computed = false;
    if (Sy == syString && StrQuoteCh == '"') {  // dialect 1: a domain named in double quotes
        aFld->FieldType = iftDomain;
        aFld->DomainName = StrVal;
        NextSymbol();
    } else if (word == "COMPUTED" || word == "GENERATED") {
        // The current symbol stays on COMPUTED or GENERATED, so ParseColumnAttributes reads the
        // whole clause; array bounds, character set and time zone are skipped below.
        computed = true;  // no type of its own: the expression follows
    } else if (word == "TYPE") {
        // Both TYPE OF forms mark the field as iftDomain. Only the plain form sets DomainName, so
        // LinkDomains never links a TYPE OF COLUMN field to a domain.
        NextSymbol();
        ExpectIdent("OF");
        NextSymbol();
        aFld->TypeOf = true;
        if (Accept("COLUMN")) {
            aFld->FieldType = iftDomain;
            aFld->TypeOfTbl = TakeName();
            Expect(syDot);
            NextSymbol();
            aFld->TypeOfFld = TakeName();
        } else {
            aFld->FieldType = iftDomain;
            aFld->DomainName = TakeName();
        }
    } else if (word == "BLOB") {
        // The segment size starts at 80. The loop takes SUB_TYPE, SEGMENT SIZE and the "(size,
        // subtype)" form in any order and any number of times, and the last value read wins.
        aFld->FieldType = iftBlob;
        aFld->BlobSegSize = 80;
        NextSymbol();
        for (;;) {
            if (Accept("SUB_TYPE")) {
                if (Accept("BINARY")) aFld->BlobSubType = 0;
                else if (Accept("TEXT")) aFld->BlobSubType = 1;
                else if (Accept("BLR")) aFld->BlobSubType = 2;
                else if (Sy == syInteger || Sy == syMinus || Sy == syPlus) {
                    aFld->BlobSubType = static_cast<int>(TakeInteger());
                } else {
                    // Reports the unknown subtype and steps over one symbol so that the loop can
                    // carry on with the rest of the clause.
                    ErrMsg("Unknown blob-subtype.");
                    NextSymbol();
                }
            } else if (Accept("SEGMENT")) {
                ExpectIdent("SIZE");
                NextSymbol();
                aFld->BlobSegSize = static_cast<int>(TakeInteger());
            } else if (Sy == syLParen) {
                NextSymbol();
                aFld->BlobSegSize = static_cast<int>(TakeInteger());
                if (Sy == syComma) {
                    NextSymbol();
                    aFld->BlobSubType = static_cast<int>(TakeInteger());
                }
                Expect(syRParen);
                NextSymbol();
            } else {
                break;
            }
        }
    } else if (word == "CHAR" || word == "CHARACTER" || word == "NCHAR" || word == "NATIONAL") {
        NextSymbol();
        // NATIONAL must be followed by CHAR or CHARACTER. NCHAR and NATIONAL fix the character
        // set, which the CHARACTER SET step below may still replace or clear.
        if (word == "NATIONAL") {
            if (!Accept("CHAR") && !Accept("CHARACTER")) ErrMsg("Must be: CHARACTER");
        }
        if (word == "NCHAR" || word == "NATIONAL") aFld->CharSet = "ISO8859_1";
        // VARYING after any of the character words turns it into a varchar, e.g. NATIONAL
        // CHARACTER VARYING(10).
        aFld->FieldType = Accept("VARYING") ? iftVarchar : iftChar;
        length();
    } else if (word == "VARCHAR" || word == "CSTRING" || word == "VARBINARY") {
        aFld->FieldType = word == "VARCHAR" ? iftVarchar : word == "CSTRING" ? iftCstring : iftVarBinary;
        NextSymbol();
        length();
    } else if (word == "BINARY") {
        NextSymbol();
        aFld->FieldType = Accept("VARYING") ? iftVarBinary : iftBinary;
        length();
    } else if (word == "DATE" || word == "TIME" || word == "TIMESTAMP") {
        aFld->FieldType = word == "DATE" ? iftDate : word == "TIME" ? iftTime : iftTimeStamp;
        NextSymbol();
    } else if (word == "INT128") {
        // Stored as the catalogue stores it: a 128-bit number without precision or scale.
        aFld->FieldType = iftNumeric;
        aFld->FldType = 26;
        NextSymbol();
    } else if (word == "DECFLOAT") {
        aFld->FieldType = iftDecFloat;
        NextSymbol();
        precision(34);
    } else if (word == "DECIMAL" || word == "DEC" || word == "NUMERIC" || word == "NUM") {
        aFld->FieldType = word == "NUMERIC" || word == "NUM" ? iftNumeric : iftDecimal;
        NextSymbol();
        precision(9);
    } else if (word == "DOUBLE") {
        NextSymbol();
        ExpectIdent("PRECISION");
        NextSymbol();
        aFld->FieldType = iftDoublePrecision;
    } else if (word == "FLOAT" || word == "REAL" || word == "INT" || word == "INTEGER" || word == "SMALLINT" ||
               word == "BIGINT" || word == "BOOLEAN") {
        aFld->FieldType = word == "FLOAT"      ? iftFloat
                          : word == "REAL"     ? iftReal
                          : word == "SMALLINT" ? iftSmallInt
                          : word == "BIGINT"   ? iftBigInt
                          : word == "BOOLEAN"  ? iftBoolean
                                               : iftInteger;
        NextSymbol();
        if (word == "FLOAT" && Sy == syLParen) {  // FLOAT(p): the precision chooses nothing we keep
            ReadParenSymbols();
            NextSymbol();
        }
    } else if (IsName()) {
        aFld->FieldType = iftDomain;
        aFld->DomainName = TakeName();
    } else {
        // Returns before ParseColumnAttributes, so no attributes are read after a missing type.
        ErrMsg("Missing: data type (" + SymbolName(Sy) + ")");
        return;
    }
    // Computed columns take no array bounds, character set or time zone here; their type, if any,
    // comes with the expression.
    if (!computed) {
        if (Sy == syLBracket) ParseArrayBounds(aFld);
        if (IsIdent("CHARACTER")) {
            NextSymbol();
            ExpectIdent("SET");
            NextSymbol();
            aFld->CharSet = qorUpperCase(TakeName());
            // A character set equal to the database default is cleared, so an explicit default
            // character set compares the same as none.
            if (qorSameText(aFld->CharSet, IBServerOptions()->DBCharSet())) aFld->CharSet.clear();
        }
        // Only on Firebird 4, and only for TIME and TIMESTAMP: WITH sets WithTimeZone, WITHOUT
        // clears it; both forms need TIME ZONE to follow.
        if (IsVersion({st_Firebird_40}) && (aFld->FieldType == iftTime || aFld->FieldType == iftTimeStamp) &&
            (IsIdent("WITH") || IsIdent("WITHOUT"))) {
            aFld->WithTimeZone = IsIdent("WITH");
            NextSymbol();
            ExpectIdent("TIME");
            NextSymbol();
            ExpectIdent("ZONE");
            NextSymbol();
        }
    }
    ParseColumnAttributes(aFld, aDmn);
}

// Reads an optional GENERATED clause, an optional COMPUTED BY, then any run of DEFAULT or "=", NOT
// NULL, NULL, COLLATE, BY DESCRIPTOR or BY VALUE and constraints, and finally a COMPUTED BY placed
// after them. A non-null aDmn keeps a CHECK in the field itself; a null one files constraints
// through ParseConstraint under the field's owner name.
void TIbParser::ParseColumnAttributes(TFldData* aFld, TDmnData* aDmn) {
    // A computed column: COMPUTED [BY] (expr) or GENERATED ALWAYS AS (expr).
    const auto computedBody = [&] {
        if (Sy != syLParen) return Expect(syLParen);
        // The body is read from the opening parenthesis of the expression.
        ReadBody(aFld, SyBegPos);
        NextSymbol();
    };
    if (IsIdent("GENERATED")) {
        NextSymbol();
        // Starts true so that GENERATED BY DEFAULT AS falls through to the IDENTITY handling
        // below; only GENERATED ALWAYS AS with an expression clears it.
        bool identity = true;
        if (Accept("ALWAYS")) {
            ExpectIdent("AS");
            NextSymbol();
            // GENERATED ALWAYS AS IDENTITY (Firebird 4), else a computed column.
            identity = IsIdent("IDENTITY");
            // IDENTITY is not consumed here, so the identity block below still finds and passes
            // it.
            if (identity) aFld->IdentityAlways = true;
            else computedBody();
        } else {
            ExpectIdent("BY");
            NextSymbol();
            ExpectIdent("DEFAULT");
            NextSymbol();
            ExpectIdent("AS");
            NextSymbol();
        }
        if (identity) {
            ExpectIdent("IDENTITY");
            NextSymbol();
            aFld->Identity = true;
            // Firebird 4 makes an identity NOT NULL and starts it at 1 when no START WITH is given,
            // as its catalogue then shows.
            if (IsVersion({st_Firebird_40})) {
                aFld->Nullable = false;
                // Set before the options are read, so an explicit START WITH overrides the seed of
                // 1.
                aFld->IdentitySeed = 1;
            }
            if (Sy == syLParen) {  // (START WITH n), Firebird 4 also INCREMENT [BY] n (not modelled)
                NextSymbol();
                // START WITH and INCREMENT may come in either order and repeat, with no separator
                // between them; the loop ends at the first other symbol.
                for (;;) {
                    if (IsIdent("START")) {
                        NextSymbol();
                        ExpectIdent("WITH");
                        NextSymbol();
                        aFld->IdentitySeed = TakeInteger();
                    } else if (IsIdent("INCREMENT")) {
                        NextSymbol();
                        Accept("BY");
                        // The increment value is read and dropped.
                        TakeInteger();
                    } else {
                        break;
                    }
                }
                Expect(syRParen);
                NextSymbol();
            }
        }
    }
    if (IsIdent("COMPUTED")) {
        NextSymbol();
        Accept("BY");
        computedBody();
    }
    for (;;) {
        if (Sy == syEqual || IsIdent("DEFAULT")) {
            // The start is taken on the DEFAULT keyword or the "=", so the kept source begins with
            // it.
            const int start = SyBegPos;
            const bool keyword = Sy != syEqual;
            NextSymbol();
            aFld->FDefValue = ReadDefaultValue(aFld);
            // the clause as the server keeps it: "DEFAULT" and the value as typed
            // (a routine parameter's "= value" too)
            aFld->DefaultSource = keyword || aFld->ObjType() == dboParam ? qorNormalizeText(TextFrom(start)) : std::string();
            // A default equal to the named domain's default is dropped along with its source, so a
            // column that repeats its domain's default shows none of its own. This needs the
            // domain to be parsed already.
            if (!aFld->DomainName.empty() && Objs)
                if (TDmnData* dmn = Objs->GetDomain(aFld->DomainName); dmn && aFld->DefValue() == dmn->Data()->DefValue()) {
                    aFld->FDefValue.clear();
                    aFld->DefaultSource.clear();
                }
        } else if (IsIdent("NOT")) {
            NextSymbol();
            ExpectIdent("NULL");
            NextSymbol();
            aFld->Nullable = false;
        } else if (IsIdent("NULL")) {
            // An explicit NULL is accepted and changes nothing.
            NextSymbol();
        } else if (IsIdent("COLLATE")) {
            NextSymbol();
            aFld->Collation = qorUpperCase(TakeName());
        } else if (IsIdent("BY")) {
            NextSymbol();
            if (Accept("DESCRIPTOR"))
                aFld->FncByDescriptor = true;
            else if (Accept("VALUE"))
                aFld->FncByValue = true;
            else
                ErrMsg("Must be: BY DESCRIPTOR / BY VALUE");
        } else if (aDmn && (IsIdent("CONSTRAINT") || IsIdent("CHECK"))) {
            if (Accept("CONSTRAINT")) {
                TakeName();
                ExpectIdent("CHECK");
            }
            // The start is on the CHECK keyword, so CheckSource includes it.
            const int start = SyBegPos;
            aFld->CheckDef = ReadParenExpr();
            aFld->CheckSource = SourceThrough(start);
            NextSymbol();
        } else if (!aDmn && (IsConstraintWord(*this) || IsIdent("REFERENCES"))) {
            // Passing the field makes ParseConstraint take this column as the constraint's column
            // unless the clause lists its own; a column-level constraint is never reported.
            ParseConstraint(aFld->OwnName, aFld, false);
        } else {
            break;
        }
    }
    if (IsIdent("COMPUTED")) {  // COMPUTED BY after the attributes
        NextSymbol();
        Accept("BY");
        computedBody();
    }
}

// Builds a field from the column name and its type. The owner's name wins when there is an owner;
// aOwnName covers ALTER TABLE ADD on a table not known to Objs.
std::unique_ptr<TFldData> TIbParser::ParseColumnDef(TDbObj* aOwner, TDbObject aKind, const std::string& aOwnName) {
    auto fld = std::make_unique<TFldData>(Objs, aOwner);
    fld->SetObjName(TakeName());
    fld->SetObjType(aKind);
    fld->OwnName = aOwner ? aOwner->ObjName() : aOwnName;
    ParseDataType(fld.get(), nullptr);
    return fld;
}

// ---- tables ----

void TIbParser::ParseCreateTable(bool aGlobalTemporary) {
    // Columns get 0-based positions from the count before each add. Table-level constraints are
    // filed on their own through ParseConstraint and are not kept in the table object.
    const std::string name = TakeName();
    DoLogLine("Table: " + name);
    auto tbl = std::make_unique<TTblData>(Objs);
    tbl->SetObjName(name);
    tbl->GlobalTemporary = aGlobalTemporary;
    if (Accept("EXTERNAL")) {
        Accept("FILE");
        tbl->ExternalFile = TakeString();
    }
    // Expect reports a missing parenthesis; the parser then goes on without stepping over
    // anything.
    Expect(syLParen);
    if (Sy == syLParen) NextSymbol();
    while (Sy != syEOF && Sy != syTerm) {
        if (IsConstraintWord(*this)) {
            ParseConstraint(name, nullptr, false);
        } else if (IsName()) {
            auto fld = ParseColumnDef(tbl.get(), dboField);
            fld->Position = tbl->Flds.Count();
            tbl->Flds.Add(std::move(fld));
        } else {
            // Any other symbol is reported as a missing name and ends the element list.
            Expect(syIdent);
            break;
        }
        if (Sy != syComma) break;
        NextSymbol();
    }
    Expect(syRParen);
    if (Sy == syRParen) NextSymbol();
    // A new table is in the publication when new tables are included in it (Firebird 4).
    tbl->Published = Objs && Objs->PublicationAutoEnable;
    // The options, with commas between them in a global temporary table.
    for (bool option = true; option;) {
        if (Accept("ON")) {
            ExpectIdent("COMMIT");
            NextSymbol();
            if (Accept("DELETE"))
                tbl->TblOnCommit = tocDelete;
            else if (Accept("PRESERVE"))
                tbl->TblOnCommit = tocPreserve;
            else
                ErrMsg("Must be: DELETE ROWS / PRESERVE ROWS.");
            ExpectIdent("ROWS");
            NextSymbol();
        } else if (IsIdent("SQL")) {
            tbl->SqlSecurity = ParseSqlSecurity();
        } else if (IsIdent("ENABLE") || IsIdent("DISABLE")) {
            // An explicit ENABLE or DISABLE PUBLICATION overrides the default set just above.
            tbl->Published = IsIdent("ENABLE");
            NextSymbol();
            ExpectIdent("PUBLICATION");
            NextSymbol();
        } else {
            option = false;
        }
        if (option && Sy == syComma) NextSymbol();
    }
    Expect(syTerm);
    Report(stStatement, name, odbCreate, dboTable);
    AddParsedObj(std::move(tbl));
}

// The first NextSymbol passes TABLE. Actions are separated by commas. A column added to a table
// unknown to Objs is still reported but then freed, since nothing takes ownership.
void TIbParser::ParseAlterTable() {
    NextSymbol();
    const std::string name = TakeName();
    for (;;) {
        if (Accept("ADD")) {
            if (IsConstraintWord(*this)) {
                // Constraints added by ALTER TABLE are reported, unlike those inside CREATE TABLE.
                ParseConstraint(name, nullptr, true);
            } else {
                TTblData* tbl = Objs ? Objs->GetTable(name) : nullptr;
                auto fld = ParseColumnDef(tbl, dboField, name);
                Report(stStatement, fld->ObjName(), odbCreate, dboField, name);
                if (tbl) {
                    fld->Position = tbl->Flds.Count();
                    tbl->Flds.Add(std::move(fld));
                }
            }
        } else if (Accept("ALTER")) {
            if (IsIdent("SQL")) {
                const std::string security = ParseSqlSecurity();
                if (TTblData* tbl = Objs ? Objs->GetTable(name) : nullptr) tbl->SqlSecurity = security;
            } else {
                // Every other ALTER form is a column change, read by ParseAlterColumn.
                ParseAlterColumn(name);
            }
        } else if (Accept("DROP")) {
            if (Accept("SQL")) {
                ExpectIdent("SECURITY");
                NextSymbol();
                if (TTblData* tbl = Objs ? Objs->GetTable(name) : nullptr) tbl->SqlSecurity.clear();
            } else if (Accept("CONSTRAINT")) {
                const std::string constraint = TakeName();
                Report(stStatement, constraint, odbDrop, dboConstraint, name);
                // The constraint and column drops are reported even when nothing by that name is
                // stored.
                ForgetConstraint(name, constraint);
            } else if (IsName()) {
                const std::string column = TakeName();
                Report(stStatement, column, odbDrop, dboField, name);
                ForgetColumn(name, column);
            } else {
                ErrMsg("Unknown ALTER TABLE <table-name> DROP statement");
            }
        } else {
            ErrMsg("Unknown symbol");
            // An unknown action stops the statement: the rest up to the terminator is skipped, and
            // later actions are not read.
            return SkipToTerm();
        }
        if (Sy != syComma) break;
        NextSymbol();
    }
    Expect(syTerm);
}

// ---- constraints ----

void TIbParser::ParseColumnList(TFldList& aList) {
    // Appends the names to aList, so callers clear it first where it must be replaced. Without an
    // opening parenthesis the list is left untouched after the error; "()" is accepted as empty.
    Expect(syLParen);
    if (Sy != syLParen) return;
    NextSymbol();
    while (IsName()) {
        aList.AddName(TakeName());
        if (Sy != syComma) break;
        NextSymbol();
    }
    Expect(syRParen);
    NextSymbol();
}

// Optional: returns at once without USING. DESC or DESCENDING marks the index descending; ASC and
// ASCENDING are accepted with no effect. E.g. CONSTRAINT PK_T PRIMARY KEY (ID) USING INDEX PK_T
// clears UsingIndex, while USING DESC INDEX PK_T keeps it.
void TIbParser::ParseUsingIndex(TCtrData* aCtr) {
    if (!Accept("USING")) return;
    if (Accept("DESC") || Accept("DESCENDING"))
        aCtr->UsingDescIndex = true;
    else if (!Accept("ASC"))
        Accept("ASCENDING");
    ExpectIdent("INDEX");
    NextSymbol();
    aCtr->UsingIndex = TakeName();
    // The index named after the constraint, ascending, is what the server makes anyway.
    if (aCtr->UsingIndex == aCtr->ObjName() && !aCtr->UsingDescIndex) aCtr->UsingIndex.clear();
}

// aColumn is non-null for a column-level constraint; its name is added first, so PRIMARY KEY,
// UNIQUE or REFERENCES without a column list apply to that column. aReport is true only for ALTER
// TABLE ADD.
void TIbParser::ParseConstraint(const std::string& aTableName, TFldData* aColumn, bool aReport) {
    auto ctr = std::make_unique<TCtrData>(Objs);
    ctr->SetTblName(aTableName);
    const bool named = IsIdent("CONSTRAINT");
    if (Accept("CONSTRAINT")) ctr->SetObjName(TakeName());
    if (aColumn) ctr->Flds.AddName(aColumn->ObjName());
    if (IsIdent("CHECK")) {
        ctr->SetCtType(ctCheck);
        const int start = SyBegPos;
        NextSymbol();
        // The body is read from the symbol after CHECK; CheckSource is set only when the body ends
        // at a closing parenthesis.
        ReadBody(ctr.get(), SyBegPos);
        if (Sy == syRParen) {
            ctr->CheckSource = SourceThrough(start);
            NextSymbol();
        }
        // A check keeps no column list, even at column level.
        ctr->Flds.Clear();
    } else if (IsIdent("FOREIGN") || IsIdent("REFERENCES")) {
        ctr->SetCtType(ctFKey);
        if (Accept("FOREIGN")) {
            ExpectIdent("KEY");
            NextSymbol();
            ctr->Flds.Clear();
            ParseColumnList(ctr->Flds);
        }
        ExpectIdent("REFERENCES");
        NextSymbol();
        ctr->SetRefTblName(TakeName());
        if (Sy == syLParen) ParseColumnList(ctr->RefFlds);
        while (IsIdent("ON")) {
            NextSymbol();
            const bool update = IsIdent("UPDATE");
            if (!update && !IsIdent("DELETE")) {
                ErrMsg("Missing: UPDATE/DELETE");
                // A missing UPDATE or DELETE ends the rule loop, and parsing goes on with USING
                // INDEX.
                break;
            }
            NextSymbol();
            // Each rule starts as no action; after a bad action the rule is still set to no
            // action.
            TUDAction action = udaNoAction;
            if (Accept("NO")) {
                ExpectIdent("ACTION");
                NextSymbol();
            } else if (Accept("CASCADE")) {
                action = udaCascade;
            } else if (Accept("SET")) {
                if (Accept("DEFAULT"))
                    action = udaDefault;
                else if (Accept("NULL"))
                    action = udaNull;
                else
                    ErrMsg("Missing: DEFAULT/NULL");
            } else {
                ErrMsg("Unknown action into UPDATE/DELETE rule.");
                NextSymbol();
            }
            (update ? ctr->OnUpdate : ctr->OnDelete) = action;
        }
        ParseUsingIndex(ctr.get());
    } else if (IsIdent("PRIMARY") || IsIdent("UNIQUE")) {
        ctr->SetCtType(IsIdent("PRIMARY") ? ctPKey : ctUnique);
        NextSymbol();
        if (ctr->ctType() == ctPKey) {
            ExpectIdent("KEY");
            NextSymbol();
        }
        // Only an explicit list replaces the column name added above.
        if (Sy == syLParen) {
            ctr->Flds.Clear();
            ParseColumnList(ctr->Flds);
        }
        ParseUsingIndex(ctr.get());
    } else if (aColumn && named && IsIdent("NOT")) {
        // A column's named NOT NULL constraint is the column's.
        NextSymbol();
        ExpectIdent("NULL");
        NextSymbol();
        aColumn->Nullable = false;
        aColumn->CtrName = ctr->ObjName();
        return;
    } else {
        // Nothing is filed for an unknown constraint kind.
        ErrMsg("Missing: PRIMARY... or UNIQUE...");
        return;
    }
    // An element of CREATE TABLE (neither reported nor a column's own) is logged as such.
    const char* logAs = nullptr;
    // Only table elements of CREATE TABLE get a label here: a named one logs as "Constraint: ", an
    // unnamed key or unique by its kind. An unnamed foreign key or check gets none, so
    // FileConstraint logs its own, e.g. "Check: ".
    if (!aReport && !aColumn)
        logAs = named                          ? "Constraint: "
                : ctr->ctType() == ctPKey   ? "Primary Key: "
                : ctr->ctType() == ctUnique ? "Unique: "
                                            : nullptr;
    FileConstraint(std::move(ctr), aReport, logAs);
}

// Constraints whose own or table name starts with "IBE$" are dropped when the compare options say
// so; rfind at position 0 tests the prefix. The definition text is built only when logging is
// wanted, and once.
void TIbParser::FileConstraint(std::unique_ptr<TCtrData> aCtr, bool aReport, const char* aLogAs) {
    TCtrData& ctr = *aCtr;
    if (IBServerOptions()->IBCompareOptions.IgnoreIBEObjects &&
        (ctr.ObjName().rfind("IBE$", 0) == 0 || ctr.TblName().rfind("IBE$", 0) == 0))
        return;
    const bool log = LogWanted();
    const std::string def = log ? ctr.Def() : std::string();
    if (log && aLogAs) DoLogLine(aLogAs + def);
    const auto log1 = [&](const char* aWhat) {
        // Logs only when the caller gave no label, so the kind-specific lines below never repeat
        // the caller's.
        if (log && !aLogAs) DoLogLine(aWhat + def);
    };
    TDbObject kind = dboCheck;
    switch (ctr.ctType()) {
        case ctFKey:
            kind = dboFKey;
            log1("Foreign key 1: ");
            // A foreign key whose key definition is already stored only gets a warning and is
            // still added.
            if (Objs && Objs->Ctr.Find(ctr.ObjKeyDef())) {
                WrnMsg("Duplicate Foreign Key:");
                WrnMsg(ctr.Def());
                WrnMsg("");
            }
            log1("Foreign key 2: ");
            break;
        case ctPKey: {
            kind = dboPKey;
            TCtrData* existing = nullptr;
            // Scans every stored constraint for a primary key on a table of the same name.
            if (Objs)
                for (TDbObj* obj : Objs->Ctr)
                    if (auto* c = static_cast<TCtrData*>(obj); c->ctType() == ctPKey && c->TblName() == ctr.TblName()) {
                        existing = c;
                        break;
                    }
            if (existing) {
                WrnMsg("Duplicate Primary Key, Table: " + QuoteIdent(ctr.TblName()) + " (convert to Unique)");
                WrnMsg(existing->Def());
                WrnMsg(ctr.Def());
                ctr.SetCtType(ctUnique);
                WrnMsg(ctr.Def());
                WrnMsg("");
                log1("Primary key: ");
                // The discarded key is still reported when ALTER TABLE added it.
                if (aReport) Report(stStatement, ctr.ObjName(), odbCreate, kind);
                return;  // a table has one primary key: the second is discarded
            }
            log1("Primary key: ");
            break;
        }
        case ctUnique:
            kind = dboUnique;
            log1("Unique: ");
            break;
        default: log1("Check: "); break;
    }
    // Reported before the constraint is handed to AddParsedObj, which takes ownership.
    if (aReport) Report(stStatement, ctr.ObjName(), odbCreate, kind);
    AddParsedObj(std::move(aCtr));
}

// ---- indices and domains ----

void TIbParser::ParseCreateIndex() {
    // UNIQUE and the direction come before INDEX; without INDEX the statement is reported and
    // skipped.
    auto idx = std::make_unique<TIdxData>(Objs);
    if (Accept("UNIQUE")) idx->Unique = true;
    if (Accept("DESC") || Accept("DESCENDING"))
        idx->Desc = true;
    else if (!Accept("ASC"))
        Accept("ASCENDING");
    if (!IsIdent("INDEX")) {
        ErrMsg("Bad INDEX definition");
        return SkipToTerm();
    }
    NextSymbol();
    const std::string name = TakeName();
    idx->SetObjName(name);
    ExpectIdent("ON");
    NextSymbol();
    idx->TblName = TakeName();
    // An expression index keeps its body and reads no column list.
    if (Accept("COMPUTED")) {
        Accept("BY");
        ReadBody(idx.get(), SyBegPos);
        if (Sy == syRParen) NextSymbol();
    } else {
        ParseColumnList(idx->Flds);
    }
    // A partial index (Firebird 5): the condition as the catalogue keeps it, with its WHERE.
    if (IsIdent("WHERE")) {
        const int start = SyBegPos;
        // Everything from WHERE up to the terminator is the condition, normalized and trimmed.
        SkipToTerm();
        idx->Condition = qorTrim(qorNormalizeText(TextFrom(start)));
    }
    if (LogWanted()) DoLogLine("Index: " + idx->Def());
    Expect(syTerm);
    Report(stStatement, name, odbCreate, dboIndex);
    AddParsedObj(std::move(idx));
}

// Only ACTIVE and INACTIVE are read. An index unknown to Objs is passed over, but the word is
// still consumed; the statement is not reported.
void TIbParser::ParseAlterIndex() {
    NextSymbol();
    const std::string name = TakeName();
    if (IsIdent("ACTIVE") || IsIdent("INACTIVE")) {
        if (TIdxData* idx = Objs ? Objs->GetIndex(name) : nullptr) {
            idx->Active = IsIdent("ACTIVE");
            if (LogWanted()) DoLogLine("Alter index: " + idx->Def());
        }
        NextSymbol();
    } else {
        ErrMsg("Must be: ACTIVE/INACTIVE (ALTER INDEX... declaration)");
    }
    Expect(syTerm);
}

// AS is optional. An exception from ParseDataType becomes an error message, and the domain,
// possibly half read, is still logged, reported and added.
void TIbParser::ParseDomain() {
    NextSymbol();
    const std::string name = TakeName();
    Accept("AS");
    auto dmn = std::make_unique<TDmnData>(Objs);
    dmn->SetObjName(name);
    try {
        ParseDataType(dmn->Data(), dmn.get());
    } catch (const std::exception& e) {
        ErrMsg(e.what());
    }
    DoLogLine("Domain: " + name);
    Expect(syTerm);
    Report(stStatement, name, odbCreate, dboDomain);
    AddParsedObj(std::move(dmn));
}

void TIbParser::ParseAlterColumn(const std::string& aTableName) {
    Accept("COLUMN");
    const std::string column = TakeName();
    // fld is null when Objs is missing or the column is unknown; every form is then still read,
    // skipped to its end and reported, but nothing changes.
    TFldData* fld = Objs ? Objs->GetTableField(aTableName, column) : nullptr;
    if (Accept("TO")) {
        const std::string newName = TakeName();
        SkipClause();
        Report(stStatement, column, odbAlter, dboField, aTableName);
        // The server renames the column in the indices on it (one in a constraint it refuses).
        if (Objs)
            for (TDbObj* obj : Objs->Idx)
                if (auto* idx = static_cast<TIdxData*>(obj); idx->TblName == aTableName) idx->Flds.Rename(column, newName);
        // A position of 0 with a new name renames; POSITION below passes an empty name to move.
        return MoveColumn(aTableName, column, 0, newName);
    }
    if (Accept("POSITION")) {
        const auto position = static_cast<int>(TakeInteger());
        SkipClause();
        Report(stStatement, column, odbAlter, dboField, aTableName);
        return MoveColumn(aTableName, column, position, {});
    }
    if (Accept("SET")) {
        if (IsIdent("DEFAULT")) {
            const int start = SyBegPos;
            NextSymbol();
            const std::string value = ReadDefaultValue(fld);
            // The kept source starts at the DEFAULT keyword, as in ParseColumnAttributes.
            if (fld) fld->FDefValue = value, fld->DefaultSource = qorNormalizeText(TextFrom(start));
        } else if (Accept("NOT")) {
            ExpectIdent("NULL");
            NextSymbol();
            if (fld) fld->Nullable = false;
        }
        SkipClause();
        return Report(stStatement, column, odbAlter, dboField, aTableName);
    }
    if (Accept("DROP")) {
        if (Accept("DEFAULT")) {
            if (fld) fld->FDefValue.clear(), fld->DefaultSource.clear();
        } else if (Accept("NOT")) {
            ExpectIdent("NULL");
            NextSymbol();
            if (fld) fld->Nullable = true;
        }
        SkipClause();
        return Report(stStatement, column, odbAlter, dboField, aTableName);
    }
    if (Accept("TYPE") || IsIdent("COMPUTED") || IsIdent("GENERATED")) {
        // A stack-only field with the column's owner collects the new type; it is never stored.
        TFldData changed(Objs, fld ? fld->OwnObj : nullptr);
        ParseDataType(&changed, nullptr);
        // For a computed change, the type is copied only when the clause gave one, so ALTER c
        // COMPUTED BY (a*2) keeps the old type and only replaces the body.
        if (fld && changed.Computed()) {
            if (changed.FieldType != iftUnknown) fld->AssignDataType(changed);
            fld->SetBody(changed.Body());
        } else if (fld) {
            fld->AssignDataType(changed);
        }
    }
    SkipClause();
    Report(stStatement, column, odbAlter, dboField, aTableName);
}

// Clauses follow each other without commas until the terminator. An unknown clause skips to the
// terminator, which ends the loop; the domain is reported even when unknown.
void TIbParser::ParseAlterDomain() {
    NextSymbol();
    const std::string name = TakeName();
    TDmnData* dmn = Objs ? Objs->GetDomain(name) : nullptr;
    TFldData* data = dmn ? dmn->Data() : nullptr;
    while (Sy != syTerm && Sy != syEOF) {
        if (Accept("ADD")) {
            // The constraint name is optional and discarded; only the CHECK expression and its
            // source are kept.
            if (Accept("CONSTRAINT") && !IsIdent("CHECK")) TakeName();
            ExpectIdent("CHECK");
            const int start = SyBegPos;
            const std::string check = ReadParenExpr();
            if (data) data->CheckDef = check, data->CheckSource = SourceThrough(start);
            NextSymbol();
        } else if (Accept("SET")) {
            if (IsIdent("DEFAULT")) {
                const int start = SyBegPos;
                NextSymbol();
                const std::string value = ReadDefaultValue(dmn);
                if (data) data->FDefValue = value, data->DefaultSource = qorNormalizeText(TextFrom(start));
            } else {
                ExpectIdent("NOT");
                NextSymbol();
                ExpectIdent("NULL");
                NextSymbol();
                if (data) data->Nullable = false;
            }
        } else if (Accept("DROP")) {
            if (Accept("DEFAULT")) {
                if (data) data->FDefValue.clear(), data->DefaultSource.clear();
            } else if (Accept("CONSTRAINT")) {
                // A domain holds one check, so DROP CONSTRAINT clears it whatever name is given.
                if (data) data->CheckDef.clear(), data->CheckSource.clear();
            } else {
                ExpectIdent("NOT");
                NextSymbol();
                ExpectIdent("NULL");
                NextSymbol();
                if (data) data->Nullable = true;
            }
        } else if (Accept("TYPE")) {
            TFldData changed(Objs, nullptr);
            ParseDataType(&changed, nullptr);
            if (data) {
                // The body is saved and put back, so ALTER DOMAIN TYPE changes only the type.
                const std::string body = data->Body();
                data->AssignDataType(changed);
                data->SetBody(body);
            }
        } else if (Accept("TO")) {
            // The rename uses the name the statement began with, so clauses after TO still update
            // the domain object found earlier.
            RenameDomain(name, TakeName());
        } else {
            SkipToTerm();
        }
    }
    Report(stStatement, name, odbAlter, dboDomain);
}

// Reads "name" or "package.name"; e.g. PKG.PROC gives fPkgIdent PKG and fObjIdent PROC. fFldIdent
// is left empty here.
void TIbParser::ParseQualifiedName() {
    fPkgIdent.clear();
    fObjIdent.clear();
    fFldIdent.clear();
    fObjIdent = TakeName();
    if (Sy == syDot) {
        NextSymbol();
        fPkgIdent = fObjIdent;
        fObjIdent = TakeName();
    }
}

// ---- links after the script ----

void TIbParser::ClassifyGrants() {
    // Every grant's column list is sorted, whatever its type. Only plain grants are then classed,
    // in this order: a role grantee first, then a table, view, procedure or trigger, else a user;
    // a name that is both a role and a table counts as a role.
    for (TDbObj* obj : Objs->Gnt) {
        auto* gnt = static_cast<TGntData*>(obj);
        // The catalogue lists a privilege's columns by name.
        std::sort(gnt->Flds.begin(), gnt->Flds.end());
        if (gnt->CmpGrantType != coGrant) continue;
        if (Objs->GetRole(gnt->User))
            gnt->CmpGrantType = coRoleGrant;
        else if (Objs->GetTable(gnt->User) || Objs->GetView(gnt->User) || Objs->GetProcedure(gnt->User) ||
                 Objs->GetTrigger(gnt->User))
            gnt->CmpGrantType = coObjGrant;
        else
            gnt->CmpGrantType = coUserGrant;
    }
}

// Walks backwards because Extract removes entries. An index is dropped when a non-check constraint
// of the same name exists on the same table with the same columns in the same order; the joined
// text "A,B," differs from "B,A,", so a reordered list keeps the index.
void TIbParser::RemoveConstraintIndices() {
    const auto names = [](const TFldList& aList) {
        std::string text;
        for (const auto& item : aList) text += item.Name + ",";
        return text;
    };
    for (int i = Objs->Idx.Count() - 1; i >= 0; --i) {
        auto* idx = static_cast<TIdxData*>(Objs->Idx.Objects(i));
        TCtrData* ctr = Objs->GetConstraint(idx->ObjName());
        if (!ctr || ctr->ctType() == ctCheck || ctr->TblName() != idx->TblName || names(ctr->Flds) != names(idx->Flds))
            continue;
        if (LogWanted()) DoLogLine("Remove index: " + idx->Def() + "\r\n" + "for constraint: " + ctr->Def());
        Objs->Idx.Extract(idx);  // the returned owner frees the index
    }
}

// Links each table column of iftDomain with a domain name to that domain when it exists; TYPE OF
// COLUMN fields have no domain name and stay unlinked.
void TIbParser::LinkDomains() {
    for (TDbObj* obj : Objs->Tbl)
        for (const auto& item : static_cast<TTblData*>(obj)->Flds)
            if (item.Obj && item.Obj->FieldType == iftDomain && !item.Obj->DomainName.empty())
                if (TDmnData* dmn = Objs->GetDomain(item.Obj->DomainName)) LinkObjects(item.Obj.get(), dmn);
}

// Does nothing without Objs. Grants are classed and constraint indices removed before the base
// linking runs, and domains are linked last.
void TIbParser::Link_Depend() {
    if (!Objs) return;
    ClassifyGrants();
    RemoveConstraintIndices();
    TCustomSQLParser::Link_Depend();
    LinkDomains();
}

}  // namespace qor
