#include "qorRecordedQuery.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace qor {

namespace {

// Appends a part of a key that no other part can be mistaken for: its length, then its bytes.
void AddPart(std::string& aKey, std::string_view aPart) {
    aKey += std::to_string(aPart.size());
    aKey += ':';
    aKey += aPart;
}

void AddNumber(std::string& aKey, std::int64_t aValue) { AddPart(aKey, std::to_string(aValue)); }

}  // namespace

// One column of the rows shown, described as the server described it.
class TQORRecordedQuery::TField : public TQORField {
public:
    TField(const TQORRecordedQuery& aOwner, std::size_t aColumn) : fOwner(aOwner), fColumn(aColumn) {}
    std::string FieldName() const override { return Column().Name; }
    std::string RelationName() const override { return Column().Relation; }
    int SQLType() const override { return Column().SQLType; }
    int SQLSubType() const override { return Column().SQLSubType; }
    int SQLScale() const override { return Column().SQLScale; }
    int CharSetId() const override { return Column().CharSetId; }
    int Size() const override { return Column().Size; }
    TDBFieldType FieldType() const override { return Column().FieldType; }
    TQORValueView View() const override {
        TQORValueView v = fOwner.ShownValue(fColumn);
        if (v.Kind != vkNull && !Column().ContentKept)
            throw EQORError("Field " + FieldName() + ": only whether the row has a value was kept, not the value");
        return v;
    }
    bool IsNull() const override { return fOwner.ShownValue(fColumn).Kind == vkNull; }

private:
    const TQORRecordedRows::TColumn& Column() const { return fOwner.fRows->Columns[fColumn]; }
    const TQORRecordedQuery& fOwner;
    std::size_t fColumn;
};

TQORRecordedQuery::TQORRecordedQuery(TQORConnectionIBX* aConnection, TIBDatabase* aDatabase,
                                     TIBTransaction* aTransaction, std::shared_ptr<TQORQueryRecording> aRecording)
    : TQORIBXQuery(aConnection, aDatabase, aTransaction), fRecording(std::move(aRecording)) {
    // A new text ends what was shown, as it closes the statement.
    fSQLChanged = std::move(SQL().OnChange);
    SQL().OnChange = [this] {
        if (fSQLChanged) fSQLChanged();
        fOpen = fHasRow = false;
        fEof = true;
    };
}

TQORRecordedQuery::~TQORRecordedQuery() { SQL().OnChange = std::move(fSQLChanged); }

TQORFields& TQORRecordedQuery::Fields() { return fRows ? fFieldList : TQORIBXQuery::Fields(); }

TQORValueView TQORRecordedQuery::ShownValue(std::size_t aColumn) const {
    if (!fHasRow) return {};
    return TQORValueView(fRows->Rows[fRow][aColumn]);
}

std::string TQORRecordedQuery::Key() {
    std::string key;
    const auto* connection = dynamic_cast<const TQORConnectionIBX*>(Connection());
    AddPart(key, connection ? connection->ReadCharSet() : std::string());
    AddNumber(key, ParamCheck() ? 1 : 0);
    AddPart(key, SQL().Text());
    const TQORParams& params = Params();
    for (int i = 0; i < params.Count(); ++i) {
        const TQORParam& param = params[i];
        const TQORParamValue& v = param.Value();
        AddPart(key, param.Name());
        AddNumber(key, v.Kind);
        if (v.Kind == vkNull) continue;
        AddNumber(key, v.Int);
        AddNumber(key, v.Scale);
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v.Dbl, sizeof bits);
        AddNumber(key, static_cast<std::int64_t>(bits));
        AddPart(key, v.Text);
        AddPart(key, QORTimeStampToStr(v.TimeStamp));
        AddNumber(key, v.Bool ? 1 : 0);
    }
    return key;
}

