/*
 * Rewrites the programs' Access-style SQL into a statement SQLite accepts, plus the list of
 * parameter names to bind. translateSql cuts the text into tokens, drops a closing ';', decides on
 * the row order and then writes the tokens out again with the few changes the dialect needs.
 * Working on tokens keeps string literals untouched: a ':' or '[' inside quotes is never taken for
 * a parameter or a name. What cannot be translated is refused with DbError.
 */
#include "plat/db/Sql.h"

#include "Internal.h"

#include <plat/Text.h>
#include <plat/db/Error.h>

#include <fmt/format.h>

#include <cctype>

namespace plat::db {
namespace {

// Word covers keywords, bare names and numbers alike. Quoted text has already been through
// quoteIdentifier and is written out as it stands; Param holds the name without its colon.
enum class Kind { Space, Word, String, Quoted, Param, Punct };

struct Token {
    Kind kind;
    std::string text;
};

bool isWordChar(char c)
{
    // Bytes from 0x80 up count as word characters, so a UTF-8 name stays in one piece. The cast is
    // needed because isalnum is undefined for negative char values.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

// Splits the statement into tokens. Bracketed names come out as quoted identifiers.
std::vector<Token> tokenize(const std::string& s)
{
    std::vector<Token> out;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < n && std::isspace(static_cast<unsigned char>(s[j])))
                ++j;
            // A run of blanks, tabs or line breaks shrinks to one blank, so a statement of several
            // lines comes out as one.
            out.push_back({Kind::Space, " "});
            i = j;
        } else if (c == '\'') {
            std::string lit = "'";
            size_t j = i + 1;
            for (;;) {
                if (j >= n)
                    throw DbError("Unterminated string in SQL statement");
                if (s[j] == '\'') {
                    // A doubled quote is part of the literal and both characters are kept: 'it''s'
                    // stays one token, written out exactly as it came in.
                    if (j + 1 < n && s[j + 1] == '\'') {
                        lit += "''";
                        j += 2;
                        continue;
                    }
                    break;
                }
                lit += s[j++];
            }
            lit += '\'';
            out.push_back({Kind::String, lit});
            i = j + 1;
        } else if (c == '[') {
            const size_t close = s.find(']', i + 1);
            if (close == std::string::npos)
                throw DbError("Unterminated [name] in SQL statement");
            // Blanks just inside the brackets are dropped, so [MetaBase ] becomes "MetaBase".
            // Blanks within the name remain, and quoteIdentifier then refuses it, as it does an
            // empty name.
            const std::string name(plat::trimmed(std::string_view(s).substr(i + 1, close - i - 1), " \t"));
            out.push_back({Kind::Quoted, quoteIdentifier(name)});
            i = close + 1;
        } else if (c == '"' || c == '`') {
            const size_t close = s.find(c, i + 1);
            if (close == std::string::npos)
                throw DbError("Unterminated quoted name in SQL statement");
            out.push_back({Kind::Quoted, quoteIdentifier(s.substr(i + 1, close - i - 1))});
            i = close + 1;
        } else if (c == ':' && i + 1 < n && isWordChar(s[i + 1])) {
            // Reached only when a word character follows the colon; a lone ':' falls through to
            // Punct.
            size_t j = i + 1;
            while (j < n && isWordChar(s[j]))
                ++j;
            out.push_back({Kind::Param, s.substr(i + 1, j - i - 1)});
            i = j;
        } else if (c == '?') {
            // The numbered ?n marks in the result are written by translateSql itself. A '?' inside
            // a string literal does not get here.
            throw DbError("Unnamed parameters are not supported: use :Name");
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            throw DbError("Comments are not allowed in SQL statements");
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            throw DbError("Comments are not allowed in SQL statements");
        } else if (isWordChar(c)) {
            size_t j = i;
            // A dot joins the word only if the word began with a digit: 1.5 is one token, while
            // T.Name gives T, a dot and Name.
            while (j < n && (isWordChar(s[j]) || (s[j] == '.' && std::isdigit(static_cast<unsigned char>(s[i])))))
                ++j;
            out.push_back({Kind::Word, s.substr(i, j - i)});
            i = j;
        } else {
            // two-character operators stay together
            if (i + 1 < n) {
                const std::string two = s.substr(i, 2);
                if (two == "<=" || two == ">=" || two == "<>" || two == "!=" || two == "==" || two == "||") {
                    out.push_back({Kind::Punct, two});
                    i += 2;
                    continue;
                }
            }
            out.push_back({Kind::Punct, std::string(1, c)});
            ++i;
        }
    }
    return out;
}

bool isWord(const Token& t, const char* w)
{
    // The kind is tested first, so a quoted [SELECT] or a literal 'SELECT' does not pass for the
    // keyword.
    return t.kind == Kind::Word && plat::sameText(t.text, w);
}

// Index of the next token that is not a blank, from i on (tokens.size() when none).
size_t skipSpace(const std::vector<Token>& t, size_t i)
{
    while (i < t.size() && t[i].kind == Kind::Space)
        ++i;
    return i;
}

