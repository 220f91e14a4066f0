/*
 * Generates, from a seed and a side, a repeatable Firebird DDL script for one of two related
 * schemas. Every choice comes from Rand streams seeded through Mix: the per-kind counts come from
 * the seed alone, and TRelease::Item splits each object's choices into a base stream shared by
 * both sides and a side stream deciding presence and variant. Builders recompute Items instead of
 * storing them, so cross-references such as Has agree with what Statements emits. Statements
 * orders objects so each refers only to ones made earlier; RandomReleaseScript and
 * LoadRandomRelease wrap the list for isql.
 */
#include "RandomRelease.h"

#include "IsqlExtract.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace velmora::test {

namespace {

// A small generator of its own (splitmix64), so that a seed gives the same script with every
// standard library.
class Rand {
public:
    explicit Rand(std::uint64_t aSeed) : fState(aSeed) {}
    std::uint64_t Next() {
        std::uint64_t z = (fState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Reduces by modulo, so a limit of 3 gives 0, 1 or 2; a limit of 0 or less gives 0 without
    // drawing, so the stream does not advance.
    int Below(int aLimit) { return aLimit <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(aLimit)); }
    // Chance(0) is never true and Chance(100) always is.
    bool Chance(int aPercent) { return Below(100) < aPercent; }

private:
    std::uint64_t fState;
};

// Packs seed, kind, index and side into one 64-bit start value, discards the first draw and
// returns the second as the seed of a fresh stream. Side 0 is the base stream; the release sides
// pass 1 and 2. Example: seed 1, kTbl, index 2, side 0 starts from (1 << 32) ^ (5 << 24) ^ (2 <<
// 4).
std::uint64_t Mix(unsigned aSeed, int aKind, int aIndex, int aSide) {
    Rand r((static_cast<std::uint64_t>(aSeed) << 32) ^ (static_cast<std::uint64_t>(aKind) << 24) ^
           (static_cast<std::uint64_t>(aIndex) << 4) ^ static_cast<std::uint64_t>(aSide));
    r.Next();
    return r.Next();
}

// The numeric values feed Mix, so renumbering or inserting a kind changes the script of every
// seed.
enum TKind : int { kCounts = 1, kDom, kGen, kExc, kTbl, kCol, kViw, kPrc, kFnc, kPkg, kTrg, kRol, kGnt, kCmt };

// One object of the base as one side has it: whether it is there, which of four variants it
// takes, and the base's own choices for its shape (the same on both sides).
struct TItem {
    // Present and Variant come from the side stream; Shape is seeded from the base stream.
    bool Present = false;
    int Variant = 0;
    // Each Item call rebuilds Shape from the same base draw, so every builder that copies it
    // starts its shape draws at the same point on both sides.
    Rand Shape{0};
};

std::string N(const char* aPrefix, int aIndex) { return aPrefix + std::to_string(aIndex); }

class TRelease {
public:
    TRelease(unsigned aSeed, int aSide) : fSeed(aSeed), fSide(aSide) {
        // Counts use side 0 of kCounts, so both sides get the same numbers of each kind; e.g.
        // fTables is 2 to 5, and fPackages may be 0.
        Rand counts(Mix(aSeed, kCounts, 0, 0));
        fDomains = 2 + counts.Below(3);
        fGenerators = 1 + counts.Below(3);
        fExceptions = 1 + counts.Below(3);
        fTables = 2 + counts.Below(4);
        fViews = 1 + counts.Below(3);
        fProcedures = 2 + counts.Below(4);
        fFunctions = 1 + counts.Below(3);
        fPackages = counts.Below(3);
        fTriggers = 1 + counts.Below(4);
        fRoles = 1 + counts.Below(3);
        fGrants = 4 + counts.Below(10);
        fDatabaseTrigger = counts.Chance(30);
    }

