// The extraction phases of the relations: domains, tables with their columns, views, indices
// and the four kinds of table constraint, with the catalogue helpers they share with the code
// phases.
#include "qorIBDBExtract.h"
#include "qorIBExtract_Rows.h"

#include "qorComp_Ctr.h"
#include "qorComp_Dmn.h"
#include "qorComp_Fld.h"
#include "qorComp_Idx.h"
#include "qorComp_Tbl.h"
#include "qorComp_Viw.h"
#include "qorConnection.h"
#include "qorObjs.h"
#include "qorQueryData.h"
#include "qorUtils.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

namespace qor {

using namespace ibrows;

namespace {

// The largest precision a storage type holds; aDefault for the others.
int MaxPrecision(int IbType, int aDefault) {
    // Maps four storage type codes to the largest precision they hold and returns aDefault for any
    // other code. A caller that passes a precision as the default therefore gets it back unchanged
    // for other types. For example, MaxPrecision(8, 12) gives 9, while MaxPrecision(10, 12) gives
    // 12.
    switch (IbType) {
        case 7: return 4;
        case 8: return 9;
        case 16: return 18;
        case 27: return 15;
        default: return aDefault;
    }
}

// Only space, tab, CR and LF count as blanks. RemoveLeadingWord and CleanDefaultSource use this
// test to require a separator after a keyword.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// aText without its comments; each comment is replaced by aReplacement.
std::string WithoutComments(const std::string& aText, bool aLineComments, const char* aReplacement) {
    // Copies aText character by character into out. Every branch moves i forward by at least one,
    // so the loop always ends.
    std::string out;
    out.reserve(aText.size());
    const std::size_t n = aText.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = aText[i];
        // Single- and double-quoted texts are copied verbatim, so a comment marker inside a string
        // literal or a quoted identifier is kept. An unterminated quote makes j reach n, which
        // copies the rest of the text as it is.
        if (c == '\'' || c == '"') {
            // A quoted text is copied whole; a doubled quote inside it does not end it.
            std::size_t j = i + 1;
            while (j < n) {
                if (aText[j] == c) {
                    // A doubled quote stays inside the text. For example, 'it''s' is copied whole
                    // as a single literal.
                    if (j + 1 < n && aText[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out.append(aText, i, j - i);
            i = j;
        } else if (c == '/' && i + 1 < n && aText[i + 1] == '*') {
            const std::size_t end = aText.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 2;
            // The replacement is appended once for each comment, whatever the comment's length.
            out += aReplacement;
        } else if (aLineComments && c == '-' && i + 1 < n && aText[i + 1] == '-') {
            while (i < n && aText[i] != '\r' && aText[i] != '\n') ++i;
            out += aReplacement;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Removes aWord from the start of aText (any letter case) when it is followed by white space or
// by nothing; true when removed.
bool RemoveLeadingWord(std::string& aText, std::string_view aWord) {
    // The prefix must match aWord over its full length. A text shorter than the word is never
    // changed.
    if (aText.size() < aWord.size() || !qorSameText(std::string_view(aText).substr(0, aWord.size()), aWord))
        return false;
    // Besides a blank or the end of the text, an opening parenthesis also ends the word. So
    // "CHECK(x > 0)" loses CHECK, while "CHECKED" is kept.
    if (aText.size() > aWord.size() && !IsBlank(aText[aWord.size()]) && aText[aWord.size()] != '(') return false;
    // The remainder is trimmed, so "CHECK (x > 0)" becomes "(x > 0)".
    aText = qorTrim(std::string_view(aText).substr(aWord.size()));
    return true;
}

// Compares the stored rule text exactly, upper case included. RESTRICT, an empty string and any
// unknown text all fall through to udaNoAction.
TUDAction RuleAction(const std::string& aRule) {
    if (aRule == "CASCADE") return udaCascade;
    if (aRule == "SET DEFAULT") return udaDefault;
    if (aRule == "SET NULL") return udaNull;
    // RESTRICT is what the server stores when no action is given; NO ACTION was written out.
    if (aRule == "NO ACTION") return udaExplicitNoAction;
    return udaNoAction;
}

}  // namespace

// ---- shared helpers ----

std::string TIBDBExtract::StripComments(const std::string& aText, bool aLineComments) {
    // With an empty replacement, the tokens on either side of a removed comment end up next to
    // each other. CleanDefaultSource and CleanCheckSource pass a blank instead.
    return WithoutComments(aText, aLineComments, "");
}

std::string TIBDBExtract::CleanDefaultSource(const std::string& aText) {
    // A comment becomes a blank: "default/*x*/0" keeps its word apart, and a line comment kept
    // in the text would comment out whatever is written after the default (NOT NULL, COLLATE).
    std::string text = qorTrim(WithoutComments(aText, true, " "));
    if (!text.empty()) {
        // The keyword is removed only when at least one more character follows and that character
        // is a blank. erase(0, 8) drops the keyword and exactly that one blank, so "DEFAULT 0"
        // gives "0". A bare "DEFAULT" of seven characters is kept as it is.
        if (text.size() > 7 && qorSameText(std::string_view(text).substr(0, 7), "DEFAULT") && IsBlank(text[7]))
            text.erase(0, 8);
        else if (text.front() == '=')
            text.erase(0, 1);
    }
    // The "= 5" form loses only its "=" above, leaving " 5" to be normalized here.
    return qorNormalizeText(text);
}

std::string TIBDBExtract::CleanCheckSource(const std::string& aText) {
    // Comments go for the same reason as in defaults: COLLATE follows a domain's CHECK.
    std::string text = qorTrim(WithoutComments(aText, true, " "));
    // CONSTRAINT is tried before CHECK, each only at the very start of the text. Tracing "CHECK (x
    // > 0)": CONSTRAINT does not match, then CHECK is followed by a blank and is removed, which
    // leaves "(x > 0)".
    RemoveLeadingWord(text, "CONSTRAINT");
    RemoveLeadingWord(text, "CHECK");
    return qorNormalizeText(text);
}

void TIBDBExtract::DecodeNumeric(int IbType, int IbSubType, bool HasPrecision, TFldData& aFld,
                                 std::optional<int> aScale, std::optional<int> aPrecision) {
    // Types 7, 8 and 27 always count as exact. Type 16 counts as exact only when the ODS check on
    // the server options holds.
    const bool exact = IbType == 7 || IbType == 8 || IbType == 27 || (IbType == 16 && Objs().IBServerOptions.ODS_GE10());
    int precision = aPrecision.value_or(0);
    bool done = false;
    // When the catalogue has a precision column, the stored precision is recorded first. For an
    // exact type with a positive precision, the precision is capped and the original FieldType is
    // kept in NumericFieldType; sub-types 1 and 2 then become NUMERIC or DECIMAL with the scale
    // negated. For example, type 8, sub-type 2, precision 9 and scale -2 give iftDecimal with
    // precision 9 and scale 2.
    if (HasPrecision) {
        aFld.Precision = precision;
        if (exact && precision > 0) {
            precision = std::min(precision, MaxPrecision(IbType, precision));
            aFld.NumericFieldType = aFld.FieldType;
            if (IbSubType == 1 || IbSubType == 2) {
                aFld.FieldType = IbSubType == 1 ? iftNumeric : iftDecimal;
                aFld.Precision = precision;
                aFld.Scale = -aScale.value_or(0);
                done = true;
            }
        }
    } else {
        // Without a precision column the precision starts at 0. The fallback below then takes the
        // type's maximum, because MaxPrecision returns the cap for a known type.
        aFld.Precision = 0;
    }
    // Scaled numbers of catalogues without precision or sub-type, and dialect-1 NUMERIC stored
    // as DOUBLE PRECISION.
    if (!done && aScale && *aScale < 0) {
        aFld.Precision = MaxPrecision(IbType, aFld.Precision);
        aFld.Scale = -*aScale;
        if (IbSubType == 0) {
            aFld.NumericFieldType = aFld.FieldType;
            aFld.FieldType = iftNumeric;
        }
    }
}

void TIBDBExtract::ReadArrayBounds(const std::string& aFieldSource, TFldData& aFld) {
    // The first call reads the dimensions of every field in a single query and keeps them in
    // fArrayBounds, keyed by field name and ordered by dimension. Later calls only look them up.
    // The query is a separate one from NewQuery, so a query the caller is still stepping through
    // stays open.
    if (!fArrayBounds) {
        std::unique_ptr<TQORQuery> q = NewQuery();
        SetLines(*q, {"Select dm.rdb$field_name, dm.rdb$lower_bound, dm.rdb$upper_bound",
                      "from rdb$field_dimensions dm", "order by dm.rdb$field_name, dm.rdb$dimension"});
        auto& bounds = fArrayBounds.emplace();
        for (q->Open(); !q->Eof(); q->Next())
            bounds[NameOf(*q, "RDB$FIELD_NAME")].emplace_back(Int(*q, "RDB$LOWER_BOUND"), Int(*q, "RDB$UPPER_BOUND"));
        CloseQuery(*q);
    }
    // Earlier bounds are cleared first. A field source with no dimension rows is left with an
    // empty list.
    aFld.ArrayBounds.clear();
    if (const auto found = fArrayBounds->find(aFieldSource); found != fArrayBounds->end())
        for (const auto& [lower, upper] : found->second) aFld.ArrayBounds.push_back({lower, upper});
}

const std::vector<std::string>& TIBDBExtract::IndexColumns(const std::string& aIndex) {
    // Builds the cache of index segments in the same way, filled once and listed in field position
    // order for each index.
    if (!fIndexColumns) {
        std::unique_ptr<TQORQuery> q = NewQuery();
        SetLines(*q, {"select rdb$index_name, rdb$field_name from rdb$index_segments",
                      "order by rdb$index_name, rdb$field_position"});
        auto& columns = fIndexColumns.emplace();
        for (q->Open(); !q->Eof(); q->Next())
            columns[NameOf(*q, "RDB$INDEX_NAME")].push_back(NameOf(*q, "RDB$FIELD_NAME"));
        CloseQuery(*q);
    }
    // An unknown index gets a static empty list, so callers can loop over the returned reference
    // without checking for it and without copying.
    static const std::vector<std::string> none;
    const auto found = fIndexColumns->find(aIndex);
    return found == fIndexColumns->end() ? none : found->second;
}

std::string TIBDBExtract::ForeignKeysSQL() const {
    // Joins each foreign key constraint to its own index I1, and then through I1.rdb$foreign_key
    // to the referenced key's index I2. I2 supplies the referenced table and columns.
    std::string sql =
        "Select C.rdb$constraint_name, C.rdb$constraint_type, C.rdb$relation_name FK_RELATION_NAME, "
        "C.rdb$index_name FK_INDEX_NAME, ";
    // The rule columns are selected only when the catalogue has them. ExtractForeignKeys reads
    // them under the same flags, so it never asks for a column that is not in the result.
    if (fRdbUpdateRule) sql += "R.rdb$UPDATE_RULE, ";
    if (fRdbDeleteRule) sql += "R.rdb$DELETE_RULE, ";
    sql +=
        "I2.rdb$relation_name PK_RELATION_NAME, "
        "I2.RDB$Index_Name PK_INDEX_NAME, "
        "I1.RDB$Index_Type FK_INDEX_TYPE, "
        "I2.RDB$Index_Type PK_INDEX_TYPE "
        "from Rdb$Relation_Constraints C, rdb$ref_constraints R, "
        "rdb$indices I1, rdb$indices I2 "
        "where C.Rdb$Constraint_Type='FOREIGN KEY' "
        "and I1.Rdb$index_name = C.Rdb$index_name "
        "and I2.Rdb$index_name=I1.Rdb$foreign_key "
        "and R.rdb$constraint_name=C.rdb$constraint_name ";
    // This IBE filter matches the one in the count query of ExtractForeignKeys, so the progress
    // total agrees with the rows read.
    if (IgnoresIBEObjects(Objs())) sql += " and C.rdb$constraint_name not like 'IBE$%' ";
    sql += "Order by C.rdb$relation_name, C.rdb$constraint_name ";
    return sql;
}

void TIBDBExtract::SetConstraintName(TCtrData& aCtr, const std::string& aName) {
    // A name generated by the server goes into SysName only. ObjName stays empty, so AddConstraint
    // files the constraint under its table's name.
    if (aName.starts_with("INTEG_"))
        aCtr.SysName = aName;
    else
        aCtr.SetObjName(aName);
}

void TIBDBExtract::SetUsingIndex(TCtrData& aCtr, const std::string& aIndexName, int aIndexType) {
    // An index the server named itself is never written out as USING INDEX.
    if (aIndexName.starts_with("RDB$")) return;
    // An ascending index that carries the constraint's own name is what the plain definition
    // creates anyway, so nothing is recorded. For example, constraint PK_T on index PK_T of type 0
    // gives no USING INDEX; if the index type is 1, UsingIndex becomes PK_T and UsingDescIndex is
    // true.
    if (aIndexName == aCtr.ObjName() && aIndexType == 0) return;
    aCtr.UsingIndex = aIndexName;
    aCtr.UsingDescIndex = aIndexType != 0;
}

TCtrData* TIBDBExtract::AddConstraint(std::unique_ptr<TCtrData> aCtr) {
    // A named constraint is filed under its own name and object type. An unnamed one is filed
    // under its table's name with the kind dboTable. Callers link dependencies only when the
    // pointer returned here is not null.
    const bool named = !aCtr->ObjName().empty();
    const std::string name = named ? aCtr->ObjName() : aCtr->TblName();
    const TDbObject kind = named ? aCtr->ObjType() : dboTable;
    return static_cast<TCtrData*>(AddObjAs(std::move(aCtr), name, kind));
}

// ---- the phases ----

void TIBDBExtract::ExtractDomains() {
    DoLogNextLine("Extracting domains...");
    TObjs& objs = Objs();
    TQORQuery& q = Q();
    // Reads user domains only: rows flagged as system and names starting with RDB$ are excluded,
    // so the implicit field sources of columns are skipped. The character set and collation names
    // come from correlated subqueries on the field's ids.
    SetLines(q, {"select F.*, (Select C.Rdb$Character_Set_Name from Rdb$Character_Sets C where "
                 "C.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) RDB$CHARACTER_SET_NAME, (Select C1.Rdb$Collation_Name "
                 "from Rdb$Collations C1 where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID and "
                 "C1.Rdb$Collation_ID=F.Rdb$Collation_ID) RDB$COLLATION_NAME from RDB$fields F where "
                 "(F.rdb$system_flag<>1 or F.rdb$system_flag is null) and (F.rdb$field_name not like 'RDB$%') "
                 "order by F.rdb$field_name "});
    for (q.Open(); !q.Eof(); q.Next()) {
        auto dmn = std::make_unique<TDmnData>(&objs);
        dmn->SetObjCreated(true);
        TFldData& d = *dmn->Data();
        const std::string name = NameOf(q, "RDB$FIELD_NAME");
        dmn->SetObjName(name);
        // The domain's name is kept both as the object name and as SysName.
        d.SysName = name;
        const int type = Int(q, "RDB$FIELD_TYPE");
        const int subType = Int(q, "RDB$FIELD_SUB_TYPE");
        d.FldType = type;
        d.FieldType = d.FldTypeFromIbType(type, subType);
        // FDefValue holds the cleaned default text for comparison, while DefaultSource keeps the
        // source as Source returns it.
        d.FDefValue = CleanDefaultSource(q.FieldByName("RDB$DEFAULT_SOURCE").AsString());
        d.DefaultSource = Source(q, "RDB$DEFAULT_SOURCE");
        d.FieldLength = Int(q, "RDB$FIELD_LENGTH");
        d.CharLength = Int(q, "RDB$CHARACTER_LENGTH");
        d.SetBody(Source(q, "RDB$COMPUTED_SOURCE"));
        // A non-zero RDB$NULL_FLAG marks the domain NOT NULL.
        d.Nullable = Int(q, "RDB$NULL_FLAG") == 0;
        // The precision is read only when the catalogue has that column. Otherwise nullopt is
        // passed, and DecodeNumeric takes its path without precision.
        DecodeNumeric(type, subType, fRdbFldPrecision, d, OptInt(q, "RDB$FIELD_SCALE"),
                      fRdbFldPrecision ? OptInt(q, "RDB$FIELD_PRECISION") : std::nullopt);
        d.BlobSubType = subType;
        // Only sub-types 1 and 2 get a name; every other sub-type gets an empty identifier.
        d.BlobSubTypeIdent = subType == 1 ? "TEXT" : subType == 2 ? "BLR" : "";
        d.BlobSegSize = Int(q, "RDB$SEGMENT_LENGTH");
        d.GetCharsetCollation(Int(q, "RDB$CHARACTER_SET_ID"), NameOf(q, "RDB$CHARACTER_SET_NAME"),
                              Int(q, "RDB$COLLATION_ID"), NameOf(q, "RDB$COLLATION_NAME"));
        // A non-null dimension count marks an array. Its bounds come from the shared cache, keyed
        // by the domain's name.
        if (!IsNull(q, "RDB$DIMENSIONS")) ReadArrayBounds(name, d);
        dmn->SetDescription(q.FieldByName("RDB$DESCRIPTION").AsString());
        d.CheckDef = CleanCheckSource(q.FieldByName("RDB$VALIDATION_SOURCE").AsString());
        d.CheckSource = Source(q, "RDB$VALIDATION_SOURCE");
        LogObject("---" + name);
        AddObjAs(std::move(dmn), name, dboDomain);
        ProcessMessages();
        // A stop request takes effect after the current domain has been filed. The query is closed
        // either way.
        if (Stopped()) break;
    }
    CloseQuery(q);
}

void TIBDBExtract::ExtractTables() {
    TObjs& objs = Objs();
    const bool ignoreIBE = IgnoresIBEObjects(objs);
    // Two separate queries are used: tq for the tables and cq for their columns.
    std::unique_ptr<TQORQuery> tq = NewQuery();
    std::unique_ptr<TQORQuery> cq = NewQuery();

    int count = 0;
    // The count query runs only when a progress handler is set; otherwise count stays 0.
    if (OnProgressUpdateEx) {
        SetLines(*tq, {" select Count(*)", " from rdb$relations ", " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ",
                       " and Rdb$View_BLR is null ", ignoreIBE ? " and rdb$relation_name not like 'IBE$%' " : nullptr});
        count = CountOf(*tq);
        DoProgressUpdateEx(true, "Tables", 0, count);
    }
    DoLogNextLine("Extracting tables...");

    // Relation type, SQL security and the Published subquery are selected only when the catalogue
    // has those columns.
    SetLines(*tq, {" select rdb$Relation_Name, Rdb$Description, rdb$External_File,",
                   fRdbRelationType ? " rdb$Relation_Type, " : nullptr,
                   fRdbSqlSecurity ? " rdb$Sql_Security," : nullptr,
                   fRdbSqlSecurity ? " exists (select * from rdb$publication_tables p where p.rdb$table_name ="
                                     " rdb$relations.rdb$relation_name) Published," : nullptr,
                   " rdb$System_Flag, rdb$View_BLR",
                   " from rdb$relations ", " where (rdb$system_flag <> 1 or Rdb$System_Flag is null) ",
                   " and Rdb$View_BLR is null ", ignoreIBE ? " and rdb$relation_name not like 'IBE$%' " : nullptr,
                   " order by rdb$relation_name "});
    // The tables are read first and their columns after, all in one query: a query per table
    // costs a round trip to the server for each.
    std::vector<std::unique_ptr<TTblData>> tables;
    std::map<std::string, TTblData*, std::less<>> tablesByName;
    for (tq->Open(); !tq->Eof(); tq->Next()) {
        auto tbl = std::make_unique<TTblData>(&objs);
        const std::string tblName = NameOf(*tq, "RDB$RELATION_NAME");
        tbl->SetObjName(tblName);
        tbl->SetDescription(tq->FieldByName("RDB$DESCRIPTION").AsString());
        tbl->ExternalFile = NameOf(*tq, "RDB$EXTERNAL_FILE");
        tbl->SqlSecurity = SqlSecurityOf(*tq);
        // FindField returns nothing when Published was not selected, and the table then keeps its
        // default.
        if (const TQORField* published = tq->Fields().FindField("PUBLISHED"))
            tbl->Published = published->AsBoolean();
        if (fRdbRelationType) {
            const std::string kind = NameOf(*tq, "RDB$RELATION_TYPE");
            // The relation type can arrive as text or as a number. "4" and "5" map to preserve and
            // delete. A plain "GLOBAL TEMPORARY" marks the table temporary but leaves TblOnCommit
            // as it was.
            static const std::pair<const char*, TTblOnCommit> temporaryKinds[] = {
                {"GLOBAL TEMPORARY", tocUnknown}, {"GLOBAL TEMPORARY DELETE", tocDelete},
                {"GLOBAL TEMPORARY PRESERVE", tocPreserve}, {"4", tocPreserve}, {"5", tocDelete}};
            for (const auto& [text, onCommit] : temporaryKinds)
                if (kind == text) {
                    tbl->GlobalTemporary = true;
                    if (onCommit != tocUnknown) tbl->TblOnCommit = onCommit;
                }
        }
        // tablesByName points into objects that the vector still owns. The pointers stay valid
        // until FileObj takes each table in the final loop.
        tablesByName.emplace(tblName, tbl.get());
        tables.push_back(std::move(tbl));
        if (Stopped()) break;
    }
    CloseQuery(*tq);
    // If extraction stops here, no table is filed; the objects in the vector are freed with it.
    if (Stopped()) return;

    // tq is reused for this query because the table query above has already been closed.
    const TNotNullNames notNullNames = ReadNotNullNames(*tq);
    const std::string columnDefaultInline =
        InlineSource("R.Rdb$default_source", "RDB$DEFAULT_SOURCE", kInlineDefault) + ",";
    const std::string fieldDefaultInline = InlineSource("F.Rdb$default_Source", "F_DEFAULT_SOURCE", kInlineDefault) + ",";
    // A single query returns the columns of all non-system tables, ordered by table, position and
    // name. Each column is added to its table in that order.
    SetLines(*cq, {"Select R.Rdb$Relation_Name, R.Rdb$Field_Name, R.rdb$field_position,",
                   "R.Rdb$default_source,", columnDefaultInline.c_str(),
                   // A column without a COLLATE of its own has its field source's collation.
                   " R.Rdb$null_flag, coalesce(R.Rdb$collation_ID, F.Rdb$collation_ID) Rdb$collation_ID,",
                   "F.Rdb$Character_Set_ID F_Character_Set_ID,",
                   "R.Rdb$DESCRIPTION,",
                   "F.Rdb$field_name F_Fld_Name,",
                   "F.Rdb$field_type,",
                   "F.Rdb$field_length F_Fld_length,",
                   "F.Rdb$character_length F_chr_length,",
                   "F.Rdb$field_sub_type F_Fld_sub_type,",
                   "F.Rdb$Segment_Length F_Segment_Length,",
                   "F.Rdb$VALIDATION_Source F_VALIDATION_SOURCE,",
                   "F.Rdb$default_Source F_DEFAULT_SOURCE,", fieldDefaultInline.c_str(),
                   "F.Rdb$COMPUTED_Source,",
                   fRdbFldPrecision ? "F.RDB$FIELD_PRECISION," : nullptr,
                   "F.Rdb$Field_Scale F_Field_Scale,",
                   "F.Rdb$Dimensions,",
                   "F.Rdb$System_Flag F_SYSTEM_FLAG,",
                   fRdbRelFldGeneratorName ? "R.Rdb$GENERATOR_NAME," : nullptr,
                   fRdbRelFldIdentityType ? "R.Rdb$IDENTITY_TYPE," : nullptr,
                   fRdbRelFldGeneratorName && fRdbGeneratorIncrement
                       ? "(Select G.Rdb$Initial_Value from Rdb$Generators G where G.Rdb$Generator_Name=R.Rdb$Generator_Name) "
                         "IDENTITY_START,"
                       : nullptr,
                   "(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                   "where C1.Rdb$Collation_ID=coalesce(R.Rdb$Collation_ID, F.Rdb$Collation_ID)",
                   "and C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Collation_Name,",
                   "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
                   "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
                   "from rdb$Relation_Fields R",
                   "join RDB$FIELDS F on F.rdb$field_name=R.Rdb$field_source",
                   "join rdb$relations REL on REL.rdb$relation_name=R.rdb$relation_name",
                   "where (REL.rdb$system_flag <> 1 or REL.Rdb$System_Flag is null) and REL.Rdb$View_BLR is null",
                   "order by R.rdb$relation_name, R.rdb$field_position, R.rdb$field_name"});
    TQORQuery& c = *cq;
    for (c.Open(); !c.Eof(); c.Next()) {
        const auto table = tablesByName.find(NameOf(c, "RDB$RELATION_NAME"));
        // Columns of tables the first query left out, such as IBE tables, have no entry in
        // tablesByName and are skipped.
        if (table == tablesByName.end()) continue;  // a table left out by name
        TTblData& tbl = *table->second;
        const std::string& tblName = table->first;
        auto fld = std::make_unique<TFldData>(&objs, &tbl);
        fld->OwnName = tblName;
        fld->SetObjName(NameOf(c, "RDB$FIELD_NAME"));
        const std::string source = NameOf(c, "F_FLD_NAME");
        fld->SysName = source;
        fld->DBPosition = Int(c, "RDB$FIELD_POSITION");
        // Position is the column's index in the extracted list, while DBPosition keeps the
        // catalogue's own position.
        fld->Position = tbl.Flds.Count();
        const int type = Int(c, "RDB$FIELD_TYPE");
        const int subType = Int(c, "F_FLD_SUB_TYPE");
        fld->FldType = type;
        fld->FieldType = fld->FldTypeFromIbType(type, subType);
        fld->SetDescription(c.FieldByName("RDB$DESCRIPTION").AsString());
        // A column on a domain (a user domain, or a system domain such as RDB$PARAMETER_NAME)
        // has only the default it declares itself: the domain's own is inherited. Other
        // columns take their own default, else the one of their implicit field source. The
        // server stores a default's source with its compiled form; testing the source spares
        // reading the compiled blob of every column that has a default.
        const bool systemDomain = source.starts_with("RDB$") && Int(c, "F_SYSTEM_FLAG") == 1;
        // A user domain is any source not starting with RDB$; a system domain starts with RDB$ and
        // carries system flag 1. Any other RDB$ source is the column's own implicit field and is
        // not treated as a domain.
        const bool onDomain = !source.starts_with("RDB$") || systemDomain;
        // The field source's default is used only for a column that is not on a domain and has no
        // default of its own. For example, a column on domain D without its own default reads the
        // null RDB$DEFAULT_SOURCE, so D's default is not repeated.
        const char* defaultSource = IsNull(c, "RDB$DEFAULT_SOURCE") && !onDomain ? "F_DEFAULT_SOURCE" : "RDB$DEFAULT_SOURCE";
        fld->DefaultSource = Source(c, defaultSource);
        fld->FDefValue = CleanDefaultSource(SourceText(c, defaultSource));
        fld->Nullable = Int(c, "RDB$NULL_FLAG") == 0;
        DecodeNumeric(type, subType, fRdbFldPrecision, *fld, OptInt(c, "F_FIELD_SCALE"),
                      fRdbFldPrecision ? OptInt(c, "RDB$FIELD_PRECISION") : std::nullopt);
        fld->CheckDef = CleanCheckSource(c.FieldByName("F_VALIDATION_SOURCE").AsString());
        fld->SetBody(Source(c, "RDB$COMPUTED_SOURCE"));
        fld->BlobSubType = subType;
        fld->BlobSegSize = Int(c, "F_SEGMENT_LENGTH");
        fld->FieldLength = Int(c, "F_FLD_LENGTH");
        fld->CharLength = Int(c, "F_CHR_LENGTH");
        // For character types with no character length recorded, the byte length is used instead.
        if (fld->CharLength == 0 &&
            (fld->FieldType == iftVarchar || fld->FieldType == iftChar || fld->FieldType == iftCstring))
            fld->CharLength = fld->FieldLength;

        // The type is first decoded from the domain and then replaced by iftDomain. The check is
        // cleared because it belongs to the domain. A user domain missing from the extracted
        // objects is reported, but the column is still added.
        if (onDomain) {
            // A column on a domain; system domains are not extracted and are written by name.
            fld->DomainName = source;
            if (!systemDomain && !objs.GetDomain(source))
                DoErrorMessage("Domain: " + source + " not found for: " + tblName + "(" + fld->ObjName() + ").");
            fld->FieldType = iftDomain;
            fld->CheckDef.clear();
        }
        // A NOT NULL constraint the server named itself (INTEG_nn) is left unnamed.
        if (const auto notNull = notNullNames.find({tblName, fld->ObjName()});
            notNull != notNullNames.end() && !notNull->second.starts_with("INTEG_"))
            fld->CtrName = notNull->second;
        // A collation is set only when both the character set id and the collation id are present.
        if (!IsNull(c, "F_CHARACTER_SET_ID") && !IsNull(c, "RDB$COLLATION_ID"))
            fld->GetCharsetCollation(Int(c, "F_CHARACTER_SET_ID"), NameOf(c, "RDB$CHARACTER_SET_NAME"),
                                     Int(c, "RDB$COLLATION_ID"), NameOf(c, "RDB$COLLATION_NAME"));
        if (!IsNull(c, "RDB$DIMENSIONS")) ReadArrayBounds(source, *fld);
        // Identity type 1 is BY DEFAULT, 0 (Firebird 4) GENERATED ALWAYS.
        if (fRdbRelFldGeneratorName && fRdbRelFldIdentityType && !IsNull(c, "RDB$IDENTITY_TYPE") &&
            !IsNull(c, "RDB$GENERATOR_NAME")) {
            fld->Identity = true;
            fld->IdentityAlways = Int(c, "RDB$IDENTITY_TYPE") == 0;
            if (fRdbGeneratorIncrement) fld->IdentitySeed = Int64(c, "IDENTITY_START");
        }
        tbl.Flds.Add(std::move(fld));
        if (Stopped()) break;
    }
    CloseQuery(c);

    // Tables are filed only after all their columns have been attached. The progress total is
    // count, which is 0 when no progress handler was set.
    int done = 0;
    for (std::unique_ptr<TTblData>& tbl : tables) {
        const std::string tblName = tbl->ObjName();
        ++done;
        DoProgressUpdateEx(true, tblName, done, count);
        LogObject("---" + tblName);
        FileObj(std::move(tbl));
        ProcessMessages();
        if (Stopped()) break;
    }
}

// The result maps each pair of relation and trigger name to the constraint's name.
TIBDBExtract::TNotNullNames TIBDBExtract::ReadNotNullNames(TQORQuery& aQuery) {
    // One query for all: a lookup per column searched every NOT NULL constraint of a column of
    // that name in the database.
    SetLines(aQuery, {"select NN.Rdb$Relation_Name, NC.Rdb$Trigger_Name, NN.Rdb$Constraint_Name",
                      "from Rdb$Relation_Constraints NN",
                      "join Rdb$Check_Constraints NC on NC.Rdb$Constraint_Name=NN.Rdb$Constraint_Name",
                      "where NN.Rdb$Constraint_Type='NOT NULL'", "order by NN.Rdb$Constraint_Name"});
    TNotNullNames names;
    // emplace keeps the first row for a duplicate key. Because the rows are ordered by constraint
    // name, the lowest name wins.
    for (aQuery.Open(); !aQuery.Eof(); aQuery.Next())
        names.emplace(std::pair{NameOf(aQuery, "RDB$RELATION_NAME"), NameOf(aQuery, "RDB$TRIGGER_NAME")},
                      NameOf(aQuery, "RDB$CONSTRAINT_NAME"));
    CloseQuery(aQuery);
    return names;
}

void TIBDBExtract::ExtractViews() {
    DoLogNextLine("Extracting views...");
    TObjs& objs = Objs();
    const bool ignoreIBE = IgnoresIBEObjects(objs);
    std::unique_ptr<TQORQuery> vq = NewQuery();
    const std::string viewSource = "select R.Rdb$Relation_Name, R.Rdb$View_Source, " +
                                   InlineSource("R.Rdb$View_Source", "RDB$VIEW_SOURCE", kInlineBody) +
                                   ", R.Rdb$Description ";
    // Only relations with a view BLR and RDB$FLAGS equal to 1 are read as views.
    SetLines(*vq, {viewSource.c_str(), "from Rdb$Relations R ",
                   "where (R.Rdb$System_Flag <> 1 or R.Rdb$System_Flag is Null) ",
                   "and not R.Rdb$View_BLR is null and R.Rdb$Flags = 1 ",
                   ignoreIBE ? " and R.Rdb$relation_name not like 'IBE$%' " : nullptr, "Order by R.Rdb$Relation_Name "});

    // The views are read first, then the columns of all views, then the table columns that
    // view columns stand for, each in one query: a query per view or column costs a round trip
    // to the server for each.
    struct TLink {
        TDbObj* Used;
        std::string Field;
    };
    struct TViewRead {
        std::unique_ptr<TViwData> Viw;
        // The links wait until the view is filed: a refused view leaves none behind.
        std::vector<TLink> Links;
    };
    std::vector<TViewRead> views;
    std::map<std::string, std::size_t, std::less<>> viewsByName;
    for (vq->Open(); !vq->Eof(); vq->Next()) {
        auto viw = std::make_unique<TViwData>(&objs);
        const std::string viwName = NameOf(*vq, "RDB$RELATION_NAME");
        viw->SetObjName(viwName);
        viw->SetDescription(vq->FieldByName("RDB$DESCRIPTION").AsString());
        std::string body = Source(*vq, "RDB$VIEW_SOURCE");
        // A body ending in "WITH CHECK", in any case, has those last ten characters replaced. For
        // example, "select ... where x > 0 with check" becomes "select ... where x > 0 WITH CHECK
        // OPTION".
        if (body.size() >= 10 && qorSameText(std::string_view(body).substr(body.size() - 10), "WITH CHECK"))
            body = body.substr(0, body.size() - 10) + "WITH CHECK OPTION";
        viw->SetBody(body);
        // Views are looked up by index rather than by pointer, because push_back can move the
        // elements of the vector.
        viewsByName.emplace(viwName, views.size());
        views.push_back({std::move(viw), {}});
        if (Stopped()) break;
    }
    CloseQuery(*vq);
    if (Stopped()) return;

    // A column whose field source the server generated depends on the table column with that
    // source; a column on a domain depends on the domain. The links keep the column order.
    struct TColumnUse {
        std::size_t View;
        std::size_t Link;
        std::string Source;
    };
    std::vector<TColumnUse> baseColumnUses;
    SetLines(*vq, {"Select R.Rdb$Relation_Name, R.Rdb$Field_Name, R.Rdb$Field_Position, R.Rdb$Field_Source, R.Rdb$Description",
                   "from Rdb$Relation_Fields R", "join Rdb$Relations V on V.Rdb$Relation_Name = R.Rdb$Relation_Name",
                   "where V.Rdb$View_BLR is not null",
                   "order by R.Rdb$Relation_Name, R.Rdb$Field_Position, R.Rdb$Field_Name"});
    for (vq->Open(); !vq->Eof(); vq->Next()) {
        const auto owner = viewsByName.find(NameOf(*vq, "RDB$RELATION_NAME"));
        if (owner == viewsByName.end()) continue;  // a view left out
        TViewRead& read = views[owner->second];
        auto fld = std::make_unique<TFldData>(&objs, read.Viw.get());
        fld->SetObjName(NameOf(*vq, "RDB$FIELD_NAME"));
        fld->OwnName = owner->first;
        fld->SetDescription(vq->FieldByName("RDB$DESCRIPTION").AsString());
        read.Viw->Flds.Add(std::move(fld));
        const std::string source = NameOf(*vq, "RDB$FIELD_SOURCE");
        // Any source containing RDB$ gets an empty link placeholder, recorded in baseColumnUses
        // with its slot number so it can be filled later. A source that names a known domain is
        // linked at once. Any other source gets no link.
        if (source.find("RDB$") != std::string::npos) {
            baseColumnUses.push_back({owner->second, read.Links.size(), source});
            read.Links.push_back({nullptr, {}});
        } else if (TDmnData* dmn = objs.GetDomain(source)) {
            read.Links.push_back({dmn, {}});
        }
    }
    CloseQuery(*vq);

    // The query over shared field sources runs only if at least one view column needs a base table
    // column.
    if (!baseColumnUses.empty()) {
        // Every relation whose column shares a view column's field source comes back (the table
        // and the views over it); the first table among them is the one the view column reads.
        std::map<std::string, TLink, std::less<>> tableColumns;
        SetLines(*vq, {"Select VF.Rdb$Field_Source, B.Rdb$Relation_Name, B.Rdb$Field_Name from Rdb$Relations V",
                       "join Rdb$Relation_Fields VF on VF.Rdb$Relation_Name = V.Rdb$Relation_Name",
                       "join Rdb$Relation_Fields B on B.Rdb$Field_Source = VF.Rdb$Field_Source",
                       "where V.Rdb$View_BLR is not null"});
        for (vq->Open(); !vq->Eof(); vq->Next()) {
            const std::string source = NameOf(*vq, "RDB$FIELD_SOURCE");
            // For each source, the first row whose relation GetTable finds is kept. Rows for views
            // and rows after that first match are ignored.
            if (tableColumns.contains(source)) continue;
            if (TTblData* tbl = objs.GetTable(NameOf(*vq, "RDB$RELATION_NAME")))
                tableColumns.emplace(source, TLink{tbl, NameOf(*vq, "RDB$FIELD_NAME")});
        }
        CloseQuery(*vq);
        // A placeholder with no matching table stays null and is skipped when the links are made.
        for (const TColumnUse& use : baseColumnUses)
            if (const auto found = tableColumns.find(use.Source); found != tableColumns.end())
                views[use.View].Links[use.Link] = found->second;
    }

    for (TViewRead& read : views) {
        const std::string viwName = read.Viw->ObjName();
        LogObject("---" + viwName);
        // Dependencies are linked only for a view that AddObjAs accepted. A refused view drops its
        // links along with it.
        if (TDbObj* filed = AddObjAs(std::move(read.Viw), viwName, dboView))
            for (const TLink& link : read.Links)
                if (link.Used) LinkDepend(filed, link.Used, link.Field);
        ProcessMessages();
        if (Stopped()) break;
    }
    // A view over other views: its columns lead to the tables beneath, so the views it reads
    // from are linked from the catalogue's list of the relations each view selects from; the
    // views it reads must be dropped after it and created before it.
    if (!Stopped()) {
        // Runs only if extraction was not stopped. A row is linked only when the relation it reads
        // from is an extracted view.
        SetLines(*vq, {"select rdb$view_name, rdb$relation_name from rdb$view_relations",
                       "order by rdb$view_name, rdb$view_context"});
        for (vq->Open(); !vq->Eof(); vq->Next())
            if (TViwData* used = objs.GetView(NameOf(*vq, "RDB$RELATION_NAME")))
                LinkDepend(objs.GetView(NameOf(*vq, "RDB$VIEW_NAME")), used);
        CloseQuery(*vq);
    }
}

void TIBDBExtract::ExtractIndices() {
    DoLogNextLine("Extracting indices...");
    TObjs& objs = Objs();
    const bool ignoreIBE = IgnoresIBEObjects(objs);
    std::unique_ptr<TQORQuery> iq = NewQuery();
    // Indices that back a constraint and those with names starting with RDB$ are left out; the
    // constraint phases cover the former.
    SetLines(*iq, {"Select I.* from RDB$Indices I ", "where Not Exists ",
                   "(select RC.Rdb$Constraint_Name from Rdb$Relation_Constraints RC ",
                   "where RC.Rdb$Index_Name=I.Rdb$Index_Name) ", "and I.rdb$index_name not like 'RDB$%' ",
                   ignoreIBE ? " and I.rdb$index_name not like 'IBE$%' " : nullptr, "Order By I.rdb$index_name "});

    for (iq->Open(); !iq->Eof(); iq->Next()) {
        auto idx = std::make_unique<TIdxData>(&objs);
        const std::string name = NameOf(*iq, "RDB$INDEX_NAME");
        idx->SetObjName(name);
        idx->Unique = Int(*iq, "RDB$UNIQUE_FLAG") != 0;
        idx->TblName = NameOf(*iq, "RDB$RELATION_NAME");
        idx->SetDescription(iq->FieldByName("RDB$DESCRIPTION").AsString());
        idx->Active = Int(*iq, "RDB$INDEX_INACTIVE") == 0;
        // An index type of 1 marks the index descending.
        idx->Desc = Int(*iq, "RDB$INDEX_TYPE") == 1;
        idx->SetBody(Source(*iq, "RDB$EXPRESSION_SOURCE"));
        // Firebird 5's partial indices keep their condition with its WHERE.
        if (TQORField* condition = iq->Fields().FindField("RDB$CONDITION_SOURCE"); condition && !condition->IsNull())
            idx->Condition = qorTrim(qorNormalizeText(condition->AsString()));
        idx->SegmentCount = Int(*iq, "RDB$SEGMENT_COUNT");
        // Expression indices have no segments and keep only their expression body. Segment columns
        // come from the shared cache as field entries with no owner.
        if (idx->SegmentCount > 0)
            for (const std::string& column : IndexColumns(name)) {
                auto fld = std::make_unique<TFldData>(&objs, nullptr);
                fld->SetObjName(column);
                idx->Flds.Add(std::move(fld));
            }
        LogObject("---" + name);
        // An index on columns holds them: a column is not dropped, nor its type changed, under it.
        if (auto* filed = static_cast<TIdxData*>(AddObjAs(std::move(idx), name, dboIndex))) {
            TTblData* tbl = objs.GetTable(filed->TblName);
            for (const TFldList::Item& f : filed->Flds) LinkDepend(filed, tbl, f.Name);
        }
        ProcessMessages();
        if (Stopped()) break;
    }
    CloseQuery(*iq);
}

void TIBDBExtract::ExtractUniques() { ExtractKeys(ctUnique); }

void TIBDBExtract::ExtractPrimaryKeys() { ExtractKeys(ctPKey); }

void TIBDBExtract::ExtractKeys(TConstraintType aType) {
    // The two kinds of key differ in three ways. Unique constraints are joined to relations not
    // flagged as system, primary keys also filter out IBE table names, and each kind has its own
    // ordering.
    const bool unique = aType == ctUnique;
    DoLogNextLine(unique ? "Extracting unique constraints..." : "Extracting primary keys...");
    TObjs& objs = Objs();
    const bool ignoreIBE = IgnoresIBEObjects(objs);
    TQORQuery& q = Q();
    const char* from = "from Rdb$Relation_Constraints C";
    // Unique constraints of system relations are the server's own.
    const char* userTables =
        unique ? "JOIN Rdb$Relations R ON R.RDB$RELATION_NAME=C.RDB$RELATION_NAME AND R.RDB$SYSTEM_FLAG <> 1" : nullptr;
    const char* join = "Left Join Rdb$Indices I on I.RDB$Index_Name = C.Rdb$Index_Name";
    const char* where = unique ? "where C.Rdb$Constraint_Type = 'UNIQUE'" : "where C.Rdb$Constraint_Type='PRIMARY KEY'";
    const char* ibeName = ignoreIBE ? " and C.rdb$constraint_name not like 'IBE$%' " : nullptr;
    const char* ibeTable = ignoreIBE && !unique ? " and C.rdb$Relation_Name not like 'IBE$%' " : nullptr;
    int count = 0;
    if (OnProgressUpdateEx) {
        SetLines(q, {"Select Count(*)", from, userTables, join, where, ibeName, ibeTable});
        count = CountOf(q);
        DoProgressUpdateEx(true, unique ? "Unique constraints" : "Primary keys", 0, count);
    }
    SetLines(q, {"Select C.Rdb$Constraint_Name, C.Rdb$Relation_Name, C.Rdb$Index_Name, I.Rdb$Index_Type", from,
                 userTables, join, where, ibeName, ibeTable,
                 unique ? "order by C.Rdb$Constraint_Name" : "Order by C.rdb$relation_name"});

    int done = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        auto ctr = std::make_unique<TCtrData>(&objs);
        ctr->SetCtType(aType);
        ctr->SetTblName(NameOf(q, "RDB$RELATION_NAME"));
        const std::string indexName = NameOf(q, "RDB$INDEX_NAME");
        // The key's columns are the segments of its index, in position order.
        for (const std::string& column : IndexColumns(indexName)) ctr->Flds.AddName(column);
        SetConstraintName(*ctr, NameOf(q, "RDB$CONSTRAINT_NAME"));
        SetUsingIndex(*ctr, indexName, Int(q, "RDB$INDEX_TYPE"));

        DoProgressUpdateEx(true, ctr->Caption(), ++done, count);
        if (ShowFullLog) DoLogNextLine((unique ? "" : "---") + ctr->Def());
        if (TCtrData* filed = AddConstraint(std::move(ctr))) {
            TTblData* tbl = objs.GetTable(filed->TblName());
            // The filed constraint depends on its table and on each of its columns.
            LinkDepend(filed, tbl);
            for (const TFldList::Item& f : filed->Flds) LinkDepend(filed, tbl, f.Name);
        }
        ProcessMessages();
        if (Stopped()) break;
    }
    CloseQuery(q);
}

void TIBDBExtract::ExtractForeignKeys() {
    DoLogNextLine("Extracting foreign keys...");
    TObjs& objs = Objs();
    const bool ignoreIBE = IgnoresIBEObjects(objs);
    std::unique_ptr<TQORQuery> fq = NewQuery();
    int count = 0;
    if (OnProgressUpdateEx) {
        // The count query uses the same joins and filters as ForeignKeysSQL, without the optional
        // rule columns and without the ordering.
        SetLines(*fq, {"Select Count(*)", "from Rdb$Relation_Constraints C, rdb$ref_constraints R, ",
                       "rdb$indices I1, rdb$indices I2 ", "where C.Rdb$Constraint_Type='FOREIGN KEY' ",
                       "and I1.Rdb$index_name = C.Rdb$index_name ", "and I2.Rdb$index_name=I1.Rdb$foreign_key ",
                       "and R.rdb$constraint_name=C.rdb$constraint_name ",
                       ignoreIBE ? " and C.rdb$constraint_name not like 'IBE$%' " : nullptr});
        count = CountOf(*fq);
        DoProgressUpdateEx(true, "Foreign keys", 0, count);
    }
    // The query's SQL is cleared and replaced by the text ForeignKeysSQL builds, rather than being
    // set through SetLines.
    fq->SQL().Clear();
    fq->SQL().Add(ForeignKeysSQL());

    int done = 0;
    for (fq->Open(); !fq->Eof(); fq->Next()) {
        TQORQuery& f = *fq;
        auto ctr = std::make_unique<TCtrData>(&objs);
        ctr->SetCtType(ctFKey);
        ctr->SetTblName(NameOf(f, "FK_RELATION_NAME"));
        ctr->SetRefTblName(NameOf(f, "PK_RELATION_NAME"));
        SetConstraintName(*ctr, NameOf(f, "RDB$CONSTRAINT_NAME"));
        const std::string indexName = NameOf(f, "FK_INDEX_NAME");
        SetUsingIndex(*ctr, indexName, Int(f, "FK_INDEX_TYPE"));
        // The referenced columns are those of the referenced key's index.
        for (const std::string& column : IndexColumns(indexName)) ctr->Flds.AddName(column);
        for (const std::string& column : IndexColumns(NameOf(f, "PK_INDEX_NAME"))) ctr->RefFlds.AddName(column);
        // When the catalogue has no rule column, the matching action keeps the value TCtrData
        // gives it.
        if (fRdbUpdateRule) ctr->OnUpdate = RuleAction(NameOf(f, "RDB$UPDATE_RULE"));
        if (fRdbDeleteRule) ctr->OnDelete = RuleAction(NameOf(f, "RDB$DELETE_RULE"));

        ++done;
        if (OnProgressUpdateEx) DoProgressUpdateEx(true, ctr->Caption(), done, count);
        if (ShowFullLog) DoLogNextLine("---" + ctr->Def());
        // A foreign key depends on both its table and the referenced table, and on the columns on
        // each side.
        if (TCtrData* filed = AddConstraint(std::move(ctr))) {
            TTblData* tbl = objs.GetTable(filed->TblName());
            TTblData* refTbl = objs.GetTable(filed->RefTblName());
            LinkDepend(filed, tbl);
            LinkDepend(filed, refTbl);
            for (const TFldList::Item& fld : filed->Flds) LinkDepend(filed, tbl, fld.Name);
            for (const TFldList::Item& fld : filed->RefFlds) LinkDepend(filed, refTbl, fld.Name);
        }
        ProcessMessages();
        if (Stopped()) break;
    }
    CloseQuery(*fq);
}

void TIBDBExtract::ExtractChecks() {
    DoLogNextLine("Extracting check constraints...");
    TObjs& objs = Objs();
    const bool ignoreIBE = IgnoresIBEObjects(objs);
    TQORQuery& q = Q();
    // Only triggers of type 1 whose names begin CHECK_ are read, and the check body is taken from
    // that trigger's source.
    SetLines(q, {"select C.Rdb$Constraint_Name, C.Rdb$Trigger_Name, ", "T.Rdb$Trigger_Source, T.Rdb$Relation_Name ",
                 "from Rdb$Check_Constraints C, ", "Rdb$Triggers T ", "where T.Rdb$Trigger_Name = C.Rdb$Trigger_Name ",
                 "and T.Rdb$Trigger_Type = 1 ", "and T.Rdb$Trigger_Name like 'CHECK_%' ",
                 ignoreIBE ? " and C.rdb$constraint_name not like 'IBE$%' " : nullptr,
                 ignoreIBE ? " and T.rdb$Relation_name not like 'IBE$%' " : nullptr, "Order by C.Rdb$Constraint_Name "});
    for (q.Open(); !q.Eof(); q.Next()) {
        auto ctr = std::make_unique<TCtrData>(&objs);
        ctr->SetCtType(ctCheck);
        ctr->SetTblName(NameOf(q, "RDB$RELATION_NAME"));
        // The cleaned body loses any leading CONSTRAINT or CHECK word. For example, "CHECK (x >
        // 0)" is stored as "(x > 0)".
        ctr->SetBody(CleanCheckSource(q.FieldByName("RDB$TRIGGER_SOURCE").AsString()));
        ctr->CheckSource = Source(q, "RDB$TRIGGER_SOURCE");
        SetConstraintName(*ctr, NameOf(q, "RDB$CONSTRAINT_NAME"));
        if (ShowFullLog) DoLogNextLine(ctr->Def());
        // Checks are filed through FileObj rather than AddConstraint, so no dependency links are
        // made in this phase.
        FileObj(std::move(ctr));
        ProcessMessages();
        if (Stopped()) break;
    }
    CloseQuery(q);
}

}  // namespace qor
