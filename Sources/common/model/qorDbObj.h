// Base of every metadata object: names, quoting, descriptions, the twin link, the created state
// during script generation and the dependency links, with the cascade that drops (or empties) the
// dependents of an object before it is dropped or changed and creates what it needs before it is
// created.
#pragma once

#include "qorComponent.h"
#include "qorTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class TCustomObjs;
class TCustomSQLExec;
class TIBServerOptions;
class TDependObj;
class TStatement;

// The dependency links of one object (objects it is used in, or objects it uses), in the order
// they were recorded. Owns its links. Links are made and destroyed in pairs, one in each of the
// two objects (TDependObj::LinkPair, TDependObj::UnlinkPair), so no end ever outlives the other.
// A link knows its slot, so taking one out costs no search: its slot is emptied, and the list
// closes its gaps, keeping the order, the next time it is read. Destroying many objects that
// share one used object therefore costs time in proportion to the links, not their square.
class TDependList {
public:
    int Count() const { return static_cast<int>(Compacted().size()); }
    bool Empty() const { return Compacted().empty(); }
    TDependObj* Items(int aIndex) const { return Compacted().at(static_cast<std::size_t>(aIndex)).get(); }
    // The name of the object at the other end of the link at aIndex.
    const std::string& Strings(int aIndex) const;
    int IndexOf(const TDependObj* aLink) const;
    // The first link whose object is aObj, or none.
    TDependObj* FindObj(const class TDbObj* aObj) const;

    // Iteration in list order (the cascades iterate by index, since they may recurse).
    auto begin() const { return Compacted().begin(); }
    auto end() const { return Compacted().end(); }

private:
    friend class TDependObj;
    friend class TDbObj;
    using TItems = std::vector<std::unique_ptr<TDependObj>>;
    // The links without gaps.
    const TItems& Compacted() const;
    TDependObj* Append(std::unique_ptr<TDependObj> aLink);
    // Destroys aLink, which this list holds, leaving a gap in its slot.
    void Erase(const TDependObj* aLink);
    // Takes out the peer of every link here and destroys every link, in one pass.
    void DetachAll();

    mutable TItems fItems;
    mutable std::size_t fGaps = 0;
};

// One metadata object. The kinds derive from it (TTblData, TPrcData ...) and override the virtual
// operations; the comparison steps act on objects only through CreateDependDef and DropDependDef.
class TDbObj : public TObject {
public:
    explicit TDbObj(TCustomObjs* aObjs);
    ~TDbObj() override;
    TDbObj(const TDbObj&) = delete;
    TDbObj& operator=(const TDbObj&) = delete;

    std::string ClassName() const override { return "TDbObj"; }

    // ---- Virtual operations, in the order the kinds know them ----
    virtual bool GetObjCreated() const;
    // Also sets the twin's flag, so master and target twins stay equal.
    virtual void SetObjCreated(bool aValue);
    virtual std::string GetCaption();
    virtual int GetImageIndex() const;
    // The key under which the object is filed in its collection.
    virtual std::string GetObjKeyDef();
    // The full CREATE text; every kind overrides it.
    virtual std::string Def();
    // The text two twins are compared by.
    virtual std::string CompareDef();
    // Creates this object and, first, what it needs.
    virtual void CreateDependDef();
    // Drops this object and, first, what needs it (procedures and triggers are emptied instead).
    virtual void DropDependDef();
    virtual void DoBeforeDrop();
    virtual void DoAfterDrop();
    virtual void DoBeforeCreate();
    virtual void DoAfterCreate();
    virtual std::string CreateDef();
    virtual std::string DropDef();
    virtual std::string AlterDef();
    virtual std::string SourceDef();
    virtual std::string GenComment(std::string_view aComment) const;
    virtual std::string QuoteIdent(std::string_view aIdent) const;
    // The statement that stores the description, in the target's description mode.
    virtual std::string DescriptionDef();

