/*
 * Splits the text of a resource script into tokens, replacing macros and taking in quoted includes
 * on the way. Tokenizer::run walks one text, gives lines that start with '#' to directive and all
 * else to token, which chooses a reader by the first character. An include calls run again on the
 * same tokens and macros, so its definitions hold for the text after it. On an error, fail stores
 * the message and returns false, and each caller hands that up, so reading stops at the first one.
 */
#include "platform/sdl/resource_script_tokens.h"

#include <cctype>
#include <charconv>

namespace {

// The script itself is at depth 0, so eight includes can be open inside one another. A file that
// includes itself ends with an error here and not in endless recursion.
constexpr int kMaxIncludeDepth = 8;
// A chain of 16 macros, each naming the next, still expands; a 17th is refused.
constexpr int kMaxExpansionDepth = 16;

bool is_identifier_start(char c)
{
    // The cast matters where char is signed: bytes above 127 would be negative, and std::isalpha
    // is undefined for those.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool is_identifier_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

class Tokenizer {
public:
    explicit Tokenizer(const IncludeFiles& includes) : includes_(includes) {}

    bool run(std::string_view text, std::string_view file_name, int depth)
    {
        Source source{text, std::string(file_name), 0, 1};
        // Stays true across blanks and comments and turns false at the first token, so an indented
        // '#' still starts a directive. After a token, '#' goes to token and is refused.
        bool at_line_start = true;
        while (source.position < source.text.size()) {
            const char c = source.text[source.position];
            if (c == '\n') {
                ++source.line;
                ++source.position;
                at_line_start = true;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                // A carriage return counts as a blank, so CRLF line ends need no case of their
                // own.
                ++source.position;
            } else if (starts_with(source, "//")) {
                skip_to_line_end(source);
            } else if (starts_with(source, "/*")) {
                if (!skip_block_comment(source)) {
                    return fail(source, "unterminated comment");
                }
            } else if (c == '#' && at_line_start) {
                if (!directive(source, depth)) {
                    return false;
                }
            } else {
                at_line_start = false;
                if (!token(source, tokens_, 0)) {
                    return false;
                }
            }
        }
        return true;
    }

    // Moves the tokens and the message out, so it is for one call after run has finished.
    TokenList result() { return {std::move(tokens_), std::move(error_)}; }

private:
    struct Source {
        std::string_view text;
        std::string file;
        size_t position;
        int line;
    };

    static bool starts_with(const Source& source, std::string_view prefix)
    {
        // substr shortens itself at the end of the text, so a single '/' as the last character
        // compares unequal and nothing is read beyond it.
        return source.text.substr(source.position, prefix.size()) == prefix;
    }

    static void skip_to_line_end(Source& source)
    {
        // Stops in front of the newline, which run must still see to count the line and allow a
        // directive again.
        while (source.position < source.text.size() && source.text[source.position] != '\n') {
            ++source.position;
        }
    }

    static bool skip_block_comment(Source& source)
    {
        const size_t end = source.text.find("*/", source.position + 2);
        if (end == std::string_view::npos) {
            return false;
        }
        // Newlines inside the comment are skipped with it, so they are counted here; otherwise
        // later tokens would carry line numbers that are too low.
        for (size_t i = source.position; i < end; ++i) {
            source.line += source.text[i] == '\n';
        }
        source.position = end + 2;
        return true;
    }

    bool fail(const Source& source, const std::string& message)
    {
        error_ = source.file + ":" + std::to_string(source.line) + ": " + message;
        return false;
    }

    // The rest of a directive line, without its comment.
    static std::string_view directive_rest(Source& source)
    {
        const size_t start = source.position;
        skip_to_line_end(source);
        std::string_view rest = source.text.substr(start, source.position - start);
        const size_t comment = rest.find("//");
        if (comment != std::string_view::npos) {
            rest = rest.substr(0, comment);
        }
        // Trimming the end lets include test the last character for its closing quote. Trimming
        // the front makes "#  define" read like "#define".
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) {
            rest.remove_suffix(1);
        }
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) {
            rest.remove_prefix(1);
        }
        return rest;
    }

