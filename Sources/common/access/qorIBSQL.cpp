/*
 * Runs SQL statements through the Firebird DSQL client calls and decodes their results.
 * IBPreprocessSQL turns named ":name" parameters into "?" markers, and TIBSQL parses its text
 * lazily, prepares it on the bound TIBDatabase and TIBTransaction, and describes the input and
 * output XSQLDAs. It binds each TQORParamValue into an input slot, executes, and fetches rows into
 * one 8-byte aligned row buffer that the output XSQLVARs point into. TIBXSQLVar reads a column of
 * the current row as a TQORValueView, decoding Firebird dates, times, padded text, blobs and
 * arrays. fFetchCount rises with each new row and tells a field when to read its blob again; the
 * usual order is Prepare, then ExecQuery, then Next.
 */
#include "qorIBSQL.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace qor {

namespace {

// The three quote characters that open a quoted run; the run ends at the next occurrence of the
// same character.
bool IsQuote(char c) { return c == '\'' || c == '"' || c == '`'; }

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A parameter name ends at white space or at any listed punctuation, so '.', '$', '#', '@' and ':'
// stay part of the name; a NUL byte also counts as a delimiter, because strchr finds the string's
// terminator.
bool IsNameDelimiter(char c) {
    return IsBlank(c) || std::strchr("!\"%&'()*+,-/;<=>?[\\]^`|~", c) != nullptr;
}

// A colon at aPos starts a parameter (the character after it has been checked already).
bool ColonStartsParam(const std::string& s, std::size_t aPos) {
    // A colon that opens the text is never a parameter.
    if (aPos == 0) return false;
    const char before = s[aPos - 1];
    // After a non-word character, as in "a = :id" or "(:x", the colon starts a parameter.
    if (!IsWordChar(before)) return true;
    // After a letter or underscore ("a:b") it does not; after a digit it does only when the whole
    // text before it is digits and blanks, so "12:x" is a parameter and "a1:x" is not.
    if (!std::isdigit(static_cast<unsigned char>(before))) return false;
    // "12 :x" style: everything before is digits and white space
    for (std::size_t i = 0; i < aPos; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])) && !IsBlank(s[i])) return false;
    return true;
}

constexpr std::int64_t kDaysTo1970FromMJDEpoch = 40587;  // 1858-11-17 .. 1970-01-01

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int y, int m, int d) {
    // The year is shifted to start on March 1, which puts the leap day at its end; an era is a
    // 400-year cycle of 146097 days, and the "- 399" rounds negative years down. Trace of
    // 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, giving 584388 + 135080 - 719468 =
    // 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days since March 1, from the repeating 153-days-per-5-months pattern: March gives 0 and
    // January (m+9 = 10) gives 306.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

TQORDate CivilFromDays(std::int64_t z) {
    // The inverse of DaysFromCivil: 719468 moves day 0 to March 1 of year 0. Trace of z=0:
    // doe=135080, yoe=369, doy=306, mp=10, d=1, m=1, year 369+1600+1 = 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// The most bytes one character takes in a character set (RDB$BYTES_PER_CHARACTER of the
// multi-byte sets of Firebird 3); 1 for every other set.
std::size_t MaxBytesPerChar(int aCharSetId) {
    switch (aCharSetId) {
        case 3: return 3;              // UNICODE_FSS
        case 4: case 69: return 4;     // UTF8, GB18030
        case 5: case 6: case 44:       // SJIS_0208, EUCJ_0208, KSC_5601
        case 56: case 57: case 67:     // BIG_5, GB_2312, GBK
        case 68: return 2;             // CP943C
        default: return 1;
    }
}

// The bytes of the character that starts at aData[0] (aLeft bytes remain) in a multi-byte set.
std::size_t CharBytes(int aCharSetId, const unsigned char* aData, std::size_t aLeft) {
    // Bytes below 0x80 are single-byte characters in every set handled here.
    const unsigned char lead = aData[0];
    if (lead < 0x80) return 1;
    switch (aCharSetId) {
        case 3:
        // UNICODE_FSS and UTF8 take their width from the lead byte, for example 0xC3 gives 2 and
        // 0xE3 gives 3.
        case 4: return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        case 5:
        case 68:  // Shift-JIS: A1..DF are single-byte katakana
            return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
        case 69:  // GB18030: a digit as second byte makes a four-byte character
            if (lead == 0x80 || lead == 0xFF) return 1;
            return aLeft > 1 && aData[1] >= 0x30 && aData[1] <= 0x39 ? 4 : 2;
        default:  // EUC-JP, KSC 5601, Big5, GB 2312, GBK: a high lead byte and one more
            return lead == 0x80 || lead == 0xFF ? 1 : 2;
    }
}

// A CHAR value in a multi-byte character set arrives blank-padded to its byte length (declared
// characters × the set's most bytes per character); it is cut to its declared number of
// characters, as the column defines it.
std::string_view FixedText(const char* aData, short aLen, int aCharSetId) {
    // Example: a UTF8 CHAR(3) arrives as 12 bytes (3 × 4), so chars=3; for "aé" plus padding, the
    // walk takes 'a' (1 byte), 'é' (2 bytes) and one blank, returning the first 4 bytes "aé ".
    const std::size_t len = static_cast<std::size_t>(aLen);
    const std::size_t bytesPerChar = MaxBytesPerChar(aCharSetId);
    if (bytesPerChar == 1) return std::string_view(aData, len);
    const auto* data = reinterpret_cast<const unsigned char*>(aData);
    std::size_t chars = len / bytesPerChar, pos = 0;
    while (pos < len && chars > 0) {
        pos += CharBytes(aCharSetId, data + pos, len - pos);
        --chars;
    }
    // min() keeps the view inside the value when the last character's lead byte claims more bytes
    // than remain.
    return std::string_view(aData, std::min(pos, len));
}

// Fills a status vector with the success form (1, 0, ...), so it holds defined values for a call
// whose result is not checked afterwards.
void SetNoStatus(ISC_STATUS* aStatus) {
    aStatus[0] = 1;
    aStatus[1] = 0;
    aStatus[2] = 0;
}

// One unnamed parameter per "?" outside quotes and comments: the markers of a text that is
// not scanned for names.
std::vector<std::string> PositionalMarkers(const std::string& aText) {
    std::vector<std::string> markers;
    const std::size_t n = aText.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = aText[i];
        if (IsQuote(c)) {
            const std::size_t end = aText.find(c, i + 1);
            i = end == std::string::npos ? n : end;
        } else if (c == '-' && i + 1 < n && aText[i + 1] == '-') {
            const std::size_t end = aText.find('\n', i);
            i = end == std::string::npos ? n : end;
        } else if (c == '/' && i + 1 < n && aText[i + 1] == '*') {
            const std::size_t end = aText.find("*/", i + 2);
            i = end == std::string::npos ? n : end + 1;
        } else if (c == '?') {
            markers.emplace_back();
        }
    }
    return markers;
}

}  // namespace