std::shared_ptr<const TQORRecordedRows> TQORRecordedQuery::ReadFromServer() {
    if (auto* connection = dynamic_cast<TQORConnectionIBX*>(Connection())) connection->AttachToServer();
    TQORIBXQuery::Open();
    auto rows = std::make_shared<TQORRecordedRows>();
    try {
        TQORFields& fields = TQORIBXQuery::Fields();
        // Blobs cost round trips each: a catalogue text whose short copy the row has (selected by
        // the extraction beside it) is kept as that copy, and the catalogue's compiled forms only
        // as being there or not. A user table's blob is always read: a column that happens to be
        // named like a copy is no copy of it.
        std::vector<const TQORField*> inlineCopies;
        for (int i = 0; i < fields.Count(); ++i) {
            const TQORField& f = fields[i];
            rows->Columns.push_back(
                {f.FieldName(), f.RelationName(), f.SQLType(), f.SQLSubType(), f.SQLScale(), f.CharSetId(), f.Size(), f.FieldType()});
            const bool catalogueBlob = f.SQLType() == SQL_BLOB && f.RelationName().starts_with("RDB$");
            rows->Columns.back().ContentKept = !(catalogueBlob && f.SQLSubType() > isc_blob_text);
            inlineCopies.push_back(catalogueBlob && f.SQLSubType() == isc_blob_text
                                       ? fields.FindField(f.FieldName() + std::string(kQORInlineCopySuffix))
                                       : nullptr);
        }
        for (; !TQORIBXQuery::Eof(); TQORIBXQuery::Next()) {
            std::vector<TQORParamValue>& row = rows->Rows.emplace_back();
            for (int i = 0; i < fields.Count(); ++i) {
                const TQORField& f = fields[i];
                if (inlineCopies[i] && !inlineCopies[i]->IsNull()) {
                    TQORParamValue& copy = row.emplace_back(inlineCopies[i]->View());
                    copy.Kind = vkText;
                } else if (!rows->Columns[i].ContentKept) {
                    row.emplace_back().Kind = f.IsNull() ? vkNull : vkBytes;
                } else {
                    row.emplace_back(f.View());
                }
            }
        }
        const int type = IBSQL().StatementType();
        rows->Repeatable = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
    } catch (...) {
        TQORIBXQuery::Close();
        throw;
    }
    TQORIBXQuery::Close();
    return rows;
}

void TQORRecordedQuery::Show(std::shared_ptr<const TQORRecordedRows> aRows) {
    // The column objects stay while the statement's columns do: a field taken before is still
    // the same column.
    bool same = fRows && fRows->Columns.size() == aRows->Columns.size();
    for (std::size_t i = 0; same && i < aRows->Columns.size(); ++i) same = fRows->Columns[i].Name == aRows->Columns[i].Name;
    fRows = std::move(aRows);
    if (!same) {
        fFields.clear();
        fFieldList.Clear();
        for (std::size_t i = 0; i < fRows->Columns.size(); ++i) {
            fFields.push_back(std::make_unique<TField>(*this, i));
            fFieldList.Add(fFields.back().get());
        }
    }
    fOpen = true;
    First();
}

void TQORRecordedQuery::Open() {
    Close();
    Show(fRecording->Rows(Connection(), Key(), [this] { return ReadFromServer(); }));
}

void TQORRecordedQuery::Close() {
    TQORIBXQuery::Close();
    fOpen = fHasRow = false;
    fEof = true;
}

void TQORRecordedQuery::First() {
    if (!fOpen) return;
    fRow = 0;
    fHasRow = !fRows->Rows.empty();
    fEof = !fHasRow;
}

void TQORRecordedQuery::Last() {
    if (!fOpen || fRows->Rows.empty()) return;
    // As the forward-only query: the last row shown, the end reached.
    fRow = fRows->Rows.size() - 1;
    fHasRow = true;
    fEof = true;
}

void TQORRecordedQuery::Next() {
    if (fEof) return;
    ++fRow;
    fHasRow = fRow < fRows->Rows.size();
    fEof = !fHasRow;
}

void TQORRecordedQuery::ExecSQL() {
    Close();
    // The fields show what the statement returns, as the server describes it.
    fRows.reset();
    fFields.clear();
    fFieldList.Clear();
    if (auto* connection = dynamic_cast<TQORConnectionIBX*>(Connection())) connection->AttachToServer();
    TQORIBXQuery::ExecSQL();
}

}  // namespace qor