    bool directive(Source& source, int depth)
    {
        ++source.position;  // '#'
        const int line = source.line;
        // Moves source to the end of the line, so run carries on behind the directive once it is
        // handled.
        std::string_view rest = directive_rest(source);
        size_t name_end = 0;
        while (name_end < rest.size() && is_identifier_char(rest[name_end])) {
            ++name_end;
        }
        const std::string_view name = rest.substr(0, name_end);
        std::string_view argument = rest.substr(name_end);
        while (!argument.empty() && std::isspace(static_cast<unsigned char>(argument.front()))) {
            argument.remove_prefix(1);
        }
        Source at_line = source;
        at_line.line = line;
        if (name == "include") {
            return include(at_line, argument, depth);
        }
        if (name == "define") {
            return define(at_line, argument);
        }
        // This also refuses conditionals such as #ifdef. Passing over them would take in the text
        // of all their branches.
        return fail(at_line, "unsupported directive #" + std::string(name));
    }

    bool include(const Source& source, std::string_view argument, int depth)
    {
        // Headers in angle brackets are skipped without an error. The names they would define stay
        // identifiers, which the parser looks up in its NameTable.
        if (argument.size() >= 2 && argument.front() == '<' && argument.back() == '>') {
            return true;
        }
        if (argument.size() < 2 || argument.front() != '"' || argument.back() != '"') {
            return fail(source, "malformed #include");
        }
        const std::string_view name = argument.substr(1, argument.size() - 2);
        // Looked up by the name exactly as the script writes it; nothing is opened on disk here.
        const auto found = includes_.find(name);
        if (found == includes_.end()) {
            return fail(source, "cannot include \"" + std::string(name) + "\"");
        }
        if (depth >= kMaxIncludeDepth) {
            return fail(source, "#include nested too deeply");
        }
        return run(found->second, name, depth + 1);
    }

    bool define(const Source& source, std::string_view argument)
    {
        size_t name_end = 0;
        while (name_end < argument.size() && is_identifier_char(argument[name_end])) {
            ++name_end;
        }
        // The test for an empty name comes first and keeps front from being called on an empty
        // argument.
        if (name_end == 0 || !is_identifier_start(argument.front())) {
            return fail(source, "malformed #define");
        }
        // Only a parenthesis directly behind the name means parameters. "#define A (1|2)" has a
        // blank there and is an ordinary macro.
        if (name_end < argument.size() && argument[name_end] == '(') {
            return fail(source, "macros with parameters are not supported");
        }
        Source body{argument.substr(name_end), source.file, 0, source.line};
        std::vector<Token> replacement;
        // Macros known by now are expanded while the body is stored: after "#define A 1" and
        // "#define B A", B holds 1 and keeps it if A is defined anew. A name not yet defined stays
        // an identifier and is tried again where the macro is used.
        while (body.position < body.text.size()) {
            if (std::isspace(static_cast<unsigned char>(body.text[body.position]))) {
                ++body.position;
            } else if (starts_with(body, "/*")) {
                if (!skip_block_comment(body)) {
                    return fail(body, "unterminated comment");
                }
            } else if (!token(body, replacement, 0)) {
                return false;
            }
        }
        // A second definition replaces the first without an error. An empty body is allowed and
        // makes the name vanish wherever it is used.
        macros_[std::string(argument.substr(0, name_end))] = std::move(replacement);
        return true;
    }

