// The extraction phases of the code and security objects: collations, functions, procedures,
// packages, triggers, generators, exceptions, roles and grants. Every error ends the run: a kind
// that was read only in part would look absent, and the update script would drop what was not
// read. The closing phase that links bodies to what they use is in qorIBExtract_Bodies.cpp.
#include "qorIBDBExtract.h"
#include "qorIBExtract_Rows.h"

#include "qorComp_Clt.h"
#include "qorComp_Exc.h"
#include "qorComp_Fld.h"
#include "qorComp_Gnr.h"
#include "qorComp_Gnt.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Trg.h"
#include "qorComp_Udf.h"
#include "qorConnection.h"
#include "qorObjs.h"
#include "qorQueryData.h"
#include "qorUtils.h"

#include <map>
#include <type_traits>
#include <vector>

namespace qor {

using namespace ibrows;

namespace {

// Servers that hand exception messages over in the connection's character set rather than as
// they are stored.
bool ReadsMessagesAsStoredBytes(TIBSQLServerVersionType aVersion) {
    // Only membership is tested. For a version in this set, when the database has a character set
    // other than NONE, ExtractExceptions reconnects under NONE before reading messages and
    // reconnects back afterwards.
    static const TIBSQLServerVersionSet older{st_InterBase_4x, st_InterBase_5x, st_InterBase_6x, st_FireBird_1x,
                                              st_Yaffil_1x,    st_FireBird_15,  st_InterBase_7x, st_InterBase_75,
                                              st_Firebird_20,  st_InterBase_2020};
    return older.Contains(aVersion);
}

// The statement text of q as the given lines; entries that are empty are left out.
void SetText(TQORQuery& q, std::initializer_list<std::string> aLines) {
    CloseQuery(q);
    // Empty entries are skipped, so a caller can pass "" for a clause it does not want, as
    // ReadGrantRows does with the IBE$ filter. Each remaining entry is added to SQL() as a line of
    // its own.
    for (const std::string& line : aLines)
        if (!line.empty()) q.SQL().Add(line);
}

}  // namespace

// ---- collations ----

void TIBDBExtract::ExtractCollations() {
    DoLogNextLine("Extracting collations...");
    TObjs& objs = Objs();
    TQORQuery& q = Q();
    // Only collations whose system flag is 0 or null are read. When the catalogue has base
    // collation names, the self join gives the base collation's specific attributes as BASE_ATTR.
    // Otherwise BASE_ATTR is an empty cast, so the comparison below still has a column to read.
    SetLines(q, {"select c.*, CS.RDB$CHARACTER_SET_NAME,",
                 fRdbBaseCollationName ? "cc.RDB$SPECIFIC_ATTRIBUTES BASE_ATTR" : "CAST ('' AS varchar(10)) BASE_ATTR",
                 "from rdb$collations c",
                 "left join RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID=C.RDB$CHARACTER_SET_ID",
                 fRdbBaseCollationName ? "left join RDB$COLLATIONS cc ON cc.RDB$COLLATION_NAME=C.RDB$BASE_COLLATION_NAME"
                                       : nullptr,
                 "where (c.rdb$system_flag = 0 or c.rdb$system_flag is null)", "order by c.rdb$collation_name"});
    // A failed read raises and ends the run: collations that were not read would be dropped.
    for (q.Open(); !q.Eof(); q.Next()) {
        auto clt = std::make_unique<TCltData>(&objs);
        const std::string name = NameOf(q, "RDB$COLLATION_NAME");
        clt->SetObjName(name);
        clt->SetDescription(qorTrim(q.FieldByName("RDB$DESCRIPTION").AsString()));
        // Read only where the catalogue has the column; otherwise BaseCollation is left untouched.
        if (fRdbBaseCollationName) clt->BaseCollation = NameOf(q, "RDB$BASE_COLLATION_NAME");
        clt->Charset = NameOf(q, "RDB$CHARACTER_SET_NAME");
        const int attributes = Int(q, "RDB$COLLATION_ATTRIBUTES");
        // The attribute bits are decoded one by one. Bit 1 set gives PadSpace; bits 2 and 4 clear
        // give case and accent sensitivity. Example: attributes 3 gives PadSpace true,
        // CaseSensitive false and AccentSensitive true.
        clt->PadSpace = (attributes & 1) != 0;
        clt->CaseSensitive = (attributes & 2) == 0;
        clt->AccentSensitive = (attributes & 4) == 0;
        const std::string specific = NameOf(q, "RDB$SPECIFIC_ATTRIBUTES");
        // Specific attributes equal to the base collation's are not recorded, so only a
        // collation's own attributes reach Attributes. Without the base column, BASE_ATTR is empty
        // and any non-empty value is kept.
        if (specific != NameOf(q, "BASE_ATTR")) clt->Attributes = specific;
        LogObject("---" + name);
        // AddObjAs destroys the collation when its name or kind is refused. The result is not
        // needed, because nothing in this phase links to a collation.
        AddObjAs(std::move(clt), name, dboCollation);
        ProcessMessages();
        if (Stopped()) break;
    }
    CloseQuery(q);
}

// ---- functions ----

void TIBDBExtract::ExtractFunctions() {
    DoLogNextLine("Extracting functions...");
    TQORQuery& q = Q();
    const std::string functionSource =
        fRdbFunctionSource ? "select F.*, " + InlineSource("F.RDB$FUNCTION_SOURCE", "RDB$FUNCTION_SOURCE", kInlineBody)
                           : std::string("select *");
    // Functions with system flag 1 are left out. Where routines carry a package name, packaged
    // functions are left out as well. The source column and its inline form are selected only
    // where the catalogue has function sources.
    SetLines(q, {(functionSource + " from rdb$Functions F").c_str(), "where (rdb$system_flag<>1 or rdb$system_flag is null)",
                 fRdbProcPackageName ? "AND RDB$PACKAGE_NAME IS NULL" : nullptr, "order by Rdb$Function_Name"});
    // The functions are read first and their arguments after, all in one query: a query per
    // function costs a round trip to the server for each.
    std::vector<TFunctionRead> functions;
    // Maps each name to its index in functions, so that argument rows can find their function.
    // emplace keeps the first index when a name repeats.
    std::map<std::string, std::size_t, std::less<>> functionsByName;
    // A failed read raises and ends the run: functions that were not read would be dropped.
    for (q.Open(); !q.Eof(); q.Next()) {
        // A function is external when it has an entry point or a module name. On a catalogue
        // without function sources, every function is taken as external, since no PSQL body is
        // selected. Example: a row with an empty entry point and module on a server with sources
        // gives a TPrcData with Func set.
        const bool external =
            !NameOf(q, "RDB$ENTRYPOINT").empty() || !NameOf(q, "RDB$MODULE_NAME").empty() || !fRdbFunctionSource;
        // Both readers take the current row of Q(), so they must run while q is positioned on it.
        TFunctionRead function = external ? ReadExternalFunction() : ReadPSQLFunction();
        functionsByName.emplace(function.Name, functions.size());
        functions.push_back(std::move(function));
        // A stop here ends the phase with no function filed: the return below skips both the
        // arguments and the filing loop.
        if (Stopped()) break;
    }
    CloseQuery(q);
    if (Stopped()) return;

    // The arguments come from a separate query from NewQuery, opened after Q() was closed above.
    std::unique_ptr<TQORQuery> aq = NewQuery();
    TQORQuery& a = *aq;
    a.SQL().Add(FunctionArgumentsSQL());
    for (a.Open(); !a.Eof(); a.Next()) {
        const auto owner = functionsByName.find(NameOf(a, "RDB$FUNCTION_NAME"));
        if (owner == functionsByName.end()) continue;  // a packaged function's, or one not read
        TFunctionRead& function = functions[owner->second];
        // The kind chosen when the function was read decides how its argument rows are read. A
        // TUdfData gets its return field and positional arguments; a TPrcData gets Params and
        // Returns.
        if (auto* udf = dynamic_cast<TUdfData*>(function.Obj.get()))
            ReadExternalFunctionArgument(a, *udf, function);
        else
            ReadPSQLFunctionArgument(a, static_cast<TPrcData&>(*function.Obj), function);
        if (Stopped()) break;
    }
    CloseQuery(a);
    // Functions are filed only after all argument rows have been read, so each filed function
    // carries its full argument list. A function that AddObjAs refuses is destroyed together with
    // its arguments.
    for (TFunctionRead& function : functions) {
        LogObject("---" + function.Name);
        AddObjAs(std::move(function.Obj), function.Name, dboFunction);
        ProcessMessages();
        if (Stopped()) break;
    }
}

std::string TIBDBExtract::FunctionArgumentsSQL() const {
    // The text is built in pieces chosen by the capability flags. With argument names, the type,
    // length, scale, sub type and character set come from the argument row when it has no field
    // source. Otherwise they come from its field source's RDB$FIELDS row. Older catalogues give
    // them from the argument row alone.
    std::string sql = " SELECT A.RDB$FUNCTION_NAME,";
    if (fRdbFuncArgName)
        sql +=
            " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Type ELSE F.Rdb$Field_Type END AS Rdb$Field_Type,"
            " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Length ELSE F.Rdb$Field_Length END AS "
            "Rdb$Field_Length,"
            " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Scale ELSE F.Rdb$Field_Scale END AS Rdb$Field_Scale,"
            " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Sub_Type ELSE F.Rdb$Field_Sub_Type END AS "
            "Rdb$Field_Sub_Type,"
            " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Character_Set_ID ELSE F.Rdb$Character_Set_ID END AS "
            "Rdb$Character_Set_ID, ";
    else
        sql += " A.Rdb$Field_Type, A.Rdb$Field_Length, A.Rdb$Field_Scale, A.Rdb$Field_Sub_Type, A.Rdb$Character_Set_ID, ";
    // Mechanism and position are always selected. The external reader derives by value, by
    // descriptor and the return argument from them, and the PSQL reader picks the return row by
    // position.
    sql += " A.Rdb$Mechanism, A.Rdb$Argument_Position,";
    // The arguments of a PSQL function keep their type in their field source, precision included.
    if (fRdbUdfPrecision)
        sql += fRdbFuncArgName ? " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Field_Precision"
                                 " ELSE F.Rdb$Field_Precision END AS Rdb$Field_Precision,"
                               : " A.Rdb$Field_Precision,";
    // Catalogues with argument names also keep NOT NULL and TYPE OF [COLUMN] of each argument.
    if (fRdbFuncArgName)
        sql += " A.RDB$ARGUMENT_NAME, A.RDB$FIELD_SOURCE, A.RDB$DEFAULT_SOURCE, " +
               InlineSource("A.RDB$DEFAULT_SOURCE", "RDB$DEFAULT_SOURCE", kInlineDefault) + ", A.RDB$NULL_FLAG,"
               " A.RDB$ARGUMENT_MECHANISM, A.RDB$RELATION_NAME, A.RDB$FIELD_NAME, A.RDB$COLLATION_ID ARG_COLLATION_ID,"
               " (SELECT CL.RDB$COLLATION_NAME FROM RDB$COLLATIONS CL WHERE CL.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID"
               " AND CL.RDB$COLLATION_ID = COALESCE(A.RDB$COLLATION_ID, F.RDB$COLLATION_ID)) ARG_COLLATION_NAME,"
               " COALESCE(A.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0) ARG_COLLATION,";
    // The description is selected only where the argument table has the column, matching the
    // fRdbFuncArgDesc test in ReadFunctionArgument.
    if (fRdbFuncArgDesc) sql += " A.RDB$DESCRIPTION,";
    // Bytes per character comes from the joined character set. ReadFunctionArgument uses it to
    // turn a byte length into a character length.
    sql += " C.RDB$Character_Set_Name, C.RDB$Bytes_Per_Character from Rdb$Function_Arguments A";
    if (fRdbFuncArgName)
        sql +=
            " LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME=A.RDB$FIELD_SOURCE"
            " LEFT JOIN Rdb$Character_Sets C ON C.Rdb$Character_Set_ID="
            " CASE WHEN (A.RDB$FIELD_SOURCE IS NULL) THEN A.Rdb$Character_Set_ID ELSE F.Rdb$Character_Set_ID END";
    else
        sql += " LEFT JOIN Rdb$Character_Sets C ON C.Rdb$Character_Set_ID=A.Rdb$Character_Set_ID";
    // A packaged function may have the name of a function of its own; its arguments are not these.
    if (fRdbProcPackageName) sql += " where A.RDB$PACKAGE_NAME is null";
    // Rows arrive by function name and then position, so one function's arguments come together
    // and are appended to their lists in declared order.
    sql += " Order by A.Rdb$Function_Name, A.Rdb$Argument_Position";
    return sql;
}

void TIBDBExtract::ReadFunctionArgument(TQORQuery& aQuery, TFldData& aFld) {
    // Argument names exist only where the catalogue has the column; without it the argument stays
    // unnamed.
    if (fRdbFuncArgName) aFld.SetObjName(NameOf(aQuery, "RDB$ARGUMENT_NAME"));
    if (fRdbFuncArgDesc) aFld.SetDescription(qorTrim(aQuery.FieldByName("RDB$DESCRIPTION").AsString()));
    const int type = Int(aQuery, "RDB$FIELD_TYPE");
    const int subType = Int(aQuery, "RDB$FIELD_SUB_TYPE");
    aFld.FldType = type;
    aFld.FieldType = aFld.FldTypeFromIbType(type, subType);
    aFld.FieldLength = aFld.CharLength = Int(aQuery, "RDB$FIELD_LENGTH");
    // Character types store a length in bytes, and dividing by the character set's width gives
    // characters. max(1, ...) keeps a width of 0 from dividing by zero. Example: length 40 with 4
    // bytes per character gives CharLength 10. Other types keep CharLength equal to FieldLength.
    if (aFld.FieldType == iftVarchar || aFld.FieldType == iftChar || aFld.FieldType == iftCstring)
        aFld.CharLength = aFld.FieldLength / std::max(1, Int(aQuery, "RDB$BYTES_PER_CHARACTER"));
    // Precision is passed only where the argument table has it. Otherwise DecodeNumeric gets an
    // empty precision and works from the type codes and scale.
    DecodeNumeric(type, subType, fRdbUdfPrecision, aFld, OptInt(aQuery, "RDB$FIELD_SCALE"),
                  fRdbUdfPrecision ? OptInt(aQuery, "RDB$FIELD_PRECISION") : std::nullopt);
    aFld.BlobSubType = subType;
    // A PSQL function's argument keeps a collation of its own (not one of a domain or column it
    // takes its type from).
    const bool ownCollation = fRdbFuncArgName && Int(aQuery, "RDB$ARGUMENT_MECHANISM") == 0 &&
                              (NameOf(aQuery, "RDB$FIELD_SOURCE").starts_with("RDB$") || !IsNull(aQuery, "ARG_COLLATION_ID"));
    // ownCollation holds only for an argument declared with a full type (mechanism 0) that either
    // has a server-generated field source (RDB$ prefix) or names a collation itself. In every
    // other case 0 and an empty name are passed, so the collation stays with the domain or column
    // the type comes from.
    aFld.GetCharsetCollation(Int(aQuery, "RDB$CHARACTER_SET_ID"), NameOf(aQuery, "RDB$CHARACTER_SET_NAME"),
                             ownCollation ? Int(aQuery, "ARG_COLLATION") : 0,
                             ownCollation ? NameOf(aQuery, "ARG_COLLATION_NAME") : std::string());
    // An argument declared with a domain keeps the domain (the server names it as the source).
    if (fRdbFuncArgName) {
        // The default is kept twice: once as the bare expression used for comparison and once as
        // its stored source. Both come from the argument's own default source.
        aFld.FDefValue = CleanDefaultSource(SourceText(aQuery, "RDB$DEFAULT_SOURCE"));
        aFld.DefaultSource = Source(aQuery, "RDB$DEFAULT_SOURCE");
        const std::string source = NameOf(aQuery, "RDB$FIELD_SOURCE");
        // A source name without the RDB$ prefix is a user domain. An empty source leaves the
        // decoded type as it is.
        if (!source.empty() && !source.starts_with("RDB$")) {
            aFld.FieldType = iftDomain;
            aFld.DomainName = source;
        }
        if (Int(aQuery, "RDB$NULL_FLAG") != 0) aFld.Nullable = false;
        // A non-zero mechanism means TYPE OF, so the type is taken from the domain. When the
        // catalogue names both a table and a column, TypeOfTbl and TypeOfFld record the column as
        // well; with only one of them given, no column reference is set.
        if (Int(aQuery, "RDB$ARGUMENT_MECHANISM") != 0) {
            aFld.TypeOf = true;
            aFld.FieldType = iftDomain;
            const std::string table = NameOf(aQuery, "RDB$RELATION_NAME");
            const std::string column = NameOf(aQuery, "RDB$FIELD_NAME");
            if (!table.empty() && !column.empty()) {
                aFld.TypeOfTbl = table;
                aFld.TypeOfFld = column;
            }
        }
    }
}

// Reads the current row of Q(). The return field and the arguments are attached later by
// ReadExternalFunctionArgument, which needs ReturnArgument.
TIBDBExtract::TFunctionRead TIBDBExtract::ReadExternalFunction() {
    TQORQuery& f = Q();
    auto udf = std::make_unique<TUdfData>(&Objs());
    TFunctionRead read;
    read.Name = NameOf(f, "RDB$FUNCTION_NAME");
    udf->SetObjName(read.Name);
    udf->EntryPoint = NameOf(f, "RDB$ENTRYPOINT");
    udf->ModuleName = NameOf(f, "RDB$MODULE_NAME");
    udf->SetDescription(f.FieldByName("RDB$DESCRIPTION").AsString());
    read.ReturnArgument = Int(f, "RDB$RETURN_ARGUMENT");
    read.Obj = std::move(udf);
    return read;
}

void TIBDBExtract::ReadExternalFunctionArgument(TQORQuery& aQuery, TUdfData& aUdf, const TFunctionRead& aRead) {
    const int position = Int(aQuery, "RDB$ARGUMENT_POSITION");
    const int mechanism = Int(aQuery, "RDB$MECHANISM");
    const int returnArgument = aRead.ReturnArgument;
    // The row at the return position fills RtnFld. Mechanism -1 sets FreeIt, 0 marks the return by
    // value and 2 by descriptor. A non-zero return argument means the result travels through that
    // parameter, and FncParameter records it. Example: return argument 2 makes the row at position
    // 2 both the return field with FncParameter 2 and, below, the second argument.
    if (position == returnArgument) {
        TFldData& rtn = *aUdf.RtnFld;
        rtn.OwnObj = &aUdf;
        rtn.OwnName = aRead.Name;
        ReadFunctionArgument(aQuery, rtn);
        if (mechanism == -1) aUdf.FreeIt = true;
        if (mechanism == 0) rtn.FncByValue = true;
        if (mechanism == 2) rtn.FncByDescriptor = true;
        if (returnArgument != 0) rtn.FncParameter = returnArgument;
    }
    // A row at position 0 only ever fills the return field. Every other row becomes an unnamed
    // argument, appended in position order, marked by descriptor when the mechanism is 2.
    if (position != 0) {
        auto arg = std::make_unique<TFldData>(&Objs(), &aUdf);
        arg->OwnName = aRead.Name;
        ReadFunctionArgument(aQuery, *arg);
        if (mechanism == 2) arg->FncByDescriptor = true;
        aUdf.PrmList.AddName({}, std::move(arg));
    }
}

// Reads the current row of Q() for a PSQL function: the body (also kept as SourceBody), SQL
// SECURITY and the position of the return argument.
TIBDBExtract::TFunctionRead TIBDBExtract::ReadPSQLFunction() {
    TQORQuery& f = Q();
    auto prc = std::make_unique<TPrcData>(&Objs());
    prc->Func = true;
    TFunctionRead read;
    read.Name = NameOf(f, "RDB$FUNCTION_NAME");
    prc->SetObjName(read.Name);
    prc->SetDescription(f.FieldByName("RDB$DESCRIPTION").AsString());
    prc->SetBody(Source(f, "RDB$FUNCTION_SOURCE"));
    prc->SourceBody = prc->Body();
    prc->SqlSecurity = SqlSecurityOf(f);
    read.ReturnArgument = Int(f, "RDB$RETURN_ARGUMENT");
    // DETERMINISTIC is kept in the catalogue only, not in the function's source.
    const TQORField* deterministicFlag = f.Fields().FindField("RDB$DETERMINISTIC_FLAG");
    // FindField is used because F.* brings the flag column only where the catalogue has it. A
    // missing or null flag reads as not deterministic, and only the value 1 sets it.
    read.Deterministic = deterministicFlag && !deterministicFlag->IsNull() && deterministicFlag->AsInteger() == 1;
    read.Obj = std::move(prc);
    return read;
}

void TIBDBExtract::ReadPSQLFunctionArgument(TQORQuery& aQuery, TPrcData& aPrc, const TFunctionRead& aRead) {
    auto arg = std::make_unique<TFldData>(&Objs(), &aPrc);
    arg->OwnName = aRead.Name;
    ReadFunctionArgument(aQuery, *arg);
    // The row at the return position goes into Returns and the other rows into Params in position
    // order. The DETERMINISTIC flag read from the function row is placed on the return field.
    const bool isReturn = Int(aQuery, "RDB$ARGUMENT_POSITION") == aRead.ReturnArgument;
    if (isReturn) arg->FncDeterministic = aRead.Deterministic;
    (isReturn ? aPrc.Returns : aPrc.Params).Add(std::move(arg));
}

// ---- procedures and packages ----

void TIBDBExtract::ExtractProcedures() {
    DoLogNextLine("Extracting procedures...");
    TObjs& objs = Objs();
    // The phase uses two queries of its own rather than Q(): one for the procedures and one for
    // every parameter.
    std::unique_ptr<TQORQuery> pq = NewQuery();
    std::unique_ptr<TQORQuery> aq = NewQuery();
    const std::string procedureSource =
        " rdb$Procedure_Source, " + InlineSource("rdb$Procedure_Source", "RDB$PROCEDURE_SOURCE", kInlineBody) + " ";
    // Only procedures with a system flag other than 1, outside packages where the catalogue has
    // package names, and without the IBE$ prefix when those objects are ignored. procedureSource
    // is a named string because only its c_str() goes into the list, so it must outlive the call.
    SetLines(*pq, {" Select rdb$Procedure_Name, rdb$System_Flag, rdb$Description, ", procedureSource.c_str(),
                   fRdbSqlSecurity ? ", rdb$Sql_Security" : nullptr,
                   " from rdb$procedures ",
                   " where (Rdb$System_Flag <> 1 or Rdb$System_Flag is Null) ",
                   fRdbProcPackageName ? "AND RDB$PACKAGE_NAME IS NULL" : nullptr,
                   IgnoresIBEObjects(objs) ? " and rdb$procedure_name not like 'IBE$%' " : nullptr,
                   " order by rdb$procedure_name "});
    const std::string procDefaultInline =
        InlineSource("P.Rdb$DEFAULT_SOURCE", "PROC_DEFAULT_SOURCE", kInlineDefault) + ",";
    const std::string fieldDefaultInline =
        InlineSource("F.RDB$DEFAULT_SOURCE", "RDB$DEFAULT_SOURCE", kInlineDefault) + ",";
    // Selects every parameter of every procedure outside packages in one query, joined to its
    // field source for type, length, scale, character set, collation and default. The optional
    // columns (precision, mechanism, own default, own collation, NOT NULL, table and column) are
    // selected only under the flags that the reads below test again. The ordering puts input
    // parameters before output ones, each in number order.
    SetLines(*aq, {"select P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_NAME,", "P.RDB$PARAMETER_TYPE,", "P.RDB$PARAMETER_NUMBER,",
                   "P.RDB$DESCRIPTION,", "P.RDB$FIELD_SOURCE,", "F.RDB$FIELD_TYPE F_FLD_TYPE,",
                   "F.RDB$FIELD_LENGTH F_FLD_LENGTH,", "F.RDB$CHARACTER_LENGTH F_CHR_LENGTH,",
                   "F.RDB$FIELD_SUB_TYPE F_FLD_SUB_TYPE,", "F.RDB$SEGMENT_LENGTH F_SEGMENT_LENGTH,",
                   fRdbFldPrecision ? "F.RDB$FIELD_PRECISION F_FLD_PRECISION," : nullptr,
                   fRdbProcParamParameterMechanism ? "P.Rdb$Parameter_Mechanism," : nullptr,
                   fRdbProcParamDefaultSource ? "P.Rdb$DEFAULT_SOURCE as PROC_DEFAULT_SOURCE," : nullptr,
                   fRdbProcParamDefaultSource ? procDefaultInline.c_str() : nullptr,
                   fRdbProcParamCollationID ? "P.Rdb$COLLATION_ID as PROC_COLLATION_ID," : nullptr,
                   fRdbProcParamNullFlag ? "P.Rdb$NULL_FLAG as PROC_NULL_FLAG," : nullptr,
                   "F.RDB$FIELD_SCALE F_FLD_SCALE,", "F.RDB$Character_Set_ID,", "F.RDB$Collation_ID, F.RDB$DEFAULT_SOURCE,",
                   fieldDefaultInline.c_str(),
                   "(Select C1.Rdb$Collation_Name from Rdb$Collations C1",
                   "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID",
                   "and C1.Rdb$Collation_ID=F.Rdb$Collation_ID) Rdb$Collation_Name,",
                   fRdbProcParamCollationID ? "(Select C1.Rdb$Collation_Name from Rdb$Collations C1" : nullptr,
                   fRdbProcParamCollationID ? "where C1.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID" : nullptr,
                   fRdbProcParamCollationID ? "and C1.Rdb$Collation_ID=P.Rdb$Collation_ID) as Proc_Collation_Name,"
                                            : nullptr,
                   fRdbParamTableColumn ? "P.RDB$RELATION_NAME, P.RDB$FIELD_NAME," : nullptr,
                   "(Select C2.Rdb$Character_Set_Name from Rdb$Character_Sets C2",
                   "where C2.Rdb$Character_Set_ID=F.Rdb$Character_Set_ID) Rdb$Character_Set_Name",
                   "from rdb$procedure_parameters P, rdb$fields F",
                   "where F.rdb$field_name = P.rdb$field_source",
                   // A packaged procedure may have the name of a procedure of its own.
                   fRdbProcPackageName ? "and P.RDB$PACKAGE_NAME is null" : nullptr,
                   "Order by P.rdb$procedure_name, P.rdb$parameter_type, P.rdb$parameter_number"});

    // The procedures are read first and their parameters after, all in one query: a query per
    // procedure costs a round trip to the server for each.
    std::vector<std::unique_ptr<TPrcData>> procedures;
    // Non-owning pointers into procedures, by name, so that parameter rows can find their
    // procedure. procedures keeps ownership until filing.
    std::map<std::string, TPrcData*, std::less<>> proceduresByName;
    for (pq->Open(); !pq->Eof(); pq->Next()) {
        auto prc = std::make_unique<TPrcData>(&objs);
        const std::string name = NameOf(*pq, "RDB$PROCEDURE_NAME");
        prc->SetObjName(name);
        prc->SetDescription(pq->FieldByName("RDB$DESCRIPTION").AsString());
        prc->SetBody(Source(*pq, "RDB$PROCEDURE_SOURCE"));
        prc->SourceBody = prc->Body();
        prc->SqlSecurity = SqlSecurityOf(*pq);
        proceduresByName.emplace(name, prc.get());
        procedures.push_back(std::move(prc));
        if (Stopped()) break;
    }
    CloseQuery(*pq);
    if (Stopped()) return;

    {
        TQORQuery& a = *aq;
        for (a.Open(); !a.Eof(); a.Next()) {
            const auto owner = proceduresByName.find(NameOf(a, "RDB$PROCEDURE_NAME"));
            if (owner == proceduresByName.end()) continue;  // a procedure left out by name
            TPrcData* prc = owner->second;
            const std::string& name = owner->first;
            auto prm = std::make_unique<TFldData>(&objs, prc);
            prm->SetObjType(dboParam);
            prm->OwnName = name;
            prm->SetObjName(NameOf(a, "RDB$PARAMETER_NAME"));
            prm->SetDescription(a.FieldByName("RDB$DESCRIPTION").AsString());
            const int type = Int(a, "F_FLD_TYPE");
            const int subType = Int(a, "F_FLD_SUB_TYPE");
            prm->FldType = type;
            prm->FieldType = prm->FldTypeFromIbType(type, subType);
            prm->FieldLength = Int(a, "F_FLD_LENGTH");
            // Unlike function arguments, the character length is taken directly from the field
            // source's RDB$CHARACTER_LENGTH.
            prm->CharLength = Int(a, "F_CHR_LENGTH");
            prm->BlobSubType = subType;
            prm->BlobSegSize = Int(a, "F_SEGMENT_LENGTH");
            // A catalogue without parameter defaults gives the field source's default.
            if (!fRdbProcParamDefaultSource)
                prm->FDefValue = CleanDefaultSource(SourceText(a, "RDB$DEFAULT_SOURCE"));
            DecodeNumeric(type, subType, fRdbFldPrecision, *prm, OptInt(a, "F_FLD_SCALE"),
                          fRdbFldPrecision ? OptInt(a, "F_FLD_PRECISION") : std::nullopt);
            const std::string source = NameOf(a, "RDB$FIELD_SOURCE");
            // A field source without the RDB$ prefix is a user domain the parameter was declared
            // with, so the parameter keeps the domain rather than the decoded type.
            if (!source.starts_with("RDB$")) {
                prm->FieldType = iftDomain;
                prm->DomainName = source;
            }
            if (fRdbProcParamDefaultSource) {
                // Only the parameter's own default: the one of its domain stays the domain's (written
                // on the parameter it would make an output parameter, or one before a parameter
                // without a default, a syntax error).
                prm->FDefValue.clear();
                if (!IsNull(a, "PROC_DEFAULT_SOURCE")) {
                    prm->FDefValue = CleanDefaultSource(SourceText(a, "PROC_DEFAULT_SOURCE"));
                    prm->DefaultSource = Source(a, "PROC_DEFAULT_SOURCE");
                }
            }
            // The parameter's own collation id, when present, takes precedence over the field
            // source's. Both collation names are looked up within the field source's character
            // set.
            if (fRdbProcParamCollationID && !IsNull(a, "PROC_COLLATION_ID"))
                prm->GetCharsetCollation(Int(a, "RDB$CHARACTER_SET_ID"), NameOf(a, "RDB$CHARACTER_SET_NAME"),
                                         Int(a, "PROC_COLLATION_ID"), NameOf(a, "PROC_COLLATION_NAME"));
            else
                prm->GetCharsetCollation(Int(a, "RDB$CHARACTER_SET_ID"), NameOf(a, "RDB$CHARACTER_SET_NAME"),
                                         Int(a, "RDB$COLLATION_ID"), NameOf(a, "RDB$COLLATION_NAME"));
            // A non-zero mechanism means TYPE OF. The table and column are read only where the
            // catalogue has them, and a column reference is kept only when both are given.
            if (fRdbProcParamParameterMechanism && Int(a, "RDB$PARAMETER_MECHANISM") != 0) {
                prm->TypeOf = true;
                prm->FieldType = iftDomain;
                if (fRdbParamTableColumn) {
                    const std::string table = NameOf(a, "RDB$RELATION_NAME");
                    const std::string column = NameOf(a, "RDB$FIELD_NAME");
                    if (!table.empty() && !column.empty()) {
                        prm->TypeOfTbl = table;
                        prm->TypeOfFld = column;
                    }
                }
            }
            if (fRdbProcParamNullFlag && Int(a, "PROC_NULL_FLAG") != 0) prm->Nullable = false;
            // A parameter keeps a collation of its own; one of a domain or column it takes its type
            // from is that object's.
            if (prm->TypeOf || (prm->FieldType == iftDomain && (!fRdbProcParamCollationID || IsNull(a, "PROC_COLLATION_ID")))) {
                // Example: a parameter of domain D with no collation id of its own loses the
                // collation copied from D's field source, so the parameter carries no collation of
                // its own.
                prm->Collation.clear();
                prm->CollationID = 0;
            }
            (Int(a, "RDB$PARAMETER_TYPE") == 0 ? prc->Params : prc->Returns).Add(std::move(prm));
            if (Stopped()) break;
        }
        CloseQuery(a);
    }
    // Filing comes after every parameter is attached. The name is copied first because prc is
    // moved into AddObjAs, which destroys a refused procedure together with its parameters.
    for (std::unique_ptr<TPrcData>& prc : procedures) {
        const std::string name = prc->ObjName();
        LogObject("---" + name);
        AddObjAs(std::move(prc), name, dboProcedure);
        ProcessMessages();
        if (Stopped()) break;
    }
}

void TIBDBExtract::ExtractPackages() {
    // Without RDB$PACKAGES there is nothing to read, and no log line is written.
    if (!fRdbPackages) return;
    TObjs& objs = Objs();
    TQORQuery& q = Q();
    // Only packages whose system flag is 0 or null are read. The header source goes to HeaderBody
    // and the body source to Body.
    SetLines(q, {"SELECT P.RDB$PACKAGE_NAME, P.RDB$SYSTEM_FLAG, P.RDB$DESCRIPTION, ",
                 "P.RDB$PACKAGE_HEADER_SOURCE, P.RDB$PACKAGE_BODY_SOURCE, P.RDB$VALID_BODY_FLAG",
                 fRdbSqlSecurity ? ", P.RDB$SQL_SECURITY" : nullptr,
                 "FROM RDB$PACKAGES P", "WHERE (P.RDB$SYSTEM_FLAG=0 OR P.RDB$SYSTEM_FLAG IS NULL)",
                 "ORDER BY P.RDB$PACKAGE_NAME"});
    std::map<std::string, TPkgData*, std::less<>> packages;
    for (q.Open(); !q.Eof(); q.Next()) {
        auto pkg = std::make_unique<TPkgData>(&objs);
        const std::string name = NameOf(q, "RDB$PACKAGE_NAME");
        pkg->SetObjName(name);
        pkg->SetDescription(q.FieldByName("RDB$DESCRIPTION").AsString());
        pkg->HeaderBody = Source(q, "RDB$PACKAGE_HEADER_SOURCE");
        pkg->SetBody(Source(q, "RDB$PACKAGE_BODY_SOURCE"));
        pkg->SqlSecurity = SqlSecurityOf(q);
        LogObject("---" + name);
        // Only filed packages enter the map. AddObjAs gives nullptr for a refused package, and
        // dynamic_cast of nullptr is nullptr, so comments are never attached to a destroyed
        // package.
        if (auto* filed = dynamic_cast<TPkgData*>(AddObjAs(std::move(pkg), name, dboPackage))) packages.emplace(name, filed);
        ProcessMessages();
        if (Stopped()) break;
    }
    CloseQuery(q);
    // The comment query needs the package name column on routines. With no filed package, no row
    // could match, so the query is not run.
    if (packages.empty() || !fRdbProcPackageName) return;
    // The comments on the packaged routines and their parameters.
    SetLines(q, {"SELECT CAST('PROCEDURE' AS VARCHAR(9)) KIND, RDB$PACKAGE_NAME, RDB$PROCEDURE_NAME ROUTINE,",
                 "CAST(NULL AS VARCHAR(63)) PARAM, RDB$DESCRIPTION FROM RDB$PROCEDURES",
                 "WHERE RDB$PACKAGE_NAME IS NOT NULL AND RDB$DESCRIPTION IS NOT NULL",
                 "UNION ALL SELECT 'PROCEDURE', RDB$PACKAGE_NAME, RDB$PROCEDURE_NAME, RDB$PARAMETER_NAME, RDB$DESCRIPTION",
                 "FROM RDB$PROCEDURE_PARAMETERS WHERE RDB$PACKAGE_NAME IS NOT NULL AND RDB$DESCRIPTION IS NOT NULL",
                 "UNION ALL SELECT 'FUNCTION', RDB$PACKAGE_NAME, RDB$FUNCTION_NAME, NULL, RDB$DESCRIPTION",
                 "FROM RDB$FUNCTIONS WHERE RDB$PACKAGE_NAME IS NOT NULL AND RDB$DESCRIPTION IS NOT NULL",
                 "UNION ALL SELECT 'FUNCTION', RDB$PACKAGE_NAME, RDB$FUNCTION_NAME, RDB$ARGUMENT_NAME, RDB$DESCRIPTION",
                 "FROM RDB$FUNCTION_ARGUMENTS WHERE RDB$PACKAGE_NAME IS NOT NULL AND RDB$DESCRIPTION IS NOT NULL"});
    // One union covers packaged procedures, their parameters, packaged functions and their
    // arguments, keeping only rows that have a description. KIND is cast to VARCHAR(9) in the
    // first branch so that both PROCEDURE and FUNCTION fit. PARAM is null on a routine's own row.
    for (q.Open(); !q.Eof(); q.Next()) {
        const auto pkg = packages.find(NameOf(q, "RDB$PACKAGE_NAME"));
        const std::string text = qorNormalizeText(q.FieldByName("RDB$DESCRIPTION").AsString());
        if (pkg == packages.end() || text.empty()) continue;
        // The key is kind, routine and parameter. Example: argument A of function F in package P
        // gives (FUNCTION, F, A). A later row with the same key overwrites an earlier one.
        // Descriptions that normalise to empty text were skipped above.
        pkg->second->RoutineComments[{NameOf(q, "KIND"), NameOf(q, "ROUTINE"), NameOf(q, "PARAM")}] = text;
    }
    CloseQuery(q);
}

// ---- triggers ----

void TIBDBExtract::ExtractTriggers() {
    DoLogNextLine("Extracting triggers...");
    TObjs& objs = Objs();
    TQORQuery& q = Q();
    const char* ibe = IgnoresIBEObjects(objs) ? " and T.rdb$trigger_name not like 'IBE$%' " : nullptr;
    // The same filter lines serve the count and the read, so both see the same rows. Triggers of
    // system relations are left out; a database trigger has no relation, so the left join gives a
    // null flag and it passes. Triggers implementing check constraints are left out too, as are
    // sourceless CHECK_ triggers of views.
    const char* const where[] = {" where (R.rdb$system_flag <> 1 or R.rdb$system_flag is Null) ",
                                 " and NOT EXISTS (SELECT * FROM RDB$CHECK_CONSTRAINTS CHK WHERE ",
                                 " T.RDB$TRIGGER_NAME = CHK.RDB$TRIGGER_NAME) ",
                                 " and not (R.rdb$view_blr is not null",
                                 " and T.rdb$trigger_name like 'CHECK_%' ",
                                 " and T.rdb$trigger_source is null)"};
    int count = 0;
    if (OnProgressUpdateEx) {
        // Counted as they are read, database triggers included, so that the progress stays
        // within its maximum.
        SetLines(q, {" select Count(*)", " from rdb$triggers T ",
                     " left join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name", where[0], where[1],
                     where[2], where[3], where[4], where[5], ibe});
        count = CountOf(q);
        DoProgressUpdateEx(true, "Triggers", 0, count);
    }
    const std::string triggerSource = " select T.RDB$TRIGGER_NAME, T.RDB$RELATION_NAME, T.RDB$TRIGGER_SOURCE, " +
                                      InlineSource("T.RDB$TRIGGER_SOURCE", "RDB$TRIGGER_SOURCE", kInlineBody) +
                                      ", T.RDB$DESCRIPTION,";
    SetLines(q, {triggerSource.c_str(),
                 " T.RDB$TRIGGER_TYPE, T.RDB$TRIGGER_SEQUENCE, T.RDB$TRIGGER_INACTIVE,",
                 " T.RDB$SYSTEM_FLAG ", fRdbSqlSecurity ? ", T.RDB$SQL_SECURITY" : nullptr, " from rdb$triggers T ",
                 " left join rdb$relations R on R.rdb$relation_name = T.rdb$relation_name", where[0], where[1],
                 where[2], where[3], where[4], where[5], ibe, " order by T.rdb$trigger_name "});
    int done = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        auto trg = std::make_unique<TTrgData>(&objs);
        const std::string name = NameOf(q, "RDB$TRIGGER_NAME");
        trg->SetObjName(name);
        trg->SetOwnName(NameOf(q, "RDB$RELATION_NAME"));
        trg->Position = Int(q, "RDB$TRIGGER_SEQUENCE");
        trg->SetBody(Source(q, "RDB$TRIGGER_SOURCE"));
        trg->SourceBody = trg->Body();
        trg->Active = Int(q, "RDB$TRIGGER_INACTIVE") == 0;
        trg->SqlSecurity = SqlSecurityOf(q);
        trg->SetDescription(q.FieldByName("RDB$DESCRIPTION").AsString());
        // DDL triggers carry their events in the bits above 32.
        const std::int64_t type = Int64(q, "RDB$TRIGGER_TYPE");
        trg->Typ = static_cast<std::remove_reference_t<decltype(trg->Typ)>>(type);
        // Values above 8191 are database-level triggers, owned by DATABASE. Values 8192 to 8196
        // map in order onto the five connection and transaction events, and larger values get no
        // EventType here. Example: 8195 gives TRANSACTION COMMIT.
        if (type > 8191) {
            trg->SetOwnName("DATABASE");
            static const char* const events[] = {"CONNECT", "DISCONNECT", "TRANSACTION START", "TRANSACTION COMMIT",
                                                 "TRANSACTION ROLLBACK"};
            if (type >= 8192 && type <= 8196) trg->EventType = events[type - 8192];
        } else if (type >= 1 && type <= 6) {
            // Single-event table triggers: odd codes are BEFORE and even codes AFTER; 1 and 2 are
            // insert, 3 and 4 update, 5 and 6 delete. Example: 4 gives AFTER UPDATE. Any other
            // code keeps only Typ.
            trg->BefAft = type % 2 == 1 ? baBefore : baAfter;
            trg->InsUpdDel = {type <= 2 ? iudInsert : type <= 4 ? iudUpdate : iudDelete};
        }
        ++done;
        // done counts every trigger read, whether or not it is filed, so the last step reaches
        // count.
        if (OnProgressUpdateEx) DoProgressUpdateEx(true, name, done, count);
        LogObject("---" + name);
        AddObjAs(std::move(trg), name, dboTrigger);
        ProcessMessages();
        if (Stopped()) break;
    }
    CloseQuery(q);
}

