/*
 * Builds the SQL text that stores one object's description in a Firebird or InterBase database,
 * and hands that text to a statement list. KindOf sorts the object into a kind, and WordsOf maps
 * the kind to the system table, name column and keywords that each mode uses. IBDescriptionDef
 * then picks the statement form from the object's UpdateDescriptionMode. On an InterBase 2020
 * server it replaces that form with ALTER DESCRIPTION where the kind allows it. AddDescription
 * passes the object's DescriptionDef text to the executor, together with the owner name of a
 * column or parameter.
 */
#include "qorDescriptionDef.h"

#include "qorComp_Clt.h"
#include "qorComp_Dmn.h"
#include "qorComp_Exc.h"
#include "qorComp_Fld.h"
#include "qorComp_Gnr.h"
#include "qorComp_Idx.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Udf.h"
#include "qorComp_Viw.h"
#include "qorIBOptions.h"
#include "qorSQLExec.h"
#include "qorUtils.h"

namespace qor {

namespace {

// The words each kind of object is described with in each mode; nullptr where a mode has none.
struct TDescriptionWords {
    const char* SysTable;    // system table updated in udSysTables mode
    const char* NameColumn;  // its name column
    const char* Describe;    // DESCRIBE <word>
    const char* CommentOn;   // COMMENT ON <word>
    const char* AlterFor;    // InterBase 2020: ALTER DESCRIPTION FOR <word>
};

// Fields are split by the class of their owner, because columns, view columns and parameters each
// take their own statement form.
enum class TDescribedKind { Domain, Table, View, Procedure, Function, Trigger, Exception, Index, ExtFunction, Generator, Role, Collation, Column, ViewColumn, Param, OwnerlessField, Other };

// Returns references to static entries, so the pointers stay valid for the life of the program.
// Function differs from Procedure only in its COMMENT ON word. Collation has no system table and
// no DESCRIBE word, so udSysTables falls back to GenComment and udDescribe yields an empty text
// for it.
const TDescriptionWords& WordsOf(TDescribedKind aKind) {
    static const TDescriptionWords none{nullptr, nullptr, nullptr, nullptr, nullptr};
    static const TDescriptionWords domain{"RDB$FIELDS", "RDB$FIELD_NAME", "DOMAIN", "DOMAIN", "DOMAIN"};
    static const TDescriptionWords table{"RDB$RELATIONS", "RDB$RELATION_NAME", "TABLE", "TABLE", "TABLE"};
    static const TDescriptionWords view{"RDB$RELATIONS", "RDB$RELATION_NAME", "VIEW", "VIEW", "VIEW"};
    static const TDescriptionWords procedure{"RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "PROCEDURE", "PROCEDURE", "PROCEDURE"};
    static const TDescriptionWords function{"RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "PROCEDURE", "FUNCTION", "PROCEDURE"};
    static const TDescriptionWords trigger{"RDB$TRIGGERS", "RDB$TRIGGER_NAME", "TRIGGER", "TRIGGER", "TRIGGER"};
    static const TDescriptionWords exception{"RDB$EXCEPTIONS", "RDB$EXCEPTION_NAME", "EXCEPTION", "EXCEPTION", "EXCEPTION"};
    static const TDescriptionWords index{"RDB$INDICES", "RDB$INDEX_NAME", "INDEX", "INDEX", "INDEX"};
    static const TDescriptionWords extFunction{"RDB$FUNCTIONS", "RDB$FUNCTION_NAME", "FUNCTION", "EXTERNAL FUNCTION", "EXTERNAL FUNCTION"};
    static const TDescriptionWords generator{"RDB$GENERATORS", "RDB$GENERATOR_NAME", "GENERATOR", "GENERATOR", "GENERATOR"};
    static const TDescriptionWords role{"RDB$ROLES", "RDB$ROLE_NAME", "ROLE", "ROLE", "ROLE"};
    static const TDescriptionWords collation{nullptr, nullptr, nullptr, "COLLATION", "COLLATION"};
    switch (aKind) {
        case TDescribedKind::Domain: return domain;
        case TDescribedKind::Table: return table;
        case TDescribedKind::View: return view;
        case TDescribedKind::Procedure: return procedure;
        case TDescribedKind::Function: return function;
        case TDescribedKind::Trigger: return trigger;
        case TDescribedKind::Exception: return exception;
        case TDescribedKind::Index: return index;
        case TDescribedKind::ExtFunction: return extFunction;
        case TDescribedKind::Generator: return generator;
        case TDescribedKind::Role: return role;
        case TDescribedKind::Collation: return collation;
        default: return none;
    }
}

// Fields are tested first, and the first cast that matches decides the kind. For example, a
// TPrcData with Func set gives Function, and one without gives Procedure.
TDescribedKind KindOf(const TDbObj& aObj) {
    if (const auto* fld = dynamic_cast<const TFldData*>(&aObj)) {
        if (dynamic_cast<const TTblData*>(fld->OwnObj)) return TDescribedKind::Column;
        if (dynamic_cast<const TViwData*>(fld->OwnObj)) return TDescribedKind::ViewColumn;
        if (dynamic_cast<const TPrcData*>(fld->OwnObj)) return TDescribedKind::Param;
        return TDescribedKind::OwnerlessField;
    }
    if (dynamic_cast<const TDmnData*>(&aObj)) return TDescribedKind::Domain;
    if (dynamic_cast<const TTblData*>(&aObj)) return TDescribedKind::Table;
    if (dynamic_cast<const TViwData*>(&aObj)) return TDescribedKind::View;
    if (const auto* prc = dynamic_cast<const TPrcData*>(&aObj))
        return prc->Func ? TDescribedKind::Function : TDescribedKind::Procedure;
    if (dynamic_cast<const TTrgData*>(&aObj)) return TDescribedKind::Trigger;
    if (dynamic_cast<const TExcData*>(&aObj)) return TDescribedKind::Exception;
    if (dynamic_cast<const TIdxData*>(&aObj)) return TDescribedKind::Index;
    if (dynamic_cast<const TUdfData*>(&aObj)) return TDescribedKind::ExtFunction;
    if (dynamic_cast<const TGnrData*>(&aObj)) return TDescribedKind::Generator;
    if (dynamic_cast<const TRolData*>(&aObj)) return TDescribedKind::Role;
    if (dynamic_cast<const TCltData*>(&aObj)) return TDescribedKind::Collation;
    return TDescribedKind::Other;
}

// A PSQL function's argument: COMMENT ON PARAMETER alone names a procedure's.
bool IsFunctionOwned(const TFldData& aFld) {
    const auto* prc = dynamic_cast<const TPrcData*>(aFld.OwnObj);
    return prc && prc->Func;
}

}  // namespace

std::string IBDescriptionDef(TDbObj& aObj) {
    auto Q = [](const std::string& aText) { return qorQuotedStr(aText, dbInterBase); };
    auto I = [&aObj](const std::string& aIdent) { return aObj.QuoteIdent(aIdent); };
    const std::string& name = aObj.ObjName();
    // The literal starts on a new line, so each statement ends with its keyword and puts the
    // description on the next line; for example "COMMENT ON TABLE <ident> IS", then CRLF, then the
    // literal.
    const std::string value = "\r\n" + Q(aObj.Description());
    const TDescribedKind kind = KindOf(aObj);
    const TDescriptionWords& words = WordsOf(kind);
    const auto* fld = dynamic_cast<const TFldData*>(&aObj);
    // ownName is the field's own OwnName and feeds the UPDATE and DESCRIBE forms, while
    // ownerObjName is read from OwnObj and feeds COMMENT ON and ALTER DESCRIPTION; both are empty
    // for non-fields.
    const std::string ownName = fld ? fld->OwnName : std::string();
    const std::string ownerObjName = (fld && fld->OwnObj) ? fld->OwnObj->ObjName() : std::string();
    const bool isColumn = kind == TDescribedKind::Column || kind == TDescribedKind::ViewColumn;
    const bool isParam = kind == TDescribedKind::Param;

    std::string text;
    // A mode outside these three cases leaves text empty.
    switch (aObj.UpdateDescriptionMode()) {
        // Kinds with no system table (Collation, an ownerless field, Other) take the object's
        // GenComment text instead of an UPDATE.
        case udSysTables:
            // View columns share RDB$RELATION_FIELDS with table columns, and each row is found by
            // the owner name and the field name given as literals.
            if (isColumn)
                text = "UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = " + value +
                       "\r\nWHERE RDB$RELATION_NAME = " + Q(ownName) + " AND RDB$FIELD_NAME = " + Q(name);
            else if (isParam)
                text = "UPDATE RDB$PROCEDURE_PARAMETERS SET RDB$DESCRIPTION = " + value +
                       "\r\nWHERE RDB$PROCEDURE_NAME = " + Q(ownName) + " AND RDB$PARAMETER_NAME = " + Q(name);
            else if (words.SysTable)
                text = std::string("UPDATE ") + words.SysTable + " SET RDB$DESCRIPTION = " + value + "\r\nWHERE " +
                       words.NameColumn + " = " + Q(name);
            else
                text = aObj.GenComment(aObj.Description());
            break;
        case udDescribe:
            // Every field gets a DESCRIBE form; any field that is neither a parameter nor a view
            // column, one with no known owner included, is described as a TABLE field.
            if (isParam)
                text = "DESCRIBE PARAMETER " + I(name) + " PROCEDURE " + I(ownName) + value;
            else if (fld)
                text = "DESCRIBE FIELD " + I(name) + (kind == TDescribedKind::ViewColumn ? " VIEW " : " TABLE ") +
                       I(ownName) + value;
            else if (words.Describe)
                text = std::string("DESCRIBE ") + words.Describe + " " + I(name) + value;
            break;
        case udComment:
            if (isColumn)
                text = "COMMENT ON COLUMN " + I(ownerObjName) + "." + I(name) + " IS" + value;
            else if (isParam)
                text = std::string(IsFunctionOwned(*fld) ? "COMMENT ON FUNCTION PARAMETER " : "COMMENT ON PARAMETER ") +
                       I(ownerObjName) + "." + I(name) + " IS" + value;
            else if (words.CommentOn)
                text = std::string("COMMENT ON ") + words.CommentOn + " " + I(name) + " IS" + value;
            break;
    }

    const TIBServerOptions* options = aObj.IBserverOptions();
    // This runs after the mode switch, so on InterBase 2020 every column, every parameter and
    // every kind with an AlterFor word replaces the mode's text; an ownerless field or Other keeps
    // it, and a null options pointer changes nothing.
    if (options && options->SQLServerVersion == st_InterBase_2020) {
        if (isColumn)
            text = "ALTER DESCRIPTION FOR COLUMN " + I(ownerObjName) + "." + I(name) + " SET" + value;
        else if (isParam)
            text = "ALTER DESCRIPTION FOR PARAMETER " + I(ownerObjName) + "." + I(name) + " SET" + value;
        else if (words.AlterFor)
            text = std::string("ALTER DESCRIPTION FOR ") + words.AlterFor + " " + I(name) + " SET" + value;
    }
    return text;
}

TStatement* AddDescription(TCustomSQLExec* aSQLExec, TDbObj* aObj) {
    if (!aSQLExec || !aObj) return nullptr;
    std::string ownName;
    // An owner name is passed only for fields owned by a table, view or procedure (PSQL functions
    // included, being TPrcData); every other object passes an empty one.
    if (const auto* fld = dynamic_cast<const TFldData*>(aObj)) {
        const TDbObj* owner = fld->OwnObj;
        if (dynamic_cast<const TTblData*>(owner) || dynamic_cast<const TViwData*>(owner) ||
            dynamic_cast<const TPrcData*>(owner))
            ownName = owner->ObjName();
    }
    return aSQLExec->AddDescription(aObj->DescriptionDef(), aObj->ObjName(), aObj->ObjType(), ownName,
                                    aObj->Description());
}

}  // namespace qor
