/*
 * Builds the SQL text of a grant and of its revoke from the fields of TGntData, and marks as not
 * created the grants that the server removes along with a dropped object or column. PrivilegeText,
 * GranteeText and GrantorText each produce one piece, and Def and RevokeDef join those pieces.
 * DropDef revokes only the option when the grant has one. WithPrivileges copies a grant's object,
 * grantee and grantor onto a new privilege set, and PlainPrivileges expands ALL so that two sets
 * can be compared. ForgetGrantsOf and ForgetGrantsOnColumn walk both the master and the target
 * collections.
 */
#include "qorComp_Gnt.h"

#include "qorIBOptions.h"
#include "qorObjs.h"

#include <algorithm>

namespace qor {

TGntData::TGntData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(dboGrant); }

// The copy keeps the object, grantee, grantor and compare type, but Flds and Option stay at their
// defaults, and its object name is set to the granted object's name.
std::unique_ptr<TGntData> TGntData::WithPrivileges(const TGrantPrivilegeSet& aPrivilege) const {
    auto grant = std::make_unique<TGntData>(Objs());
    grant->Privilege = aPrivilege;
    grant->User = User;
    grant->GntUserType = GntUserType;
    grant->GntObjName = GntObjName;
    grant->GntObjType = GntObjType;
    grant->Grantor = Grantor;
    grant->CmpGrantType = CmpGrantType;
    grant->SetObjName(GntObjName);
    return grant;
}

std::string TGntData::PrivilegeText() const {
    // A role membership is written as the quoted role name alone, so Def gives "GRANT role TO
    // user".
    if (GntObjType == dboRole) return QuoteIdent(GntObjName);  // a role membership
    std::string text;
    if (Privilege.Contains(gntAll)) {
        text += "ALL, ";
    } else if (GntObjType == dboTable || GntObjType == dboView || GntObjType == dboUnknown) {
        // On a table, view or unknown object, the full set of five table privileges is written as
        // ALL; for example, dropping REFERENCES from the set gives "DELETE, INSERT, SELECT,
        // UPDATE" instead.
        const TGrantPrivilegeSet everyTablePrivilege{gntInsert, gntUpdate, gntDelete, gntSelect, gntReferences};
        if (Privilege == everyTablePrivilege) {
            text += "ALL, ";
        } else {
            // The fixed order means that the same set always yields the same text, whatever order
            // the set holds its members in.
            const std::pair<TGrantPrivilege, const char*> words[] = {{gntDelete, "DELETE, "}, {gntInsert, "INSERT, "},
                                                                     {gntSelect, "SELECT, "}, {gntUpdate, "UPDATE, "},
                                                                     {gntReferences, "REFERENCES, "}};
            for (const auto& [privilege, word] : words)
                if (Privilege.Contains(privilege)) text += word;
        }
    }
    if (Privilege.Contains(gntConnect)) text += "CONNECT, ";
    if (Privilege.Contains(gntExecute)) text += "EXECUTE, ";
    if (Privilege.Contains(gntUsageOn)) text += "USAGE, ";
    // Each word ends with ", ", and cutting the last two characters removes the final separator:
    // {SELECT, EXECUTE} gives "SELECT, EXECUTE". When no word matched, the text stays empty.
    if (text.size() >= 2) text.resize(text.size() - 2);
    if (!Flds.empty()) {
        text += " (";
        // The first column gets no separator, for example "UPDATE (A, B)".
        for (std::size_t i = 0; i < Flds.size(); ++i) text += (i ? ", " : "") + QuoteIdent(Flds[i]);
        text += ")";
    }
    if (!GntObjName.empty()) {
        // A view takes no kind word, as a table: the server rejects ON VIEW.
        text += " ON ";
        // Tables, views and any other kinds not listed here get no kind word after ON.
        switch (GntObjType) {
            case dboProcedure: text += "PROCEDURE "; break;
            case dboTrigger: text += "TRIGGER "; break;
            case dboFunction: text += "FUNCTION "; break;
            case dboException: text += "EXCEPTION "; break;
            case dboGenerator: text += "SEQUENCE "; break;
            case dboPackage: text += "PACKAGE "; break;
            default: break;
        }
        text += QuoteIdent(GntObjName);
    }
    return text;
}