// ---- generators and exceptions ----

void TIBDBExtract::ExtractGenerators() {
    DoLogNextLine("Extracting generators...");
    TObjs& objs = Objs();
    TQORQuery& q = Q();
    const char* ibe = IgnoresIBEObjects(objs) ? " and rdb$generator_name not like 'IBE$%' " : nullptr;
    const char* where = "where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null) ";
    int count = 0;
    if (OnProgressUpdateEx) {
        // The count uses the same filter and IBE$ clause as the read, so the progress ends at its
        // maximum.
        SetLines(q, {"select Count(*)", "from rdb$generators", where, ibe});
        count = CountOf(q);
        DoProgressUpdateEx(true, "Generators", 0, count);
    }
    SetLines(q, {"select * from rdb$generators ", where, ibe, "order by rdb$generator_name "});
    int done = 0;
    for (q.Open(); !q.Eof(); q.Next()) {
        auto gnr = std::make_unique<TGnrData>(&objs);
        const std::string name = NameOf(q, "RDB$GENERATOR_NAME");
        gnr->SetObjName(name);
        if (fRdbGnrDescription) gnr->SetDescription(q.FieldByName("RDB$DESCRIPTION").AsString());
        // Increment and start are read only where the catalogue has increments and the row's
        // increment is set. An increment of 1 and a start of 0 leave IncrementBy and StartWith
        // empty. Example: increment 5 with start 100 gives "5" and "100".
        if (fRdbGeneratorIncrement && !IsNull(q, "RDB$GENERATOR_INCREMENT")) {
            const std::int64_t increment = Int64(q, "RDB$GENERATOR_INCREMENT");
            if (increment != 1) gnr->IncrementBy = std::to_string(increment);
            if (const std::int64_t start = Int64(q, "RDB$INITIAL_VALUE"); start != 0) gnr->StartWith = std::to_string(start);
        }
        ++done;
        if (OnProgressUpdateEx) DoProgressUpdateEx(true, name, done, count);
        LogObject("---" + name);
        AddObjAs(std::move(gnr), name, dboGenerator);
        ProcessMessages();
        if (Stopped()) break;
    }
    CloseQuery(q);
}

