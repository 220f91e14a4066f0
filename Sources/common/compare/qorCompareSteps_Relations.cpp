// The comparer's constraint, index and view steps: each runs over the comparer's master and
// target collections with the kinds it compares.
#include "qorCompareSteps.h"

#include "qorCompare_Ctr.h"
#include "qorCompare_Idx.h"
#include "qorCompare_Viw.h"
#include "qorDBComparer.h"

namespace qor {

namespace {

template <void (*Step)(TObjs&, TObjs&, TCmpObjSetType)>
void Run(TDBComparer& aComparer) {
    if (aComparer.MObjs() && aComparer.TObjs()) Step(*aComparer.MObjs(), *aComparer.TObjs(), aComparer.CompareObjects);
}

}  // namespace

void DropConstraints(TDBComparer& aComparer) { Run<DropConstraints>(aComparer); }

void CreateConstraints(TDBComparer& aComparer, int aFlags) {
    if (aComparer.MObjs() && aComparer.TObjs())
        CreateConstraints(*aComparer.MObjs(), *aComparer.TObjs(), aComparer.CompareObjects, aFlags);
}

void DropIndices(TDBComparer& aComparer) { Run<DropIndices>(aComparer); }
void CreateIndices(TDBComparer& aComparer) { Run<CreateIndices>(aComparer); }
void AlterIndices(TDBComparer& aComparer) { Run<AlterIndices>(aComparer); }
void DropViews(TDBComparer& aComparer) { Run<DropViews>(aComparer); }
void CreateViews(TDBComparer& aComparer) { Run<CreateViews>(aComparer); }
void AlterViews(TDBComparer& aComparer) { Run<AlterViews>(aComparer); }

}  // namespace qor
