// Shared enumerations and sets of the engine. Ordinals are fixed: sets are stored as bit masks
// by ordinal and option values are stored by ordinal, so never reorder or renumber a value.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace qor {

// QuoteIdentByDialect gives dialect-dependent quoting only to dbInterBase. TDatabaseSetType keeps
// these values as bits 0 to 13 of its 64-bit mask.
enum TDatabaseType : int {
    dbAbstract = 0,
    dbInterBase = 1,
    dbSybaseASA = 2,
    dbMySQL = 3,
    dbOracle = 4,
    dbMSSQL = 5,
    dbPostgreSQL = 6,
    dbDB2 = 7,
    dbSybaseASE = 8,
    dbPervasiveSQL = 9,
    dbMSAccess = 10,
    dbParadox = 11,
    dbDBASE = 12,
    dbCustomOLEDB = 13,
};

// TConnectionSetType keeps these values as bits 0 to 16 of its 64-bit mask.
enum TconnectionType : int {
    cnAbstract = 0,
    cnIBX = 1,
    cnFIB = 2,
    cnIBO = 3,
    cnADO = 4,
    cnZEOS = 5,
    cnBDE = 6,
    cnDBX = 7,
    cnAnyDAC = 8,
    cnUIB = 9,
    cnODAC = 10,
    cnSAVCL = 11,
    cnMyDAC = 12,
    cnPostgresDAC = 13,
    cnIBDAC = 14,
    cnFireDAC = 15,
    cnUniDAC = 16,
};

enum TQORProtocol : int {
    ptTCP = 0,
    ptSPX = 1,
    ptNamedPipe = 2,
    ptLocal = 3,
};

// Kept contiguous from 0 because AllCmpObjTypes sets exactly bits 0 through 22. A kind appended as
// 23 stays out of that default until the mask widens, and qorTypes.cpp asserts its value 8388607,
// which is 2^23 - 1.
enum TCmpObjType : int {
    coDomain = 0,
    coFunction = 1,
    coGenerator = 2,
    coException = 3,
    coTable = 4,
    coView = 5,
    coProcedure = 6,
    coTrigger = 7,
    coIndex = 8,
    coRole = 9,
    coGrant = 10,
    coRoleGrant = 11,
    coUserGrant = 12,
    coObjGrant = 13,
    coPrimaryKey = 14,
    coForeignKey = 15,
    coUnique = 16,
    coCheck = 17,
    coRule = 18,
    coDefault = 19,
    coCtrDefault = 20,
    coPackage = 21,
    coDescription = 22,
};

enum TCompareRoleType : int {
    crUnknownRole = 0,
    crMasterRole = 1,
    crTargetRole = 2,
};

enum TExtractFromType : int {
    efUnknown = 0,
    efDatabase = 1,
    efScript = 2,
};

enum TStatType : int {
    stConnect = 0,
    stReconnect = 1,
    stCreateDb = 2,
    stSet = 3,
    stSetBlobFile = 4,
    st_Commit = 5,
    stStatement = 6,
    stComment = 7,
    stProcedure = 8,
    stTrigger = 9,
    stSetNames = 10,
    stCharSet = 11,
    stSqlDialect = 12,
    stDescription = 13,
    stSelect = 14,
    stInsert = 15,
    stUpdate = 16,
    stDelete = 17,
    stExecuteBlock = 18,
    stPackage = 19,
};

enum TDbOperation : int {
    odbUnknown = 0,
    odbCreate = 1,
    odbAlter = 2,
    odbDrop = 3,
    odbEmpty = 4,
    odbRestore = 5,
    odbEmptyCreate = 6,
    odbEmptyDrop = 7,
    odbSet = 8,
    odbCommit = 9,
    odbComment = 10,
    odbDescription = 11,
    odbInsert = 12,
    odbUpdate = 13,
    odbDelete = 14,
};

enum TParamInOutType : int {
    ioUnknown = 0,
    ioIn = 1,
    ioOut = 2,
    ioInout = 3,
    ioVariadic = 4,
};

enum TTblOnCommit : int {
    tocUnknown = 0,
    tocDelete = 1,
    tocPreserve = 2,
};