// Firebird dates count days from 1858-11-17; for example, 1970-01-01 gives 0 + 40587 = 40587.
// QORCheckDate is called on the date before it is converted.
ISC_DATE IBEncodeDate(const TQORDate& aDate) {
    QORCheckDate(aDate);
    return static_cast<ISC_DATE>(DaysFromCivil(aDate.Year, aDate.Month, aDate.Day) + kDaysTo1970FromMJDEpoch);
}

// Example: 40587 - 40587 = 0 decodes to 1970-01-01.
TQORDate IBDecodeDate(ISC_DATE aDate) { return CivilFromDays(std::int64_t(aDate) - kDaysTo1970FromMJDEpoch); }

// A time is a count of 1/ISC_TIME_SECONDS_PRECISION second units since midnight, with Fraction in
// those same units: 01:02:03 with Fraction 5 gives 3723 × 10000 + 5 = 37230005.
ISC_TIME IBEncodeTime(const TQORTime& aTime) {
    QORCheckTime(aTime);
    return static_cast<ISC_TIME>(((aTime.Hour * 60 + aTime.Minute) * 60 + aTime.Second) * ISC_TIME_SECONDS_PRECISION +
                                 aTime.Fraction);
}

// Example: 37230005 gives Fraction 5 and 3723 seconds, which split into Second 3, Minute 2 (62 %
// 60) and Hour 1.
TQORTime IBDecodeTime(ISC_TIME aTime) {
    TQORTime t;
    t.Fraction = static_cast<int>(aTime % ISC_TIME_SECONDS_PRECISION);
    ISC_TIME seconds = aTime / ISC_TIME_SECONDS_PRECISION;
    t.Second = static_cast<int>(seconds % 60);
    seconds /= 60;
    t.Minute = static_cast<int>(seconds % 60);
    t.Hour = static_cast<int>(seconds / 60);
    return t;
}

// Returns the text with each named parameter replaced by "?", and fills aNames with one entry per
// marker in text order, empty for a plain "?". For "where a = :a and b = ?" it returns "where a =
// ? and b = ?" with the names {"a", ""}. Quoted runs are copied unchanged; comments are not
// recognised here.
std::string IBPreprocessSQL(const std::string& aText, std::vector<std::string>& aNames) {
    aNames.clear();
    std::string out;
    out.reserve(aText.size());
    const std::size_t n = aText.size();
    char quote = 0;
    std::size_t i = 0;
    while (i < n) {
        const char c = aText[i];
        // Inside a quoted run everything is copied until the same quote character appears; a
        // doubled quote ('') closes the run and opens it again, so it comes out unchanged.
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
            ++i;
            continue;
        }
        if (IsQuote(c)) {
            quote = c;
            out += c;
            ++i;
            continue;
        }
        if (c == '?') {
            aNames.emplace_back();
            out += c;
            ++i;
            continue;
        }
        if (c != ':') {
            out += c;
            ++i;
            continue;
        }
        // The second colon is consumed, so "a::b" comes out as "a:b" and neither colon starts a
        // parameter.
        if (i + 1 < n && aText[i + 1] == ':') {  // "::" is one literal colon
            out += ':';
            i += 2;
            continue;
        }
        // A colon at the end of the text, one followed by white space, or one in a non-parameter
        // position such as "a:b" is copied as it is.
        if (i + 1 >= n || IsBlank(aText[i + 1]) || !ColonStartsParam(aText, i)) {
            out += c;
            ++i;
            continue;
        }
        // The name runs to the next delimiter outside quotes; quotes around it are dropped.
        std::string name;
        // Only a quote right after the colon makes a quoted name, as in :"Order Id"; its
        // delimiters are kept in the name and the quotes are dropped.
        std::size_t j = i + 1;
        char nameQuote = 0;
        while (j < n) {
            const char d = aText[j];
            if (nameQuote) {
                if (d == nameQuote)
                    nameQuote = 0;
                else
                    name += d;
            } else if (j == i + 1 && IsQuote(d)) {
                nameQuote = d;
            } else if (IsNameDelimiter(d)) {
                break;
            } else {
                name += d;
            }
            ++j;
        }
        // A colon followed at once by a delimiter, such as ":(", yields an empty name, which is
        // then handled like a positional marker.
        aNames.push_back(name);
        out += '?';
        i = j;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// TIBXSQLVar

TIBXSQLVar::TIBXSQLVar(TIBSQL* aOwner, XSQLVAR* aVar)
    : fOwner(aOwner),
      fVar(aVar),
      fName(aVar->aliasname, static_cast<std::size_t>(aVar->aliasname_length)),
      fRelation(aVar->relname, static_cast<std::size_t>(aVar->relname_length)) {}

// Only the integer types carry a decimal scale; for every other type the value of sqlscale is not
// reported.
int TIBXSQLVar::SQLScale() const {
    switch (SQLType()) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: return fVar->sqlscale;
        default: return 0;
    }
}

