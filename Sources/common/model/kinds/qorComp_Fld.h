// The one record for a typed item: a table or view column, a routine parameter or return value,
// a domain's type, an external function's argument. It renders its Firebird type text, maps the
// catalogue's type codes, normalises character set and collation, and as a table column writes
// its own ALTER TABLE ... ADD / DROP and drops or empties what uses it before it changes.
#pragma once

#include "qorDbObj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class TDmnData;

struct TDbArrayBound {
    int LowerBound = 0;
    int UpperBound = 0;
};

// A stored source (of a default or a check) stands in a statement as it is when it begins with
// its keyword and holds no line comment (which would swallow what the statement writes after it).
bool UsableSource(const std::string& aSource, std::string_view aKeyword);

// The SQL type word of a neutral type ("? DataType" for iftUnknown; empty for iftDomain).
std::string_view FieldTypeName(TDBFieldType aType);

class TFldData : public TDbObj {
public:
    // aOwnObj: the owning table, view, procedure, external function or domain (may be none).
    TFldData(TCustomObjs* aObjs, TDbObj* aOwnObj);
    std::string ClassName() const override { return "TFldData"; }

    // ---- Type side ----
    // The bare type text: type word, length or precision, array bounds, BLOB sub-type.
    std::string FieldTypeDef();
    // The full type clause: FieldTypeDef, passing mode, character set, identity, default,
    // NOT NULL, CHECK and COLLATE.
    std::string TypeDef();
    // The neutral type of a catalogue type code (RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE); a type
    // with time zone also sets WithTimeZone.
    TDBFieldType FldTypeFromIbType(int IbType, int IbSubType);
    // Stores character set and collation, keeping only what differs from the defaults (the
    // database's character set, the set's default collation or the domain's collation).
    void GetCharsetCollation(int aCharsetID, const std::string& aCharsetName, int aCollationID,
                             const std::string& aCollationName);
    bool IsCharType() const;
    // The character set the item really has: its own, its domain's, else the database's.
    std::string DefaultCharSet() const;
    // The two items differ in the number of dimensions or in some bound.
    bool ArrayBoundsDiff(const TFldData& fData) const;
    // Copies everything but the position in the other database, the owner, the array bounds and
    // the attributes of other dialects' lists; the kind stays.
    void Assign(const TFldData& fData);
    // Copies the type only.
    void AssignDataType(const TFldData& fData);
    // The domain named by DomainName in the item's own collection, for a domain-based item.
    TDmnData* DmnData() const;
    // The default as a dialect-3 literal: a value in double quotes (a dialect-1 string default)
    // is returned in single quotes, embedded single quotes doubled.
    std::string DefValue() const;
    void SetDefValue(std::string aValue) { FDefValue = std::move(aValue); }
    // The DEFAULT clause: the source as the server stores it (keyword, spacing and comments as
    // typed) when it is known and can stand in a statement, else "DEFAULT " + DefValue; empty
    // without a default. Defaults compare by this text.
    std::string DefaultClause() const;
    // A routine parameter's default: its stored source, else "= " and the value.
    std::string ParamDefaultClause() const;
    // The CHECK clause of a domain likewise: CheckSource when usable, else "CHECK" + CheckDef.
    std::string CheckClause() const;
    // A computed column: its Body holds the COMPUTED BY expression.
    bool Computed() const { return !Body().empty(); }

    // ---- Column side ----
    std::string GetCaption() override;
    // Quoted name + " " + TypeDef; TypeDef alone for an unnamed record (a domain's type).
    std::string Def() override;
    // Drops or empties what uses the column before it is dropped or changed.
    void DoBeforeDrop() override;
    // The table's column positions must be rewritten afterwards.
    void DoAfterDrop() override;
    // Creates the domain and the external functions the column needs first.
    void DoBeforeCreate() override;
    std::string CreateDef() override;
    std::string DropDef() override;

