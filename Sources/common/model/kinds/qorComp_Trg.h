// A table, view or database trigger (also a DDL trigger). Like procedures, triggers are kept with
// an empty body while what they use is dropped or changed, and restored afterwards (RestoreBody).
#pragma once

#include "qorComp_Fld.h"

#include <cstdint>

namespace qor {

enum TBefAftType : int { baBefore = 0, baAfter = 1, baUnknown = 2 };
enum TInsUpdDel : int { iudInsert = 0, iudUpdate = 1, iudDelete = 2 };
using TInsUpdDelSet = TSet<TInsUpdDel>;

class TTrgData : public TDbObj {
public:
    explicit TTrgData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TTrgData"; }
    std::string Def() override;
    void DoBeforeDrop() override;
    // The grants to the trigger went with it.
    void DoAfterDrop() override;
    std::string DropDef() override;
    std::string AlterDef() override;
    std::string SourceDef() override;

    std::string EmptyBody() const;
    bool HasEmptyBody() const;
    // Def computed with the empty body in place of the body: equal for two triggers exactly when
    // everything but their bodies is equal.
    std::string EmptyDef();
    // Keeps the trigger with an empty body (its ALTER is added to the script) and marks the master
    // twin so that AlterTriggers writes the full body back. Nothing for a trigger not created.
    // aOperation marks the ALTER (the dependency cascade marks its own as odbEmpty).
    void AssignEmptyBody(TDbOperation aOperation = odbAlter);
    void Assign(const TTrgData& aSource);

    // "BEFORE INSERT OR UPDATE", "ON CONNECT\r\n", "AFTER CREATE TABLE OR DROP TABLE" ...
    std::string TriggerEventText() const;
    // The event bit of a DDL statement kind ("CREATE TABLE", "DROP PACKAGE BODY"); 0 when there is
    // none. aEvent "ANY DDL STATEMENT" gives every bit.
    static std::int64_t DDLEventBits(const std::string& aEvent);
    // The catalogue's type number of a DDL trigger firing before or after the events aBits.
    static std::int64_t DDLTriggerType(bool aAfter, std::int64_t aBits);
    // CREATE TRIGGER with owner, activity, event and position: everything before the body.
    std::string TriggerHeader() const;

    // The table or view the trigger belongs to ("DATABASE" for a database trigger); setting it
    // looks the owner up in the collection's tables, then views.
    const std::string& OwnName() const { return fOwnName; }
    void SetOwnName(const std::string& aName);
    TDbObj* OwnObj() const { return fOwnObj; }
    void SetOwnObj(TDbObj* aObj) { fOwnObj = aObj; }
    bool RestoreBody() const { return fRestoreBody; }
    // Also sets the twin's flag.
    void SetRestoreBody(bool aValue);
    // A database trigger (connect, transaction events) or a DDL trigger: no owning relation.
    bool IsDatabaseLevel() const;
    bool IsDDLTrigger() const;

    std::string SourceBody;
    std::string CreateBody;  // the body the script created the trigger with
    bool Active = true;
    TBefAftType BefAft = baUnknown;
    TInsUpdDelSet InsUpdDel;
    int Position = 0;
    // The catalogue's type number. DDL triggers keep one event bit per statement kind, up to
    // bit 62, so the number needs 64 bits.
    std::int64_t Typ = 0;
    std::string EventType;  // database triggers: CONNECT, DISCONNECT, TRANSACTION START ...
    TFldList Flds;

private:
    std::string fOwnName;
    TDbObj* fOwnObj = nullptr;
    bool fRestoreBody = false;
};

}  // namespace qor
