// A package: its header text in HeaderBody, its body text in Body.
#pragma once

#include "qorDbObj.h"

#include <map>
#include <string>
#include <tuple>

namespace qor {

class TPkgData : public TDbObj {
public:
    explicit TPkgData(TCustomObjs* aObjs);
    std::string ClassName() const override { return "TPkgData"; }
    // The header, then (when there is one) the body, as a script with "^" between them.
    std::string Def() override;
    std::string DropDef() override;
    // CREATE OR ALTER PACKAGE with the header.
    std::string HeaderDef();
    // RECREATE PACKAGE BODY with the body.
    std::string BodyDef();

    // The COMMENT ON statement that gives aKey its text (NULL when empty): for the package
    // itself (Word empty), a packaged routine (Param empty) or a routine's parameter.
    struct TCommentKey {
        std::string Word;  // "PROCEDURE" or "FUNCTION"; empty for the package itself
        std::string Routine;
        std::string Param;
        bool operator<(const TCommentKey& o) const {
            return std::tie(Word, Routine, Param) < std::tie(o.Word, o.Routine, o.Param);
        }
    };
    std::string CommentDef(const TCommentKey& aKey, const std::string& aText);

    std::string HeaderBody;
    bool ParseBody = false;  // the script parser reads a package body rather than a header
    // The comments on the packaged routines and their parameters (the package's own is its
    // description).
    std::map<TCommentKey, std::string> RoutineComments;
};

}  // namespace qor