void TIBDBExtract::ExtractExceptions() {
    TObjs& objs = Objs();
    const std::string charSet = objs.IBServerOptions.DBCharSet();
    // The reconnection applies only to versions in the older set whose database character set is
    // neither empty nor NONE. charSet is kept so the connection can be restored with it
    // afterwards.
    const bool asStored = ReadsMessagesAsStoredBytes(objs.IBServerOptions.SQLServerVersion) && !charSet.empty() &&
                          charSet != "NONE";
    if (asStored) fConnection->ReConnect("NONE");
    DoLogNextLine("Extracting exceptions...");
    TQORQuery& q = Q();
    SetLines(q, {"select * from rdb$exceptions", "where (rdb$system_flag = 0 or rdb$system_flag is null)",
                 "order by rdb$exception_name"});
    for (q.Open(); !q.Eof(); q.Next()) {
        auto exc = std::make_unique<TExcData>(&objs);
        const std::string name = NameOf(q, "RDB$EXCEPTION_NAME");
        exc->SetObjName(name);
        // On those servers the message is read while attached under NONE, so its bytes arrive
        // unconverted.
        exc->Msg = q.FieldByName("RDB$MESSAGE").AsString();
        exc->SetDescription(q.FieldByName("RDB$DESCRIPTION").AsString());
        LogObject("---" + name);
        AddObjAs(std::move(exc), name, dboException);
        ProcessMessages();
        if (Stopped()) break;
    }
    CloseQuery(q);
    // Restores the database's own character set for the phases that follow.
    if (asStored) fConnection->ReConnect(charSet);
}

