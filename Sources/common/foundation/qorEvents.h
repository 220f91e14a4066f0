// Event signatures shared by the engine's components. Every event passes the sender first;
// a component raises it through its Do... operation and skips it when no handler is assigned.
#pragma once

#include "qorTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace qor {

class TObject;
class TStatement;  // one statement of a script (statement list)
class TQORParam;   // one parameter of a query (connection layer)
class TDbObj;      // base of every metadata object

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TProgressUpdateEvent = std::function<void(TObject* Sender, int Value, int MaxValue)>;
using TProgressUpdateExEvent =
    std::function<void(TObject* Sender, bool Detailed, const std::string& aText, int Value, int MaxValue)>;
using TLogNextLineEvent = std::function<void(TObject* Sender, const std::string& LogText)>;
using TErrorMessageEvent = std::function<void(TObject* Sender, const std::string& ErrText)>;
using TLoadScriptEvent = std::function<void(TObject* Sender, const std::string& FileName,
                                            std::vector<std::string>& aScript, bool& Loaded)>;
using TAddStatementEvent =
    std::function<void(TObject* Sender, const std::string& aText, TStatType aTyp, const std::string& aObjName,
                       TDbObject aObjType, TDbOperation aOperation, const std::string& aOwnName,
                       TStatement*& Statement)>;
using TStatementExecuteEvent = std::function<void(TObject* Sender, int index)>;
using TStatementCreateEvent = std::function<void(TObject* Sender, TStatement*& Statement)>;
using TStatementAddEvent = std::function<void(TStatement* st, bool& Accept)>;
using TGetParamValueEvent = std::function<void(TObject* Sender, TQORParam* Param)>;
using TAcceptObjEvent =
    std::function<void(TObject* Sender, const std::string& aObjName, TDbObject aObjType, bool& Accept)>;
using TAccept_ObjEvent = std::function<void(TObject* Sender, TDbObj* aObj, bool& Accept)>;

}  // namespace qor
