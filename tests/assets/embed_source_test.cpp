// The source that ombrix-embed-blocks writes: its literals must give back the
// exact bytes when a compiler reads them.
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "embed/embed_source.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads the string literals that follow "NAME[] =" up to the ";" as a C++
// compiler would: adjacent literals joined, simple and octal escapes decoded.
Bytes literal_bytes(const std::string& source, const std::string& name)
{
    // The brackets are part of the search text, so the matching "_size" constant is not taken for
    // the array.
    const size_t start = source.find(name + "[] =");
    if (start == std::string::npos) {
        throw std::runtime_error("no definition of " + name);
    }
    Bytes out;
    size_t at = start;
    while (true) {
        // A quote opens the next literal to join, and a semicolon ends the definition. Semicolons
        // inside a literal are not seen here, because the inner loop consumes it up to its closing
        // quote.
        const size_t quote = source.find_first_of("\";", at);
        if (source[quote] == ';') {
            return out;
        }
        at = quote + 1;
        while (source[at] != '"') {
            if (source[at] != '\\') {
                out.push_back(static_cast<uint8_t>(source[at++]));
                continue;
            }
            ++at;
            if (source[at] >= '0' && source[at] <= '7') {
                int value = 0;
                // An octal escape takes at most three digits, so in \0017 the value is 1 and the 7
                // is a byte of its own.
                for (int digits = 0; digits < 3 && source[at] >= '0' && source[at] <= '7'; ++digits) {
                    value = value * 8 + (source[at++] - '0');
                }
                out.push_back(static_cast<uint8_t>(value));
            } else {
                const char c = source[at++];
                // Apart from n and t, an escaped character stands for itself, which covers quotes,
                // backslashes and question marks.
                out.push_back(static_cast<uint8_t>(c == 'n' ? '\n' : c == 't' ? '\t' : c));
            }
        }
        ++at;
    }
}

TEST(EmbedSource, EveryByteValueComesBackExactly)
{
    Bytes all;
    for (int i = 0; i < 256; ++i) {
        all.push_back(static_cast<uint8_t>(i));
    }
    // Awkward neighbours: digits after escapes, trigraph starts, quotes.
    const Bytes awkward = {0x01, '7', 0x00, '1', '2', '?', '?', '=', '?', '?', '/', '"', '\\', '"', '?', 0xFF, '0'};
    Bytes long_block(1000);
    for (size_t i = 0; i < long_block.size(); ++i) {
        // The shifted term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while
        // byte 256 is 32.
        long_block[i] = static_cast<uint8_t>((i * 37) ^ (i >> 3));
    }
    const std::vector<EmbeddedBlock> blocks = {{"all_values", all}, {"awkward", awkward}, {"long_block", long_block}};
    const std::string source = embed_source("show/images/embedded_images.h", blocks);
    for (const EmbeddedBlock& block : blocks) {
        EXPECT_EQ(literal_bytes(source, block.name), block.bytes) << block.name;
        // The extern matters: a const at namespace scope otherwise has internal linkage, and other
        // source files could not link to the size.
        EXPECT_NE(source.find("extern const int32_t " + block.name + "_size = " + std::to_string(block.bytes.size()) +
                              ";"),
                  std::string::npos)
            << block.name;
    }
    // The awkward block holds two pairs of question marks, so this fails if the writer puts them
    // out unbroken.
    EXPECT_EQ(source.find("??"), std::string::npos) << "no trigraph may form";
    EXPECT_NE(source.find("#include \"show/images/embedded_images.h\""), std::string::npos);
}

TEST(EmbedSource, AnEmptyBlockIsAnEmptyLiteral)
{
    const std::string source = embed_source("x.h", {{"nothing", {}}});
    // literal_bytes throws when the definition is missing, so an empty result also shows that the
    // array was written.
    EXPECT_TRUE(literal_bytes(source, "nothing").empty());
    EXPECT_NE(source.find("nothing_size = 0;"), std::string::npos);
}

// One name and whether is_identifier should accept it.
struct NameCase {
    const char* name;
    bool valid;
};

class EmbedNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(EmbedNames, OnlyIdentifiersNameABlock)
{
    EXPECT_EQ(is_identifier(GetParam().name), GetParam().valid) << "'" << GetParam().name << "'";
}

// A leading underscore, a single letter and digits after the first character pass. The empty name,
// a leading digit, a space, a dash and a dot must fail, since none of these can name a C++
// variable.
INSTANTIATE_TEST_SUITE_P(Names, EmbedNames,
                         ::testing::Values(NameCase{"embedded_image_a", true}, NameCase{"_x9", true},
                                           NameCase{"A", true}, NameCase{"", false}, NameCase{"9lives", false},
                                           NameCase{"two words", false}, NameCase{"dash-name", false},
                                           NameCase{"dot.name", false}));

}  // namespace