// TGrantPrivilegeSet holds these as bits 0 to 43; qorTypes.cpp pins gntUsageOn at 43, so an
// insertion before it fails the build.
enum TGrantPrivilege : int {
    gntAll = 0,
    gntInsert = 1,
    gntUpdate = 2,
    gntDelete = 3,
    gntSelect = 4,
    gntExecute = 5,
    gntReferences = 6,
    gntConnect = 7,
    gntAlter = 8,
    gntCreateDatabaseLink = 9,
    gntCreateSequence = 10,
    gntCreateSession = 11,
    gntCreateTrigger = 12,
    gntCreateProcedure = 13,
    gntCreateType = 14,
    gntCreateSynonym = 15,
    gntCreatePublicSynonym = 16,
    gntDropSynonym = 17,
    gntDropPublicSynonym = 18,
    gntCreateTable = 19,
    gntCreateView = 20,
    gntCreateIndexType = 21,
    gntCreateRule = 22,
    gntCreateDefault = 23,
    gntCreateFunction = 24,
    gntCreateDatabase = 25,
    gntBackupDatabase = 26,
    gntBackupLog = 27,
    gntDumpDatabase = 28,
    gntDumpTransaction = 29,
    gntViewAnyDatabase = 30,
    gntTruncateTable = 31,
    gntUpdateStatistics = 32,
    gntDeleteStatistics = 33,
    gntUnlimitedTableSpace = 34,
    gntDropTable = 35,
    gntDropView = 36,
    gntDropTrigger = 37,
    gntDropProcedure = 38,
    gntDropSequence = 39,
    gntDropType = 40,
    gntDropIndexType = 41,
    gntForceAnyTransaction = 42,
    gntUsageOn = 43,
};

enum TUpdateDescriptionType : int {
    udSysTables = 0,
    udDescribe = 1,
    udComment = 2,
};

enum TIdentQuoteType : int {
    iqAutoQuote = 0,
    iqNoneQuote = 1,
    iqSingleQuote = 2,
    iqDoubleQuote = 3,
    iqBrackQuote = 4,
};

enum TqorEncode : int {
    encDefault = 0,
    encANSI = 1,
    encUnicode = 2,
    encBigEndianUnicode = 3,
    encUTF8 = 4,
    encUTF7 = 5,
};

// TMsgManager counts these in fixed slots: mt_Inf 0, mt_Wrn 1, mt_Err 2. Any other value is
// counted as information.
enum TMsgType : int {
    mt_Inf = 0,
    mt_Wrn = 1,
    mt_Err = 2,
};

// qorKeywords sizes every per-version table as st_InterBase_2020 + 1 and indexes it by ordinal. A
// new version therefore goes after the last value and needs its own entries there; otherwise its
// masks have no bits and its reserved set stays empty. qorTypes.cpp pins the last value at 13.
enum TIBSQLServerVersionType : int {
    st_InterBase_4x = 0,
    st_InterBase_5x = 1,
    st_InterBase_6x = 2,
    st_FireBird_1x = 3,
    st_Yaffil_1x = 4,
    st_FireBird_15 = 5,
    st_InterBase_7x = 6,
    st_InterBase_75 = 7,
    st_Firebird_20 = 8,
    st_Firebird_21 = 9,
    st_Firebird_25 = 10,
    st_Firebird_30 = 11,
    st_Firebird_40 = 12,
    st_InterBase_2020 = 13,
};

enum TASASQLDialect : int {
    asaSybaseSQL = 0,
    asaTransactSQL = 1,
};

enum TOracleDataType : int {
    odUnknown = 0,
    odSimple = 1,
    odObject = 2,
    odVArray = 3,
    odAsTable = 4,
    odIsTable = 5,
};

// TMySqlProcOptionsSet stores these nine values as bits 0 to 8.
enum TMySQLProcOptions : int {
    mpLanguageSql = 0,
    mpDeterministic = 1,
    mpNotDeterministic = 2,
    mpContainsSql = 3,
    mpNoSql = 4,
    mpReadsSqlData = 5,
    mpModifiesSqlData = 6,
    mpSqlSecurityDefiner = 7,
    mpSqlSecurityInvoker = 8,
};

