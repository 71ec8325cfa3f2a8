// The exact text the portable writer produces.
#include "StreamTestUtil.h"

#include "persist/RWCString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cwchar>

namespace
{

    // name labels the test instance, write is the code run against the writer, and expected is the
    // full text it must produce.
    struct WriteCase
    {
        const char* name;
        std::function<void(RWpostream&)> write;
        std::string expected;
    };

    // TEST_P needs a fixture type, and this one needs nothing beyond the parameter.
    class PrimitiveWrite : public ::testing::TestWithParam<WriteCase>
    {
    };

    TEST_P(PrimitiveWrite, WritesExactText)
    {
        // writeText runs the lambda on a fresh writer over a string stream and returns all the
        // output, so every separator and line feed is compared.
        EXPECT_EQ(writeText(GetParam().write), GetParam().expected);
    }

    // Integers are written in decimal followed by a line feed. Floating values use scientific
    // notation with 16 digits after the point, and a float is widened to double first, as 0.1f
    // shows. Plain chars are written bare with no separator, and an unsigned char is always
    // escaped. Wide chars take the L'\x…' form, and put writes a decimal value and a line feed,
    // sign-extending a char.
    INSTANTIATE_TEST_SUITE_P(
        Encodings, PrimitiveWrite,
        ::testing::Values(
            WriteCase { "int", [](RWpostream& s) { s << 42; }, "42\n" },
            WriteCase { "negativeInt", [](RWpostream& s) { s << -7; }, "-7\n" },
            WriteCase { "intMin", [](RWpostream& s) { s << INT_MIN; }, "-2147483648\n" },
            WriteCase { "zero", [](RWpostream& s) { s << 0; }, "0\n" },
            WriteCase { "unsignedLongMax", [](RWpostream& s) { s << ULONG_MAX; }, "18446744073709551615\n" },
            WriteCase { "short", [](RWpostream& s) { s << static_cast<short>(-300); }, "-300\n" },
            WriteCase { "unsignedShort", [](RWpostream& s) { s << static_cast<unsigned short>(65535); }, "65535\n" },
            WriteCase { "long", [](RWpostream& s) { s << -5L; }, "-5\n" },
            WriteCase { "unsignedInt", [](RWpostream& s) { s << 4000000000u; }, "4000000000\n" },
            WriteCase { "doubleHalf", [](RWpostream& s) { s << 0.5; }, "5.0000000000000000e-01\n" },
            WriteCase { "double120", [](RWpostream& s) { s << 120.0; }, "1.2000000000000000e+02\n" },
            WriteCase { "floatQuarter", [](RWpostream& s) { s << 0.25f; }, "2.5000000000000000e-01\n" },
            WriteCase { "floatWidened", [](RWpostream& s) { s << 0.1f; }, "1.0000000149011612e-01\n" },
            WriteCase { "doubleZero", [](RWpostream& s) { s << 0.0; }, "0.0000000000000000e+00\n" },
            WriteCase { "doubleNegative", [](RWpostream& s) { s << -1.5; }, "-1.5000000000000000e+00\n" },
            WriteCase { "doubleThreeDigitExponent", [](RWpostream& s) { s << 1e300; }, "1.0000000000000001e+300\n" },
            WriteCase { "plainChar", [](RWpostream& s) { s << 'a'; }, "a" },
            WriteCase { "unsignedCharEscaped", [](RWpostream& s) { s << static_cast<unsigned char>(0xE9); }, "\\xe9" },
            WriteCase { "cString", [](RWpostream& s) { s << "QN312"; }, "\"QN312\"" },
            WriteCase { "wideChar", [](RWpostream& s) { s << L'\x263a'; }, "L'\\x263a'" },
            WriteCase { "putCharSignExtended", [](RWpostream& s) { s.put(static_cast<char>(0xE9)); }, "-23\n" },
            WriteCase { "putUnsignedChar", [](RWpostream& s) { s.put(static_cast<unsigned char>(0xE9)); }, "233\n" },
            WriteCase { "putWideChar", [](RWpostream& s) { s.put(L'A'); }, "65\n" },
            WriteCase { "putCharArray", [](RWpostream& s) { s.put("ab", 2); }, "97\n98\n" },
            WriteCase { "putShortArray",
                        [](RWpostream& s)
                        {
                            const short v[] = { 1, -2 };
                            s.put(v, 2);
                        },
                        "1\n-2\n" },
            WriteCase { "putDoubleArray",
                        [](RWpostream& s)
                        {
                            const double v[] = { 1.0 };
                            s.put(v, 1);
                        },
                        "1.0000000000000000e+00\n" },
            WriteCase { "putFloatArray",
                        [](RWpostream& s)
                        {
                            const float v[] = { 2.0f, 0.5f };
                            s.put(v, 2);
                        },
                        "2.0000000000000000e+00\n5.0000000000000000e-01\n" },
            WriteCase { "putUnsignedLongArray",
                        [](RWpostream& s)
                        {
                            const unsigned long v[] = { 3, 4 };
                            s.put(v, 2);
                        },
                        "3\n4\n" }),
        [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

    // byte is the value written as a char, and text is the exact output it must produce.
    struct EscapeCase
    {
        unsigned byte;
        const char* text;
    };

    TEST(EscapedCharacter, EveryByteOfTheTable)
    {
        // Control codes with C escapes use them, and quote and backslash are backslashed. Braces
        // become \[ and \], and other printable bytes are bare. Everything else, including space,
        // 0x7F and high bytes, becomes \x with two lower-case hex digits.
        const EscapeCase cases[] = {
            { 7, "\\a" },      { 8, "\\b" },      { 9, "\\t" },      { 10, "\\n" },     { 11, "\\v" },
            { 12, "\\f" },     { 13, "\\r" },     { 0x22, "\\\"" },  { 0x5C, "\\\\" },  { 0x7B, "\\[" },
            { 0x7D, "\\]" },   { 0x21, "!" },     { 0x41, "A" },     { 0x7E, "~" },     { 0x40, "@" },
            { 0x3A, ":" },     { 0, "\\x00" },    { 1, "\\x01" },    { 6, "\\x06" },    { 14, "\\x0e" },
            { 0x1F, "\\x1f" }, { 0x20, "\\x20" }, { 0x7F, "\\x7f" }, { 0x80, "\\x80" }, { 0xE9, "\\xe9" },
            { 0xFF, "\\xff" },
        };
        for (const EscapeCase& c : cases)
        {
            // Casting to char sends each byte through the char inserter rather than the int one,
            // which would print a decimal number.
            const char ch = static_cast<char>(c.byte);
            EXPECT_EQ(writeText([ch](RWpostream& s) { s << ch; }), c.text) << "byte " << c.byte;
        }
    }

    TEST(EscapedCharacter, PrintableBytesAreThemselvesExceptTheFourEscaped)
    {
        // 0x21 to 0x7E is the printable range without space. The four skipped bytes have their
        // escapes checked in the table above.
        for (unsigned b = 0x21; b <= 0x7E; ++b)
        {
            if (b == '"' || b == '\\' || b == '{' || b == '}')
                continue;
            const char ch = static_cast<char>(b);
            EXPECT_EQ(writeText([ch](RWpostream& s) { s << ch; }), std::string(1, ch));
        }
    }

    TEST(PutString, SevenBytesOfTheEscapeTable)
    {
        const char bytes[] = { 'a', ' ', '"', '\\', '{', '}', static_cast<char>(0xE9) };
        // Inside a quoted string the same table applies, so even the space is escaped as \x20.
        EXPECT_EQ(writeText([&](RWpostream& s) { s.putString(bytes, 7); }), "\"a\\x20\\\"\\\\\\[\\]\\xe9\"");
    }

    TEST(PutString, EmbeddedZeroIsWritten)
    {
        // The explicit length of 3 makes the bytes after the zero get written; the zero itself
        // becomes \x00.
        EXPECT_EQ(writeText([](RWpostream& s) { s.putString("a\0b", 3); }), "\"a\\x00b\"");
    }

    // A saved RWCString is its length on a number line, then the quoted text. The next value, 1,
    // follows the closing quote with no separator, and an empty string still writes its 0 count.
    TEST(StringSave, LengthLineThenQuotedText)
    {
        EXPECT_EQ(writeText(
                      [](RWpostream& s)
                      {
                          s << RWCString("QN312");
                          s << 1;
                      }),
                  "5\n\"QN312\"1\n");
        EXPECT_EQ(writeText([](RWpostream& s) { s << RWCString(); }), "0\n\"\"");
    }

    // The wrap counter: plain characters count 1, two-character escapes 2 and
    // "\x" escapes 4; numbers are not counted and do not reset it.
    TEST(LineWrap, LineFeedBeforeThe81stCountedCharacter)
    {
        std::string text = writeText(
            [](RWpostream& s)
            {
                // The counter reaches 80 after eighty 'a's. The 81st would exceed it, so a line
                // feed comes first.
                for (int i = 0; i < 81; ++i)
                    s << 'a';
            });
        EXPECT_EQ(text, std::string(80, 'a') + "\na");
    }

    TEST(LineWrap, InsideAQuotedString)
    {
        const std::string body(100, 'b');
        // The opening quote counts as one, so 79 body bytes fill the first line, and the remaining
        // 21 and the closing quote fit on the second.
        std::string text = writeText([&](RWpostream& s) { s.putString(body.data(), body.size()); });
        // The quote and 79 bytes fill the first line.
        EXPECT_EQ(text, "\"" + std::string(79, 'b') + "\n" + std::string(21, 'b') + "\"");
    }

    TEST(LineWrap, EscapesAreNeverSplit)
    {
        // 79 plain characters, then a 2-character escape (81 > 80) and a 4-character one.
        std::string text = writeText(
            [](RWpostream& s)
            {
                // After 79 a's, "\[" would bring the count to 81, so the break comes before it.
                // Then 2 + 76 = 78, and the 4-character "\x20" would reach 82, so a second break
                // comes before it.
                for (int i = 0; i < 79; ++i)
                    s << 'a';
                s << '{';
                for (int i = 0; i < 76; ++i)
                    s << 'c';
                s << ' ';
            });
        EXPECT_EQ(text, std::string(79, 'a') + "\n\\[" + std::string(76, 'c') + "\n\\x20");
    }

    TEST(LineWrap, FourCharacterEscapeThatFitsExactly)
    {
        std::string text = writeText(
            [](RWpostream& s)
            {
                // 76 + 4 = 80 fits exactly, so "\x20" stays on the line. The following 'z' would
                // be the 81st character and is moved to the next line.
                for (int i = 0; i < 76; ++i)
                    s << 'a';
                s << ' ';
                s << 'z';
            });
        EXPECT_EQ(text, std::string(76, 'a') + "\\x20\nz");
    }

    TEST(LineWrap, NumbersAreNotCountedAndDoNotReset)
    {
        std::string out = writeText(
            [](RWpostream& s)
            {
                // The line feeds written after 123456 and 2.5 don't reset the counter, which stays
                // at 40. Forty b's bring it to 80, and the 41st breaks the line and leaves the
                // count at 1.
                for (int i = 0; i < 40; ++i)
                    s << 'a';
                s << 123456;
                s << 2.5;
                for (int i = 0; i < 41; ++i)
                    s << 'b';
                EXPECT_EQ(s.wrapCount(), 1u);
            });
        EXPECT_EQ(out, std::string(40, 'a') + "123456\n2.5000000000000000e+00\n" + std::string(40, 'b') + "\nb");
    }

    TEST(LineWrap, WideCharAndPutAreNotCounted)
    {
        std::string out = writeText(
            [](RWpostream& s)
            {
                // After 80 a's the counter is at 80, yet neither the wide char nor put('x')
                // (written as 120 and a line feed) breaks the line or changes the count.
                for (int i = 0; i < 80; ++i)
                    s << 'a';
                s << L'A';
                s.put('x');
                EXPECT_EQ(s.wrapCount(), 80u);
            });
        EXPECT_EQ(out, std::string(80, 'a') + "L'\\x41'120\n");
    }

    TEST(PostreamSetup, StreamGetsScientificFormatAndPrecision16)
    {
        std::ostringstream out;
        RWpostream s(out);
        // The constructor sets the wrapped stream to scientific notation and precision 16, which
        // produces the 16 fraction digits seen in the encodings above.
        EXPECT_EQ(out.precision(), 16);
        EXPECT_EQ(out.flags() & std::ios_base::floatfield, std::ios_base::scientific);
        EXPECT_EQ(s.version(), 1);
        EXPECT_EQ(s.wrapCount(), 0u);
    }

    // State queries and clear() act on the wrapped stream, so badbit set directly on it shows
    // through the writer, and clearing through the writer resets it.
    TEST(PostreamState, StateForwardsToTheUnderlyingStream)
    {
        std::ostringstream other;
        RWpostream broken(other);
        other.setstate(std::ios_base::badbit);
        EXPECT_TRUE(broken.bad());
        EXPECT_FALSE(broken.good());
        broken.clear();
        EXPECT_TRUE(broken.good());
    }

} // namespace