    // ---- Names ----
    const std::string& ObjName() const { return fObjName; }
    void SetObjName(std::string aName) { fObjName = std::move(aName); }
    const std::string& Schema() const { return fSchema; }
    void SetSchema(std::string aSchema) { fSchema = std::move(aSchema); }
    // The name without the structure's name prefix.
    std::string ShortObjName() const;
    // The name the twin would carry: ShortObjName behind the linked collection's prefix.
    std::string RefObjName() const;
    // The name as it goes into SQL (quoted where needed).
    std::string ObjFullName() const;
    std::string ObjKeyDef() { return GetObjKeyDef(); }
    std::string Caption() { return GetCaption(); }

    // ---- Texts ----
    const std::string& Body() const { return fBody; }
    // Line breaks become CR LF, surrounding white space is trimmed.
    void SetBody(std::string_view aValue);
    const std::string& Description() const { return fDescription; }
    void SetDescription(std::string_view aValue);
    const std::string& SourceDefinition() const { return fSourceDefinition; }
    void SetSourceDefinition(std::string aValue) { fSourceDefinition = std::move(aValue); }
    const std::string& CurrentDefinition() const { return fCurrentDefinition; }
    void SetCurrentDefinition(std::string aValue) { fCurrentDefinition = std::move(aValue); }

    // ---- State ----
    int ImageIndex() const { return GetImageIndex(); }
    void SetImageIndex(int aValue) { fImageIndex = aValue; }
    TDbObject ObjType() const { return fObjType; }
    void SetObjType(TDbObject aValue) { fObjType = aValue; }
    bool ObjCreated() const { return GetObjCreated(); }
    TDbObj* RefObj() const { return fRefObj; }
    // Plain store; pairing sets both ends. A twin that is destroyed clears this link.
    void SetRefObj(TDbObj* aObj) { fRefObj = aObj; }
    TCustomObjs* Objs() const { return fObjs; }

    // ---- Dependencies ----
    TDependList& UseIn() { return fUseIn; }
    const TDependList& UseIn() const { return fUseIn; }
    TDependList& UseOf() { return fUseOf; }
    const TDependList& UseOf() const { return fUseOf; }
    // Some active link leads to an existing user other than this object.
    bool UseInActive() const;
    // Some active link leads to a used object, other than this one, that does not exist yet.
    bool UseOfActive() const;

    // Owned, never filled by this system; kept for the hosts that attach rules to objects.
    std::vector<std::unique_ptr<TObject>>& CompRules() { return fCompRules; }
    std::vector<std::unique_ptr<TObject>>& PumpRules() { return fPumpRules; }

    // ---- Context from the collection ----
    TCustomSQLExec* SQLExec() const;
    // The dialect the text is generated for: the target's while the collection generates for it.
    TDatabaseType DatabaseType() const;
    TIBServerOptions* IBserverOptions() const;
    TCmpObjSetType CompareObjects() const;
    TUpdateDescriptionType UpdateDescriptionMode() const;
    std::string db_prefix() const;

    // System-name recognition of other dialects; nothing to do for Firebird.
    void CheckSysName() {}

    // ---- Plain fields ----
    std::string SysName;  // system-generated name (an unnamed constraint's INTEG_ name)
    int ObjID = 0;
    std::string Text;  // statement text the object was read from (script input)
    int Line = 0;      // line of that statement in the script
    std::string OwnUser;
    std::string SchemaPath;
    bool MsQuotedIdent = false;
    bool MsAnsiNulls = false;
    bool CompExclude = false;  // takes no part in the comparison
    // Firebird 4's SQL SECURITY of a table, routine, package or trigger as the catalogue holds it:
    // "DEFINER", "INVOKER", or empty where the database's default applies.
    std::string SqlSecurity;
    // "SQL SECURITY DEFINER" (or INVOKER) when the object has one and the text is written for a
    // Firebird 4 or later server; empty otherwise (older servers know no such clause).
    std::string SqlSecurityClause() const;

protected:
    // Hands one statement to the collection's statement list; nothing without one.
    TStatement* AddStatement(const std::string& aText, TStatType aTyp, const std::string& aObjName,
                             TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName = "");
    void AddDescriptionOf(TDbObj* aObj);
    // Def computed in SQL dialect 1 for the length of the call, so that no identifier in it is
    // quoted: the key of the kinds filed under their text.
    std::string UnquotedDef();
    // Empty-body bookkeeping of procedures and triggers: the text is stored as given (with its
    // leading blank) so that the statements show it unchanged.
    void AssignBodyText(std::string aBody) { fBody = std::move(aBody); }
    static void SetLinksActive(TDependList& aList, bool aActive);

