// The metadata of one database: one sorted list per kind of object, the settings the objects
// generate their text with, and the operations that file objects, link dependencies and merge
// grants. TObjs adds the typed lookups and writes the whole content as a DDL script.
#pragma once

#include "qorComp_Map.h"
#include "qorDbObj.h"
#include "qorEvents.h"
#include "qorIBOptions.h"
#include "qorObjList.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

class TCustomDBStructure;
class TDmnData;
class TTblData;
class TViwData;
class TPrcData;
class TTrgData;
class TGnrData;
class TExcData;
class TIdxData;
class TUdfData;
class TPkgData;
class TCtrData;
class TCltData;
class TRolData;
class TGntData;
class TFldData;
class TDbObj;

class TCustomObjs : public TObject {
public:
    TCustomObjs();
    ~TCustomObjs() override;
    TCustomObjs(const TCustomObjs&) = delete;
    TCustomObjs& operator=(const TCustomObjs&) = delete;

    std::string ClassName() const override { return "TCustomObjs"; }

    // Destroys every object and forgets the database's information.
    virtual void Clear();
    virtual void SetSourceDefinition() {}
    virtual void ExtractMetadata() {}
    virtual void ExtractMetadata(std::vector<std::string>& aScript) { (void)aScript; }

    // Files aObj in the list of its class when accepted. Returns the filed object (the list then
    // owns it) or nullptr: a refused object, or one of a class without a list, is destroyed when
    // FreeNotAdded is set and stays in aObj otherwise; an object whose key is filed already always
    // stays in aObj (the list keeps its first object).
    TDbObj* AddObj(std::unique_ptr<TDbObj>& aObj, bool FreeNotAdded);
    // The same for an object of a known kind, typed. What is not filed (refused, or its key is
    // filed already) is neither filed nor destroyed: it stays in aObj, also when aObj was handed
    // over with std::move, so a pointer the caller kept to it stays valid.
    template <typename T>
    T* AddObj(std::unique_ptr<T>& aObj) {
        std::unique_ptr<TDbObj> obj(aObj.release());
        TDbObj* filed = AddObj(obj, false);
        aObj.reset(static_cast<T*>(obj.release()));
        return static_cast<T*>(filed);
    }
    template <typename T>
    T* AddObj(std::unique_ptr<T>&& aObj) {
        return AddObj(aObj);
    }
    // Whether aObj may join: the extractor's name rules, then the OnAccept_Obj handler.
    bool AcceptObj(TDbObj* aObj);

    // Records that d1Obj uses d2Obj, at column FldName when given (resolved to the column object).
    void LinkDepend(TDbObj* d1Obj, TDbObj* d2Obj, std::string FldName, int aPosX = -1, int aPosY = -1);
    // Destroys every link that points to aObj, together with its other end in aObj.
    void RemoveDepend(TDbObj* aObj);
    // Files a grant, or merges it into an equal one already filed (result nullptr: the caller
    // keeps gntData).
    TGntData* AddGrant(std::unique_ptr<TGntData>& gntData);
    // Files every grant again under its current key (merging changes a grant's text).
    void SortGrants();

    // The per-kind list that holds objects of aObj's class; nullptr for a class without one.
    TObjList* ListOf(const TDbObj* aObj);

    // The collection whose dialect and server options generated text follows: the linked one
    // while GenTargetDef is set, else this one.
    TCustomObjs* GenerationObjs() { return GenTargetDef && fLinkedObjs ? fLinkedObjs : this; }
    TCustomObjs* ObjsMaster() { return fCompareRole == crMasterRole ? this : fLinkedObjs; }
    TCustomObjs* ObjsTarget() { return fCompareRole == crTargetRole ? this : fLinkedObjs; }
    int ODSMajorVersionOfTarget() const;
    std::string db_prefix() const;
    // "Server Version (user defined): " + the configured version's name.
    std::string DefinedSQLVersion() const;
    std::string DbConnectStr() const;

    // To OnLogNextLine, else the extractor's handler, else the statement list's; else dropped.
    void DoLogNextLine(const std::string& aText);
    // To the extractor's error report; nothing without an extractor.
    void DoErrorMessage(const std::string& aText);

    // ---- Properties ----
    TDatabaseType DatabaseType() const { return fDatabaseType; }
    // Also sets the lists' case rule: case-insensitive only for ASA, MS SQL and ASE.
    void SetDatabaseType(TDatabaseType aValue);
    TCompareRoleType CompareRole() const { return fCompareRole; }
    void SetCompareRole(TCompareRoleType aValue) { fCompareRole = aValue; }
    TCustomObjs* LinkedObjs() const { return fLinkedObjs; }
    // A collection that is destroyed clears the link of every collection linked to it.
    void SetLinkedObjs(TCustomObjs* aObjs);
    TCustomDBStructure* DBStructure() const { return fDBStructure; }
    void SetDBStructure(TCustomDBStructure* aStructure) { fDBStructure = aStructure; }
    TCustomSQLExec* SQLExec() const { return fSQLExec; }
    void SetSQLExec(TCustomSQLExec* aSQLExec) { fSQLExec = aSQLExec; }

    std::string TermString = ";";
    TCmpObjSetType CompareObjects = AllCmpObjTypes;
    bool GenTargetDef = false;  // generate text in the linked collection's dialect
    TIdentQuoteType IdentQuote = iqAutoQuote;
    TLogNextLineEvent OnLogNextLine;
    TAccept_ObjEvent OnAccept_Obj;
    TConnectionOptions ConnectionOptions;
    TIBServerOptions IBServerOptions;

