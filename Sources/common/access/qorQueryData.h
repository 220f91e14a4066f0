// The data of a query: its statement text, its parameters and the columns of its current row,
// with exact typed access to every value (scaled integers are never passed through floating point).
#pragma once

#include "qorTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// An error of using a query (unknown field or parameter, a value that does not convert).
class EQORError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A list of text lines, the statement text of a query. Lines are joined by CR LF.
class TQORStrings {
public:
    void Clear();
    void Add(const std::string& aLine);
    void SetText(const std::string& aText);  // one line holding the whole text
    std::string Text() const;
    int Count() const { return static_cast<int>(fLines.size()); }
    const std::string& operator[](int aIndex) const { return fLines.at(static_cast<std::size_t>(aIndex)); }
    std::function<void()> OnChange;

private:
    void Changed();
    std::vector<std::string> fLines;
};

struct TQORDate {
    int Year = 0, Month = 0, Day = 0;
    bool operator==(const TQORDate&) const = default;
};
// Fraction is in units of 1/10000 second, the precision of Firebird times.
struct TQORTime {
    int Hour = 0, Minute = 0, Second = 0, Fraction = 0;
    bool operator==(const TQORTime&) const = default;
};
struct TQORTimeStamp {
    TQORDate Date;
    TQORTime Time;
    bool operator==(const TQORTimeStamp&) const = default;
};
// An exact decimal: Value × 10^Scale (Scale ≤ 0, as Firebird stores NUMERIC and DECIMAL).
struct TQORScaledInt {
    std::int64_t Value = 0;
    int Scale = 0;
    bool operator==(const TQORScaledInt&) const = default;
};

// Texts in the form the server's own CAST gives: "2024-02-29", "13:45:10.1230",
// "2024-02-29 13:45:10.1230", "12345678901234.5678".
std::string QORDateToStr(const TQORDate& aDate);
std::string QORTimeToStr(const TQORTime& aTime);
std::string QORTimeStampToStr(const TQORTimeStamp& aTimeStamp);
std::string QORScaledToStr(const TQORScaledInt& aValue);
// Parses a decimal text ("-12.50", "3e2" is refused) exactly; false when it is not one.
bool QORStrToScaled(std::string_view aText, TQORScaledInt& aValue);
// Dates of the calendar Firebird stores (0001-01-01 to 9999-12-31) and times of one day
// (00:00:00.0000 to 23:59:59.9999).
bool QORIsValidDate(const TQORDate& aDate);
bool QORIsValidTime(const TQORTime& aTime);
// Raise EQORError naming aWhat ("parameter X", may be empty) when the date or time is impossible.
void QORCheckDate(const TQORDate& aDate, const std::string& aWhat = "");
void QORCheckTime(const TQORTime& aTime, const std::string& aWhat = "");

enum TQORValueKind {
    vkNull,
    vkInteger,  // SMALLINT, INTEGER, BIGINT, NUMERIC, DECIMAL: Int × 10^Scale
    vkFloat,    // FLOAT (single precision)
    vkDouble,   // DOUBLE PRECISION
    vkText,     // CHAR, VARCHAR and text blobs: characters in the attachment character set
    vkBytes,    // OCTETS strings and binary blobs
    vkDate,
    vkTime,
    vkTimeStamp,
    vkBoolean,
};

// A query may select beside a text blob column the same text as a VARCHAR when it is short,
// named as the column with this suffix: the copy comes with the row, where reading the blob costs
// round trips to the server. Readers take the copy when it is not NULL.
inline constexpr std::string_view kQORInlineCopySuffix = "_INL";

// One value of a field or parameter. As TQORValueView its Text points into storage owned by
// the field or parameter; as TQORParamValue it owns its text.
template <typename TText>
struct TQORValueData {
    TQORValueKind Kind = vkNull;
    std::int64_t Int = 0;
    int Scale = 0;
    double Dbl = 0;
    TText Text;
    TQORTimeStamp TimeStamp;  // the date part for vkDate, the time part for vkTime
    bool Bool = false;

    TQORValueData() = default;
    template <typename TOther>
    explicit TQORValueData(const TQORValueData<TOther>& aOther)
        : Kind(aOther.Kind),
          Int(aOther.Int),
          Scale(aOther.Scale),
          Dbl(aOther.Dbl),
          Text(aOther.Text),
          TimeStamp(aOther.TimeStamp),
          Bool(aOther.Bool) {}
};
using TQORValueView = TQORValueData<std::string_view>;
// The value a parameter holds; parameters of one name share one value.
using TQORParamValue = TQORValueData<std::string>;

// The text of a value, as AsString gives it.
std::string QORViewToStr(const TQORValueView& aView);