    std::vector<std::string> Statements();

private:
    // aBasePercent: how likely the base has the object; each side then keeps it (88 in 100) or
    // has it on its own (15 in 100), and keeps the base's variant (70 in 100) or draws its own.
    TItem Item(TKind aKind, int aIndex, int aBasePercent = 90) const {
        // Base draws come in fixed order (presence, variant, shape seed), so they match on both
        // sides. With aBasePercent 100 the object is always in the base and each side has it 88
        // times in 100.
        Rand base(Mix(fSeed, aKind, aIndex, 0));
        Rand side(Mix(fSeed, aKind, aIndex, 1 + fSide));
        TItem item;
        const bool inBase = base.Chance(aBasePercent);
        const int baseVariant = base.Below(4);
        // Side draws come only from the side stream, so a side differs from the base only through
        // presence and, 30 times in 100, a variant of its own, which may still equal the base one.
        item.Present = inBase ? side.Chance(88) : side.Chance(15);
        item.Variant = side.Chance(70) ? baseVariant : side.Below(4);
        item.Shape = Rand(base.Next());
        return item;
    }

    // Uses the default base percent of 90, the same as the presence tests in Statements for the
    // kinds it is asked about.
    bool Has(TKind aKind, int aIndex) const { return Item(aKind, aIndex).Present; }

    // Types only grow from one release to the next: the first side (the newer) may have a wider
    // type than the second, never a narrower one (a narrower type is refused, not converged).
    bool Wider(const TItem& aItem) const { return fSide == 0 && aItem.Variant == 3; }

    // The first object of a kind present on this side from aIndex on (cyclically), or -1.
    int Present(TKind aKind, int aIndex, int aCount) const {
        // Searches cyclically: for aIndex 2 and aCount 4 it tests 2, 3, 0, 1, returning -1 when
        // none is present.
        for (int i = 0; i < aCount; ++i)
            if (Has(aKind, (aIndex + i) % aCount)) return (aIndex + i) % aCount;
        return -1;
    }

    // Domains: a base type of their own; the variant adds a default, a check, NOT NULL or length.
    std::string DomainType(int aIndex, bool aWider) const {
        // The first shape draw picks the type; DomainIsText repeats that same first draw, so the
        // two agree. Only the text type has a wider form.
        Rand shape = Item(kDom, aIndex).Shape;
        switch (shape.Below(3)) {
            case 0: return aWider ? "varchar(30)" : "varchar(20)";
            case 1: return "integer";
            default: return "numeric(9,2)";
        }
    }
    bool DomainIsText(int aIndex) const { return Item(kDom, aIndex).Shape.Below(3) == 0; }
    std::string Domain(int aIndex) const;

    struct TColumn {
        std::string Name, Type, Comparable;  // Comparable: a literal the column can be compared with
        bool Indexable = true;
    };
    std::vector<TColumn> Columns(int aTable) const;
    std::string Table(int aTable) const;
    std::string Index(int aTable) const;
    std::string View(int aView) const;
    std::string ProcedureHead(int aProc) const;
    std::string ProcedureBody(int aProc) const;
    std::string FunctionHead(int aFunc) const;
    std::string FunctionBody(int aFunc) const;
    std::string PackageHeader(int aPkg) const;
    std::string PackageBody(int aPkg) const;
    std::string Trigger(int aTrg) const;
    std::string Grant(int aGrant) const;

