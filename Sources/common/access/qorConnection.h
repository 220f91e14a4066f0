// The engine's connection and query abstraction: the engine never talks to a database client
// directly, only to a connection component and the queries it creates.
#pragma once

#include "qorComponent.h"
#include "qorEvents.h"
#include "qorIBOptions.h"
#include "qorQueryData.h"
#include "qorTypes.h"

#include <memory>
#include <string>

namespace qor {

class TQORQuery;

class TQORCustomConnection : public TComponent {
public:
    TQORCustomConnection() = default;
    ~TQORCustomConnection() override = default;

    std::string ClassName() const override { return "TQORCustomConnection"; }

    TDatabaseType DatabaseType() const { return fDatabaseType; }
    virtual void SetDatabaseType(TDatabaseType Value) { fDatabaseType = Value; }
    TconnectionType ConnectionType() const { return fConnectionType; }
    virtual void SetConnectionType(TconnectionType Value) { fConnectionType = Value; }
    virtual TDatabaseSetType GetSupportedDatabases() const { return {}; }
    virtual TConnectionSetType GetSupportedConnections() const { return {}; }

    // The connection keeps its own option objects: setting one copies the values.
    TConnectionOptions& ConnectionOptions() { return fConnectionOptions; }
    const TConnectionOptions& ConnectionOptions() const { return fConnectionOptions; }
    void SetConnectionOptions(const TConnectionOptions& Value) { fConnectionOptions.Assign(Value); }
    TIBEngineOptions& IBServerOptions() { return fIBServerOptions; }
    const TIBEngineOptions& IBServerOptions() const { return fIBServerOptions; }
    void SetIBServerOptions(const TIBServerOptions& Value) { fIBServerOptions.Assign(Value); }

    // The text handed to the client library as the database to attach: DBHostPrefix followed
    // by the options' DatabaseName.
    std::string DBConnectionString() const;
    // What the host and protocol put before the database name: "srv/3051:", "srv:", "srv@" or,
    // for a named pipe, \\srv\ ; empty without a host and for other dialects than Firebird.
    std::string DBHostPrefix() const;

    bool Connected() const { return GetConnected(); }
    virtual bool GetConnected() const { return false; }
    // Attaches (true) or detaches (false); attach errors go to DoErrorMessage, never raised.
    virtual void SetConnected(bool Value);

    virtual void DoBeforeConnect();
    virtual void DoBeforeDisconnect();
    virtual void DoAfterConnect();
    virtual void DoAfterDisconnect();

    // A new query bound to this connection and its default transaction; the caller owns it.
    virtual std::unique_ptr<TQORQuery> CreateQuery();
    // The connection's single default transaction.
    virtual void StartTransaction() {}
    virtual void Commit() {}
    virtual void Rollback() {}
    virtual bool InTransaction() const { return false; }
    virtual bool CreateDatabase();
    virtual void ReConnect(const std::string& aCharSet);
    // Raises OnErrorMessage; without a handler the text is shown in a modal message box.
    virtual void DoErrorMessage(const std::string& aText);
    // The server information text (empty when detached); aShortVersion: version and client
    // library only.
    virtual std::string TestConnectInfo(bool aShortVersion);

    void DoLogNextLine(const std::string& aTxt);

    // Copies the connection type, the database type and the option objects.
    void Assign(const TQORCustomConnection& aSource);

    TNotifyEvent OnBeforeConnect;
    TNotifyEvent OnAfterConnect;
    TNotifyEvent OnBeforeDisconnect;
    TNotifyEvent OnAfterDisconnect;
    TErrorMessageEvent OnErrorMessage;
    TLogNextLineEvent OnLogNextLine;

protected:
    TDatabaseType fDatabaseType = dbAbstract;
    TconnectionType fConnectionType = cnAbstract;

private:
    TConnectionOptions fConnectionOptions;
    TIBEngineOptions fIBServerOptions;
};

// A record set with a current row, created by a connection. In the base every operation is
// empty: no statement, Eof true, no parameters, no fields; Open and Close only change Active.
class TQORQuery : public TComponent {
public:
    explicit TQORQuery(TQORCustomConnection* aConnection = nullptr);

    std::string ClassName() const override { return "TQORQuery"; }

    TQORCustomConnection* Connection() const { return fConnection; }

    virtual TQORStrings& SQL() { return fEmptySQL; }
    virtual bool Eof() const { return true; }
    virtual void SetParamCheck(bool Value) { fParamCheck = Value; }
    virtual bool ParamCheck() const { return fParamCheck; }
    virtual TQORParams& Params() { return fEmptyParams; }
    virtual bool Active() const { return fActive; }
    virtual TQORFields& Fields() { return fEmptyFields; }
    virtual void First() {}
    virtual void Last() {}
    virtual void Next() {}
    // Raises EQORError when the current statement has no such column.
    virtual TQORField& FieldByName(const std::string& FieldName) { return Fields().FieldByName(FieldName); }
    // Executes a row-returning statement and positions on its first row; errors are raised.
    virtual void Open() { fActive = true; }
    virtual void Close() { fActive = false; }
    // Executes a statement that returns no rows; errors are raised.
    virtual void ExecSQL() {}
    // Raises EQORError when the statement has no such parameter.
    virtual TQORParam& ParamByName(const std::string& ParamName) { return Params().ParamByName(ParamName); }
    virtual void Prepare() {}

protected:
    void Notification(TComponent* aComponent, TOperation Operation) override;

private:
    TQORCustomConnection* fConnection;
    bool fParamCheck = true;
    bool fActive = false;
    TQORStrings fEmptySQL;
    TQORParams fEmptyParams;
    TQORFields fEmptyFields;
};

}  // namespace qor