// Runs to 70, past the 64 bits of TSet, and has no TSet alias here. qorTypes.cpp pins dboUseOfList
// at 70.
enum TDbObject : int {
    dboUnknown = 0,
    dboTable = 1,
    dboProcedure = 2,
    dboTrigger = 3,
    dboFunction = 4,
    dboException = 5,
    dboIndex = 6,
    dboDomain = 7,
    dboView = 8,
    dboGenerator = 9,
    dboEvent = 10,
    dboField = 11,
    dboParam = 12,
    dboDatabase = 13,
    dboBlobFilter = 14,
    dboCollation = 15,
    dboConstraint = 16,
    dboPKey = 17,
    dboFKey = 18,
    dboUnique = 19,
    dboCheck = 20,
    dboReferences = 21,
    dboCtrDefault = 22,
    dboRole = 23,
    dboGrant = 24,
    dboRule = 25,
    dboDefault = 26,
    dboPackage = 27,
    dboPackageBody = 28,
    dboPublication = 29,
    dboSchema = 30,
    dboOperator = 31,
    dboOperatorClass = 32,
    dboExtension = 33,
    dboConversion = 34,
    dboUser = 35,
    dboUserGroup = 36,
    dboValidation = 37,
    dboExprIndex = 38,
    dboCount = 39,
    dboComputed = 40,
    dboDepend = 41,
    dboPrkList = 42,
    dboFrkList = 43,
    dboUnqList = 44,
    dboChkList = 45,
    dboDefList = 46,
    dboRefList = 47,
    dboIdxList = 48,
    dboExcList = 49,
    dboRolList = 50,
    dboGntList = 51,
    dboCdfList = 52,
    dboPrcList = 53,
    dboTrgList = 54,
    dboFncList = 55,
    dboRulList = 56,
    dboGnrList = 57,
    dboPkgList = 58,
    dboDmnList = 59,
    dboViwList = 60,
    dboFldList = 61,
    dboTblLIst = 62,
    dboPblList = 63,
    dboOprList = 64,
    dboOpcList = 65,
    dboCnvList = 66,
    dboEvtList = 67,
    dboCltList = 68,
    dboUseInList = 69,
    dboUseOfList = 70,
};

