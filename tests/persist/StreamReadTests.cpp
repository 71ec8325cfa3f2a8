// What the portable reader accepts, and how it fails.
#include "StreamTestUtil.h"

#include "persist/RWCString.h"
#include "persist/RWxmsg.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>

namespace
{

    // Round-trips the extreme value of each integer type, plus a float, a repeating fraction and
    // both ends of the double range. Exact equality on 1/3 and DBL_MAX relies on the writer's
    // scientific format with precision 16 carrying enough digits to restore every double
    // unchanged.
    TEST(ReadBack, NumbersOfEveryType)
    {
        const std::string text = writeText(
            [](RWpostream& s)
            {
                // INT_MIN is spelled -2147483647 - 1 because 2147483648 does not fit in an int, so
                // a plain negated literal would have a wider type. The two long values assume a
                // 64-bit long.
                s << -2147483647 - 1 << 4294967295u << -9000000000L << 18446744073709551615ul;
                s << static_cast<short>(-32768) << static_cast<unsigned short>(65535);
                // -DBL_MIN is the smallest positive normal double, negated.
                s << 0.25f << 1.0 / 3.0 << DBL_MAX << -DBL_MIN;
            });
        TextIn in(text);
        int i = 0;
        unsigned u = 0;
        long l = 0;
        unsigned long ul = 0;
        short sh = 0;
        unsigned short us = 0;
        float f = 0;
        double third = 0, big = 0, tiny = 0;
        // The text carries no type tags, so values must be read back in exactly the order and
        // types they were written; reading a short where an int was written would still parse but
        // pair values wrongly.
        in.s >> i >> u >> l >> ul >> sh >> us >> f >> third >> big >> tiny;
        // ASSERT stops the test here on any failed extraction, so the comparisons below never run
        // against partly read values.
        ASSERT_TRUE(in.s.good());
        EXPECT_EQ(i, INT_MIN);
        EXPECT_EQ(u, 4294967295u);
        EXPECT_EQ(l, -9000000000L);
        EXPECT_EQ(ul, 18446744073709551615ul);
        EXPECT_EQ(sh, -32768);
        EXPECT_EQ(us, 65535);
        EXPECT_EQ(f, 0.25f);
        EXPECT_EQ(third, 1.0 / 3.0);
        EXPECT_EQ(big, DBL_MAX);
        EXPECT_EQ(tiny, -DBL_MIN);
    }

    // Writing each char with << puts printable bytes bare and escapes the rest, so reading back
    // all 256 covers both the bare and the escaped decoding paths.
    TEST(ReadBack, EveryByteAsEscapedCharacter)
    {
        std::string text = writeText(
            [](RWpostream& s)
            {
                for (int b = 0; b < 256; ++b)
                    s << static_cast<char>(b);
            });
        TextIn in(text);
        for (int b = 0; b < 256; ++b)
        {
            char c = 0;
            in.s >> c;
            // The byte value is streamed into the failure message so a failure names the byte that
            // broke.
            ASSERT_TRUE(in.s.good()) << b;
            // The cast to unsigned char makes bytes 128 to 255 compare equal to b whatever the
            // signedness of char.
            EXPECT_EQ(static_cast<unsigned char>(c), b);
        }
    }

    // The cases cover an empty string, a short text, all 256 bytes including a zero, 300 bytes
    // (longer than the 80-character wrap, so line feeds land inside the quotes), and the quote,
    // backslash, braces and a high byte that each need an escape.
    TEST(ReadBack, StringsWithEveryByteAndWraps)
    {
        std::string all;
        for (int b = 0; b < 256; ++b)
            all += static_cast<char>(b);
        const RWCString strings[] = { RWCString(), RWCString("QN313"), RWCString(all), RWCString(std::string(300, 'x')),
                                      RWCString(std::string("a \"\\{}\xe9", 7)) };
        std::string text = writeText(
            [&](RWpostream& s)
            {
                for (const RWCString& str : strings)
                    s << str;
            });
        TextIn in(text);
        for (const RWCString& expected : strings)
        {
            // got starts out non-empty so that a read which appended, or left an empty value
            // untouched, would be caught.
            RWCString got("previous");
            in.s >> got;
            ASSERT_TRUE(in.s.good());
            EXPECT_EQ(got, expected);
        }
    }

