// A table, view or database trigger. Like procedures, triggers are kept with an empty body while
// what they use is dropped or changed, and restored afterwards (RestoreBody).
#pragma once

#include "qorComp_Fld.h"

namespace qor {

enum TBefAftType : int { baBefore = 0, baAfter = 1 };
enum TInsUpdDel : int { iudInsert = 0, iudUpdate = 1, iudDelete = 2 };
using TInsUpdDelSet = TSet<TInsUpdDel>;

class TTrgData : public TDbObj {
public:
    explicit TTrgData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TTrgData"; }
    std::string DropDef() override;
    std::string AlterDef() override;

    std::string EmptyBody() const;
    bool HasEmptyBody() const;
    // Def computed with the empty body in place of the body.
    std::string EmptyDef();

    // The table or view the trigger belongs to ("DATABASE" for a database trigger); setting it
    // looks the owner up in the collection's tables, then views.
    const std::string& OwnName() const { return fOwnName; }
    void SetOwnName(const std::string& aName);
    TDbObj* OwnObj() const { return fOwnObj; }
    void SetOwnObj(TDbObj* aObj) { fOwnObj = aObj; }
    bool RestoreBody() const { return fRestoreBody; }
    // Also sets the twin's flag.
    void SetRestoreBody(bool aValue);

    std::string SourceBody;
    std::string CreateBody;  // the body the script created the trigger with
    bool Active = true;
    TBefAftType BefAft = baBefore;
    TInsUpdDelSet InsUpdDel;
    int Position = 0;
    int Typ = 0;
    std::string EventType;  // database triggers: CONNECT, DISCONNECT, TRANSACTION START ...
    TFldList Flds;

private:
    std::string fOwnName;
    TDbObj* fOwnObj = nullptr;
    bool fRestoreBody = false;
};

}  // namespace qor
