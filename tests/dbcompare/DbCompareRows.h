// The rows of two databases in a form that survives an update: the data columns both keep,
// read table by table, and the fixtures they are loaded from.
#pragma once

#include "IBTestAttachment.h"
#include "IsqlExtract.h"
#include "ScratchDatabase.h"
#include "qorUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace dbcompare::testkit {

using Lines = std::vector<std::string>;
using velmora::test::AttachedStatement;
using velmora::test::ScratchDatabase;

// The rows of a query, one line each, in the query's order.
inline Lines Rows(const std::string& aConnectionString, const std::string& aQuery) {
    AttachedStatement st(aConnectionString);
    st.SQL.SQL().SetText(aQuery);
    st.SQL.ExecQuery();
    Lines rows;
    while (st.SQL.Next()) {
        std::string row;
        for (int i = 0; i < st.SQL.Fields().Count(); ++i)
            row += (i ? "|" : "") + (st.SQL.Fields()[i].IsNull() ? std::string("<null>") : st.SQL.Fields()[i].AsString());
        rows.push_back(row);
    }
    return rows;
}

inline void LoadFixture(const ScratchDatabase& aDb, const std::string& aFile) {
    std::string output;
    ASSERT_TRUE(velmora::test::RunIsqlScript(aDb, std::string(FIXTURES_DIR) + "/" + aFile, "", output)) << output;
}

// Every data column (not computed, not an array) of every user table.
inline std::map<std::string, std::set<std::string>> DataColumns(const ScratchDatabase& aDb) {
    AttachedStatement st(aDb.ConnectionString());
    std::map<std::string, std::set<std::string>> columns;
    st.SQL.SQL().SetText(
        "select r.rdb$relation_name, r.rdb$field_name from rdb$relation_fields r "
        "join rdb$relations t on t.rdb$relation_name = r.rdb$relation_name "
        "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
        "where coalesce(t.rdb$system_flag, 0) = 0 and t.rdb$view_blr is null "
        "and f.rdb$computed_blr is null and f.rdb$dimensions is null");
    st.SQL.ExecQuery();
    while (st.SQL.Next())
        columns[qor::qorTrim(st.SQL.Fields()[0].AsString())].insert(qor::qorTrim(st.SQL.Fields()[1].AsString()));
    return columns;
}

// A value in a form that survives the conversions the update makes (CHAR to VARCHAR, INTEGER to
// NUMERIC(9,0)): text without its padding, numbers without trailing zeros.
inline std::string Canonical(const qor::TQORField& aField) {
    if (aField.IsNull()) return "<null>";
    std::string text = aField.AsString();
    if (aField.View().Kind == qor::vkText) return text.substr(0, text.find_last_not_of(' ') + 1);
    if (aField.View().Kind == qor::vkInteger && text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

// The rows of the columns both sides keep, table by table, each row as one line, in order.
inline Lines KeptRows(const ScratchDatabase& aDb, const std::map<std::string, std::set<std::string>>& aKept) {
    AttachedStatement st(aDb.ConnectionString());
    Lines rows;
    for (const auto& [table, columns] : aKept) {
        std::string list;
        for (const std::string& c : columns) list += (list.empty() ? "" : ", ") + c;
        st.SQL.SQL().SetText("select " + list + " from " + table);
        st.SQL.ExecQuery();
        Lines tableRows;
        while (st.SQL.Next()) {
            std::string row = table + ":";
            for (int i = 0; i < st.SQL.Fields().Count(); ++i) row += " " + Canonical(st.SQL.Fields()[i]);
            tableRows.push_back(row);
        }
        std::sort(tableRows.begin(), tableRows.end());
        rows.insert(rows.end(), tableRows.begin(), tableRows.end());
    }
    return rows;
}

inline std::map<std::string, std::set<std::string>> Kept(const ScratchDatabase& a, const ScratchDatabase& b) {
    const auto ca = DataColumns(a), cb = DataColumns(b);
    std::map<std::string, std::set<std::string>> kept;
    for (const auto& [table, columns] : ca) {
        auto it = cb.find(table);
        if (it == cb.end()) continue;
        for (const std::string& c : columns)
            if (it->second.count(c)) kept[table].insert(c);
    }
    return kept;
}

}  // namespace dbcompare::testkit