// Appends " ORDER BY rowid" to a plain one-table SELECT that has no order of its own, so that rows
// come in the order they were stored.
bool wantsStoredOrder(const std::vector<Token>& t)
{
    // Only the decision is made here; translateSql adds the text. An empty statement, or one that
    // does not begin with SELECT, gives false.
    const size_t first = skipSpace(t, 0);
    if (first >= t.size() || !isWord(t[first], "SELECT"))
        return false;
    int depth = 0;
    int froms = 0;
    size_t fromAt = 0;
    for (size_t i = first; i < t.size(); ++i) {
        const Token& k = t[i];
        if (k.kind == Kind::Punct && k.text == "(") {
            ++depth;
            continue;
        }
        if (k.kind == Kind::Punct && k.text == ")") {
            --depth;
            continue;
        }
        // Function arguments such as those of StrComp(...) are skipped, so words in them cannot
        // stop the ordering; only a SELECT in there does.
        if (depth != 0) {
            if (isWord(k, "SELECT"))
                return false; // a sub-select: leave the statement alone
            continue;
        }
        if (k.kind != Kind::Word)
            continue;
        // These words bring their own order, or rows that no longer stand for one stored row each,
        // where rowid would not fit. The test goes by the bare word, so an unbracketed column
        // called Count turns the ordering off as well.
        static const char* const kStoppers[] = {"ORDER", "GROUP",  "UNION",     "LIMIT",  "DISTINCT",
                                                "JOIN",  "HAVING", "COUNT",     "SUM",    "MIN",
                                                "MAX",   "AVG",    "INTERSECT", "EXCEPT", "TOP"};
        for (const char* w : kStoppers)
            if (plat::sameText(k.text, w))
                return false;
        if (plat::sameText(k.text, "FROM")) {
            ++froms;
            fromAt = i;
        }
    }
    if (froms != 1)
        return false;
    // exactly one table after FROM: no ',' before WHERE or the end
    for (size_t i = fromAt + 1; i < t.size(); ++i) {
        // The scan starts after FROM, so commas of the select list do not count, and it ends at
        // WHERE, so those of an In (1, 2) do not either.
        if (t[i].kind == Kind::Word && plat::sameText(t[i].text, "WHERE"))
            break;
        if (t[i].kind == Kind::Punct && t[i].text == ",")
            return false;
    }
    return true;
}

} // namespace

// Throws DbError for what it refuses. In the result, params[n - 1] names the value to bind at ?n.
TranslatedSql translateSql(const std::string& sql)
{
    std::vector<Token> t = tokenize(sql);

    // One statement only: a ';' may end the text, nothing may follow it.
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind == Kind::Punct && t[i].text == ";") {
            if (skipSpace(t, i + 1) != t.size())
                throw DbError("Only one SQL statement may be run at a time");
            // The ';' goes together with the blanks behind it, as ORDER BY may still have to be
            // added at the end.
            t.erase(t.begin() + static_cast<long>(i), t.end());
            break;
        }
    }

    const size_t first = skipSpace(t, 0);
    // Settled once before the loop, so that names in the parentheses of other statements, such as
    // an Insert, get no COLLATE.
    const bool createIndex = [&] {
        if (first >= t.size() || !isWord(t[first], "CREATE"))
            return false;
        size_t j = skipSpace(t, first + 1);
        if (j < t.size() && isWord(t[j], "UNIQUE"))
            j = skipSpace(t, j + 1);
        return j < t.size() && isWord(t[j], "INDEX");
    }();

    TranslatedSql out;
    bool storedOrder = wantsStoredOrder(t);
    int depth = 0;
    bool inIndexColumns = false;
    for (size_t i = 0; i < t.size(); ++i) {
        Token& k = t[i];
        // Delete * From  ->  DELETE FROM
        if (isWord(k, "DELETE")) {
            const size_t star = skipSpace(t, i + 1);
            if (star < t.size() && t[star].kind == Kind::Punct && t[star].text == "*") {
                const size_t from = skipSpace(t, star + 1);
                if (from < t.size() && isWord(t[from], "FROM")) {
                    out.text += "DELETE FROM";
                    // Moves on to the FROM token; the loop's ++i then steps past it. Without the
                    // star, DELETE is copied like any other word.
                    i = from;
                    continue;
                }
            }
        }
        if (createIndex) {
            // WITH PRIMARY: the index stands as the table's key; here it is a unique index.
            if (isWord(k, "WITH")) {
                const size_t p = skipSpace(t, i + 1);
                if (p < t.size() && isWord(t[p], "PRIMARY")) {
                    // Nothing is written for the two words. The index is unique because the
                    // statement itself says UNIQUE.
                    i = p;
                    continue;
                }
            }
            if (k.kind == Kind::Punct && k.text == "(") {
                // Names at depth 1 are the indexed columns; the index and table names stand before
                // the parenthesis and are copied unchanged.
                ++depth;
                if (depth == 1)
                    inIndexColumns = true;
            } else if (k.kind == Kind::Punct && k.text == ")") {
                --depth;
                if (depth == 0)
                    inIndexColumns = false;
            } else if (inIndexColumns && depth == 1 && (k.kind == Kind::Word || k.kind == Kind::Quoted) &&
                       !isWord(k, "ASC") && !isWord(k, "DESC")) {
                // The collation has to stand before ASC or DESC: Module_Name DESC becomes
                // "Module_Name" COLLATE NOCASE DESC. With it a unique index treats IF-MIB and
                // if-mib as the same key.
                out.text += k.kind == Kind::Word ? quoteIdentifier(k.text) : k.text;
                out.text += " COLLATE NOCASE";
                continue;
            }
        }
        switch (k.kind) {
        case Kind::Param:
            // Pushed first, so the new size is the number: the first parameter is ?1. A name used
            // twice takes two places; :a, :b, :a gives ?1, ?2, ?3 and the params a, b, a.
            out.params.push_back(k.text);
            out.text += fmt::format("?{}", out.params.size());
            break;
        default: out.text += k.text; break;
        }
    }
    // Trailing blanks go, so that exactly one stands before ORDER BY.
    out.text.resize(plat::trimmedRight(out.text, " ").size());
    if (storedOrder)
        out.text += " ORDER BY rowid";
    return out;
}

} // namespace plat::db
