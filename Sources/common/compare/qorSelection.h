// What a comparison acts on. A selection (name patterns and the kinds compared) never narrows
// what is read: the objects that selected objects rest on (domains, collations, generators, the
// tables a view reads) are read as context, so that selected objects are understood whole, and
// are never changed. A table's constraints, indices and triggers go with the table (a grant with
// the object it is on); the kinds compared decide which steps run.
#pragma once

#include "qorTypes.h"

#include <string>
#include <vector>

namespace qor {

class TCustomObjs;
class TDbObj;

// The kinds read for a comparison of aCompared: those and every kind that compared objects may
// rest on.
TCmpObjSetType KindsToRead(TCmpObjSetType aCompared);

// Whether aObj lies in the selection: the name it is selected by (its table's for an index,
// constraint or table trigger, its object's for a grant) is not excluded and is included (any
// name when there are no include patterns), and, for a procedure or a stored function, which
// share their steps, its kind is compared. The other kinds are selected by the steps that run.
bool InSelection(const TDbObj& aObj, const std::vector<std::string>& aInclude, const std::vector<std::string>& aExclude,
                 TCmpObjSetType aKinds);

// Marks every object of both collections outside the selection as taking no part in the
// comparison (CompExclude), and every other one as taking part. Returns the patterns that match
// the name of no object in either collection.
std::vector<std::string> MarkSelection(TCustomObjs& aMaster, TCustomObjs& aTarget,
                                       const std::vector<std::string>& aInclude,
                                       const std::vector<std::string>& aExclude, TCmpObjSetType aKinds);

// A selected object of MASTER that uses an object TARGET lacks (it has no twin) and the
// selection leaves out: the script would create or change the one without the other, and the
// server would refuse it.
struct TMissingContext {
    const TDbObj* User = nullptr;  // the selected object
    const TDbObj* Used = nullptr;  // what it needs
    TCmpObjType UsedKind = coDomain;
    bool LeftOutByKind = false;    // its kind is not compared (else its name is not selected)
    bool Excluded = false;         // its name matches an exclude pattern
};

// Every such pair of aMaster after MarkSelection and the pairing of twins, each once, in the
// order of the collections.
std::vector<TMissingContext> MissingContext(TCustomObjs& aMaster, const std::vector<std::string>& aExclude,
                                            TCmpObjSetType aKinds);

}  // namespace qor
