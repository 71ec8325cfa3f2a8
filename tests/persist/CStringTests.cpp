// Byte-string operations the model relies on.
#include "persist/RWCString.h"
#include "persist/RWCTokenizer.h"

#include <gtest/gtest.h>

namespace
{

    // Maps any comparison result to -1, 0 or 1, so the cases hold whatever magnitude compareTo
    // returns; a result of 7, for example, counts as 1.
    int sign(int v)
    {
        return (v > 0) - (v < 0);
    }

    struct CompareCase
    {
        RWCString a;
        RWCString b;
        RWCString::caseCompare mode;
        int expected;
    };

    TEST(CStringCompare, OrderBySignOfResult)
    {
        // Each case fixes the sign of a.compareTo(b). Bytes are compared in order and then by
        // length: "QN3000" comes before "QN308" because at the fifth byte '0' precedes '8', and
        // "QN300" is a prefix of "QN3000". With ignoreCase, "[" sorts before "A" because 'A' is
        // taken as 'a' (0x61), which is above '[' (0x5B); folding to upper case would put 'A'
        // (0x41) first. The embedded-nul case shows that the length given to the constructor is
        // kept past the zero byte.
        const CompareCase cases[] = {
            { "QN313", "QN313", RWCString::exact, 0 },
            { "QN3000", "QN308", RWCString::exact, -1 },
            { "QN300", "QN3000", RWCString::exact, -1 },
            { "QN3000", "QN304", RWCString::exact, -1 },
            { "QN312", "QN311", RWCString::exact, 1 },
            { "", "a", RWCString::exact, -1 },
            { "abc", "ab", RWCString::exact, 1 },
            { "Tabla", "tabla", RWCString::exact, -1 },
            { "Tabla", "tabla", RWCString::ignoreCase, 0 },
            { "TABLA", "tablas", RWCString::ignoreCase, -1 },
            { "a\xe9", "a\x7f", RWCString::exact, 1 },     // bytes compare unsigned
            { "\xc9", "\xe9", RWCString::ignoreCase, -1 }, // no folding beyond ASCII
            { "[", "a", RWCString::exact, -1 },
            { "[", "A", RWCString::ignoreCase, -1 }, // folding to lower case
            { RWCString("a\0b", 3), RWCString("a\0c", 3), RWCString::exact, -1 },
        };
        for (const CompareCase& c : cases)
        {
            EXPECT_EQ(sign(c.a.compareTo(c.b, c.mode)), c.expected) << c.a.str() << " vs " << c.b.str();
            // Swapping the operands must flip the sign, and this also checks that the equal cases
            // stay at 0.
            EXPECT_EQ(sign(c.b.compareTo(c.a, c.mode)), -c.expected);
        }
        // With no mode argument the result matches the exact comparison above: "QN308" comes after
        // "QN3000".
        EXPECT_EQ(sign(RWCString("QN308").compareTo("QN3000")), 1);
    }

    TEST(CStringEquality, LengthAndBytes)
    {
        EXPECT_TRUE(RWCString("abc") == "abc");
        EXPECT_FALSE(RWCString("abc") == "ab");
        // With an explicit length of 3 the string holds three bytes, so it differs from the
        // one-byte "a" even though a nul follows that first byte.
        EXPECT_FALSE(RWCString("a\0b", 3) == "a");
        EXPECT_TRUE(RWCString() == "");
        // A view at offset 1 of length 2 compares by its own bytes, against a literal and against
        // a full string alike.
        EXPECT_TRUE(RWCString("abc")(1, 2) == "bc");
        EXPECT_TRUE(RWCString("abc")(1, 2) == RWCString("bc"));
    }

    struct HashCase
    {
        std::string bytes;
        unsigned exact;
        unsigned ignoreCase;
    };

    // Expected values were worked out by hand from the hash rule.
    TEST(CStringHash, ExactAndIgnoreCaseValues)
    {
        // Both modes hash the empty string to 0, but they differ even for "a" (0x41 against 0x61).
        // The low six bits of these values decide the bucket order of hashed containers, so
        // changing the rule reorders their iteration and saved form.
        const HashCase cases[] = {
            { "", 0x0u, 0x0u },
            { "a", 0x41u, 0x61u },
            { "abcd", 0x646362e1u, 0x618024u },
            { "abcde", 0x8c6c5849u, 0xe3004c5u },
            { "\xe9", 0xffffffc9u, 0xc9u }, // the remainder byte is sign-extended
            { "\xe9"
              "a",
              0xffffe921u, 0x1561u },
            { "a\xe9", 0xffffffa9u, 0xc9u },
            { "QN313", 0x2669de15u, 0xf37ca13u },
            { "Main", 0x6e6961cdu, 0x678d6eu },
            { "Tabla.qnb", 0x47a41dfeu, 0x1c073b9au },
        };
        for (const HashCase& c : cases)
        {
            RWCString s(c.bytes);
            EXPECT_EQ(s.hash(RWCString::exact), c.exact) << c.bytes;
            EXPECT_EQ(s.hash(RWCString::ignoreCase), c.ignoreCase) << c.bytes;
        }
        // ignoreCase gives the upper- and lower-case spellings a single hash, in step with
        // ignoreCase equality.
        EXPECT_EQ(RWCString("MAIN").hash(RWCString::ignoreCase), RWCString("main").hash(RWCString::ignoreCase));
    }

    struct IndexCase
    {
        const char* text;
        const char* pattern;
        size_t start;
        RWCString::caseCompare mode;
        size_t expected;
    };