// Runs to 97, past the 64 bits of TSet, and has no TSet alias here. qorTypes.cpp pins iftDomain at
// 97.
enum TDBFieldType : int {
    iftUnknown = 0,
    iftInteger = 1,
    iftBigInt = 2,
    iftFloat = 3,
    iftDoublePrecision = 4,
    iftFloat4 = 5,
    iftFloat8 = 6,
    iftDecFloat = 7,
    iftTinyInt = 8,
    iftReal = 9,
    iftDouble = 10,
    iftNumber = 11,
    iftLong = 12,
    iftLongRaw = 13,
    iftVarchar = 14,
    iftChar = 15,
    iftLongVarchar = 16,
    iftVarChar2 = 17,
    iftDate = 18,
    iftTime = 19,
    iftTimeStamp = 20,
    iftTimeTZ = 21,
    iftTimeStampTZ = 22,
    iftDateTime = 23,
    iftDateTime2 = 24,
    iftSmallDateTime = 25,
    iftDateTimeOffset = 26,
    iftGraphic = 27,
    iftVarGraphic = 28,
    iftGeometry = 29,
    iftPoint = 30,
    iftCurve = 31,
    iftLineString = 32,
    iftSurface = 33,
    iftPolygon = 34,
    iftGeometryCollection = 35,
    iftMultiPoint = 36,
    iftMultiCurve = 37,
    iftMultiLineString = 38,
    iftMultiSurface = 39,
    iftMultiPolygon = 40,
    iftBlob = 41,
    iftClob = 42,
    iftDbClob = 43,
    iftBinary = 44,
    iftLongBinary = 45,
    iftNumeric = 46,
    iftDecimal = 47,
    iftText = 48,
    iftNChar = 49,
    iftNVarChar = 50,
    iftNVarChar2 = 51,
    iftNText = 52,
    iftNClob = 53,
    iftSmallInt = 54,
    iftQuad = 55,
    iftCstring = 56,
    iftNationalChar = 57,
    iftRaw = 58,
    iftRowID = 59,
    iftURowID = 60,
    iftMediumInt = 61,
    iftYear = 62,
    iftTinyBlob = 63,
    iftMediumBlob = 64,
    iftLongBlob = 65,
    iftTinyText = 66,
    iftMediumText = 67,
    iftLongText = 68,
    iftEnum = 69,
    iftSet = 70,
    iftBit = 71,
    iftVarBit = 72,
    iftMoney = 73,
    iftSmallMoney = 74,
    iftGuid = 75,
    iftVarBinary = 76,
    iftImage = 77,
    iftBFile = 78,
    iftUniqueIdent = 79,
    iftSysName = 80,
    iftSqlVariant = 81,
    iftCursor = 82,
    iftCursorVarying = 83,
    iftTable = 84,
    iftXml = 85,
    iftIntervalYearToMonth = 86,
    iftIntervalDayToSecond = 87,
    iftSerial = 88,
    iftBigSerial = 89,
    iftByteA = 90,
    iftInterval = 91,
    iftInt2 = 92,
    iftInt4 = 93,
    iftInt8 = 94,
    iftOID = 95,
    iftBoolean = 96,
    iftDomain = 97,
};
// A set of an enumeration: bit n stands for the value of ordinal n.
template <typename E>
class TSet {
public:
    // Empty set: fMask starts at 0.
    constexpr TSet() = default;
    // Evaluates at compile time when the values are constants. TCmpObjSetType{coTable} sets bit 4,
    // giving mask 16; a repeated value just sets the same bit again.
    constexpr TSet(std::initializer_list<E> values) {
        for (E v : values) Include(v);
    }
    // Takes the bits as given, including bits past the enumeration's last value; the operators and
    // AllCmpObjTypes build their results through it.
    static constexpr TSet FromMask(std::uint64_t mask) {
        TSet s;
        s.fMask = mask;
        return s;
    }
    // Raw value with bit n for ordinal n; passing it back to FromMask reproduces the same set.
    constexpr std::uint64_t Mask() const { return fMask; }
    // Shifts the mask right by the ordinal and tests bit 0: with mask 16, Contains(coTable) shifts
    // by 4 and sees 1. Ordinals must lie in 0..63, since shifting a 64-bit value by 64 or more is
    // undefined.
    constexpr bool Contains(E v) const { return (fMask >> static_cast<int>(v)) & 1u; }
    // Returns *this so calls chain: s.Include(coTable).Include(coView) gives mask 16 + 32 = 48.
    constexpr TSet& Include(E v) {
        fMask |= std::uint64_t(1) << static_cast<int>(v);
        return *this;
    }
    // Clearing a value that is absent leaves the mask unchanged.
    constexpr TSet& Exclude(E v) {
        fMask &= ~(std::uint64_t(1) << static_cast<int>(v));
        return *this;
    }
    constexpr bool Empty() const { return fMask == 0; }
    // Union, difference and intersection work directly on the masks: {coTable, coView} - {coView}
    // leaves mask 16, and {coTable} * {coView} is empty.
    constexpr TSet operator+(TSet o) const { return FromMask(fMask | o.fMask); }
    constexpr TSet operator-(TSet o) const { return FromMask(fMask & ~o.fMask); }
    constexpr TSet operator*(TSet o) const { return FromMask(fMask & o.fMask); }
    // The defaulted comparison compares only fMask, so two sets are equal exactly when they hold
    // the same bits.
    constexpr bool operator==(const TSet&) const = default;

private:
    // The only state; bit n set means the value of ordinal n is in the set.
    std::uint64_t fMask = 0;
};

using TCmpObjSetType = TSet<TCmpObjType>;
using TDatabaseSetType = TSet<TDatabaseType>;
using TConnectionSetType = TSet<TconnectionType>;
using TGrantPrivilegeSet = TSet<TGrantPrivilege>;
using TMySqlProcOptionsSet = TSet<TMySQLProcOptions>;
using TIBSQLServerVersionSet = TSet<TIBSQLServerVersionType>;

// Every comparable kind, coDomain .. coDescription: the default of CompareObjects and ExtractObjects.
inline constexpr TCmpObjSetType AllCmpObjTypes = TCmpObjSetType::FromMask((std::uint64_t(1) << 23) - 1);

}  // namespace qor
