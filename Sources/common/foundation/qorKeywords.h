// Firebird keywords per server version and the rule for double-quoting identifiers in
// generated SQL. Stateless: every table is constant.
#pragma once

#include "qorTypes.h"

#include <bitset>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

// Symbol code of an ordinary identifier ("<Ident>" of the tokenizer).
inline constexpr int IBIdentSymbol = 1;
// Keywords take the symbol codes from here on; codes below are the tokenizer's fixed symbols.
inline constexpr int IBFirstKeywordSymbol = 30;

// One entry of the keyword table. Synonyms (INT and INTEGER, CHARACTER and CHAR, DEC and DECIMAL,
// ASCENDING and ASC, DESCENDING and DESC) share one symbol code.
struct TIBKeyword {
    std::string_view Word;
    int Symbol;
};

// The 193 Firebird keywords in alphabetical order with their symbol codes.
std::span<const TIBKeyword> IBKeywords();
// The highest symbol code a keyword carries; a parser's own further symbols follow it.
int IBLastKeywordSymbol();

// Symbol codes (bit n for code n) of the keywords that a server version recognises when a
// script is read. InterBase 2020 recognises every keyword here.
using TIBSymbolMask = std::bitset<256>;
const TIBSymbolMask& IBParserKeywordMask(TIBSQLServerVersionType aVersion);

// The word's keyword symbol, or IBIdentSymbol when the word (compared upper-cased) is no keyword
// in that version. For InterBase 2020 the narrower set used for quoting applies.
int IBKeywordSymbol(std::string_view aWord, TIBSQLServerVersionType aVersion);

// True when aWord (upper-case) is one of the version's further reserved words, those that are
// not in the keyword table but may not stand unquoted as a name.
bool IBIsFurtherReservedWord(std::string_view aWord, TIBSQLServerVersionType aVersion);
// All further reserved words of a version, sorted.
std::vector<std::string> IBFurtherReservedWords(TIBSQLServerVersionType aVersion);

// True when the name must be double-quoted in SQL dialect 3: it is not a plain upper-case name
// (A-Z first, then A-Z, 0-9, "$", "_"), or the version reserves it. False for an empty name.
bool IBIdentNeedsQuotes(std::string_view aIdent, TIBSQLServerVersionType aVersion);

// aIdent enclosed in double quotes, each embedded double quote doubled.
std::string IBDoubleQuoted(std::string_view aIdent);

// A name as the catalogue has it: the double quotes of a quoted name removed and inner pairs undone
// (statements carry names quoted for their dialect).
std::string CatalogueName(const std::string& aName);

// The identifier as generated SQL of that dialect writes it. For Firebird: in SQL dialect 3 a
// name that needs quotes is double-quoted (embedded double quotes doubled); dialects 1 and 2
// know no quoted names, so the name is left as it is. Other database types are not generated
// by this engine and get the name unchanged.
std::string QuoteIdentByDialect(std::string_view aIdent, TDatabaseType aDatabaseType,
                                TIBSQLServerVersionType aVersion, int aSQLDialect);

}  // namespace qor