    // Reads one token at the position, which must be inside the text and not on a blank. A macro
    // can add several tokens to out or none. The same method serves the script, with tokens_ as
    // out, and macro bodies.
    bool token(Source& source, std::vector<Token>& out, int expansion_depth)
    {
        const char c = source.text[source.position];
        if (c == '"') {
            return string_token(source, out);
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            return number_token(source, out);
        }
        if (is_identifier_start(c)) {
            const size_t start = source.position;
            while (source.position < source.text.size() && is_identifier_char(source.text[source.position])) {
                ++source.position;
            }
            std::string name(source.text.substr(start, source.position - start));
            const auto macro = macros_.find(name);
            // An unknown name is no error here, as it may be a keyword, a resource name or a
            // constant that the parser knows.
            if (macro == macros_.end()) {
                out.push_back({TokenKind::identifier, std::move(name), 0, source.file, source.line});
                return true;
            }
            if (expansion_depth >= kMaxExpansionDepth) {
                return fail(source, "macro " + name + " expands into itself");
            }
            // Expanding changes nothing in macros_, so the iterator and the text views taken from
            // it stay valid through the recursion.
            for (const Token& replacement : macro->second) {
                // Reached by names that became macros after this one was stored, and by a macro
                // naming itself: "#define A A" goes round here until the depth limit stops it.
                if (replacement.kind == TokenKind::identifier && macros_.count(replacement.text) != 0) {
                    Source inner{replacement.text, source.file, 0, source.line};
                    if (!token(inner, out, expansion_depth + 1)) {
                        return false;
                    }
                } else {
                    Token copy = replacement;
                    // The copy takes the place where the macro is used, so a parser error points
                    // there and not at the #define.
                    copy.file = source.file;
                    copy.line = source.line;
                    out.push_back(std::move(copy));
                }
            }
            return true;
        }
        if (std::string_view(",|-(){}").find(c) != std::string_view::npos) {
            out.push_back({TokenKind::punctuation, std::string(1, c), 0, source.file, source.line});
            ++source.position;
            return true;
        }
        return fail(source, std::string("unexpected character '") + c + "'");
    }

    bool string_token(Source& source, std::vector<Token>& out)
    {
        const int line = source.line;
        std::string text;
        ++source.position;
        while (true) {
            if (source.position >= source.text.size() || source.text[source.position] == '\n') {
                return fail(source, "unterminated string");
            }
            const char c = source.text[source.position++];
            if (c == '"') {
                // A doubled quote does not end the string: "say ""hi""" gives the text say "hi".
                if (source.position < source.text.size() && source.text[source.position] == '"') {
                    text += '"';  // "" stands for one quote
                    ++source.position;
                    continue;
                }
                break;
            }
            if (c == '\\' && source.position < source.text.size()) {
                const char escaped = source.text[source.position++];
                // Apart from n and t, the character behind the backslash stands for itself, so two
                // backslashes give one.
                text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                continue;
            }
            text += c;
        }
        out.push_back({TokenKind::string, std::move(text), 0, source.file, line});
        return true;
    }

    bool number_token(Source& source, std::vector<Token>& out)
    {
        const size_t start = source.position;
        // Letters are taken along, so "12ab" is refused as one bad number and does not fall apart
        // into 12 and ab.
        while (source.position < source.text.size() && is_identifier_char(source.text[source.position])) {
            ++source.position;
        }
        std::string_view digits = source.text.substr(start, source.position - start);
        // Removes C suffixes such as the L in "0x10L", which from_chars would stop at.
        while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' || digits.back() == 'U' ||
                                   digits.back() == 'u')) {
            digits.remove_suffix(1);
        }
        int base = 10;
        // With nothing behind it, "0x" stays decimal and fails at the x. A leading 0 does not mean
        // octal: "010" is 10.
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            digits.remove_prefix(2);
        }
        uint64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
        // All digits must be used up and the value must fit 32 bits: 0xFFFFFFFF passes and stays
        // positive in the token, 0x100000000 is refused.
        if (error != std::errc() || end != digits.data() + digits.size() || value > 0xFFFFFFFFu) {
            return fail(source, "bad number " + std::string(source.text.substr(start, source.position - start)));
        }
        out.push_back({TokenKind::number, std::string(source.text.substr(start, source.position - start)),
                       static_cast<int64_t>(value), source.file, source.line});
        return true;
    }

    const IncludeFiles& includes_;
    // The stored tokens of each macro by name, shared by all included files.
    std::map<std::string, std::vector<Token>, std::less<>> macros_;
    std::vector<Token> tokens_;
    std::string error_;
};

}  // namespace

TokenList tokenize_resource_script(std::string_view text, std::string_view file_name, const IncludeFiles& includes)
{
    Tokenizer tokenizer(includes);
    if (!tokenizer.run(text, file_name, 0)) {
        TokenList failed = tokenizer.result();
        // Drops what was read before the error, so a failed result holds the message alone.
        failed.tokens.clear();
        return failed;
    }
    return tokenizer.result();
}