    std::string FDefValue;
    TDBFieldType FieldType = iftUnknown;
    TDBFieldType NumericFieldType = iftUnknown;
    int FieldLength = 0;
    int CharLength = 0;
    int FldType = 0;
    int Precision = 0;
    int Scale = 0;
    bool Nullable = true;
    int Position = 0;
    int PositionTarget = -1;
    int DBPosition = 0;
    bool Unsigned = false;  // Unsigned, ZeroFill, Binary, AutoInc: other dialects
    bool ZeroFill = false;
    bool Binary = false;
    bool AutoInc = false;
    bool Exists = false;   // the column exists in both databases
    bool Compare = false;  // the column is equal in both databases
    std::string DomainName;
    std::string DomainSchema;
    std::string OwnName;       // owning table, view, procedure or function
    TDbObj* OwnObj = nullptr;  // not owned
    std::string CharSet;       // empty when it is the database's default
    int CharSetID = 0;
    std::string CheckDef;  // "(VALUE > 0)": with parentheses, without CHECK
    std::string DefaultSource;  // the default as the catalogue stores it ("default 0"); empty when not known
    std::string CheckSource;    // a domain's check as the catalogue stores it; empty when not known
    std::string CtrName;   // the name of a column's own NOT NULL constraint; empty when the server named it
    std::string Collation;  // empty when it is the default collation
    int CollationID = 0;
    int BlobSubType = 0;
    std::string BlobSubTypeIdent;
    int BlobSegSize = 0;
    bool TypeOf = false;
    std::string TypeOfTbl;
    std::string TypeOfFld;
    std::vector<TDbArrayBound> ArrayBounds;
    TParamInOutType InOut = ioUnknown;
    bool FncByValue = false;
    bool FncByDescriptor = false;
    int FncParameter = 0;
    bool FncDeterministic = false;
    int IndexSortType = 0;
    std::vector<std::string> EnumValues;  // other dialects
    bool Identity = false;
    bool IdentityAlways = false;  // GENERATED ALWAYS AS IDENTITY (Firebird 4); else BY DEFAULT
    std::int64_t IdentitySeed = 0;  // START WITH of an identity column (a BIGINT); 0 when not given
    int IdentityIncrement = 0;  // other dialects
    bool WithTimeZone = false;
    bool WithLocalTimeZone = false;  // other dialects
    // Sequence and table type of other dialects; a Firebird column has neither.
    std::unique_ptr<TDbObj> SeqData;
    std::unique_ptr<TDbObj> tblData;
    int Logged = -1;
    int Compact = -1;

private:
    // The type text without COMPUTED BY: type word, length or precision, array bounds, BLOB
    // sub-type.
    std::string PlainTypeDef();
    // The declared type of a computed column followed by a blank; empty when it is not known.
    std::string ComputedTypeText();
    // The server version and SQL dialect the text is generated for.
    TIBSQLServerVersionType TargetVersion() const;
    int TargetDialect() const;
    bool FldCharsetCompare() const;
    // Adds a comment (the object's GenComment of aText) to the statement list.
    void AddCommentOf(TDbObj* aObj, const std::string& aText);
};

// Columns or parameters in their order, each under its name; owns the records it holds. Some
// lists (constraint and index columns) hold bare names without a record. Name lookups are exact.
class TFldList {
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    bool Empty() const { return fItems.empty(); }
    const std::string& Strings(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).Name; }
    TFldData* Objects(int aIndex) const { return fItems.at(static_cast<std::size_t>(aIndex)).Obj.get(); }
    int IndexOf(std::string_view aName) const;
    TFldData* Find(std::string_view aName) const;
    // Appends aFld under its name and returns it.
    TFldData* Add(std::unique_ptr<TFldData> aFld);
    void AddName(std::string aName, std::unique_ptr<TFldData> aFld = nullptr);
    void Clear() { fItems.clear(); }
    // Takes the entry at aIndex out and hands its record back.
    std::unique_ptr<TFldData> Take(int aIndex);
    // Files aFld under its name at aIndex (at the end when past it).
    void Insert(int aIndex, std::unique_ptr<TFldData> aFld);
    // The entry aOldName, when there is one, is named aNewName (its record too).
    void Rename(std::string_view aOldName, const std::string& aNewName);

    struct Item {
        std::string Name;
        std::unique_ptr<TFldData> Obj;
    };
    auto begin() const { return fItems.begin(); }
    auto end() const { return fItems.end(); }

private:
    std::vector<Item> fItems;
};

}  // namespace qor