// Text columns keep the character set id in the low byte of sqlsubtype, while text blobs keep it
// in sqlscale; every other type reports 0.
int TIBXSQLVar::CharSetId() const {
    switch (SQLType()) {
        case SQL_TEXT:
        case SQL_VARYING: return fVar->sqlsubtype & 0xFF;
        case SQL_BLOB: return fVar->sqlsubtype == isc_blob_text ? (fVar->sqlscale & 0xFF) : 0;
        default: return 0;
    }
}

TDBFieldType TIBXSQLVar::FieldType() const {
    // A nonzero scale, or subtype 1 or 2, marks an exact numeric. For example, SQL_LONG with scale
    // -2 and subtype 0 gives iftNumeric, and subtype 2 gives iftDecimal.
    const bool exact = fVar->sqlscale != 0 || fVar->sqlsubtype == 1 || fVar->sqlsubtype == 2;
    switch (SQLType()) {
        case SQL_SHORT: return exact ? (fVar->sqlsubtype == 2 ? iftDecimal : iftNumeric) : iftSmallInt;
        case SQL_LONG: return exact ? (fVar->sqlsubtype == 2 ? iftDecimal : iftNumeric) : iftInteger;
        case SQL_INT64: return exact ? (fVar->sqlsubtype == 2 ? iftDecimal : iftNumeric) : iftBigInt;
        case SQL_FLOAT: return iftFloat;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: return iftDoublePrecision;
        case SQL_TEXT: return iftChar;
        case SQL_VARYING: return iftVarchar;
        case SQL_TYPE_DATE: return iftDate;
        case SQL_TYPE_TIME: return iftTime;
        case SQL_TIMESTAMP: return iftTimeStamp;
        case SQL_BLOB: return iftBlob;
        case SQL_BOOLEAN: return iftBoolean;
        case SQL_ARRAY: return iftBinary;  // read as the bytes of its elements
        default: return iftUnknown;
    }
}

// A value is also NULL when the column is nullable (odd sqltype) and its indicator is negative, or
// when its type is SQL_NULL.
bool TIBXSQLVar::IsNull() const {
    // Before the first row, past the last one and after Close there is no row: NULL.
    return !fOwner->HasRow() || ((fVar->sqltype & 1) && *fVar->sqlind < 0) || (fVar->sqltype & ~1) == SQL_NULL;
}

