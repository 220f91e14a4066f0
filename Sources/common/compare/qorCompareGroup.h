// The statements of one comparison step come as a group in the script: a heading comment before
// the first of them and a closing comment (an empty line) after the last; a step that writes
// nothing writes no comment either.
#pragma once

#include <functional>
#include <string>

namespace qor {

class TCustomSQLExec;
class TDbObj;
class TObjList;

class TCompareGroup {
public:
    // aClosing: whether the group ends with the closing comment.
    TCompareGroup(TCustomSQLExec* aExec, std::string aHeading, bool aClosing = true);

    // Adds the heading before the group's first statement; later calls do nothing. Returns
    // whether this call added it.
    bool Enter();
    bool Entered() const { return fEntered; }
    // After the group's last statement: the closing comment, when the group was entered.
    void Close();

private:
    TCustomSQLExec* fExec;
    std::string fHeading;
    bool fClosing;
    bool fEntered = false;
};

// Drops, under the heading, every object of aList that takes part in the comparison, has no twin
// and still exists (with what depends on it); aAfterDrop runs for each object dropped.
void DropUnpaired(const TObjList& aList, TCustomSQLExec* aExec, const std::string& aHeading,
                  const std::function<void(TDbObj&)>& aAfterDrop = {});

}  // namespace qor
