/*
 * Builds dialog templates from a resource script by recursive descent. parse_resource_script has
 * the text tokenized, then a Parser walks the tokens once from front to back: resources reads one
 * resource after another, dialog and control read their fields in script order, and expression and
 * term work out the numbers. The next token is enough to decide each step, so the parser never
 * goes back. The first error is thrown from wherever it is found and becomes the error text of the
 * result, which then holds no dialogs.
 */
#include "platform/sdl/resource_script.h"

#include <stdexcept>

namespace {

// A type of its own, so that the catch in parse_resource_script takes syntax errors and lets
// others, such as std::bad_alloc, pass through.
struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Refers to the tokens, the file name and the names without copying them, so all three must
// outlive it. The position is not reset, so one Parser serves for one pass.
class Parser {
public:
    Parser(const std::vector<Token>& tokens, std::string_view file_name, const NameTable& names)
        : tokens_(tokens), file_name_(file_name), names_(names)
    {
    }

    std::vector<DialogTemplate> resources()
    {
        std::vector<DialogTemplate> dialogs;
        while (!at_end()) {
            const Token name = next("a resource name");
            if (name.kind != TokenKind::identifier && name.kind != TokenKind::number) {
                fail(name, "expected a resource name, found " + describe(name));
            }
            const Token type = next("a resource type");
            if (is_word(type, "DIALOGEX")) {
                dialogs.push_back(dialog(name));
            } else if (is_word(type, "ICON") || is_word(type, "CURSOR") || is_word(type, "BITMAP")) {
                // These resources are checked for their form and then dropped; they leave nothing
                // in the result.
                expect_kind(TokenKind::string, "a file name");
            } else {
                fail(type, "unsupported resource type " + describe(type));
            }
        }
        return dialogs;
    }

private:
    DialogTemplate dialog(const Token& name)
    {
        DialogTemplate dialog;
        // The tokenizer has already replaced the script's own macros: after "#define MAIN 101",
        // the line "MAIN DIALOGEX" arrives as the number 101. A word still left here is a known
        // constant or else the resource's real name, and then the id stays -1.
        if (name.kind == TokenKind::number) {
            dialog.id = static_cast<int>(name.value);
        } else if (const auto found = names_.find(name.text); found != names_.end()) {
            dialog.id = static_cast<int>(found->second);
        } else {
            dialog.name = name.text;
        }
        dialog.x = static_cast<int>(expression());
        expect(",");
        dialog.y = static_cast<int>(expression());
        expect(",");
        dialog.width = static_cast<int>(expression());
        expect(",");
        dialog.height = static_cast<int>(expression());
        // The value is read to get past it and is not kept.
        if (accept(",")) {
            expression();  // help id
        }
        // Options may come in any order, and a repeated one replaces the earlier value. If the
        // tokens run out, accept_block_start says no and next throws, so the loop cannot go on
        // forever.
        while (!accept_block_start()) {
            const Token option = next("a dialog option or BEGIN");
            if (is_word(option, "STYLE")) {
                dialog.style = static_cast<DWORD>(expression());
            } else if (is_word(option, "EXSTYLE")) {
                dialog.ex_style = static_cast<DWORD>(expression());
            } else if (is_word(option, "CAPTION")) {
                dialog.caption = expect_kind(TokenKind::string, "the caption text").text;
            } else if (is_word(option, "FONT")) {
                dialog.font_points = static_cast<int>(expression());
                expect(",");
                dialog.font_face = expect_kind(TokenKind::string, "the font name").text;
                // The count is tested before accept, so a fourth comma is not consumed and is then
                // refused as a dialog option.
                for (int extra = 0; extra < 3 && accept(","); ++extra) {
                    expression();  // weight, italic, character set
                }
            } else {
                fail(option, "unsupported dialog option " + describe(option));
            }
        }
        while (!accept_block_end()) {
            const Token statement = next("CONTROL or END");
            if (!is_word(statement, "CONTROL")) {
                fail(statement, "unsupported control statement " + describe(statement));
            }
            dialog.controls.push_back(control());
        }
        return dialog;
    }

    // Reads what follows the word CONTROL. The order of the fields is fixed and the first eight
    // are required; the extended style and help id may be missing, but a help id needs the
    // extended style before it.
    ControlTemplate control()
    {
        ControlTemplate control;
        control.text = expect_kind(TokenKind::string, "the control text").text;
        expect(",");
        control.id = static_cast<int>(expression());
        expect(",");
        control.window_class = expect_kind(TokenKind::string, "the control class").text;
        expect(",");
        control.style = static_cast<DWORD>(expression());
        expect(",");
        control.x = static_cast<int>(expression());
        expect(",");
        control.y = static_cast<int>(expression());
        expect(",");
        control.width = static_cast<int>(expression());
        expect(",");
        control.height = static_cast<int>(expression());
        if (accept(",")) {
            control.ex_style = static_cast<DWORD>(expression());
            if (accept(",")) {
                expression();  // help id
            }
        }
        return control;
    }