// Text in the result refers to the row buffer or to this field's fBlob and is not a copy, so it
// shows whatever those hold after the next fetch or blob read.
TQORValueView TIBXSQLVar::View() const {
    TQORValueView v;
    if (IsNull()) return v;
    const char* data = fVar->sqldata;
    switch (SQLType()) {
        case SQL_SHORT:
            v.Kind = vkInteger;
            v.Int = *reinterpret_cast<const ISC_SHORT*>(data);
            // The scale travels with the raw integer: 12345 with scale -2 stands for 123.45.
            v.Scale = fVar->sqlscale;
            break;
        case SQL_LONG:
            v.Kind = vkInteger;
            v.Int = *reinterpret_cast<const ISC_LONG*>(data);
            v.Scale = fVar->sqlscale;
            break;
        case SQL_INT64:
            v.Kind = vkInteger;
            v.Int = *reinterpret_cast<const ISC_INT64*>(data);
            v.Scale = fVar->sqlscale;
            break;
        case SQL_FLOAT:
            v.Kind = vkFloat;
            v.Dbl = *reinterpret_cast<const float*>(data);
            break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            v.Kind = vkDouble;
            v.Dbl = *reinterpret_cast<const double*>(data);
            break;
        case SQL_TEXT:
            // The low byte of the subtype is the character set, and OCTETS columns are reported as
            // bytes rather than text.
            v.Kind = (fVar->sqlsubtype & 0xFF) == 1 ? vkBytes : vkText;  // 1: OCTETS
            v.Text = FixedText(data, fVar->sqllen, fVar->sqlsubtype & 0xFF);
            break;
        case SQL_VARYING:
            v.Kind = (fVar->sqlsubtype & 0xFF) == 1 ? vkBytes : vkText;
            // A VARYING value starts with a two-byte length, followed by the bytes themselves.
            v.Text = std::string_view(data + 2, *reinterpret_cast<const unsigned short*>(data));
            break;
        case SQL_TYPE_DATE:
            v.Kind = vkDate;
            v.TimeStamp.Date = IBDecodeDate(*reinterpret_cast<const ISC_DATE*>(data));
            break;
        case SQL_TYPE_TIME:
            v.Kind = vkTime;
            v.TimeStamp.Time = IBDecodeTime(*reinterpret_cast<const ISC_TIME*>(data));
            break;
        case SQL_TIMESTAMP: {
            const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(data);
            v.Kind = vkTimeStamp;
            v.TimeStamp.Date = IBDecodeDate(ts->timestamp_date);
            v.TimeStamp.Time = IBDecodeTime(ts->timestamp_time);
            break;
        }
        case SQL_BOOLEAN:
            v.Kind = vkBoolean;
            v.Bool = *reinterpret_cast<const unsigned char*>(data) != 0;
            break;
        case SQL_BLOB:
            // A blob is read at most once per fetched row: repeated View calls on the same row
            // reuse fBlob, while any operation that raises fFetchCount (a fetch, Last, or a
            // procedure's singleton row) forces the blob to be read again.
            if (fBlobRow != fOwner->fFetchCount) {
                fOwner->ReadBlob(*reinterpret_cast<const ISC_QUAD*>(data), fBlob);
                fBlobRow = fOwner->fFetchCount;
            }
            v.Kind = fVar->sqlsubtype == isc_blob_text ? vkText : vkBytes;
            v.Text = fBlob;
            break;
        case SQL_ARRAY:
            if (fBlobRow != fOwner->fFetchCount) {
                fOwner->ReadArray(*fVar, *reinterpret_cast<const ISC_QUAD*>(data), fBlob);
                fBlobRow = fOwner->fFetchCount;
            }
            v.Kind = vkBytes;
            v.Text = fBlob;
            break;
        case SQL_NULL: break;
        default: throw EQORError("Field " + fName + ": data type " + std::to_string(SQLType()) + " is not supported");
    }
    return v;
}

// ---------------------------------------------------------------------------------------------
// TIBSQL

void TIBSQL::XSQLDAFree::operator()(XSQLDA* p) const { std::free(p); }

// calloc zeroes the descriptor; at least one XSQLVAR slot is allocated, sqln records that
// capacity, and the server later sets sqld to the number of values actually needed.
TIBSQL::XSQLDAPtr TIBSQL::NewSQLDA(int aCount) {
    const int count = std::max(aCount, 1);
    XSQLDAPtr da(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(count))));
    if (!da) throw std::bad_alloc();
    da->version = SQLDA_VERSION1;
    da->sqln = static_cast<ISC_SHORT>(count);
    return da;
}

TIBSQL::TIBSQL() {
    // Any change to the SQL text closes the cursor and drops the prepared state through
    // SQLChanged.
    fSQL.OnChange = [this] { SQLChanged(); };
}

// The statement handle is freed first, while the attachment it belongs to is still known; only
// then is this object unlinked from the lists of the transaction and the database.
TIBSQL::~TIBSQL() {
    FreeHandle();
    SetTransaction(nullptr);
    SetDatabase(nullptr);
}

// When the bound database goes away, its statement handle is forgotten without a free call; when
// the transaction goes away, only the cursor and row state are reset.
void TIBSQL::Notification(TComponent* aComponent, TOperation Operation) {
    TComponent::Notification(aComponent, Operation);
    if (Operation != opRemove) return;
    if (aComponent == fDatabase) {
        fDatabase = nullptr;
        fHandle = 0;
        fPrepared = fOpen = false;
        fEof = true;
        fHasRow = fHasSingleton = fSingletonRow = false;
    }
    if (aComponent == fTransaction) {
        fTransaction = nullptr;
        fOpen = false;
        fEof = true;
        fHasRow = fHasSingleton = fSingletonRow = false;
    }
}

// The statement handle belongs to the old attachment, so it is freed before the switch. Membership
// in fSQLObjects lets the database release this statement when it closes, and the free
// notifications on both sides clear the stale pointers.
void TIBSQL::SetDatabase(TIBDatabase* aDatabase) {
    if (aDatabase == fDatabase) return;
    FreeHandle();
    if (fDatabase) {
        fDatabase->fSQLObjects.erase(std::remove(fDatabase->fSQLObjects.begin(), fDatabase->fSQLObjects.end(), this),
                                     fDatabase->fSQLObjects.end());
        fDatabase->RemoveFreeNotification(this);
        RemoveFreeNotification(fDatabase);
    }
    fDatabase = aDatabase;
    if (fDatabase) {
        fDatabase->fSQLObjects.push_back(this);
        fDatabase->FreeNotification(this);
    }
}

void TIBSQL::SetTransaction(TIBTransaction* aTransaction) {
    if (aTransaction == fTransaction) return;
    Close();
    fPrepared = false;  // prepared in the context of the old transaction
    if (fTransaction) {
        auto& list = fTransaction->fSQLObjects;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        fTransaction->RemoveFreeNotification(this);
        RemoveFreeNotification(fTransaction);
    }
    fTransaction = aTransaction;
    if (fTransaction) {
        fTransaction->fSQLObjects.push_back(this);
        fTransaction->FreeNotification(this);
    }
}