    // Wide characters are written as L'\x…' hex escapes. 0x10FFFF needs six hex digits, and 'A'
    // shows that plain letters use the hex form too.
    TEST(ReadBack, WideCharacters)
    {
        std::string text = writeText([](RWpostream& s) { s << L'\x263a' << L'A' << static_cast<wchar_t>(0x10FFFF); });
        TextIn in(text);
        wchar_t a = 0, b = 0, c = 0;
        in.s >> a >> b >> c;
        ASSERT_TRUE(in.s.good());
        EXPECT_EQ(a, L'\x263a');
        EXPECT_EQ(b, L'A');
        EXPECT_EQ(c, static_cast<wchar_t>(0x10FFFF));
    }

    // put writes the numeric value and a line feed, not an escaped character, so these must be
    // read with the matching get forms. The char -23 comes back signed and 200 unsigned.
    TEST(ReadBack, PutFormsReadWithGet)
    {
        std::string text = writeText(
            [](RWpostream& s)
            {
                s.put(static_cast<char>(-23));
                s.put(static_cast<unsigned char>(200));
                s.put(L'z');
                const int ints[] = { 1, -2, 3 };
                s.put(ints, 3);
                const double ds[] = { 0.5, -8.0 };
                s.put(ds, 2);
            });
        TextIn in(text);
        char c = 0;
        unsigned char uc = 0;
        wchar_t w = 0;
        int ints[3] = {};
        double ds[2] = {};
        // Each get returns the stream, so calls chain. The array forms read the given count of
        // values one after another, in the order put wrote them.
        in.s.get(c).get(uc).get(w).get(ints, 3).get(ds, 2);
        ASSERT_TRUE(in.s.good());
        EXPECT_EQ(c, static_cast<char>(-23));
        EXPECT_EQ(uc, 200);
        EXPECT_EQ(w, L'z');
        EXPECT_EQ(ints[1], -2);
        EXPECT_EQ(ds[1], -8.0);
        // A final argument-less get() returning -1 shows that put wrote nothing beyond the values
        // read above.
        EXPECT_EQ(in.s.get(), -1); // end of the input
    }

    // get(unsigned char) reads a decimal number and narrows it to the element type: 300 − 256 =
    // 44.
    TEST(ReadBack, GetTruncatesToTheElementType)
    {
        TextIn in("300\n");
        unsigned char c = 0;
        in.s.get(c);
        EXPECT_EQ(c, 44);
    }

    // Leniency: white space before numbers and markers, line feeds and carriage
    // returns inside strings, line feeds before escaped characters.
    TEST(Leniency, WhiteSpaceAndLineBreaksAreSkipped)
    {
        // Tabs, CR and LF precede the numbers; line feeds precede the ':' and the escaped "\[",
        // which decodes to '{'. Inside the quotes the LF and CRLF are dropped, so the five counted
        // characters are Q, N, 3, 1 and the escaped final byte.
        TextIn in(" \t\r\n 12 \n\n -3\n\n:\n\\[\r\n 5\n\"QN\n3\r\n1\n\\x32\"");
        int a = 0, b = 0;
        char colon = 0, brace = 0;
        RWCString tag;
        in.s >> a >> b >> colon >> brace >> tag;
        ASSERT_TRUE(in.s.good());
        EXPECT_EQ(a, 12);
        EXPECT_EQ(b, -3);
        EXPECT_EQ(colon, ':');
        EXPECT_EQ(brace, '{');
        EXPECT_EQ(tag, "QN312");
    }