// ---- roles and grants ----

void TIBDBExtract::ExtractRoles() {
    // Without RDB$ROLES there are no roles to read.
    if (!fRdbRoles) return;
    DoLogNextLine("Extracting roles...");
    TObjs& objs = Objs();
    TQORQuery& q = Q();
    // The system flag filter is added only where the roles table has the column; otherwise every
    // role is read.
    SetLines(q, {"Select R.* from RDB$Roles R",
                 fRdbRolSysFlag ? "where (Rdb$System_Flag = 0 or Rdb$System_Flag is Null)" : nullptr,
                 "Order By R.Rdb$Role_Name"});
    for (q.Open(); !q.Eof(); q.Next()) {
        auto rol = std::make_unique<TRolData>(&objs);
        const std::string name = NameOf(q, "RDB$ROLE_NAME");
        rol->SetObjName(name);
        rol->OwnName = NameOf(q, "RDB$OWNER_NAME");
        // System privileges are a column that only some catalogues have, reached through R.* by
        // FindField. An absent or null value leaves SystemPrivileges untouched.
        if (const TQORField* privileges = q.Fields().FindField("RDB$SYSTEM_PRIVILEGES"); privileges && !privileges->IsNull())
            rol->SystemPrivileges = TRolData::SystemPrivilegeNames(privileges->AsBytes());
        if (fRdbRolDescription) rol->SetDescription(q.FieldByName("RDB$DESCRIPTION").AsString());
        // FileObj applies the collection's own test alone, without the AcceptObjName check that
        // AddObjAs makes. The result is not used.
        FileObj(std::move(rol));
        LogObject("--- " + name);
        ProcessMessages();
        if (Stopped()) break;
    }
    CloseQuery(q);
}