void TIBSQL::SetParamCheck(bool aValue) {
    if (aValue == fParamCheck) return;
    fParamCheck = aValue;
    SQLChanged();
}

// Also called by SetParamCheck, because switching between name scanning and positional markers
// changes the parameter list.
void TIBSQL::SQLChanged() {
    Close();
    fPrepared = false;
    fSQLChanged = true;
}

// The text is parsed only when Params, ProcessedSQL or Prepare need it. With ParamCheck off, the
// text goes to the server unchanged and each '?' outside quotes and comments becomes a positional
// parameter.
void TIBSQL::SyncSQL() {
    if (!fSQLChanged) return;
    const std::string text = fSQL.Text();
    if (fParamCheck) {
        fProcessedSQL = IBPreprocessSQL(text, fParamNames);
        fParams.Rebuild(fParamNames);
    } else {
        fProcessedSQL = text;
        fParamNames.clear();
        fParams.Rebuild(PositionalMarkers(text));
    }
    fSQLChanged = false;
}

TQORParams& TIBSQL::Params() {
    SyncSQL();
    return fParams;
}

const std::string& TIBSQL::ProcessedSQL() {
    SyncSQL();
    return fProcessedSQL;
}

// A transaction that is bound but not active is started here, so the first Prepare or ExecQuery
// starts it implicitly.
void TIBSQL::CheckReady() {
    if (!fDatabase) throw EIBError("Database not assigned.");
    if (!fTransaction) throw EIBError("Transaction not assigned.");
    if (!fDatabase->Connected()) throw EIBError("Database not connected");
    if (!fTransaction->InTransaction()) fTransaction->StartTransaction();
}

// The statement handle is allocated once and reused across re-prepares. Each descriptor is first
// tried with 16 slots; if the server reports more values, it is reallocated at that size and
// described again. The statement type is read last.
void TIBSQL::Prepare() {
    SyncSQL();
    CheckReady();
    if (fPrepared) return;
    Close();
    if (fProcessedSQL.find_first_not_of(" \t\r\n") == std::string::npos) throw EIBError("Empty query");
    ISC_STATUS_ARRAY status;
    if (!fHandle) {
        isc_dsql_allocate_statement(status, fDatabase->Handle(), &fHandle);
        IBCheck(status);
    }
    const unsigned short dialect = static_cast<unsigned short>(fDatabase->SQLDialect);
    fOut = NewSQLDA(16);
    isc_dsql_prepare(status, fTransaction->Handle(), &fHandle, 0, fProcessedSQL.c_str(), dialect, fOut.get());
    IBCheck(status);
    if (fOut->sqld > fOut->sqln) {
        fOut = NewSQLDA(fOut->sqld);
        isc_dsql_describe(status, &fHandle, 1, fOut.get());
        IBCheck(status);
    }
    const char typeItem[] = {isc_info_sql_stmt_type};
    char typeBuffer[16] = {};
    isc_dsql_sql_info(status, &fHandle, sizeof typeItem, typeItem, sizeof typeBuffer, typeBuffer);
    IBCheck(status);
    fStatementType = 0;
    if (typeBuffer[0] == isc_info_sql_stmt_type) {
        // The info reply is laid out as the item byte, a two-byte little-endian length, and then
        // the value of that length.
        const short len = static_cast<short>(isc_vax_integer(typeBuffer + 1, 2));
        fStatementType = static_cast<int>(isc_vax_integer(typeBuffer + 3, len));
    }
    fIn = NewSQLDA(16);
    isc_dsql_describe_bind(status, &fHandle, 1, fIn.get());
    IBCheck(status);
    if (fIn->sqld > fIn->sqln) {
        fIn = NewSQLDA(fIn->sqld);
        isc_dsql_describe_bind(status, &fHandle, 1, fIn.get());
        IBCheck(status);
    }
    Describe();
    fPrepared = true;
}

