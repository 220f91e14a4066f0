// The script parser's handlers of the code and the small kinds: routines, packages, triggers,
// views, external functions, generators, exceptions, roles, collations, EXECUTE BLOCK, and the
// body reader that keeps bodies as text.
#include "qorIbParser.h"

#include "qorComp_Clt.h"
#include "qorComp_Ctr.h"
#include "qorComp_Exc.h"
#include "qorComp_Gnr.h"
#include "qorComp_Idx.h"
#include "qorComp_Pkg.h"
#include "qorComp_Prc.h"
#include "qorComp_Rol.h"
#include "qorComp_Tbl.h"
#include "qorComp_Trg.h"
#include "qorComp_Udf.h"
#include "qorComp_Viw.h"
#include "qorObjs.h"
#include "qorUtils.h"

#include <string>
#include <vector>

namespace qor {

// ---- bodies ----

void TIbParser::ReadBody(TDbObj* aObj, int aStartPos) {
    // A COMPUTED BY, CHECK or index expression: the parenthesised text.
    if (dynamic_cast<TFldData*>(aObj) || dynamic_cast<TCtrData*>(aObj) || dynamic_cast<TIdxData*>(aObj)) {
        // The object is not at an opening parenthesis. Expect reports the missing '(' and nothing
        // is stored, so the object keeps whatever body it had.
        if (Sy != syLParen) {
            Expect(syLParen);
            return;
        }
        aObj->SetBody(ReadParenSymbols());
        return;
    }
    // Any other body: its text up to the statement terminator.
    const int start = aStartPos >= 0 ? aStartPos : SyBegPos;
    // The start is fixed before SkipToTerm moves on. A negative aStartPos means the text begins at
    // the current symbol. A caller that has already read part of the statement can pass an earlier
    // position so that the part is kept in the body.
    SkipToTerm();
    const std::string text = TextFrom(start);
    // A package header (ParseBody false) keeps its normalized text in HeaderBody and leaves the
    // body alone. A PACKAGE BODY statement stores its text as the body.
    if (auto* pkg = dynamic_cast<TPkgData*>(aObj); pkg && !pkg->ParseBody)
        pkg->HeaderBody = qorNormalizeText(text);
    else
        aObj->SetBody(text);
}

std::string TIbParser::ReadDefaultValue(TDbObj* /*aObj*/) {
    // The start is taken before any symbol is consumed, so TextFrom returns the default exactly as
    // written. For example, "- 5" is read as a sign and a number and comes back as that text.
    const int start = SyBegPos;
    if (Sy == syMinus || Sy == syPlus) {
        NextSymbol();
        // A sign followed by something other than a number reports the error but still consumes
        // that one symbol, so the default's text includes it.
        if (Sy != syInteger && Sy != syFloat) Expect(syInteger);
        NextSymbol();
    } else if (Sy == fIntroducerSy) {
        NextSymbol();
        Expect(syString);
        NextSymbol();
    } else if (IsIdent("CURRENT_TIME") || IsIdent("CURRENT_TIMESTAMP") || IsIdent("LOCALTIME") ||
               IsIdent("LOCALTIMESTAMP")) {
        NextSymbol();
        // An optional precision in parentheses, as in CURRENT_TIMESTAMP(3), is consumed here and
        // becomes part of the default's text.
        if (Sy == syLParen) {
            ReadParenSymbols();
            NextSymbol();
        }
    } else if (Sy == syIdent || Sy == syInteger || Sy == syFloat || Sy == syString || IsIdent("CURRENT_DATE") ||
               IsIdent("NULL") || IsIdent("USER")) {
        NextSymbol();
    } else {
        // Anything else is reported. One symbol is skipped and an empty string is returned, so the
        // caller gets no default text.
        ErrMsg("DEFAUT <value> error...");
        NextSymbol();
        return {};
    }
    return TextFrom(start);
}

// ---- routines and packages ----

void TIbParser::ParseParamLists(TPrcData* aPrc) {
    // The input list is optional. It ends at the first symbol that is not a name, and every
    // parameter in it is marked ioIn.
    if (Sy == syLParen) {
        NextSymbol();
        while (IsName()) {
            auto fld = ParseColumnDef(aPrc, dboParam);
            fld->InOut = ioIn;
            aPrc->Params.Add(std::move(fld));
            if (Sy != syComma) break;
            NextSymbol();
        }
        Expect(syRParen);
        NextSymbol();
    }
    // Without RETURNS the routine has no outputs and Returns stays empty.
    if (!IsIdent("RETURNS")) return;
    NextSymbol();
    // A function returns one unnamed type rather than a list. The result field takes the routine's
    // name as its owner, and DETERMINISTIC is only read for servers newer than Firebird 2.5.
    if (aPrc->Func) {
        auto fld = std::make_unique<TFldData>(Objs, aPrc);
        fld->SetObjType(dboParam);
        fld->OwnName = aPrc->ObjName();
        fld->InOut = ioOut;
        ParseDataType(fld.get(), nullptr);
        if (ServerVersion() > st_Firebird_25 && Accept("DETERMINISTIC")) fld->FncDeterministic = true;
        aPrc->Returns.Add(std::move(fld));
        return;
    }
    // A procedure's RETURNS must be followed by a parenthesised list. Without the '(', Expect
    // reports it and Returns stays empty.
    Expect(syLParen);
    if (Sy != syLParen) return;
    NextSymbol();
    while (IsName()) {
        auto fld = ParseColumnDef(aPrc, dboParam);
        fld->InOut = ioOut;
        aPrc->Returns.Add(std::move(fld));
        if (Sy != syComma) break;
        NextSymbol();
    }
    Expect(syRParen);
    NextSymbol();
}

std::unique_ptr<TPrcData> TIbParser::ParseProcedureStatement(bool aNoReport, TPkgData* aPackage) {
    const bool isFunction = IsIdent("FUNCTION");
    NextSymbol();
    const std::string name = TakeName();
    DoLogLine((isFunction ? "Function: " : "Procedure: ") + name);
    // The script's routine is reused only for a reported, top-level statement. Package members and
    // aNoReport calls always get a new object.
    TPrcData* existing = (!aNoReport && !aPackage && Objs) ? Objs->GetProcedure(name) : nullptr;
    std::unique_ptr<TPrcData> fresh;
    TPrcData* prc = existing;
    if (existing) {
        // The old body is cleared so that a statement with no body leaves none.
        existing->SetBody("");
    } else {
        fresh = std::make_unique<TPrcData>(Objs);
        prc = fresh.get();
        prc->SetObjName(name);
    }
    prc->Func = isFunction;
    // The old parameters give their descriptions to the new ones of the same name.
    TFldList oldParams = std::move(prc->Params), oldReturns = std::move(prc->Returns);
    prc->Params.Clear();
    prc->Returns.Clear();
    ParseParamLists(prc);
    // An ALTER without the clause gives the routine the database's default again.
    prc->SqlSecurity = ParseSqlSecurity();
    // Descriptions pass by name. For example, an old parameter ID described as "key" hands that
    // description to a new parameter ID. A renamed parameter loses its description.
    for (auto [now, before] : {std::pair{&prc->Params, &oldParams}, std::pair{&prc->Returns, &oldReturns}})
        for (const auto& item : *now)
            if (TFldData* old = before->Find(item.Name); old && item.Obj) item.Obj->SetDescription(old->Description());
    // A declaration in a package header, or one ending at ';' or the terminator, has no body to
    // read.
    if ((!aPackage || aPackage->ParseBody) && Sy != sySemicolon && Sy != syTerm) {
        Accept("AS");
        ReadBody(prc, -1);
    }
    if (!aNoReport) {
        Report(stStatement, name, existing ? odbAlter : odbCreate, dboProcedure);
        // Only a new top-level routine is filed. An existing routine has already been changed in
        // place, and package members are left to the caller.
        if (fresh && !aPackage) AddParsedObj(std::move(fresh));
    }
    // When the terminator is not ';', for instance after SET TERM, the ';' that ends a package
    // member's declaration is consumed here.
    if (Sy == sySemicolon && TermStr() != ";") NextSymbol();
    // With aNoReport, no existing routine is looked up, so fresh is always set and the caller
    // takes ownership. In every other case nullptr is returned.
    return aNoReport ? std::move(fresh) : nullptr;
}

void TIbParser::ParseRoutine(bool /*aAlter*/) { ParseProcedureStatement(false, nullptr); }

void TIbParser::ParsePackage(bool /*aAlter*/) {
    NextSymbol();
    // BODY chooses between the header and the body. The ParseBody flag set below tells ReadBody
    // where the text goes.
    const bool body = Accept("BODY");
    const std::string name = TakeName();
    TPkgData* existing = Objs ? Objs->GetPackage(name) : nullptr;
    std::unique_ptr<TPkgData> fresh;
    TPkgData* pkg = existing;
    if (!existing) {
        fresh = std::make_unique<TPkgData>(Objs);
        fresh->SetObjName(name);
        pkg = fresh.get();
    }
    pkg->ParseBody = body;
    DoLogLine("Package: " + name);
    // SQL SECURITY is read only in the package header.
    if (!body) pkg->SqlSecurity = ParseSqlSecurity();
    Accept("AS");  // the catalogue keeps the source from BEGIN on
    ReadBody(pkg, -1);
    Report(stStatement, name, existing ? odbAlter : odbCreate, dboPackage);
    if (fresh) AddParsedObj(std::move(fresh));
}

void TIbParser::ParseExecuteBlock() {
    NextSymbol();
    // The block is parsed into a temporary on the stack. Nothing is filed; the statement is only
    // reported.
    TPrcData block(Objs);
    ParseParamLists(&block);
    Accept("AS");
    ReadBody(&block, -1);
    Report(stExecuteBlock, "", odbUnknown, dboUnknown);
}

// ---- triggers and views ----

void TIbParser::ParseTrigger(bool aAlter) {
    NextSymbol();
    const std::string name = TakeName();
    // Only ALTER looks for the script's trigger. CREATE always builds a new object.
    TTrgData* existing = aAlter && Objs ? Objs->GetTrigger(name) : nullptr;
    std::unique_ptr<TTrgData> fresh;
    TTrgData* trg = existing;
    if (!existing) {
        fresh = std::make_unique<TTrgData>(Objs);
        fresh->SetObjName(name);
        trg = fresh.get();
    }
    std::string owner;
    if (Accept("FOR")) owner = TakeName();
    bool typed = false;
    // The options may come in any order. The loop ends at the first word it does not know.
    for (;;) {
        if (IsIdent("ACTIVE") || IsIdent("INACTIVE")) {
            trg->Active = IsIdent("ACTIVE");
            NextSymbol();
        } else if (IsIdent("BEFORE") || IsIdent("AFTER")) {
            typed = true;
            trg->BefAft = IsIdent("BEFORE") ? baBefore : baAfter;
            // The events are reset at each BEFORE or AFTER, so only the last clause counts.
            trg->InsUpdDel = {};
            NextSymbol();
            if (IsIdent("ANY") || IsIdent("CREATE") || IsIdent("ALTER") || IsIdent("DROP")) {
                ParseDDLEvents(*trg);
                continue;
            }
            // The catalogue's code: BEFORE 0 / AFTER 1, plus each event (INSERT 1, UPDATE 2,
            // DELETE 3) at its place i times 2^(2i - 1), minus 1.
            int typ = trg->BefAft == baAfter ? 1 : 0, place = 1;
            for (;;) {
                int code = 0;
                if (IsIdent("INSERT")) code = 1, trg->InsUpdDel.Include(iudInsert);
                else if (IsIdent("UPDATE")) code = 2, trg->InsUpdDel.Include(iudUpdate);
                else if (IsIdent("DELETE")) code = 3, trg->InsUpdDel.Include(iudDelete);
                else {
                    ErrMsg("Must be: INSERT / UPDATE / DELETE");
                    break;
                }
                // Only the first three events are coded. For example, BEFORE INSERT OR UPDATE
                // gives 0 + (1<<1) + (2<<3) = 18, so Typ is 17. AFTER DELETE gives 1 + (3<<1) = 7,
                // so Typ is 6.
                if (place <= 3) typ += code << (2 * place - 1);
                ++place;
                NextSymbol();
                if (!Accept("OR")) break;
            }
            trg->Typ = typ - 1;
        } else if (IsIdent("ON")) {
            NextSymbol();
            typed = true;
            if (IsIdent("CONNECT") || IsIdent("DISCONNECT")) {
                trg->EventType = qorUpperCase(Ident);
                NextSymbol();
            } else if (IsIdent("TRANSACTION")) {
                NextSymbol();
                if (IsIdent("START") || IsIdent("COMMIT") || IsIdent("ROLLBACK")) {
                    trg->EventType = "TRANSACTION " + qorUpperCase(Ident);
                    NextSymbol();
                } else {
                    ErrMsg("Unknown event for database trigger");
                }
            } else if (owner.empty() && IsName() && !trg->InsUpdDel.Empty()) {
                owner = TakeName();  // BEFORE INSERT ON table
            } else {
                ErrMsg("Unknown event for database trigger");
            }
        } else if (IsIdent("POSITION")) {
            NextSymbol();
            trg->Position = static_cast<int>(TakeInteger());
        } else if (IsIdent("SQL")) {
            trg->SqlSecurity = ParseSqlSecurity();
        } else {
            break;
        }
    }
    // ALTER TRIGGER of a trigger the script has not created (it is in the database) changes what
    // it names; there is no trigger of the script to change.
    const bool alterElsewhere = !existing && !typed && aAlter;
    // Only a CREATE must say when the trigger fires. An ALTER may just change its activity,
    // position or body.
    if (!existing && !typed && !aAlter) ErrMsg("Must be: BEFORE / AFTER");
    // A named owner always wins. A new trigger without one belongs to the database, and an
    // existing trigger keeps its owner.
    if (!owner.empty())
        trg->SetOwnName(owner);
    else if (!existing)
        trg->SetOwnName("DATABASE");
    DoLogLine("Trigger: " + name);
    // A missing AS is reported, but the body is still read unless the statement has already ended.
    // A bare ALTER ... INACTIVE therefore keeps the existing body.
    if (!IsIdent("AS") && Sy != syTerm) ErrMsg("Must be: AS");
    if (IsIdent("AS") || Sy != syTerm) ReadBody(trg, -1);
    // A trigger the script does not hold is reported as altered but never filed.
    Report(stStatement, name, existing || alterElsewhere ? odbAlter : odbCreate, dboTrigger);
    if (fresh && !alterElsewhere) {
        // The trigger is linked to its relation only when the filed object is a trigger whose
        // owner object exists.
        if (auto* filed = dynamic_cast<TTrgData*>(AddParsedObj(std::move(fresh))); filed && filed->OwnObj())
            LinkObjects(filed, filed->OwnObj());
    }
}

// A DDL trigger's events: ANY DDL STATEMENT, or statement kinds joined by OR.
void TIbParser::ParseDDLEvents(TTrgData& aTrg) {
    std::int64_t bits = 0;
    for (;;) {
        std::string event = qorUpperCase(Ident);
        NextSymbol();
        // A multi-word event such as CREATE TABLE is gathered until OR, AS or another trigger
        // option.
        while (IsName() && !IsIdent("OR") && !IsIdent("AS") && !IsIdent("POSITION") && !IsIdent("ACTIVE") &&
               !IsIdent("INACTIVE")) {
            event += " " + qorUpperCase(Ident);
            NextSymbol();
        }
        const std::int64_t bit = TTrgData::DDLEventBits(event);
        // An unknown event is reported and adds no bit. For example, CREATE TABLE OR DROP TABLE
        // combines the two known bits.
        if (!bit) ErrMsg("Unknown DDL event: " + event);
        bits |= bit;
        if (!Accept("OR")) break;
    }
    // The type comes from BEFORE/AFTER and the combined bits, and the owner is forced to DATABASE
    // even after a FOR clause.
    aTrg.Typ = TTrgData::DDLTriggerType(aTrg.BefAft == baAfter, bits);
    aTrg.SetOwnName("DATABASE");
}

void TIbParser::ParseView() {
    NextSymbol();
    const std::string name = TakeName();
    // The view is always a new object. Its column list gives only names, each positioned in the
    // order it is listed.
    auto viw = std::make_unique<TViwData>(Objs);
    viw->SetObjName(name);
    if (Sy == syLParen) {
        NextSymbol();
        while (IsName()) {
            auto fld = std::make_unique<TFldData>(Objs, viw.get());
            fld->SetObjName(TakeName());
            fld->SetObjType(dboField);
            fld->OwnName = name;
            fld->Position = viw->Flds.Count();
            viw->Flds.Add(std::move(fld));
            if (Sy != syComma) break;
            NextSymbol();
        }
        Expect(syRParen);
        NextSymbol();
    }
    DoLogLine("View: " + name);
    ExpectIdent("AS");
    // The body starts after AS. When AS is missing, ExpectIdent has already reported it and the
    // body is read from the current symbol.
    if (IsIdent("AS")) NextSymbol();
    ReadBody(viw.get(), -1);
    Expect(syTerm);
    Report(stStatement, name, odbCreate, dboView);
    AddParsedObj(std::move(viw));
}

// ---- external functions, generators, exceptions, roles, collations ----

void TIbParser::ParseExternalFunction() {
    NextSymbol();
    const std::string name = TakeName();
    auto udf = std::make_unique<TUdfData>(Objs);
    udf->SetObjName(name);
    // Parameters are bare types separated by commas. Each one's position is its index in the list.
    while (IsDataTypeStart() || Sy == syIdent) {
        auto fld = std::make_unique<TFldData>(Objs, udf.get());
        fld->SetObjType(dboParam);
        fld->Position = udf->PrmList.Count();
        ParseDataType(fld.get(), nullptr);
        udf->PrmList.Add(std::move(fld));
        if (Sy != syComma) break;
        NextSymbol();
    }
    // The return field is created even without RETURNS, so RtnFld is never null afterwards.
    udf->RtnFld = std::make_unique<TFldData>(Objs, udf.get());
    udf->RtnFld->SetObjType(dboParam);
    if (Accept("RETURNS")) {
        // RETURNS PARAMETER n makes the nth argument the result instead of a type.
        if (Accept("PARAMETER")) {
            udf->RtnFld->FncParameter = static_cast<int>(TakeInteger());
        } else {
            ParseDataType(udf->RtnFld.get(), nullptr);
        }
        if (Accept("FREE_IT")) udf->FreeIt = true;
    }
    // ENTRY_POINT and MODULE_NAME may come in either order. A repeated clause overwrites the
    // earlier value.
    while (IsIdent("ENTRY_POINT") || IsIdent("MODULE_NAME")) {
        const bool entry = IsIdent("ENTRY_POINT");
        NextSymbol();
        (entry ? udf->EntryPoint : udf->ModuleName) = TakeString();
    }
    DoLogLine("External function: " + name);
    Expect(syTerm);
    Report(stStatement, name, odbCreate, dboFunction);
    AddParsedObj(std::move(udf));
}

void TIbParser::ParseGenerator() {
    NextSymbol();
    const std::string name = TakeName();
    auto gnr = std::make_unique<TGnrData>(Objs);
    gnr->SetObjName(name);
    // Only for Firebird 3 and 4 are START WITH and INCREMENT BY read, and RESTART is skipped.
    if (IsVersion({st_Firebird_30, st_Firebird_40})) {
        for (;;) {
            if (Accept("RESTART")) continue;
            if (IsIdent("START")) {
                NextSymbol();
                ExpectIdent("WITH");
                NextSymbol();
                // Only values other than the defaults are stored. START WITH 100 gives "100",
                // while START WITH 0 or INCREMENT BY 1 leave the fields empty.
                if (const std::int64_t start = TakeInteger(); start != 0) gnr->StartWith = std::to_string(start);
            } else if (IsIdent("INCREMENT")) {
                NextSymbol();
                Accept("BY");
                if (const std::int64_t increment = TakeInteger(); increment != 1) gnr->IncrementBy = std::to_string(increment);
            } else {
                break;
            }
        }
    }
    DoLogLine("Generator: " + name);
    Expect(syTerm);
    Report(stStatement, name, odbCreate, dboGenerator);
    AddParsedObj(std::move(gnr));
}

void TIbParser::ParseException(bool aAlter) {
    NextSymbol();
    const std::string name = TakeName();
    const std::string message = TakeString();
    DoLogLine("Exception: " + name);
    Expect(syTerm);
    Report(stStatement, name, odbCreate, dboException);
    // An ALTER of the script's exception changes only its message. Any other ALTER files a new
    // exception, reported as created.
    if (TExcData* existing = aAlter && Objs ? Objs->GetException(name) : nullptr) {
        existing->Msg = message;
        return;
    }
    auto exc = std::make_unique<TExcData>(Objs);
    exc->SetObjName(name);
    exc->Msg = message;
    AddParsedObj(std::move(exc));
}

void TIbParser::ParseRole() {
    NextSymbol();
    const std::string name = TakeName();
    auto rol = std::make_unique<TRolData>(Objs);
    rol->SetObjName(name);
    // SET SYSTEM PRIVILEGES TO names (Firebird 4): kept in the catalogue's order.
    if (Accept("SET")) {
        ExpectIdent("SYSTEM");
        NextSymbol();
        ExpectIdent("PRIVILEGES");
        NextSymbol();
        ExpectIdent("TO");
        NextSymbol();
        std::vector<std::string> names;
        // The names are upper-cased as they are read, and the list ends at the first symbol that
        // is not a comma.
        for (names.push_back(qorUpperCase(TakeName())); Sy == syComma;) {
            NextSymbol();
            names.push_back(qorUpperCase(TakeName()));
        }
        rol->SystemPrivileges = TRolData::SystemPrivilegeNames(TRolData::SystemPrivilegeMask(names));
    }
    Expect(syTerm);
    Report(stStatement, name, odbCreate, dboRole);
    // The user the script connects as creates the role and so owns it.
    if (!fConnectionOptions.UserName.empty()) rol->OwnName = qorUpperCase(fConnectionOptions.UserName);
    AddParsedObj(std::move(rol));
}

void TIbParser::ParseCollation() {
    NextSymbol();
    const std::string name = TakeName();
    auto clt = std::make_unique<TCltData>(Objs);
    clt->SetObjName(name);
    ExpectIdent("FOR");
    NextSymbol();
    clt->Charset = TakeName();
    if (Accept("FROM")) {
        if (Accept("EXTERNAL")) {
            Expect(syLParen);
            NextSymbol();
            // The catalogue keeps the external name as the base collation's, as FROM name does.
            clt->BaseCollation = TakeString();
            Expect(syRParen);
            NextSymbol();
        } else {
            clt->BaseCollation = TakeName();
        }
    } else {
        // Without FROM the base stays empty, so the defaults below are skipped.
        ErrMsg("Must be: FROM basecoll | FROM EXTERNAL ('extname')");
    }
    // What the statement does not say is the base collation's: one of the script, else a built-in
    // one, which pads with spaces and is insensitive to case and accents as its name says.
    // A collation made from one of the script is made from that one's external collation, as
    // the server records it, and needs no other collation to exist first.
    if (const TCltData* base = Objs ? Objs->GetCollation(clt->BaseCollation) : nullptr) {
        // The base is taken from the script's collation. For example, if A was made FROM UNICODE,
        // then B FROM A records UNICODE as its base and copies A's attributes and flags.
        clt->BaseCollation = base->BaseCollation.empty() ? base->ExtCollation : base->BaseCollation;
        clt->Attributes = base->Attributes;
        clt->PadSpace = base->PadSpace;
        clt->CaseSensitive = base->CaseSensitive;
        clt->AccentSensitive = base->AccentSensitive;
    } else if (!clt->BaseCollation.empty()) {
        const std::string base = qorUpperCase(clt->BaseCollation);
        clt->PadSpace = true;
        // The suffixes decide the flags. UNICODE_CI is case-insensitive but accent-sensitive,
        // UNICODE_CI_AI is insensitive to both, and UNICODE is sensitive to both.
        clt->CaseSensitive = !base.ends_with("_CI") && !base.ends_with("_CI_AI");
        clt->AccentSensitive = !base.ends_with("_AI");
    }
    // Explicit options override what was inherited, in any order. A string replaces the attributes
    // outright.
    for (;;) {
        if (Accept("NO")) {
            ExpectIdent("PAD");
            NextSymbol();
            clt->PadSpace = false;
        } else if (Accept("PAD")) {
            ExpectIdent("SPACE");
            NextSymbol();
            clt->PadSpace = true;
        } else if (Accept("CASE")) {
            if (!IsIdent("SENSITIVE") && !IsIdent("INSENSITIVE")) ErrMsg("Must be: SENSITIVE / INSENSITIVE");
            clt->CaseSensitive = IsIdent("SENSITIVE");
            NextSymbol();
        } else if (Accept("ACCENT")) {
            if (!IsIdent("SENSITIVE") && !IsIdent("INSENSITIVE")) ErrMsg("Must be: SENSITIVE / INSENSITIVE");
            clt->AccentSensitive = IsIdent("SENSITIVE");
            NextSymbol();
        } else if (Sy == syString) {
            clt->Attributes = StrVal;
            NextSymbol();
        } else {
            break;
        }
    }
    DoLogLine("Collation: " + name);
    Expect(syTerm);
    Report(stStatement, name, odbCreate, dboCollation);
    AddParsedObj(std::move(clt));
}

}  // namespace qor
