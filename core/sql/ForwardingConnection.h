#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/sql/Connection.h"

namespace sql {

// A connection that passes every call to another one: the base of a decorator
// that watches or changes a few calls (counts statements, fails one) while
// everything else, the private tables, read-only queries and streams
// included, takes the inner backend's own path. A new virtual of Connection
// is forwarded here, so that no decorator falls back on the interface's
// defaults unawares.
class ForwardingConnection : public Connection {
  public:
    // Owns the inner connection.
    explicit ForwardingConnection(std::unique_ptr<Connection> inner)
        : owned_(std::move(inner)), inner_(owned_.get()) {
        props_ = inner_->Properties();
    }
    // Borrows it: the inner connection outlives this one.
    explicit ForwardingConnection(Connection& inner) : inner_(&inner) {
        props_ = inner_->Properties();
    }

    Connection& Inner() { return *inner_; }
    const Connection& Inner() const { return *inner_; }
    // Gives an owned inner connection back (null for a borrowed one); this
    // connection must not be used afterwards.
    std::unique_ptr<Connection> Release() { return std::move(owned_); }

    void Open() override { inner_->Open(); }
    void Close() override { inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }

    Recordset Execute(std::string_view sqlText) override { return inner_->Execute(sqlText); }
    Recordset Execute(std::string_view sqlText, const std::vector<Value>& params) override {
        return inner_->Execute(sqlText, params);
    }
    std::unique_ptr<RowStream> Stream(std::string_view sqlText) override {
        return inner_->Stream(sqlText);
    }
    std::unique_ptr<RowStream> Stream(std::string_view sqlText,
                                      const std::vector<Value>& params) override {
        return inner_->Stream(sqlText, params);
    }
    Recordset ExecuteReadOnly(std::string_view sqlText) override {
        return inner_->ExecuteReadOnly(sqlText);
    }

    void BeginPrivateTable(const std::string& table) override { inner_->BeginPrivateTable(table); }
    void EndPrivateTable(const std::string& table) override { inner_->EndPrivateTable(table); }
    bool PrivateTablesKeepChanges() const override { return inner_->PrivateTablesKeepChanges(); }

    void BeginTrans() override { inner_->BeginTrans(); }
    void CommitTrans() override { inner_->CommitTrans(); }
    void RollbackTrans() override { inner_->RollbackTrans(); }
    int TransactionDepth() const override { return inner_->TransactionDepth(); }
    std::optional<unsigned long long> OthersCommits() override { return inner_->OthersCommits(); }

    void MakeSelfContained() override { inner_->MakeSelfContained(); }
    void CheckIntegrity() override { inner_->CheckIntegrity(); }
    bool BackupFilesOnServer() const override { return inner_->BackupFilesOnServer(); }
    LockTry TryLock(const std::string& name, const std::string& holder) override {
        return inner_->TryLock(name, holder);
    }
    LockLook LookAtLock(const std::string& name) override { return inner_->LookAtLock(name); }
    std::unique_ptr<Hold> OneFileWriteAtEnd() override { return inner_->OneFileWriteAtEnd(); }
    bool GiveWay(const std::function<bool()>& meanwhile = {}) override {
        return inner_->GiveWay(meanwhile);
    }

  private:
    std::unique_ptr<Connection> owned_;
    Connection* inner_;
};

}  // namespace sql