void TIBSQL::Describe() {
    // Input: remember what the server described, the binding overrides it per execution.
    fInputSlots.assign(static_cast<std::size_t>(fIn->sqld), InputSlot());
    for (int i = 0; i < fIn->sqld; ++i) {
        const XSQLVAR& var = fIn->sqlvar[i];
        InputSlot& slot = fInputSlots[static_cast<std::size_t>(i)];
        slot.DescType = static_cast<short>(var.sqltype & ~1);
        slot.DescSubType = var.sqlsubtype;
        slot.DescScale = var.sqlscale;
        slot.DescLen = var.sqllen;
    }
    // When the server counts a different number of markers than the scanner found, or when
    // scanning is off, the parameters become positional; with scanning on, the scanned names are
    // kept for the first markers.
    if (static_cast<int>(fParamNames.size()) != fIn->sqld || !fParamCheck) {
        // Markers the text scanner did not see (or no scanning at all): positional parameters.
        std::vector<std::string> names(static_cast<std::size_t>(fIn->sqld));
        if (fParamCheck)
            for (std::size_t i = 0; i < names.size() && i < fParamNames.size(); ++i) names[i] = fParamNames[i];
        fParams.Rebuild(names);
    }
    // Output: one buffer for the whole row, each value 8-byte aligned.
    std::size_t size = 0;
    // Each value is rounded up to 8 bytes: an INTEGER (4) takes 8 and a VARCHAR(10) (10 + 2) takes
    // 16, giving offsets 0 and 8 and a size of 24.
    std::vector<std::size_t> offsets;
    for (int i = 0; i < fOut->sqld; ++i) {
        XSQLVAR& var = fOut->sqlvar[i];
        std::size_t len = static_cast<std::size_t>(var.sqllen);
        if ((var.sqltype & ~1) == SQL_VARYING) len += 2;
        offsets.push_back(size);
        size += (std::max<std::size_t>(len, 1) + 7) & ~std::size_t(7);
    }
    // The int64 elements make the buffer 8-byte aligned; 24 bytes gives 24/8 + 1 = 4 elements, and
    // an empty row still has one.
    fRowBuffer.assign(size / 8 + 1, 0);
    fIndicators.assign(static_cast<std::size_t>(std::max<int>(fOut->sqld, 1)), 0);
    fFields.clear();
    fFieldList.Clear();
    char* base = reinterpret_cast<char*>(fRowBuffer.data());
    for (int i = 0; i < fOut->sqld; ++i) {
        XSQLVAR& var = fOut->sqlvar[i];
        // Fetches write straight into fRowBuffer and fIndicators through these pointers, which is
        // why Last restores a row by copying into the existing storage.
        var.sqldata = base + offsets[static_cast<std::size_t>(i)];
        var.sqlind = &fIndicators[static_cast<std::size_t>(i)];
        fFields.push_back(std::make_unique<TIBXSQLVar>(this, &var));
        fFieldList.Add(fFields.back().get());
    }
    fFetchCount = 0;
}

// Writes the data in segments of at most 32768 bytes, since a segment length is an unsigned short:
// 70000 bytes go as 32768, 32768 and 4464. Empty data creates an empty blob. On a failed segment
// the blob is cancelled and EIBError is raised.
ISC_QUAD TIBSQL::WriteBlob(const std::string& aData) {
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    isc_create_blob2(status, fDatabase->Handle(), fTransaction->Handle(), &blob, &id, 0, nullptr);
    IBCheck(status);
    constexpr std::size_t kSegment = 32768;
    for (std::size_t pos = 0; pos < aData.size(); pos += kSegment) {
        const std::size_t len = std::min(kSegment, aData.size() - pos);
        isc_put_segment(status, &blob, static_cast<unsigned short>(len), aData.data() + pos);
        // The status vector holds an error when its first word is 1 and its second is nonzero.
        if (status[0] == 1 && status[1]) {
            ISC_STATUS_ARRAY ignored;
            isc_cancel_blob(ignored, &blob);
            IBCheck(status);
        }
    }
    isc_close_blob(status, &blob);
    IBCheck(status);
    return id;
}

// isc_get_segment returns 0 for a whole segment and sets isc_segment when a segment is longer than
// the buffer; both are appended. isc_segstr_eof ends the loop, and any other error closes the blob
// with its status ignored and raises EIBError.
void TIBSQL::ReadBlob(const ISC_QUAD& aId, std::string& aData) {
    aData.clear();
    if (!fDatabase || !fTransaction) throw EIBError("Database not assigned.");
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    ISC_QUAD id = aId;
    isc_open_blob2(status, fDatabase->Handle(), fTransaction->Handle(), &blob, &id, 0, nullptr);
    IBCheck(status);
    // No isc_blob_info for the length: it would cost one more round trip to the server per blob.
    // A buffer of 16 KB: the client library sizes its own blob buffer by the request, and a
    // larger one is mapped and unmapped again for every blob.
    char segment[16384];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof segment, segment);
        if (rc == 0 || status[1] == isc_segment) {
            aData.append(segment, got);
            continue;
        }
        if (status[1] == isc_segstr_eof) break;
        ISC_STATUS_ARRAY ignored;
        isc_close_blob(ignored, &blob);
        IBCheck(status);
    }
    isc_close_blob(status, &blob);
    IBCheck(status);
}

// The buffer size is the element count, which is the product of each dimension's bounds, times the
// element size. For example, bounds [1:3, 0:1] of INTEGER give 3 × 2 = 6 elements and 24 bytes.
// The result is then cut to the length the client reports.
void TIBSQL::ReadArray(const XSQLVAR& aVar, const ISC_QUAD& aId, std::string& aData) {
    aData.clear();
    if (!fDatabase || !fTransaction) throw EIBError("Database not assigned.");
    const std::string relation(aVar.relname, static_cast<std::size_t>(aVar.relname_length));
    const std::string column(aVar.sqlname, static_cast<std::size_t>(aVar.sqlname_length));
    ISC_STATUS_ARRAY status;
    ISC_ARRAY_DESC desc{};
    isc_array_lookup_bounds(status, fDatabase->Handle(), fTransaction->Handle(), relation.c_str(), column.c_str(),
                            &desc);
    IBCheck(status);
    std::size_t elements = 1;
    for (int d = 0; d < desc.array_desc_dimensions; ++d) {
        const ISC_ARRAY_BOUND& b = desc.array_desc_bounds[d];
        elements *= static_cast<std::size_t>(std::max(0, b.array_bound_upper - b.array_bound_lower + 1));
    }
    // A varying element carries its length in two more bytes.
    const std::size_t elementSize = desc.array_desc_length + (desc.array_desc_dtype == blr_varying ? 2u : 0u);
    aData.assign(elements * elementSize, '\0');
    ISC_LONG length = static_cast<ISC_LONG>(aData.size());
    ISC_QUAD id = aId;
    isc_array_get_slice(status, fDatabase->Handle(), fTransaction->Handle(), &id, &desc, aData.data(), &length);
    IBCheck(status);
    aData.resize(std::min(aData.size(), static_cast<std::size_t>(std::max<ISC_LONG>(length, 0))));
}