    TEST(Leniency, PlusSignAndLeadingZerosInNumbers)
    {
        // A leading plus, leading zeros (007 is decimal 7, not octal), a signed exponent and a
        // fraction with no integer part are all accepted. Only fail() is checked, since ending on
        // ".5" may also set eof.
        TextIn in("+7 007 1.5 +2.5e+00 .5");
        int a = 0, b = 0;
        double c = 0, d = 0, e = 0;
        in.s >> a >> b >> c >> d >> e;
        EXPECT_FALSE(in.s.fail());
        EXPECT_EQ(a, 7);
        EXPECT_EQ(b, 7);
        EXPECT_EQ(c, 1.5);
        EXPECT_EQ(d, 2.5);
        EXPECT_EQ(e, 0.5);
    }

    // input is the raw text. decoded lists the values successive getCChar calls must return, one
    // per call.
    struct CCharCase
    {
        const char* input;
        std::vector<int> decoded;
    };

    // getCChar decodes one character of the escape grammar per call and returns -1 at the end. The
    // bare braces in the last case show that only their escaped forms \[ and \] are special.
    TEST(GetCChar, DecodesEscapes)
    {
        const CCharCase cases[] = {
            { "\\a\\b\\f\\n\\r\\t\\v", { 7, 8, 12, 10, 13, 9, 11 } },
            { "\\\"\\[\\\\\\]", { '"', '{', '\\', '}' } },
            { "\\x41\\xe9\\xFF\\x00", { 0x41, 0xE9, 0xFF, 0 } },
            { "\\X41", { 'X', '4', '1' } },   // upper-case X is not the hex form
            { "\\q\\ ", { 'q', ' ' } },       // any other byte stands for itself
            { "\n\na\n\\\n", { 'a', '\n' } }, // line feeds before a character are skipped
            { "\\x4z", { 4 } },               // two bytes are taken; the hex digits from the left count
            { "{}", { '{', '}' } },
        };
        for (const CCharCase& c : cases)
        {
            TextIn in(c.input);
            std::vector<int> got;
            // Exactly one call per expected value. A decoder that consumed too little, such as one
            // not taking the second byte of "\x4z", would leave input behind and fail the -1 check
            // below.
            for (size_t i = 0; i < c.decoded.size(); ++i)
                got.push_back(in.s.getCChar());
            EXPECT_EQ(got, c.decoded) << c.input;
            // One more call must give -1 and set eof, proving the whole input was consumed.
            EXPECT_EQ(in.s.getCChar(), -1) << c.input;
            EXPECT_TRUE(in.s.eof());
        }
    }

    TEST(GetString, FillsTheBufferAndTerminatesIt)
    {
        // Blanks before the opening quote are skipped. The second value, "", is an empty string
        // that still has to be terminated.
        TextIn in("  \"ab\\x20c\"\"\"");
        char buffer[8];
        // Filling the buffer with 'z' first makes EXPECT_STREQ fail if getString left out the
        // terminating zero.
        std::memset(buffer, 'z', sizeof buffer);
        in.s.getString(buffer, sizeof buffer);
        EXPECT_TRUE(in.s.good());
        EXPECT_STREQ(buffer, "ab c");
        in.s.getString(buffer, sizeof buffer);
        EXPECT_TRUE(in.s.good());
        EXPECT_STREQ(buffer, "");
    }

    // With room for four bytes, three characters and the terminator fit. getString keeps "abc" and
    // sets fail, but reads past the escaped quote to the real closing one, so the next value, 7,
    // is still in place.
    TEST(GetString, TooLittleRoomSetsFailAndConsumesTheRest)
    {
        TextIn in("\"abcdef\\\"gh\"7");
        char buffer[4];
        in.s.getString(buffer, sizeof buffer);
        EXPECT_TRUE(in.s.fail());
        EXPECT_FALSE(in.s.eof());
        EXPECT_STREQ(buffer, "abc");
        // clear() is needed because a stream in the fail state performs no further extractions.
        in.s.clear();
        int next = 0;
        in.s >> next;
        EXPECT_EQ(next, 7);
    }