    // Values joined by '|', each a number, a known name, a negated value or
    // a parenthesised expression.
    int64_t expression()
    {
        // For example, "0x10 | 4 | 1" gives 0x15. Any other operator ends the expression and is
        // left for the caller: in "5 - 3" the minus stands where a comma or the like is expected
        // and is refused there.
        int64_t value = term();
        while (accept("|")) {
            value |= term();
        }
        return value;
    }

    // 64 bits hold both negative values and the full unsigned 32-bit range a number token can
    // have. The callers narrow the result to int or DWORD.
    int64_t term()
    {
        const Token token = next("a value");
        if (token.kind == TokenKind::number) {
            return token.value;
        }
        if (token.kind == TokenKind::identifier) {
            const auto found = names_.find(token.text);
            if (found == names_.end()) {
                fail(token, "unknown name " + token.text);
            }
            return found->second;
        }
        if (is_punctuation(token, "-")) {
            // The minus binds tighter than '|': "-4 | 1" gives -3, not -5.
            return -term();
        }
        if (is_punctuation(token, "(")) {
            const int64_t value = expression();
            expect(")");
            return value;
        }
        fail(token, "expected a value, found " + describe(token));
    }

    bool at_end() const { return position_ >= tokens_.size(); }

    const Token& next(const std::string& wanted)
    {
        if (at_end()) {
            const int line = tokens_.empty() ? 1 : tokens_.back().line;
            const std::string file = tokens_.empty() ? std::string(file_name_) : tokens_.back().file;
            throw ParseError(file + ":" + std::to_string(line) + ": expected " + wanted + " before the end");
        }
        return tokens_[position_++];
    }

    // Moves on only when the token matches, so a failed try costs nothing. Optional parts and
    // repeated ones are read this way.
    bool accept(std::string_view punctuation)
    {
        if (!at_end() && is_punctuation(tokens_[position_], punctuation)) {
            ++position_;
            return true;
        }
        return false;
    }

    // BEGIN and '{' mean the same, as do END and '}' below, and the two styles may be mixed in one
    // block.
    bool accept_block_start()
    {
        if (!at_end() && (is_word(tokens_[position_], "BEGIN") || is_punctuation(tokens_[position_], "{"))) {
            ++position_;
            return true;
        }
        return false;
    }

    bool accept_block_end()
    {
        if (!at_end() && (is_word(tokens_[position_], "END") || is_punctuation(tokens_[position_], "}"))) {
            ++position_;
            return true;
        }
        return false;
    }

    void expect(std::string_view punctuation)
    {
        const Token& token = next("'" + std::string(punctuation) + "'");
        if (!is_punctuation(token, punctuation)) {
            fail(token, "expected '" + std::string(punctuation) + "', found " + describe(token));
        }
    }

    const Token& expect_kind(TokenKind kind, const std::string& wanted)
    {
        const Token& token = next(wanted);
        if (token.kind != kind) {
            fail(token, "expected " + wanted + ", found " + describe(token));
        }
        return token;
    }

    // Checks the kind too, so a quoted "BEGIN" is not taken for the keyword. Case counts: "begin"
    // does not match.
    static bool is_word(const Token& token, std::string_view word)
    {
        return token.kind == TokenKind::identifier && token.text == word;
    }

    static bool is_punctuation(const Token& token, std::string_view punctuation)
    {
        return token.kind == TokenKind::punctuation && token.text == punctuation;
    }

    static std::string describe(const Token& token)
    {
        return token.kind == TokenKind::string ? "\"" + token.text + "\"" : token.text;
    }

    // Being noreturn lets term end with this call and no return value.
    [[noreturn]] static void fail(const Token& token, const std::string& message)
    {
        throw ParseError(token.file + ":" + std::to_string(token.line) + ": " + message);
    }

    const std::vector<Token>& tokens_;
    std::string_view file_name_;
    const NameTable& names_;
    // Index of the next unread token. It only grows, and equals the number of tokens at the end.
    size_t position_ = 0;
};

}  // namespace

ResourceScript parse_resource_script(std::string_view text, std::string_view file_name, const IncludeFiles& includes,
                                     const NameTable& names)
{
    // Kept in a local because the Parser refers to the tokens while it runs. A tokenizer error
    // already carries its file and line and is passed on unchanged.
    const TokenList tokens = tokenize_resource_script(text, file_name, includes);
    if (!tokens.error.empty()) {
        return {{}, tokens.error};
    }
    try {
        return {Parser(tokens.tokens, file_name, names).resources(), {}};
    } catch (const ParseError& error) {
        return {{}, error.what()};
    }
}
