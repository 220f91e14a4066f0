// Kinds that the collections file but that no Firebird extraction fills: scheduled events and
// the objects of other dialects (defaults, rules, schemas, publications, operators, operator
// classes, conversions). They exist so that every per-kind list has its class.
#pragma once

#include "qorDbObj.h"

namespace qor {

// One class per kind: only its name and its ObjType differ.
template <TDbObject Kind>
class TOtherKindData : public TDbObj {
public:
    explicit TOtherKindData(TCustomObjs* aObjs) : TDbObj(aObjs) { SetObjType(Kind); }
};

#define QOR_OTHER_KIND(Name, Kind)                                      \
    class Name : public TOtherKindData<Kind> {                          \
    public:                                                             \
        using TOtherKindData<Kind>::TOtherKindData;                     \
        std::string ClassName() const override { return #Name; }        \
    }

QOR_OTHER_KIND(TEvtData, dboEvent);
QOR_OTHER_KIND(TDefData, dboDefault);
QOR_OTHER_KIND(TRulData, dboRule);
QOR_OTHER_KIND(TSchData, dboSchema);
QOR_OTHER_KIND(TPblData, dboPublication);
QOR_OTHER_KIND(TOprData, dboOperator);
QOR_OTHER_KIND(TOpcData, dboOperatorClass);
QOR_OTHER_KIND(TCnvData, dboConversion);

#undef QOR_OTHER_KIND

}  // namespace qor