// Binds a fixed-size value stored in the slot: its type (nullable), its size, no subtype.
template <typename T>
void TIBSQL::PutValue(XSQLVAR& aVar, InputSlot& aSlot, short aType, const T& aValue) {
    // The +1 on the type marks the value as nullable, so the server reads sqlind, which BindParam
    // has set to 0.
    static_assert(sizeof(T) <= sizeof aSlot.Data);
    std::memcpy(aSlot.Data, &aValue, sizeof aValue);
    aVar.sqldata = aSlot.Data;
    aVar.sqltype = static_cast<short>(aType + 1);
    aVar.sqllen = sizeof aValue;
    aVar.sqlsubtype = 0;
}

// Each value is bound with its own type, overriding the one the server described, and the server
// converts it. A NULL keeps the described type, length and scale, with the indicator set to -1.
void TIBSQL::BindParam(const TQORParamValue& aValue, XSQLVAR& aVar, InputSlot& aSlot) {
    const bool describedText = aSlot.DescType == SQL_TEXT || aSlot.DescType == SQL_VARYING;
    aVar.sqlind = &aSlot.Ind;
    aVar.sqldata = aSlot.Data;
    aVar.sqlsubtype = aSlot.DescSubType;
    aVar.sqlscale = 0;
    aSlot.Ind = 0;
    if (aValue.Kind == vkNull) {
        aVar.sqltype = static_cast<short>(aSlot.DescType | 1);
        aVar.sqllen = aSlot.DescLen;
        aVar.sqlscale = aSlot.DescScale;
        aSlot.Ind = -1;
        return;
    }
    if (aSlot.DescType == SQL_ARRAY) throw EQORError("Array values cannot be written through a parameter");
    if (aSlot.DescType == SQL_BLOB) {
        // Any value for a blob is written as a new blob: text and bytes as they are, others as text.
        const bool raw = aValue.Kind == vkText || aValue.Kind == vkBytes;
        const ISC_QUAD id = WriteBlob(raw ? aValue.Text : QORViewToStr(TQORValueView(aValue)));
        std::memcpy(aSlot.Data, &id, sizeof id);
        aVar.sqltype = SQL_BLOB + 1;
        aVar.sqllen = sizeof(ISC_QUAD);
        aVar.sqlscale = aSlot.DescScale;
        return;
    }
    switch (aValue.Kind) {
        case vkInteger:
            PutValue(aVar, aSlot, SQL_INT64, static_cast<ISC_INT64>(aValue.Int));
            aVar.sqlscale = static_cast<short>(aValue.Scale);
            break;
        case vkFloat: PutValue(aVar, aSlot, SQL_FLOAT, static_cast<float>(aValue.Dbl)); break;
        case vkDouble: PutValue(aVar, aSlot, SQL_DOUBLE, aValue.Dbl); break;
        case vkText:
        case vkBytes:
            // sqllen is a short, so a text or bytes value can be at most 32767 bytes.
            if (aValue.Text.size() > static_cast<std::size_t>(std::numeric_limits<short>::max()))
                throw EIBError("String value of " + std::to_string(aValue.Text.size()) +
                               " bytes is too long for a parameter");
            // The text goes straight from the parameter's storage, which outlives the execution.
            aVar.sqldata = const_cast<char*>(aValue.Text.data());
            aVar.sqltype = SQL_TEXT + 1;
            aVar.sqllen = static_cast<short>(aValue.Text.size());
            // A parameter described as text keeps its subtype, and so its character set; otherwise
            // bytes are sent with subtype 1 (OCTETS) and text with 0.
            aVar.sqlsubtype = describedText ? aSlot.DescSubType : (aValue.Kind == vkBytes ? 1 : 0);
            break;
        case vkDate: PutValue(aVar, aSlot, SQL_TYPE_DATE, IBEncodeDate(aValue.TimeStamp.Date)); break;
        case vkTime: PutValue(aVar, aSlot, SQL_TYPE_TIME, IBEncodeTime(aValue.TimeStamp.Time)); break;
        case vkTimeStamp:
            PutValue(aVar, aSlot, SQL_TIMESTAMP,
                     ISC_TIMESTAMP{IBEncodeDate(aValue.TimeStamp.Date), IBEncodeTime(aValue.TimeStamp.Time)});
            break;
        case vkBoolean: PutValue(aVar, aSlot, SQL_BOOLEAN, static_cast<unsigned char>(aValue.Bool ? 1 : 0)); break;
        case vkNull: break;
    }
}

// Parameters and input slots are matched to markers by position in the order the server describes
// them.
void TIBSQL::BindParams() {
    for (int i = 0; i < fIn->sqld; ++i)
        BindParam(fParams[i].Value(), fIn->sqlvar[i], fInputSlots[static_cast<std::size_t>(i)]);
}

