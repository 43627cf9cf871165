// Tokens of a resource script after the preprocessor steps that dialog
// scripts use: comments removed, #include of known files, #define macros
// without parameters expanded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

enum class TokenKind { identifier, number, string, punctuation };

struct Token {
    TokenKind kind;
    std::string text;   // identifier, string contents or punctuation character
    int64_t value = 0;  // numbers
    std::string file;
    int line = 0;
};

// Texts that #include "name" may name. #include <...> of a system header is
// skipped: its names come from the caller's table of constants.
using IncludeFiles = std::map<std::string, std::string_view, std::less<>>;

struct TokenList {
    std::vector<Token> tokens;
    std::string error;  // "file:line: message" when the text could not be read
};

TokenList tokenize_resource_script(std::string_view text, std::string_view file_name, const IncludeFiles& includes);