// Maps the one-letter RDB$PRIVILEGE codes to privilege sets. Any other letter, M for role
// membership among them, gives an empty set.
TGrantPrivilegeSet TIBDBExtract::PrivilegeFromChar(char aChar) {
    switch (aChar) {
        case 'S': return {gntSelect};
        case 'I': return {gntInsert};
        case 'U': return {gntUpdate};
        case 'D': return {gntDelete};
        case 'R': return {gntReferences};
        case 'X': return {gntExecute};
        case 'G': return {gntUsageOn};
        default: return {};
    }
}

TDbObject TIBDBExtract::DbObjectFromIBType(int aType) {
    static const TDbObject kinds[] = {dboTable,     dboView,    dboTrigger, dboComputed, dboValidation,
                                      dboProcedure, dboExprIndex, dboException, dboUser, dboField,
                                      dboIndex,     dboCount,   dboUserGroup, dboRole, dboGenerator,
                                      dboFunction};
    // The catalogue's kind number indexes the table, from 0 (table) through 15 (function); 18
    // gives a package. Any other number, such as 16, 17 or a negative one, gives dboUnknown.
    // Example: 13 gives dboRole and 5 gives dboProcedure.
    if (aType >= 0 && aType < static_cast<int>(std::size(kinds))) return kinds[aType];
    return aType == 18 ? dboPackage : dboUnknown;
}