    // "abc" plus its terminating zero needs exactly four bytes, so a buffer of four is not an
    // overflow.
    TEST(GetString, ExactRoomIsEnough)
    {
        TextIn in("\"abc\"");
        char buffer[4];
        in.s.getString(buffer, sizeof buffer);
        EXPECT_TRUE(in.s.good());
        EXPECT_STREQ(buffer, "abc");
    }

    TEST(GetString, MissingOpeningQuoteIsASyntaxError)
    {
        TextIn in("  x\"abc\"");
        char buffer[8];
        try
        {
            in.s.getString(buffer, sizeof buffer);
            FAIL() << "no error raised";
        }
        catch (const RWExternalErr& e)
        {
            // The message names both the byte that was expected and the byte that was found.
            EXPECT_STREQ(e.what(), "[STREAM] Syntax error in input stream: expected '\"', got 'x'");
        }
        EXPECT_EQ(in.rest(), "x\"abc\""); // the offending byte is pushed back
    }

    // Input that ends before an opening quote sets eof and fail instead of throwing. An
    // unterminated string keeps the characters read so far and sets fail.
    TEST(GetString, EndOfInputIsNotASyntaxError)
    {
        char buffer[8];
        TextIn empty("  \n");
        empty.s.getString(buffer, sizeof buffer);
        EXPECT_TRUE(empty.s.eof());
        EXPECT_TRUE(empty.s.fail());
        TextIn unterminated("\"abc");
        unterminated.s.getString(buffer, sizeof buffer);
        EXPECT_TRUE(unterminated.s.fail());
        EXPECT_STREQ(buffer, "abc");
    }

    // The count says 3 but the quotes hold 5 characters. The string keeps the first three, the
    // reader consumes through the closing quote, and it sets fail, leaving "9" as the next input.
    TEST(CountedString, LongerThanDeclaredSetsFailAfterTheClosingQuote)
    {
        TextIn in("3\n\"abcde\"9");
        RWCString s;
        in.s >> s;
        EXPECT_TRUE(in.s.fail());
        EXPECT_EQ(s, "abc");
        EXPECT_EQ(in.rest(), "9");
    }

    // Declaring 5 characters but closing the quotes after 3 sets fail.
    TEST(CountedString, ShorterThanDeclaredIsAFormatError)
    {
        TextIn in("5\n\"abc\"");
        RWCString s;
        in.s >> s;
        EXPECT_TRUE(in.s.fail());
    }

    // A declared length is not trusted: nothing the size of the declared length
    // is allocated before the characters are there.
    TEST(CountedString, HugeDeclaredLengthIsAFormatErrorNotAnAllocation)
    {
        // Each declared length is far larger than the text behind it. The read must fail and keep
        // at most the few characters actually present, instead of reserving the declared size
        // first.
        for (const char* text : { "18446744073709551615\n\"abc\"", "4000000000\n\"ab", "99999999999\n\"\"" })
        {
            TextIn in(text);
            RWCString s;
            in.s >> s;
            EXPECT_TRUE(in.s.fail()) << text;
            EXPECT_LE(s.length(), 3u);
        }
    }

    // When the count can't be parsed, the target string keeps its old value.
    TEST(CountedString, UnreadableLengthLeavesTheStringAlone)
    {
        TextIn in("x\"abc\"");
        RWCString s("kept");
        in.s >> s;
        EXPECT_TRUE(in.s.fail());
        EXPECT_EQ(s, "kept");
    }

    // input is the text to parse. eof says whether end of input must be set along with fail.
    struct BadNumberCase
    {
        const char* input;
        bool eof;
    };