// Prepare does nothing when the statement is already prepared; Close then ends the previous cursor
// before the new values are bound. An EXECUTE PROCEDURE with outputs returns its single row
// directly through isc_dsql_execute2, and that row is kept for the first Next. A select opens a
// cursor, and every other statement leaves Eof set.
void TIBSQL::ExecQuery() {
    Prepare();
    Close();
    BindParams();
    ISC_STATUS_ARRAY status;
    const unsigned short dialect = static_cast<unsigned short>(fDatabase->SQLDialect);
    XSQLDA* in = fIn->sqld > 0 ? fIn.get() : nullptr;
    fRecNo = 0;
    if (fStatementType == isc_info_sql_stmt_exec_procedure && fOut->sqld > 0) {
        isc_dsql_execute2(status, fTransaction->Handle(), &fHandle, dialect, in, fOut.get());
        IBCheck(status);
        ++fFetchCount;
        fSingletonRow = fHasSingleton = true;
        fEof = false;
        return;
    }
    isc_dsql_execute(status, fTransaction->Handle(), &fHandle, dialect, in);
    IBCheck(status);
    if (fStatementType == isc_info_sql_stmt_select || fStatementType == isc_info_sql_stmt_select_for_upd) {
        fOpen = true;
        fEof = false;
    } else {
        fEof = true;
    }
}

// A pending singleton row is handed out first, without a fetch. A return code of 100 from
// isc_dsql_fetch means the cursor has no more rows.
bool TIBSQL::Next() {
    fHasRow = false;
    if (fSingletonRow) {
        fSingletonRow = false;
        fRecNo = 1;
        fHasRow = true;
        return true;
    }
    if (!fOpen || fEof) {  // a cursor at its end is not fetched from again
        fEof = true;
        return false;
    }
    ISC_STATUS_ARRAY status;
    const ISC_STATUS rc = isc_dsql_fetch(status, &fHandle, 1, fOut.get());
    if (rc == 100) {
        fEof = true;
        return false;
    }
    IBCheck(status);
    ++fRecNo;
    ++fFetchCount;
    fHasRow = true;
    return true;
}

// Shows a procedure's singleton row once more after it was consumed; for any other result it
// returns false.
bool TIBSQL::ShowSingletonRowAgain() {
    if (!fHasSingleton) return false;
    fSingletonRow = false;
    fRecNo = 1;
    fEof = false;
    fHasRow = true;
    return true;
}

// The row buffer is saved before each fetch, so when the final fetch finds no row, the saved copy
// holds the last row. With rows A and B, the copy taken before the failing fetch is B, and B is
// restored.
void TIBSQL::Last() {
    std::vector<std::int64_t> savedRow;
    std::vector<short> savedIndicators;
    const long long recNo = fRecNo;
    bool any = false;
    for (;;) {
        savedRow = fRowBuffer;
        savedIndicators = fIndicators;
        if (!Next()) break;
        any = true;
    }
    if (any || recNo > 0) {
        // The end was reached by the fetch after the last row: show that row again.
        std::copy(savedRow.begin(), savedRow.end(), fRowBuffer.begin());
        std::copy(savedIndicators.begin(), savedIndicators.end(), fIndicators.begin());
        // Counts as a new row, so blob columns are read again for the restored row.
        ++fFetchCount;
        fHasRow = true;
    }
}

// DSQL_close ends the cursor but keeps the statement prepared; its status is not checked.
void TIBSQL::CloseCursor() {
    fSingletonRow = false;
    if (fOpen && fHandle) {
        ISC_STATUS_ARRAY status;
        // The cursor is gone already when its transaction ended.
        isc_dsql_free_statement(status, &fHandle, DSQL_close);
    }
    fOpen = false;
    fEof = true;
}

void TIBSQL::Close() {
    CloseCursor();
    fHasRow = fHasSingleton = false;
}

// DSQL_drop releases the statement handle itself, so the statement must be prepared again before
// it is used.
void TIBSQL::FreeHandle() {
    Close();
    if (fHandle) {
        ISC_STATUS_ARRAY status;
        SetNoStatus(status);
        isc_dsql_free_statement(status, &fHandle, DSQL_drop);
        fHandle = 0;
    }
    fPrepared = false;
}

// Returns the sum of the insert, update and delete counts; select counts are ignored, so an UPDATE
// of 3 rows returns 3. The reply is laid out as the isc_info_sql_records item and a two-byte
// length, then sub-items of item, two-byte length and value, ending with isc_info_end.
long long TIBSQL::RowsAffected() {
    if (!fHandle) return 0;
    const char items[] = {isc_info_sql_records};
    char buffer[128] = {};
    ISC_STATUS_ARRAY status;
    isc_dsql_sql_info(status, &fHandle, sizeof items, items, sizeof buffer, buffer);
    IBCheck(status);
    if (buffer[0] != isc_info_sql_records) return 0;
    long long count = 0;
    for (const char* p = buffer + 3; *p != isc_info_end && p < buffer + sizeof buffer - 3;) {
        const char item = *p++;
        const short len = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        const long long value = isc_vax_integer(p, len);
        p += len;
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count ||
            item == isc_info_req_delete_count)
            count += value;
    }
    return count;
}

}  // namespace qor