    TEST(CStringIndex, FirstOccurrenceAtOrAfterStart)
    {
        // The search starts at start and answers the offset of the first match. An empty pattern
        // matches at start itself, even at the end (3 in "abc"). A start past the end (4) gives
        // RW_NPOS, and so does a pattern longer than the text.
        const IndexCase cases[] = {
            { "abcabc", "bc", 0, RWCString::exact, 1 },
            { "abcabc", "bc", 2, RWCString::exact, 4 },
            { "abcabc", "bc", 5, RWCString::exact, RW_NPOS },
            { "abcabc", "", 3, RWCString::exact, 3 },
            { "abc", "", 3, RWCString::exact, 3 },
            { "abc", "", 4, RWCString::exact, RW_NPOS },
            { "abc", "abcd", 0, RWCString::exact, RW_NPOS },
            { "abc", "c", 10, RWCString::exact, RW_NPOS },
            { "Song.MID", ".mid", 0, RWCString::ignoreCase, 4 },
            { "Song.MID", ".mid", 0, RWCString::exact, RW_NPOS },
        };
        for (const IndexCase& c : cases)
            EXPECT_EQ(RWCString(c.text).index(c.pattern, c.start, c.mode), c.expected) << c.text << " " << c.pattern;
        EXPECT_TRUE(RWCString("Preferences.dat").contains("ces.d"));
        // contains honours the mode in the same way as index: "CES" is found only when case is
        // ignored.
        EXPECT_FALSE(RWCString("Preferences.dat").contains("CES", RWCString::exact));
        EXPECT_TRUE(RWCString("Preferences.dat").contains("CES", RWCString::ignoreCase));
    }

    TEST(CStringSubString, ViewsAndTheNullView)
    {
        // "RZ12.mid" holds eight bytes.
        RWCString s("RZ12.mid");
        EXPECT_EQ(RWCString(s(2, 2)), "12");
        // A zero-length view inside the string is empty but not null; only a range that leaves the
        // string gives the null view.
        EXPECT_TRUE(s(0, 0) == "");
        EXPECT_FALSE(s(0, 0).isNull());
        // The range 7 + 5 = 12 goes past the eight bytes, so the view is null. A null view still
        // compares equal to "" and to nothing else.
        EXPECT_TRUE(s(7, 5).isNull()); // runs past the end
        EXPECT_TRUE(s(7, 5) == "");
        EXPECT_FALSE(s(7, 5) == "d");
    }

    struct StripCase
    {
        const char* text;
        RWCString::stripType where;
        char ch;
        const char* expected;
        bool null;
    };

    TEST(CStringStrip, RunsAtTheChosenEnds)
    {
        // When stripping leaves nothing (all blanks, or empty input), the result is the null view.
        // A result with bytes left, even an unchanged "ab", is a normal view.
        const StripCase cases[] = {
            { "  ab  ", RWCString::leading, ' ', "ab  ", false }, { "  ab  ", RWCString::trailing, ' ', "  ab", false },
            { "  ab  ", RWCString::both, ' ', "ab", false },      { "xxaxx", RWCString::both, 'x', "a", false },
            { "ab", RWCString::both, ' ', "ab", false },          { "    ", RWCString::both, ' ', "", true },
            { "    ", RWCString::leading, ' ', "", true },        { "", RWCString::both, ' ', "", true },
        };
        for (const StripCase& c : cases)
        {
            RWCString s(c.text);
            RWCSubString sub = s.strip(c.where, c.ch);
            EXPECT_TRUE(sub == c.expected) << c.text;
            EXPECT_EQ(sub.isNull(), c.null) << c.text;
        }
    }

    TEST(CStringCase, AsciiFoldingOnly)
    {
        // Bytes 0xE9 and 0xC9 lie above ASCII and pass through both conversions unchanged. Each
        // conversion works on a copy, so s stays as built for the second check.
        RWCString s("Tabla-\xe9\xc9-Z");
        EXPECT_EQ(RWCString(s).toLower(), "tabla-\xe9\xc9-z");
        EXPECT_EQ(RWCString(s).toUpper(), "TABLA-\xe9\xc9-Z");
    }

    TEST(Tokenizer, SkipsEmptyFieldsAndEndsWithTheNullView)
    {
        // A run of delimiters such as "//" or "\t\n " counts as one separator, so no empty token
        // is produced. Leading and trailing blanks yield nothing.
        RWCString s("  3/4\t\n 5//6 ");
        RWCTokenizer next(s);
        std::vector<std::string> tokens;
        for (RWCSubString t = next("/ \t\n"); !t.isNull(); t = next("/ \t\n"))
            tokens.push_back(t.toStdString());
        EXPECT_EQ(tokens, (std::vector<std::string> { "3", "4", "5", "6" }));
        // Once the tokenizer is exhausted it keeps answering the null view, here also with the
        // default delimiters.
        EXPECT_TRUE(next().isNull());
    }

    TEST(Tokenizer, DefaultDelimitersAreSpaceTabAndLineFeed)
    {
        // Comma and carriage return are not default delimiters, so "a,b" and "e\rf" each stay one
        // token.
        RWCString s("a,b c\td\ne\rf");
        RWCTokenizer next(s);
        std::vector<std::string> tokens;
        for (RWCSubString t = next(); !t.isNull(); t = next())
            tokens.push_back(t.toStdString());
        EXPECT_EQ(tokens, (std::vector<std::string> { "a,b", "c", "d", "e\rf" }));
    }

    TEST(Tokenizer, EmptyAndDelimiterOnlyStrings)
    {
        RWCString empty;
        // A string that is empty, or holds only delimiters, yields the null view on the very first
        // call.
        EXPECT_TRUE(RWCTokenizer(empty)().isNull());
        RWCString blanks(" \t\n");
        EXPECT_TRUE(RWCTokenizer(blanks)().isNull());
    }

} // namespace