// Conversions shared by fields and parameters; they raise EQORError when a value does not convert.
class TQORValueAccess {
public:
    virtual ~TQORValueAccess() = default;
    virtual bool IsNull() const { return View().Kind == vkNull; }
    std::string AsString() const;
    std::int32_t AsInteger() const;
    std::int64_t AsInt64() const;  // scaled values are rounded half away from zero
    // Exact: a FLOAT or DOUBLE gives the decimal of its shortest text (1e-07 gives {1, -7});
    // values beyond the 64-bit range, NaN and infinity raise EQORError.
    TQORScaledInt AsScaled() const;
    double AsDouble() const;
    bool AsBoolean() const;
    TQORDate AsDate() const;
    TQORTime AsTime() const;
    TQORTimeStamp AsTimeStamp() const;
    // The raw bytes of text, OCTETS and blob values; other kinds give AsString.
    std::string AsBytes() const { return AsString(); }
    // The value without conversion, for exact comparison and literal formatting; valid until
    // the next row is fetched or the value is changed.
    virtual TQORValueView View() const = 0;

protected:
    virtual std::string Describe() const = 0;  // for error texts
};

// One column of a query's current row.
class TQORField : public TQORValueAccess {
public:
    virtual std::string FieldName() const = 0;     // the column's alias
    virtual std::string RelationName() const = 0;  // the table it comes from, if any
    virtual int SQLType() const = 0;               // SQL_VARYING, SQL_LONG, ... without the null flag
    virtual int SQLSubType() const = 0;            // blob subtype (1 text, 0 binary)
    virtual int SQLScale() const = 0;              // scale of NUMERIC and DECIMAL columns (≤ 0)
    virtual int CharSetId() const = 0;             // character set of text columns and text blobs
    virtual int Size() const = 0;                  // bytes of the column's value buffer
    virtual TDBFieldType FieldType() const = 0;    // the neutral data type
    bool IsBlob() const { return FieldType() == iftBlob; }

protected:
    std::string Describe() const override { return "field " + FieldName(); }
};

class TQORFields {
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    // Raises EQORError for an index outside 0 .. Count() - 1.
    TQORField& operator[](int aIndex) const;
    TQORField* FindField(std::string_view aName) const;  // exact name, then without regard to case
    TQORField& FieldByName(std::string_view aName) const;  // raises EQORError when missing
    void Clear() {
        fItems.clear();
        fNames.clear();
    }
    // A field's name does not change while it is in the list: lookups, made for every value of
    // every row, compare the names kept here instead of asking each field for a copy.
    void Add(TQORField* aField) {
        fItems.push_back(aField);
        fNames.push_back(aField->FieldName());
    }

private:
    std::vector<TQORField*> fItems;  // owned by the query
    std::vector<std::string> fNames;
};

// One input parameter of a query (one per occurrence in the statement text).
class TQORParam : public TQORValueAccess {
public:
    explicit TQORParam(std::string aName) : fName(std::move(aName)), fValue(std::make_shared<TQORParamValue>()) {}
    const std::string& Name() const { return fName; }

    void Clear() { *fValue = TQORParamValue(); }  // NULL
    void SetAsString(std::string aValue);
    void SetAsBytes(std::string aValue);  // binary data: blobs and OCTETS columns
    void SetAsInteger(std::int32_t aValue) { SetAsScaled({aValue, 0}); }
    void SetAsInt64(std::int64_t aValue) { SetAsScaled({aValue, 0}); }
    void SetAsScaled(const TQORScaledInt& aValue);
    void SetAsFloat(float aValue);
    void SetAsDouble(double aValue);
    void SetAsBoolean(bool aValue);
    // Impossible dates and times (30 February, 24:00) raise EQORError and leave the value as it was.
    void SetAsDate(const TQORDate& aValue);
    void SetAsTime(const TQORTime& aValue);
    void SetAsTimeStamp(const TQORTimeStamp& aValue);
    // Copies the value of a field (or another parameter) exactly, NULL included.
    void Assign(const TQORValueAccess& aSource);

    const TQORParamValue& Value() const { return *fValue; }
    TQORValueView View() const override;

protected:
    std::string Describe() const override { return "parameter " + fName; }

private:
    friend class TQORParams;
    std::string fName;
    std::shared_ptr<TQORParamValue> fValue;
};

// The parameters of a query in the order of their markers in the statement text.
class TQORParams {
public:
    int Count() const { return static_cast<int>(fItems.size()); }
    // Raises EQORError for an index outside 0 .. Count() - 1.
    TQORParam& operator[](int aIndex) const;
    TQORParam* FindParam(std::string_view aName) const;  // without regard to case
    TQORParam& ParamByName(std::string_view aName) const;  // raises EQORError when missing
    // Replaces the list with one parameter per name (one per marker, "" for a plain "?"),
    // keeping the values already set on parameters of the same names.
    void Rebuild(const std::vector<std::string>& aNames);
    void Clear() { fItems.clear(); }

private:
    std::vector<std::unique_ptr<TQORParam>> fItems;
};

}  // namespace qor