    // Per-kind lists, sorted by key; they own their objects.
    TObjList Sch, Dmn, Udf, Trg, Prc, Tbl, Exc, Gnr, Idx, Viw, Rol, Gnt, Ctr;
    TObjList Prk, Frk, Unq, Chk, Ref, Cdf;  // kept for other dialects; never filled
    TObjList Rul, Def, Pkg, Pbl, Opr, Opc, Cnv, Evt, Clt;

    std::vector<std::string> MetaData;  // the script text written by ExtractMetadata
    std::string CurrentSchema;
    std::string CurrentSchemaPath;
    std::string DBDescription;
    // Properties of the database itself: ALTER DATABASE SET LINGER TO (seconds, 0 when not set)
    // and, per character set, a default collation other than the set's own (ALTER CHARACTER SET).
    int Linger = 0;
    // Firebird 4: ALTER DATABASE SET DEFAULT SQL SECURITY DEFINER (false: INVOKER, the default);
    // the database's publication enabled (ENABLE PUBLICATION) and new tables included in it
    // (INCLUDE ALL TO PUBLICATION). Which tables are included is each table's Published.
    bool SqlSecurityDefiner = false;
    bool PublicationActive = false;
    bool PublicationAutoEnable = false;
    std::map<std::string, std::string> CharSetCollations;
    // The database's mappings by name.
    std::map<std::string, TMapping> Mappings;
    // The database's shadows and secondary files, one text each as the catalogue holds them
    // ("SHADOW 1 '/data/db.shd' AUTO", "FILE '/data/db.fd2' STARTING AT 20000"); read from a
    // database only (FilesRead), as a script holds no file of the server.
    std::vector<std::string> Files;
    bool FilesRead = false;
    // The user who owns the database (read from a database only): what a grant or a role of
    // that user needs not name.
    std::string DatabaseOwner;
    TExtractFromType ExtractFrom = efUnknown;

    // Every per-kind list, in the order Clear destroys them.
    std::vector<TObjList*> AllLists();

private:
    // The grant index describes Gnt only at the generation it was built at: whatever changed the
    // list since (cleared, re-sorted, objects taken out) makes it be rebuilt before it is used.
    void SyncGrantIndex();
    void IndexGrant(const std::string& aKey, TGntData* aGrant);
    // Files aObj under aKey in aList; a grant filed in Gnt joins an up-to-date grant index.
    TDbObj* FileObj(TObjList& aList, const std::string& aKey, std::unique_ptr<TDbObj>& aObj);

    TCustomDBStructure* fDBStructure = nullptr;
    TCustomObjs* fLinkedObjs = nullptr;
    std::vector<TCustomObjs*> fLinkedBy;  // the collections whose LinkedObjs is this one
    TDatabaseType fDatabaseType = dbAbstract;
    TCompareRoleType fCompareRole = crUnknownRole;
    TCustomSQLExec* fSQLExec = nullptr;
    // Grants by object, grantee and option, with the key each is filed under: AddGrant finds the
    // grant to merge into without scanning the whole list.
    std::unordered_map<std::string, std::vector<std::pair<std::string, TGntData*>>> fGrantIndex;
    std::uint64_t fGrantIndexGeneration = 0;
};

class TObjs : public TCustomObjs {
public:
    TObjs() = default;
    std::string ClassName() const override { return "TObjs"; }

    void SetSourceDefinition() override;
    void ExtractMetadata() override;
    void ExtractMetadata(std::vector<std::string>& aScript) override;
    // One table with its constraints, indices, triggers and descriptions as a script.
    void ExtractTable(std::vector<std::string>& aScript, const std::string& aTableName,
                      TCmpObjSetType aTableObjs, bool aScriptHeader);
    void ExtractScriptHeader(std::vector<std::string>& aScript);

    // ---- Lookups by key (exact, with the list's case rule); nullptr when absent ----
    TDmnData* GetDomain(std::string_view aName) const;
    TTblData* GetTable(std::string_view aName) const;
    TViwData* GetView(std::string_view aName) const;
    TPrcData* GetProcedure(std::string_view aName) const;
    TTrgData* GetTrigger(std::string_view aName) const;
    TGnrData* GetGenerator(std::string_view aName) const;
    TExcData* GetException(std::string_view aName) const;
    TIdxData* GetIndex(std::string_view aName) const;
    TUdfData* GetFunction(std::string_view aName) const;
    TPkgData* GetPackage(std::string_view aName) const;
    TCtrData* GetConstraint(std::string_view aName) const;
    TCltData* GetCollation(std::string_view aName) const;
    TDbObj* GetPublication(std::string_view aName) const { return Pbl.Find(aName); }
    TDbObj* GetSchema(std::string_view aName) const { return Sch.Find(aName); }
    TDbObj* GetOperator(std::string_view aName) const { return Opr.Find(aName); }
    TDbObj* GetEvent(std::string_view aName) const { return Evt.Find(aName); }
    TFldData* GetTableField(std::string_view aTable, std::string_view aField) const;
    TFldData* GetViewField(std::string_view aView, std::string_view aField) const;
    // An input parameter of that name, else an output.
    TFldData* GetProcParam(std::string_view aProc, std::string_view aParam) const;
    TRolData* GetRole(std::string_view aName) const;
    TRolData* GetLogin(std::string_view aName) const;
    TRolData* GetUser(std::string_view aName) const;

    bool MsQuotedIdent = false;
    bool MsAnsiNulls = false;
    TScriptOptions ScriptOptions;
    // When set, ExtractMetadata also writes every object to files in this folder.
    std::string MetadataSaveDir;

private:
    void AddEntry(const std::string& aText) { MetaData.push_back(aText); }
    void AddDescriptions(TDbObj* aObj);
    void SaveObject(TDbObj* aObj, const char* aKindWord);
};

}  // namespace qor