    unsigned fSeed;
    int fSide;
    int fDomains, fGenerators, fExceptions, fTables, fViews, fProcedures, fFunctions, fPackages, fTriggers, fRoles,
        fGrants;
    bool fDatabaseTrigger;
};

std::string TRelease::Domain(int aIndex) const {
    const TItem item = Item(kDom, aIndex);
    std::string text = "create domain " + N("D", aIndex) + " as " + DomainType(aIndex, Wider(item));
    const bool isText = DomainIsText(aIndex);
    // Variants 0 and 3 add nothing here; variant 3 only widens a text type, and only on side 0.
    if (item.Variant == 1) text += isText ? " default 'x'" : " default 0";
    if (item.Variant == 2) text += isText ? " check (value <> '')" : " check (value >= 0)";
    return text;
}

std::vector<TRelease::TColumn> TRelease::Columns(int aTable) const {
    std::vector<TColumn> columns;
    Rand shape = Item(kTbl, aTable).Shape;
    // The table shape's first draw is the column count, 2 to 4; Table skips that draw so its own
    // draws stay aligned.
    const int count = 2 + shape.Below(3);
    for (int j = 0; j < count; ++j) {
        // Column items use index aTable * 16 + j at base percent 100, so every column is in the
        // base, and with at most 4 columns tables never share an index.
        const TItem col = Item(kCol, aTable * 16 + j, 100);
        Rand cs = col.Shape;
        const int kind = cs.Below(6);
        const bool notNull = cs.Chance(15);
        const bool withDefault = cs.Chance(25);
        if (!col.Present) continue;
        TColumn c;
        // The name keeps the column's position, so C2 is C2 on both sides even when C1 is missing
        // on one.
        c.Name = N("C", j);
        switch (kind) {
            case 0: c.Type = Wider(col) ? "bigint" : "integer"; c.Comparable = "0"; break;
            case 1: c.Type = Wider(col) ? "varchar(40)" : "varchar(20)"; c.Comparable = "''"; break;
            case 2: c.Type = "numeric(9,2)"; c.Comparable = "0"; break;
            case 3: c.Type = "date"; c.Comparable = "date '2000-01-01'"; break;
            case 4: {
                const int d = cs.Below(fDomains);
                // A column of a domain absent on this side gets that domain's unwidened base type
                // instead.
                c.Type = Has(kDom, d) ? N("D", d) : DomainType(d, false);
                c.Comparable = DomainIsText(d) ? "''" : "0";
                break;
            }
            default: c.Type = "blob sub_type text"; c.Indexable = false; break;
        }
        // Text columns default to '-', other kinds to their comparable literal, blobs to nothing.
        // Example: kind 1 with a default and NOT NULL on side 0 with variant 3 gives "varchar(40)
        // default '-' not null".
        if (withDefault && c.Indexable) c.Type += " default " + (c.Comparable == "''" ? std::string("'-'") : c.Comparable);
        if (notNull) c.Type += " not null";
        columns.push_back(c);
    }
    return columns;
}

std::string TRelease::Table(int aTable) const {
    const TItem item = Item(kTbl, aTable);
    Rand shape = item.Shape;
    shape.Below(3);  // the column count, drawn by Columns
    // Only tables after the first may reference, and Below(aTable) picks an earlier one, so a
    // foreign key points to a table created before it. The later values are drawn whatever
    // reference decides, keeping their draw positions.
    const bool reference = aTable > 0 && shape.Chance(50);
    const int referenced = shape.Below(aTable > 0 ? aTable : 1);
    const bool computed = shape.Chance(40);
    const int generator = shape.Below(fGenerators);
    const bool check = shape.Chance(40);
    std::string text = "create table " + N("T", aTable) + " (ID integer not null constraint " + N("PK_T", aTable) +
                       " primary key";
    for (const TColumn& c : Columns(aTable)) text += ", " + c.Name + " " + c.Type;
    if (reference) {
        text += ", REF_ID integer";
        // If the referenced table is absent on this side, REF_ID remains a plain integer column.
        if (Has(kTbl, referenced))
            text += " constraint " + N("FK_T", aTable) + " references " + N("T", referenced) + " (ID)" +
                    (item.Variant % 2 ? " on delete cascade" : "");
    }
    if (computed) {
        // Odd variants multiply by 3, even ones by 2; the check bound below is 0 for variants 0
        // and 1 and 1 for variants 2 and 3.
        text += ", CC computed by (ID * " + std::to_string(2 + item.Variant % 2);
        if (Has(kGen, generator)) text += " + gen_id(" + N("G", generator) + ", 0)";
        text += ")";
    }
    if (check) text += ", constraint " + N("CK_T", aTable) + " check (ID >= " + std::to_string(item.Variant / 2) + ")";
    return text + ")";
}

std::string TRelease::Index(int aTable) const {
    const TItem item = Item(kTbl, aTable);
    // An index needs the table and a second item at index 1000 + aTable, drawn at 60 in 100; it
    // goes on the first indexable column, descending for variant 3. An empty result is dropped by
    // Statements.
    if (!item.Present || !Item(kTbl, 1000 + aTable, 60).Present) return {};
    for (const TColumn& c : Columns(aTable))
        if (c.Indexable)
            return std::string("create ") + (item.Variant == 3 ? "descending " : "") + "index " + N("IX_T", aTable) +
                   " on " + N("T", aTable) + " (" + c.Name + ")";
    return {};
}

std::string TRelease::View(int aView) const {
    const TItem item = Item(kViw, aView);
    Rand shape = item.Shape;
    // Over the view before it only where that one exists (it may lack a table to read).
    const bool overView = aView > 0 && shape.Chance(30) && Has(kViw, aView - 1) && !View(aView - 1).empty();
    const int table = Present(kTbl, shape.Below(fTables), fTables);
    const bool withFunction = shape.Chance(25);
    const int function = shape.Below(fFunctions);
    const bool withPlan = shape.Chance(40);
    const std::string limit = std::to_string(item.Variant);
    std::string head = "create view " + N("V", aView) + " (ID, N) as select ";
    if (overView) return head + "ID, N from " + N("V", aView - 1) + " where ID > " + limit;
    // With no table present on this side the view is empty; Statements skips it and callers test
    // View(v).empty() before naming it.
    if (table < 0) return {};
    const std::string t = N("T", table);
    std::string second = "ID";
    std::string where = "ID > " + limit;
    const std::vector<TColumn> columns = Columns(table);
    // The second column is the first real column, replaced by a function call on ID when that
    // function exists on this side.
    if (!columns.empty()) second = columns.front().Name;
    if (withFunction && Has(kFnc, function)) second = N("F", function) + "(ID)";
    // A plan on the table's own index: the view needs the index.
    const std::string index = Index(table);
    // The loop below picks the first indexable column, the same one Index puts IX_T on, so the
    // plan's index serves the new filter.
    std::string plan;
    if (withPlan && !index.empty())
        for (const TColumn& c : columns)
            if (c.Indexable) {
                where = c.Name + " > " + c.Comparable;
                plan = " plan (" + t + " index (" + N("IX_T", table) + "))";
                break;
            }
    return head + "ID, " + second + " from " + t + " where " + where + plan;
}

std::string TRelease::ProcedureHead(int aProc) const {
    const TItem item = Item(kPrc, aProc);
    // Variant 3 adds an optional parameter B, so sides with different variants differ in the
    // procedure's signature.
    return N("P", aProc) + " (A integer" + (item.Variant == 3 ? ", B varchar(10) = null" : "") + ") returns (R integer)";
}

std::string TRelease::ProcedureBody(int aProc) const {
    const TItem item = Item(kPrc, aProc);
    Rand shape = item.Shape;
    std::string body = "declare variable X integer;\nbegin\n  R = " + std::to_string(item.Variant) + ";\n";
    // Reads a table 70 times in 100, otherwise a view if that view is present and non-empty on
    // this side.
    if (shape.Chance(70)) {
        if (const int t = Present(kTbl, shape.Below(fTables), fTables); t >= 0)
            body += "  select count(*) from " + N("T", t) + " where ID > :A into :X;\n  R = R + X;\n";
    } else if (const int v = shape.Below(fViews); Has(kViw, v) && !View(v).empty()) {
        body += "  select count(*) from " + N("V", v) + " into :X;\n  R = R + X;\n";
    }
    const int callee = shape.Below(fProcedures);
    // A procedure never calls itself; the callee exists at least as a stub from the first routine
    // pass.
    if (callee != aProc && shape.Chance(60) && Has(kPrc, callee))
        body += "  for select R from " + N("P", callee) + "(:A) into :X do\n    R = R + X;\n";
    const int generator = shape.Below(fGenerators);
    if (shape.Chance(50) && Has(kGen, generator)) body += "  X = gen_id(" + N("G", generator) + ", 0);\n";
    const int function = shape.Below(fFunctions);
    if (shape.Chance(40) && Has(kFnc, function)) body += "  R = R + " + N("F", function) + "(:A);\n";
    // With no packages the index is 0, and the fPackages > 0 test keeps K0 from being named.
    const int package = shape.Below(fPackages > 0 ? fPackages : 1);
    if (fPackages > 0 && shape.Chance(40) && Has(kPkg, package))
        body += "  R = R + " + N("K", package) + ".KF(:A);\n";
    const int exception = shape.Below(fExceptions);
    if (shape.Chance(50) && Has(kExc, exception)) body += "  if (R < -1000) then exception " + N("E", exception) + ";\n";
    return body + "  suspend;\nend";
}

std::string TRelease::FunctionHead(int aFunc) const {
    const TItem item = Item(kFnc, aFunc);
    return N("F", aFunc) + " (X integer) returns " + (item.Variant == 3 ? "bigint" : "integer");
}

std::string TRelease::FunctionBody(int aFunc) const {
    const TItem item = Item(kFnc, aFunc);
    Rand shape = item.Shape;
    std::string body = "declare variable Y integer;\nbegin\n  Y = X + " + std::to_string(item.Variant) + ";\n";
    if (const int t = Present(kTbl, shape.Below(fTables), fTables); t >= 0 && shape.Chance(70))
        body += "  Y = Y + (select count(*) from " + N("T", t) + ");\n";
    const int callee = shape.Below(fProcedures);
    if (shape.Chance(40) && Has(kPrc, callee)) body += "  select max(R) from " + N("P", callee) + "(:X) into :Y;\n";
    return body + "  return Y;\nend";
}

std::string TRelease::PackageHeader(int aPkg) const {
    const TItem item = Item(kPkg, aPkg);
    // Variant 2 or 3 adds KG; PackageBody tests the same condition, so header and body declare the
    // same routines.
    return "create package " + N("K", aPkg) +
           " as\nbegin\n  procedure KP (A integer) returns (R integer);\n  function KF (X integer) returns integer;\n" +
           (item.Variant >= 2 ? "  function KG returns integer;\n" : "") + "end";
}

std::string TRelease::PackageBody(int aPkg) const {
    const TItem item = Item(kPkg, aPkg);
    Rand shape = item.Shape;
    const int t = Present(kTbl, shape.Below(fTables), fTables);
    std::string body = "create package body " + N("K", aPkg) +
                       " as\nbegin\n  procedure KP (A integer) returns (R integer) as\n  begin\n";
    // KP counts rows of a present table above A, or just echoes A when no table is present.
    body += t >= 0 ? "    select count(*) from " + N("T", t) + " where ID > :A into :R;\n" : "    R = A;\n";
    body += "    suspend;\n  end\n  function KF (X integer) returns integer as\n  begin\n    return X + " +
            std::to_string(item.Variant) + ";\n  end\n";
    if (item.Variant >= 2) {
        const int g = shape.Below(fGenerators);
        body += "  function KG returns integer as\n  begin\n    return " +
                (Has(kGen, g) ? "gen_id(" + N("G", g) + ", 0)" : std::string("0")) + ";\n  end\n";
    }
    return body + "end";
}

std::string TRelease::Trigger(int aTrg) const {
    const TItem item = Item(kTrg, aTrg);
    Rand shape = item.Shape;
    const int table = Present(kTbl, shape.Below(fTables), fTables);
    if (table < 0) return {};
    const int generator = shape.Below(fGenerators);
    const int callee = shape.Below(fProcedures);
    const int exception = shape.Below(fExceptions);
    // The trigger's position is its index; variant 2 makes it inactive and variant 1 fires before
    // update instead of insert.
    std::string text = "create trigger " + N("TR", aTrg) + " for " + N("T", table) +
                       (item.Variant == 2 ? " inactive" : " active") +
                       (item.Variant == 1 ? " before update" : " before insert") + " position " +
                       std::to_string(aTrg) + " as\ndeclare variable X integer;\nbegin\n  X = 0;\n";
    // Fills a null ID from the sequence with step 1.
    if (Has(kGen, generator)) text += "  if (new.ID is null) then new.ID = gen_id(" + N("G", generator) + ", 1);\n";
    if (shape.Chance(50) && Has(kPrc, callee))
        text += "  select first 1 R from " + N("P", callee) + "(new.ID) into :X;\n";
    if (shape.Chance(50) && Has(kExc, exception)) text += "  if (X < 0) then exception " + N("E", exception) + ";\n";
    return text + "end";
}

std::string TRelease::Grant(int aGrant) const {
    const TItem item = Item(kGnt, aGrant, 60);
    if (!item.Present) return {};
    Rand shape = item.Shape;
    // Role, targets and the case are all drawn before the switch, so the case draw keeps a fixed
    // position. Without a present role the grantee is PUBLIC.
    const int role = shape.Below(fRoles);
    const std::string r = Has(kRol, role) ? N("R", role) : std::string("PUBLIC");
    const std::string option = item.Variant == 3 ? " with grant option" : "";
    const int t = shape.Below(fTables), p = shape.Below(fProcedures), f = shape.Below(fFunctions),
              v = shape.Below(fViews), g = shape.Below(fGenerators), e = shape.Below(fExceptions),
              k = shape.Below(fPackages > 0 ? fPackages : 1), tr = shape.Below(fTriggers);
    switch (shape.Below(12)) {
        case 0: return Has(kTbl, t) ? "grant select on " + N("T", t) + " to " + r + option : "";
        case 1: return Has(kTbl, t) ? "grant select, insert on " + N("T", t) + " to PUBLIC" : "";
        case 2: {
            if (!Has(kTbl, t)) return {};
            const std::vector<TColumn> columns = Columns(t);
            return columns.empty() ? "" : "grant update (" + columns.front().Name + ") on " + N("T", t) + " to " + r;
        }
        case 3: return Has(kPrc, p) ? "grant execute on procedure " + N("P", p) + " to " + r + option : "";
        case 4: return Has(kFnc, f) ? "grant execute on function " + N("F", f) + " to " + r : "";
        case 5: return fPackages > 0 && Has(kPkg, k) ? "grant execute on package " + N("K", k) + " to " + r : "";
        case 6: return Has(kGen, g) ? "grant usage on sequence " + N("G", g) + " to " + r : "";
        case 7: return Has(kExc, e) ? "grant usage on exception " + N("E", e) + " to " + r : "";
        case 8:
            // This case grants the role itself to USER_A, with admin option for variant 3.
            return Has(kRol, role) ? "grant " + N("R", role) + " to USER_A" + (item.Variant == 3 ? " with admin option" : "")
                                   : "";
        case 9: return Has(kViw, v) && !View(v).empty() ? "grant select on " + N("V", v) + " to " + r + option : "";
        case 10:
            return Has(kTbl, t) && Has(kPrc, p) ? "grant select on " + N("T", t) + " to procedure " + N("P", p) : "";
        // A trigger grant also needs the trigger to have text, since Trigger is empty when no
        // table is present on this side.
        default:
            return Has(kTbl, t) && Has(kTrg, tr) && !Trigger(tr).empty()
                       ? "grant insert on " + N("T", t) + " to trigger " + N("TR", tr)
                       : "";
    }
}

std::vector<std::string> TRelease::Statements() {
    std::vector<std::string> out;
    // An empty string from a builder means the object is not on this side and is dropped here.
    auto add = [&out](const std::string& aStatement) {
        if (!aStatement.empty()) out.push_back(aStatement);
    };
    auto comment = [&](int aIndex, const std::string& aOn) {
        // Comments use item offsets 0, 100 and 200 for tables, views and procedures, so their
        // draws never share an index.
        const TItem c = Item(kCmt, aIndex, 30);
        if (c.Present) add("comment on " + aOn + " is 'note " + std::to_string(c.Variant) + "'");
    };
    for (int i = 0; i < fDomains; ++i)
        if (Has(kDom, i)) add(Domain(i));
    for (int i = 0; i < fGenerators; ++i)
        if (Has(kGen, i)) add("create sequence " + N("G", i));
    for (int i = 0; i < fExceptions; ++i)
        if (const TItem e = Item(kExc, i); e.Present)
            add("create exception " + N("E", i) + " 'message " + std::to_string(e.Variant) + "'");
    for (int i = 0; i < fTables; ++i)
        if (Has(kTbl, i)) {
            add(Table(i));
            comment(i, "table " + N("T", i));
        }
    // Index returns empty for absent tables, so this loop needs no presence test.
    for (int i = 0; i < fTables; ++i) add(Index(i));
    // Routines first with empty bodies, so that they may call each other in any order.
    for (int i = 0; i < fProcedures; ++i)
        if (Has(kPrc, i)) add("create procedure " + ProcedureHead(i) + " as begin suspend; end");
    for (int i = 0; i < fFunctions; ++i)
        if (Has(kFnc, i)) add("create function " + FunctionHead(i) + " as begin return null; end");
    for (int i = 0; i < fPackages; ++i)
        if (Has(kPkg, i)) add(PackageHeader(i));
    // Views come after indexes and routine stubs because a view may name an index in its plan and
    // call a function.
    for (int i = 0; i < fViews; ++i)
        if (Has(kViw, i)) {
            const std::string view = View(i);
            add(view);
            if (!view.empty()) comment(100 + i, "view " + N("V", i));
        }
    for (int i = 0; i < fProcedures; ++i)
        if (Has(kPrc, i)) {
            // The ALTER replaces the stub body; all procedures, functions and package headers
            // already exist, so calls between them resolve.
            add("alter procedure " + ProcedureHead(i) + " as\n" + ProcedureBody(i));
            comment(200 + i, "procedure " + N("P", i));
        }
    for (int i = 0; i < fFunctions; ++i)
        if (Has(kFnc, i)) add("alter function " + FunctionHead(i) + " as\n" + FunctionBody(i));
    for (int i = 0; i < fPackages; ++i)
        if (Has(kPkg, i)) add(PackageBody(i));
    for (int i = 0; i < fTriggers; ++i)
        if (Has(kTrg, i)) add(Trigger(i));
    // Index 99 keeps the database trigger's item apart from the table triggers, whose indices stay
    // below 4.
    if (fDatabaseTrigger && Has(kTrg, 99)) {
        const TItem t = Item(kTrg, 99);
        const int e = Present(kExc, 0, fExceptions);
        add("create trigger TR_DB active on connect position 0 as\nbegin\n" +
            (t.Variant % 2 && e >= 0 ? "  if (current_user = 'NOBODY') then exception " + N("E", e) + ";\n" : std::string()) +
            "end");
    }
    // Roles are created just before the grants that name them.
    for (int i = 0; i < fRoles; ++i)
        if (Has(kRol, i)) add("create role " + N("R", i));
    for (int i = 0; i < fGrants; ++i) add(Grant(i));
    return out;
}

}  // namespace

std::vector<std::string> RandomReleaseStatements(unsigned aSeed, int aSide) { return TRelease(aSeed, aSide).Statements(); }

std::string RandomReleaseScript(unsigned aSeed, int aSide) {
    // SET TERM ^ is needed because PSQL bodies contain semicolons; each statement is followed by
    // its own commit.
    std::string script = "set term ^ ;\n";
    for (const std::string& statement : RandomReleaseStatements(aSeed, aSide)) script += statement + "^\ncommit^\n";
    return script + "set term ; ^\n";
}

bool LoadRandomRelease(const ScratchDatabase& aDb, unsigned aSeed, int aSide, std::string& aOutput) {
    const std::string file = UniqueScratchPath("random-release") + ".sql";
    {
        // The stream lives in its own scope so the script is flushed and closed before isql reads
        // the file.
        std::ofstream out(file, std::ios::binary);
        out << RandomReleaseScript(aSeed, aSide);
    }
    const bool loaded = RunIsqlScript(aDb, file, "", aOutput);
    // The file is removed whether or not the load succeeded; the empty character set leaves isql's
    // default in place.
    std::filesystem::remove(file);
    return loaded;
}

}  // namespace velmora::test
