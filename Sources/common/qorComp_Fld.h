// The one record for a typed item: a table or view column, a routine parameter or return value,
// a domain's type, an external function's argument. Its type rendering and its column DDL are
// added by the data type and table units; here are its fields and the list that holds columns.
#pragma once

#include "qorDbObj.h"

#include <memory>
#include <string>
#include <vector>

namespace qor {

struct TDbArrayBound {
    int LowerBound = 0;
    int UpperBound = 0;
};

class TFldData : public TDbObj {
public:
    // aOwnObj: the owning table, view, procedure, external function or domain (may be none).
    TFldData(TCustomObjs* aObjs, TDbObj* aOwnObj);
    std::string ClassName() const override { return "TFldData"; }

    // The default as a dialect-3 literal: a value in double quotes (a dialect-1 string default)
    // is returned in single quotes, embedded single quotes doubled.
    std::string DefValue() const;
    void SetDefValue(std::string aValue) { FDefValue = std::move(aValue); }
    // A computed column: its Body holds the COMPUTED BY expression.
    bool Computed() const { return !Body().empty(); }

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
    bool Exists = false;   // the column exists in both databases
    bool Compare = false;  // the column is equal in both databases
    std::string DomainName;
    std::string DomainSchema;
    std::string OwnName;       // owning table, view, procedure or function
    TDbObj* OwnObj = nullptr;  // not owned
    std::string CharSet;
    int CharSetID = 0;
    std::string CheckDef;
    std::string Collation;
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
    bool Identity = false;
    bool WithTimeZone = false;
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