void TIBDBExtract::ExtractGrants() {
    DoLogNextLine("Extracting grants...");
    // The grantor where it is not the owner of the object (Firebird 3 on, where every kind of
    // object has an owner): a grant made with GRANTED BY.
    const std::string grantedBy =
        fRdbFuncOwnerName
            ? "CASE WHEN PRV.RDB$GRANTOR = COALESCE(CASE PRV.RDB$OBJECT_TYPE"
              " WHEN 0 THEN (SELECT R.RDB$OWNER_NAME FROM RDB$RELATIONS R WHERE R.RDB$RELATION_NAME = PRV.RDB$RELATION_NAME)"
              " WHEN 1 THEN (SELECT R.RDB$OWNER_NAME FROM RDB$RELATIONS R WHERE R.RDB$RELATION_NAME = PRV.RDB$RELATION_NAME)"
              " WHEN 5 THEN (SELECT P.RDB$OWNER_NAME FROM RDB$PROCEDURES P WHERE P.RDB$PROCEDURE_NAME = "
              "PRV.RDB$RELATION_NAME AND P.RDB$PACKAGE_NAME IS NULL)"
              " WHEN 7 THEN (SELECT E.RDB$OWNER_NAME FROM RDB$EXCEPTIONS E WHERE E.RDB$EXCEPTION_NAME = PRV.RDB$RELATION_NAME)"
              " WHEN 13 THEN (SELECT O.RDB$OWNER_NAME FROM RDB$ROLES O WHERE O.RDB$ROLE_NAME = PRV.RDB$RELATION_NAME)"
              " WHEN 14 THEN (SELECT G.RDB$OWNER_NAME FROM RDB$GENERATORS G WHERE G.RDB$GENERATOR_NAME = PRV.RDB$RELATION_NAME)"
              " WHEN 15 THEN (SELECT F.RDB$OWNER_NAME FROM RDB$FUNCTIONS F WHERE F.RDB$FUNCTION_NAME = "
              "PRV.RDB$RELATION_NAME AND F.RDB$PACKAGE_NAME IS NULL)"
              " WHEN 18 THEN (SELECT K.RDB$OWNER_NAME FROM RDB$PACKAGES K WHERE K.RDB$PACKAGE_NAME = PRV.RDB$RELATION_NAME)"
              " END, PRV.RDB$GRANTOR) THEN NULL ELSE PRV.RDB$GRANTOR END GRANTED_BY"
            : "Cast(NULL as char(31)) GRANTED_BY";
    // Every grant query starts with the same ten columns, so the ORDER BY positions in
    // ReadGrantRows mean the same thing in each. SRT is a constant 0. GRANTED_BY is null when the
    // grantor is the object's owner, or when no owner is found for the kind. Otherwise it is the
    // grantor, and on catalogues without function owners it is always null.
    const std::string head =
        " SELECT PRV.RDB$USER, PRV.RDB$GRANTOR, PRV.RDB$PRIVILEGE, PRV.RDB$GRANT_OPTION, PRV.RDB$RELATION_NAME, "
        "PRV.RDB$FIELD_NAME, PRV.RDB$USER_TYPE, PRV.RDB$OBJECT_TYPE, Cast(0 as integer) SRT, " +
        grantedBy + " FROM RDB$USER_PRIVILEGES PRV";
    struct TGrantQuery {
        const char* Text;
        bool TIBDBExtract::* Guard;
    };
    // Each query selects one family of grants, mostly leaving out rights that an owner holds on
    // its own object. Guard names the capability flag a query needs, or is null when the query
    // runs on every catalogue.
    static const TGrantQuery queries[] = {
        // role memberships of users
        {" WHERE   PRV.RDB$OBJECT_TYPE = 13   AND PRV.RDB$USER_TYPE = 8   AND PRV.RDB$PRIVILEGE = 'M'   AND "
         "PRV.RDB$RELATION_NAME <> 'RDB$ADMIN' ",
         nullptr},
        // rights on tables and views
        {" JOIN RDB$RELATIONS REL ON PRV.RDB$RELATION_NAME = REL.RDB$RELATION_NAME WHERE  PRV.RDB$PRIVILEGE <> 'M'   "
         "AND REL.RDB$OWNER_NAME <> PRV.RDB$USER  AND REL.RDB$SECURITY_CLASS STARTING WITH 'SQL$'   AND "
         "(REL.RDB$SYSTEM_FLAG IS NULL OR REL.RDB$SYSTEM_FLAG = 0) ",
         nullptr},
        // rights on procedures
        {" JOIN RDB$PROCEDURES PRC ON PRC.RDB$PROCEDURE_NAME = PRV.RDB$RELATION_NAME WHERE  PRV.RDB$OBJECT_TYPE = 5  "
         "AND PRV.RDB$PRIVILEGE IN ('X', 'G')  AND PRC.RDB$OWNER_NAME <> PRV.RDB$USER ",
         nullptr},
        // rights on functions
        {"  JOIN RDB$FUNCTIONS FNC ON FNC.RDB$FUNCTION_NAME = PRV.RDB$RELATION_NAME WHERE  PRV.RDB$OBJECT_TYPE = 15   "
         "AND PRV.RDB$PRIVILEGE IN ('X', 'G')   AND FNC.RDB$OWNER_NAME <> PRV.RDB$USER ",
         &TIBDBExtract::fRdbFuncOwnerName},
        // rights on packages
        {" JOIN RDB$PACKAGES PKG ON PKG.RDB$PACKAGE_NAME=PRV.RDB$RELATION_NAME WHERE  PRV.RDB$OBJECT_TYPE = 18   AND "
         "PRV.RDB$PRIVILEGE IN ('X', 'G')  AND PKG.RDB$OWNER_NAME <> PRV.RDB$USER "
         // the server's own packages (Firebird 4 and later) and what it grants on them
         "AND COALESCE(PKG.RDB$SYSTEM_FLAG, 0) = 0 ",
         &TIBDBExtract::fRdbPackages},
        // rights granted to triggers (database triggers have no relation)
        {" JOIN RDB$TRIGGERS TRG ON TRG.RDB$TRIGGER_NAME = PRV.RDB$USER LEFT JOIN RDB$RELATIONS REL ON "
         "REL.RDB$RELATION_NAME = TRG.RDB$RELATION_NAME WHERE  PRV.RDB$USER_TYPE = 2   AND PRV.RDB$PRIVILEGE IN ('X', "
         "'G')   AND (REL.RDB$OWNER_NAME IS NULL OR REL.RDB$OWNER_NAME <> PRV.RDB$USER) ",
         nullptr},
        // usage granted to views
        {" JOIN RDB$RELATIONS REL ON REL.RDB$RELATION_NAME = PRV.RDB$USER WHERE  PRV.RDB$USER_TYPE = 1  AND "
         "PRV.RDB$PRIVILEGE IN ('G')   AND REL.RDB$OWNER_NAME <> PRV.RDB$USER ",
         nullptr},
        // usage granted to roles
        {" JOIN RDB$ROLES ROL ON ROL.RDB$ROLE_NAME = PRV.RDB$USER WHERE  PRV.RDB$USER_TYPE = 13  AND PRV.RDB$PRIVILEGE "
         "IN ('G')   AND ROL.RDB$OWNER_NAME <> PRV.RDB$USER ",
         nullptr},
        // usage granted to users and to PUBLIC; not the server's own usage grants on its character
        // sets, collations, generators and exceptions (Firebird 4 and later), which have no grantor,
        // nor an owner's usage of what it made (granted by itself)
        {" WHERE  PRV.RDB$USER_TYPE = 8   AND PRV.RDB$PRIVILEGE IN ('G') AND PRV.RDB$USER <> 'SYSDBA'  "
         "AND PRV.RDB$GRANTOR IS NOT NULL AND PRV.RDB$GRANTOR <> PRV.RDB$USER ",
         nullptr},
        // usage on generators and exceptions granted to procedures, functions and packages: a
        // routine that is created again must get them back (EXECUTE on other routines comes
        // with the rights on routines above)
        {" WHERE  PRV.RDB$USER_TYPE IN (5, 15, 18)  AND PRV.RDB$PRIVILEGE IN ('G') ", nullptr},
    };
    for (const TGrantQuery& query : queries) {
        // A guarded query is skipped when its flag is false, because it reads a table or column
        // that flag stands for.
        if (query.Guard && !(this->*query.Guard)) continue;
        ReadGrantRows(head + query.Text);
        if (Stopped()) break;
    }
    CloseQuery(Q());
    // Grants are sorted once all queries are in, because each query returns its rows in its own
    // order and the queries run one after another.
    Objs().SortGrants();
}