std::string TGntData::GranteeText() const {
    switch (GntUserType) {
        case dboProcedure: return "PROCEDURE " + QuoteIdent(User);
        case dboTrigger: return "TRIGGER " + QuoteIdent(User);
        case dboFunction: return "FUNCTION " + QuoteIdent(User);
        case dboView: return "VIEW " + QuoteIdent(User);
        case dboRole: return "ROLE " + QuoteIdent(User);
        case dboPackage: return "PACKAGE " + QuoteIdent(User);
        default: return QuoteIdent(User);
    }
}

std::string TGntData::Def() {
    // An object of unknown type that has body text is returned as that text, unchanged.
    if (GntObjType == dboUnknown && !Body().empty()) return Body();
    std::string text = "GRANT " + PrivilegeText() + " TO " + GranteeText();
    // The option is treated only as zero or non-zero, so Option 2 on a role membership also gives
    // WITH ADMIN OPTION.
    if (HasOption()) text += GntObjType == dboRole ? " WITH ADMIN OPTION" : " WITH GRANT OPTION";
    return text + GrantorText();
}

std::string TGntData::GrantorText() const { return Grantor.empty() ? std::string() : " GRANTED BY " + QuoteIdent(Grantor); }

// For a grant with the option, only the option is revoked and the privileges stay; otherwise the
// whole grant goes.
std::string TGntData::DropDef() { return RevokeDef(HasOption()); }

std::string TGntData::RevokeDef(bool aOptionOnly) const {
    std::string text = "REVOKE ";
    if (aOptionOnly) text += GntObjType == dboRole ? "ADMIN OPTION FOR " : "GRANT OPTION FOR ";
    return text + PrivilegeText() + " FROM " + GranteeText() + GrantorText();
}

// The privileges and Option are deliberately not compared.
bool TGntData::SameGrantee(const TGntData& aOther) const {
    return GntObjName == aOther.GntObjName && GntObjType == aOther.GntObjType && User == aOther.User &&
           GntUserType == aOther.GntUserType && Flds == aOther.Flds && Grantor == aOther.Grantor;
}

TGrantPrivilegeSet TGntData::PlainPrivileges() const {
    if (!Privilege.Contains(gntAll)) return Privilege;
    // For example, {ALL, EXECUTE} becomes {INSERT, UPDATE, DELETE, SELECT, REFERENCES, EXECUTE}.
    return (Privilege - TGrantPrivilegeSet{gntAll}) + TGrantPrivilegeSet{gntInsert, gntUpdate, gntDelete, gntSelect, gntReferences};
}

std::string TGntData::GetObjKeyDef() {
    // Keyed by the unquoted text, so that the key does not depend on the quoting rules.
    return UnquotedDef();
}

void ForgetGrantsOf(TCustomObjs* aObjs, const std::string& aName, TDbObject aKind) {
    if (!aObjs) return;
    for (TCustomObjs* objs : {aObjs->ObjsMaster(), aObjs->ObjsTarget()}) {
        if (!objs) continue;
        for (TGntData* grant : objs->Gnt.As<TGntData>()) {
            // A grant matches either as the object granted on or as the grantee, and both sides
            // must have the same kind as well as the same name.
            const bool on = grant->GntObjType == aKind && grant->GntObjName == aName;
            const bool to = grant->GntUserType == aKind && grant->User == aName;
            if (on || to) grant->SetObjCreated(false);
        }
    }
}

void ForgetGrantsOnColumn(TCustomObjs* aObjs, const std::string& aTable, const std::string& aColumn) {
    if (!aObjs) return;
    for (TCustomObjs* objs : {aObjs->ObjsMaster(), aObjs->ObjsTarget()}) {
        if (!objs) continue;
        // Only in the target does a grant on several columns keep the other columns; a master
        // grant, or a grant on that column alone, is marked not created instead.
        const bool target = objs == aObjs->ObjsTarget();
        for (TGntData* grant : objs->Gnt.As<TGntData>()) {
            if (grant->GntObjName != aTable) continue;
            auto column = std::find(grant->Flds.begin(), grant->Flds.end(), aColumn);
            if (column == grant->Flds.end()) continue;
            if (target && grant->Flds.size() > 1)
                grant->Flds.erase(column);
            else
                grant->SetObjCreated(false);
        }
    }
}

}  // namespace qor