    TEST(NumberErrors, MalformedOrOutOfRangeSetsFail)
    {
        // eof is expected where parsing ran into the end of the text (empty, blank, a lone '-', or
        // digits out of int range). It is not expected where a non-digit byte stopped the parse,
        // as with "abc" or "+x".
        const BadNumberCase cases[] = {
            { "abc", false }, { "-", true },          { "+x", false },         { "", true },
            { "   ", true },  { "2147483648", true }, { "-2147483649", true }, { "99999999999999999999999", true },
        };
        for (const BadNumberCase& c : cases)
        {
            TextIn in(c.input);
            int v = 1;
            in.s >> v;
            EXPECT_TRUE(in.s.fail()) << c.input;
            EXPECT_EQ(in.s.eof(), c.eof) << c.input;
        }
        // 70000 is above 65535, so extracting an unsigned short fails rather than wrapping, unlike
        // get(unsigned char) above. "1e" lacks exponent digits and "1e999" is beyond the double
        // range.
        TextIn shortIn("70000\n");
        unsigned short us = 0;
        shortIn.s >> us;
        EXPECT_TRUE(shortIn.s.fail());
        TextIn doubleIn("1e\n");
        double d = 0;
        doubleIn.s >> d;
        EXPECT_TRUE(doubleIn.s.fail());
        TextIn hugeIn("1e999\n");
        hugeIn.s >> d;
        EXPECT_TRUE(hugeIn.s.fail());
    }

    // After "x" fails the first extraction, b stays 0 and get() returns -1. Once fail is set,
    // later reads are no-ops until clear().
    TEST(NumberErrors, NothingIsReadOnceTheStreamFailed)
    {
        TextIn in("x 5");
        int a = 0, b = 0;
        in.s >> a >> b;
        EXPECT_TRUE(in.s.fail());
        EXPECT_EQ(b, 0);
        EXPECT_EQ(in.s.get(), -1);
    }

    // A number that ends at the end of input sets eof but not fail, so success should be judged by
    // fail() rather than eof().
    TEST(NumberErrors, NumberAtTheVeryEndSetsEofButKeepsTheValue)
    {
        TextIn in("42");
        int v = 0;
        in.s >> v;
        EXPECT_EQ(v, 42);
        EXPECT_TRUE(in.s.eof());
        EXPECT_FALSE(in.s.fail());
    }

    // expected is the text the error message must quote. rest is the input still unread after the
    // throw.
    struct WideErrorCase
    {
        const char* input;
        const char* expected;
        const char* rest;
    };

    TEST(WideCharErrors, EachMismatchNamesTheExpectedText)
    {
        // Each case breaks the L'\xHEX' form at one place. In the last case eight hex digits
        // (12345678) are taken, then '9' is found where the closing quote belongs, leaving "9'".
        // In every case the offending byte goes back to the stream.
        const WideErrorCase cases[] = {
            { "K'\\x41'", "L", "K'\\x41'" },  { "L\"\\x41'", "'", "\"\\x41'" }, { "L'/x41'", "\\", "/x41'" },
            { "L'\\X41'", "x", "X41'" },      { "L'\\xg'", "Hex digit", "g'" }, { "L'\\x41\"", "'", "\"" },
            { "L'\\x123456789'", "'", "9'" },
        };
        for (const WideErrorCase& c : cases)
        {
            TextIn in(c.input);
            wchar_t w = 0;
            try
            {
                in.s >> w;
                ADD_FAILURE() << "no error for " << c.input;
            }
            catch (const RWExternalErr& e)
            {
                // Only the "expected '…'" part of the message is checked, so the rest of its
                // wording may vary.
                EXPECT_NE(std::strstr(e.what(), (std::string("expected '") + c.expected + "'").c_str()), nullptr)
                    << e.what();
            }
            EXPECT_EQ(in.rest(), c.rest) << c.input;
        }
    }

    // Extracting an unsigned char, unlike a char, does not decode escapes. It skips blanks and
    // returns the next raw byte, so "\x41" yields '\' and then 'x'.
    TEST(UnsignedCharExtraction, ReadsOneRawNonBlankByte)
    {
        TextIn in("  \\x41");
        unsigned char a = 0, b = 0;
        in.s >> a >> b;
        EXPECT_EQ(a, '\\');
        EXPECT_EQ(b, 'x');
    }

} // namespace