    // Keeps a cascade from running again for an object it is already running for, which a cycle
    // of links (mutually dependent objects read from a script) would otherwise make endless.
    class TCascadeGuard {
    public:
        explicit TCascadeGuard(bool& aRunning) : fRunning(aRunning), fEntered(!aRunning) { fRunning = true; }
        ~TCascadeGuard() {
            if (fEntered) fRunning = false;
        }
        TCascadeGuard(const TCascadeGuard&) = delete;
        TCascadeGuard& operator=(const TCascadeGuard&) = delete;
        bool Entered() const { return fEntered; }

    private:
        bool& fRunning;
        bool fEntered;
    };
    bool fInCreateCascade = false;
    bool fInDropCascade = false;

private:
    friend class TCustomObjs;
    friend class TDependObj;
    void DetachLinks();  // destroys every link pair this object is one end of
    void DetachAll();    // and forgets the twin

    TDbObj* fRefObj = nullptr;
    std::vector<std::unique_ptr<TObject>> fCompRules;
    std::vector<std::unique_ptr<TObject>> fPumpRules;
    std::string fDescription;
    std::string fBody;
    TCustomObjs* fObjs = nullptr;
    bool fObjCreated = true;
    TDependList fUseIn;
    TDependList fUseOf;
    std::string fSourceDefinition;
    std::string fCurrentDefinition;
    std::string fObjName;
    std::string fSchema;
    int fImageIndex = -1;
    TDbObject fObjType = dboUnknown;
};

// One end of a dependency. Its ObjName and ObjType are those of the object it points to.
class TDependObj : public TDbObj {
public:
    explicit TDependObj(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TDependObj"; }
    std::string GetCaption() override;

    std::string ObjField;     // field of a field-level reference; stays empty for resolved links
    TDbObj* Obj = nullptr;    // the object at the other end; not owned
    bool Active = true;       // still to be acted on in the current cascade
    bool Computed = false;    // reserved
    TDbObj* tblObj = nullptr; // reserved
    TDbObj* viwObj = nullptr; // reserved
    int PosX = -1;            // position of the reference in the source text; -1 from the catalogue
    int PosY = -1;

    // Records that aUser uses aUsed: one link in aUser.UseOf and its peer in aUsed.UseIn.
    static void LinkPair(TDbObj* aUser, TDbObj* aUsed, int aPosX, int aPosY);
    // Destroys aLink (held by some object) together with its peer at the other end.
    static void UnlinkPair(TDependObj* aLink);

    TDependObj* Peer() const { return fPeer; }

private:
    friend class TDbObj;
    friend class TDependList;
    TDependList* fList = nullptr;    // the list (of the object at this end) that holds this link
    std::size_t fSlot = 0;           // this link's slot in it
    TDependObj* fPeer = nullptr;     // the matching link at the other end
};

// The text with every "*/" broken up ("* /"), so that placed in a comment it cannot end the
// comment early and turn the rest into SQL.
std::string qorCommentSafe(std::string_view aText);

// Line breaks to CR LF, then surrounding white space (blanks, tabs, CR, LF) trimmed.
std::string qorNormalizeText(std::string_view aValue);

}  // namespace qor