void TIBDBExtract::ReadGrantRows(const std::string& aSQL) {
    TObjs& objs = Objs();
    TQORQuery& q = Q();
    // Ordered by object too, so that the rights of one grantee on one object are adjacent and
    // fold into one grant: rights on the whole object first, then column rights by privilege.
    // Grantees and objects are told apart by kind as well as by name: a user and a procedure of
    // one name, a sequence and an exception of one name, each have grants of their own.
    SetText(q, {aSQL, IgnoresIBEObjects(objs) ? " and PRV.RDB$RELATION_NAME not like 'IBE$%' " : "",
                " ORDER BY  9, 1, 7, 5, 8, 4, 10, CASE WHEN PRV.RDB$FIELD_NAME IS NULL THEN 0 ELSE 1 END, 3, 6"});
    // g is the grant being built from adjacent rows. FlushGrant files or drops it whenever a row
    // does not fold into it, and once more after the last row.
    std::unique_ptr<TGntData> g;
    for (q.Open(); !q.Eof(); q.Next()) {
        const std::string user = NameOf(q, "RDB$USER");
        const std::string object = NameOf(q, "RDB$RELATION_NAME");
        const std::string privilege = NameOf(q, "RDB$PRIVILEGE");
        // An empty privilege is read as a blank, which PrivilegeFromChar turns into an empty set.
        const TGrantPrivilegeSet p = PrivilegeFromChar(privilege.empty() ? ' ' : privilege.front());
        const int userType = Int(q, "RDB$USER_TYPE");
        const int objectType = Int(q, "RDB$OBJECT_TYPE");
        const std::string field = NameOf(q, "RDB$FIELD_NAME");
        const int option = Int(q, "RDB$GRANT_OPTION");
        const std::string grantor = NameOf(q, "GRANTED_BY");
        // Before the first row, g is a fresh grant with an empty User, so a first row that has a
        // grantee starts a new grant and FlushGrant drops this placeholder.
        if (!g) g = std::make_unique<TGntData>(&objs);
        // Rows fold only when grantee, object, option, GRANTED_BY and both kinds all match.
        // Comparing kinds keeps, for example, a user and a procedure of one name apart.
        const bool same = g->User == user && g->GntObjName == object && g->Option == option && g->Grantor == grantor &&
                          g->GntUserType == DbObjectFromIBType(userType) && g->GntObjType == DbObjectFromIBType(objectType);
        if (same && field.empty() && g->Flds.empty()) {
            g->Privilege = g->Privilege + p;
        } else if (same && !field.empty() && g->Privilege == p) {
            if (std::find(g->Flds.begin(), g->Flds.end(), field) == g->Flds.end()) g->Flds.push_back(field);
        } else {
            FlushGrant(std::move(g));
            g = std::make_unique<TGntData>(&objs);
            g->User = user;
            g->GntObjName = object;
            g->GntUserType = DbObjectFromIBType(userType);
            g->GntObjType = DbObjectFromIBType(objectType);
            g->Option = option;
            g->Grantor = grantor;
            // The comparison type follows the grantee kind: 8 (user) gives a user grant, 13 (role)
            // a role grant, and any other kind an object grant.
            g->CmpGrantType = userType == 8 ? coUserGrant : userType == 13 ? coRoleGrant : coObjGrant;
            if (!field.empty()) g->Flds.push_back(field);
            g->Privilege = p;
        }
        ProcessMessages();
        if (Stopped()) break;
    }
    // The last grant built is filed as well. When no row was read, g is null and FlushGrant does
    // nothing.
    FlushGrant(std::move(g));
    CloseQuery(q);
}

// An empty User is how the placeholder from ReadGrantRows is recognised and dropped. Only a grant
// with a grantee reaches AddGrant.
void TIBDBExtract::FlushGrant(std::unique_ptr<TGntData> aGrant) {
    // A grant merged into an equal one already filed stays here and is destroyed.
    if (aGrant && !aGrant->User.empty()) Objs().AddGrant(aGrant);
}

}  // namespace qor
