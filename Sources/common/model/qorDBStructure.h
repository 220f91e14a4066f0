// The structure component: owns the collection of one database's metadata and knows the
// extractor that fills it and the name prefix of its objects.
#pragma once

#include "qorComponent.h"
#include "qorEvents.h"
#include "qorObjs.h"

#include <memory>
#include <string>

namespace qor {

// What a structure's collection asks of the extractor that fills it: whether an object is to be
// filed, where errors are reported and log lines go. The extraction driver derives from it.
class TStructureExtractor : public TComponent {
public:
    std::string ClassName() const override { return "TStructureExtractor"; }
    // The extractor's include and exclude rules for an object known by name and kind.
    virtual bool AcceptObjName(const std::string& aObjName, TDbObject aObjType) = 0;
    virtual void DoErrorMessage(const std::string& aErrMsg) = 0;
    TLogNextLineEvent OnLogNextLine;
};

class TCustomDBStructure : public TComponent {
public:
    TCustomDBStructure();
    ~TCustomDBStructure() override;

    std::string ClassName() const override { return "TCustomDBStructure"; }

    // Clears the collection and the name prefix.
    virtual void Clear();

    TCustomObjs* Objs() const { return fObjs.get(); }
    TStructureExtractor* Extractor() const { return fExtractor; }
    // Set by the extractor when it is attached; forgotten when the extractor is destroyed.
    void SetExtractor(TStructureExtractor* aExtractor);
    const std::string& db_prefix() const { return fdb_prefix; }
    void SetDb_prefix(std::string aValue) { fdb_prefix = std::move(aValue); }
    TDatabaseType DatabaseType() const { return fObjs ? fObjs->DatabaseType() : dbAbstract; }
    void SetDatabaseType(TDatabaseType aValue) {
        if (fObjs) fObjs->SetDatabaseType(aValue);
    }

    // The collection's option sets; nullptr without a collection. Setting copies the values.
    TConnectionOptions* ConnectionOptions() const { return fObjs ? &fObjs->ConnectionOptions : nullptr; }
    void SetConnectionOptions(const TConnectionOptions& aValue);
    TIBServerOptions* IBServerOptions() const { return fObjs ? &fObjs->IBServerOptions : nullptr; }
    void SetIBServerOptions(const TIBServerOptions& aValue);

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;
    std::unique_ptr<TCustomObjs> fObjs;

private:
    TStructureExtractor* fExtractor = nullptr;
    std::string fdb_prefix;
};

class TDBStructure : public TCustomDBStructure {
public:
    TDBStructure();
    std::string ClassName() const override { return "TDBStructure"; }

    TCompareRoleType CompareRole() const { return fObjs ? fObjs->CompareRole() : crUnknownRole; }
    TObjs* Metadata() const { return static_cast<TObjs*>(fObjs.get()); }
    TScriptOptions* ScriptOptions() const { return fObjs ? &Metadata()->ScriptOptions : nullptr; }
    void SetScriptOptions(const TScriptOptions& aValue);
};

}  // namespace qor
