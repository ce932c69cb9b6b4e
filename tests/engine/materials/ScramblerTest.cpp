// Base64, the keyed substitution and their combination: hand-worked vectors, the lenient decoder's
// stopping rules, key handling (short, long, empty, foreign characters) and round trips.
#include "engine/materials/Scrambler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace Pellora::HapticRenderer;

std::string Bytes(std::initializer_list<unsigned> values)
{
    std::string s;
    for (unsigned v : values)
        s += static_cast<char>(v);
    return s;
}

// Small deterministic generator, so failing cases can be replayed.
struct Lcg {
    std::uint32_t state;
    std::uint32_t Next() { return state = state * 1664525u + 1013904223u; }
};

struct Base64Case { std::string bytes; std::string text; };

TEST(Base64, EncodesAndDecodesKnownVectors)
{
    const Base64Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {Bytes({0x80}), "gA=="},             // bytes from 0x80 up count as unsigned
        {Bytes({0xFB, 0xFF}), "+/8="},       // both extra alphabet characters
        {Bytes({0xFF, 0xFE, 0xFD}), "//79"},
        {Bytes({0x00, 0x00, 0x00, 0x00}), "AAAAAA=="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::Encode(c.bytes), c.text);
        EXPECT_EQ(Base64::Decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, EveryByteValueRoundTripsInEveryGroupPosition)
{
    for (unsigned b = 0; b < 256; ++b) {
        for (const std::string& bytes : {Bytes({b}), Bytes({0x41, b}), Bytes({0x41, 0xC3, b})}) {
            const std::string text = Base64::Encode(bytes);
            ASSERT_EQ(text.size(), 4u);
            ASSERT_EQ(Base64::Decode(text), bytes) << "byte " << b;
        }
    }
}

TEST(Base64, LongInputRoundTrips)
{
    // Far more characters than any integer accumulator could hold without wrapping.
    Lcg rng{7};
    std::string bytes;
    for (int i = 0; i < 10000; ++i)
        bytes += static_cast<char>(rng.Next() >> 24);
    const std::string text = Base64::Encode(bytes);
    EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(Base64::Decode(text), bytes);
}

TEST(Base64, DecodeStopsAtFirstForeignCharacterAndDropsLeftoverBits)
{
    const Base64Case cases[] = {
        {"foo", "Zm9v Zm9v"},
        {"foo", "Zm9v\r\nZm9v"},
        {"foo", "Zm9v\x80Zm9v"},
        {"f", "Zg=Zm9v"},            // padding ends the reading even mid-text
        {"foob", "Zm9vYg"},          // missing padding is not reported
        {"foob", "Zm9vYg====="},     // nor extra padding
        {"", "Z"},                   // six bits make no byte
        {"", "=Zm9v"},
        {"", "-_"},                  // the URL-safe characters are not in the alphabet
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64::Decode(c.text), c.bytes) << c.text;
}

TEST(Vigenere, AlphabetPositions)
{
    const Vigenere v;
    EXPECT_EQ(v.IndexOf('a'), 0);
    EXPECT_EQ(v.IndexOf('z'), 25);
    EXPECT_EQ(v.IndexOf('A'), 26);
    EXPECT_EQ(v.IndexOf('Z'), 51);
    EXPECT_EQ(v.IndexOf('0'), 52);
    EXPECT_EQ(v.IndexOf('9'), 61);
    EXPECT_EQ(v.IndexOf(' '), 62);
    for (char c : {'!', '+', '/', '=', '\n', '\0', '\t', static_cast<char>(0x80), static_cast<char>(0xE9)})
        EXPECT_EQ(v.IndexOf(c), -1) << static_cast<int>(static_cast<unsigned char>(c));
}

TEST(Vigenere, ExtendKey)
{
    EXPECT_EQ(Vigenere::ExtendKey("abcde", "xy"), "xyxyx");
    EXPECT_EQ(Vigenere::ExtendKey("ab", "xyz"), "xy");
    EXPECT_EQ(Vigenere::ExtendKey("abc", "xyz"), "xyz");
    EXPECT_EQ(Vigenere::ExtendKey("", "k"), "");
    EXPECT_EQ(Vigenere::ExtendKey("abc", ""), "");
}

struct VigenereCase { std::string plain; std::string key; std::string cipher; };

TEST(Vigenere, HandWorkedVectors)
{
    const VigenereCase cases[] = {
        {"abc", "b", "bcd"},
        {"z", "b", "A"},             // lower case runs into upper case
        {"Z", "b", "0"},             // upper case runs into the digits
        {" ", "b", "a"},             // the space wraps round to the start
        {"9", " ", "8"},               // the largest shift
        {"Hi 9!", "bC", "IKaA!"},    // H33+1, i8+28, ' '62+1 wraps, '9'61+28 wraps, '!' kept
        {"a\n\x80-z", "bbbbb", "b\n\x80-A"},  // foreign bytes keep their positions
        {"abc", "b-", "bbd"},        // a key character outside the alphabet shifts by 0
        {"abc", "-", "abc"},
        {"abc", "", "abc"},          // an empty key is the identity
        {"", "key", ""},
    };
    const Vigenere v;
    for (const auto& c : cases) {
        EXPECT_EQ(v.Encrypt(c.plain, c.key), c.cipher) << c.plain << " / " << c.key;
        EXPECT_EQ(v.Decrypt(c.cipher, Vigenere::ExtendKey(c.cipher, c.key)), c.plain) << c.cipher;
    }
}

TEST(Vigenere, DecryptWrapsBackwardsAndExtendsAShortKey)
{
    const Vigenere v;
    EXPECT_EQ(v.Decrypt("a", "b"), " ");                  // 0 - 1 stays in the alphabet
    EXPECT_EQ(v.Decrypt("a0", "  "), "b1");               // the largest shift
    EXPECT_EQ(v.Decrypt("IKaA!", "bC"), "Hi 9!");         // key shorter than the text
    EXPECT_EQ(v.Decrypt("IKaA!", "bCbCbXYZ"), "Hi 9!");   // key longer than the text
    EXPECT_EQ(v.Decrypt("IKaA!", ""), "IKaA!");
}

TEST(Vigenere, RoundTripsUnderKeysOfAlphabetAndForeignCharacters)
{
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    const Vigenere v;
    Lcg rng{42};
    for (int round = 0; round < 300; ++round) {
        std::string message;
        const std::size_t length = rng.Next() % 40;
        for (std::size_t i = 0; i < length; ++i)
            message += static_cast<char>(rng.Next() >> 24);
        std::string key;
        const std::size_t keyLength = rng.Next() % 12;
        for (std::size_t i = 0; i < keyLength; ++i)
            key += (rng.Next() >> 28) == 0 ? static_cast<char>(rng.Next() >> 24)
                                          : alphabet[(rng.Next() >> 16) % alphabet.size()];
        const std::string cipher = v.Encrypt(message, key);
        ASSERT_EQ(cipher.size(), message.size());
        ASSERT_EQ(v.Decrypt(cipher, Vigenere::ExtendKey(cipher, key)), message);
        ASSERT_EQ(v.Decrypt(cipher, key), message);
    }
}

TEST(StringCipher, HandWorkedVector)
{
    // "foo" is "Zm9v" in Base64; under "b" every character moves one place on.
    EXPECT_EQ(StringCipher::EncryptString("foo", "b"), "0n w");
    EXPECT_EQ(StringCipher::DecryptString("0n w", "b"), "foo");
    // '+', '/' and '=' of the Base64 text are outside the alphabet and pass unchanged.
    EXPECT_EQ(StringCipher::EncryptString(Bytes({0xFB, 0xFF}), "b"), "+/9=");
    EXPECT_EQ(StringCipher::DecryptString("+/9=", "b"), Bytes({0xFB, 0xFF}));
}

TEST(StringCipher, DecryptStringUndoesEncryptString)
{
    std::string allBytes;
    for (unsigned b = 0; b < 256; ++b)
        allBytes += static_cast<char>(b);
    const std::string texts[] = {"", "x", "Hello, haptic world!\n", allBytes, std::string(1000, 'q')};
    const std::string keys[] = {"k", "Key 42", "a", "", "k\xE9y!", std::string(500, 'Z')};
    for (const auto& text : texts) {
        for (const auto& key : keys) {
            const std::string scrambled = StringCipher::EncryptString(text, key);
            EXPECT_EQ(StringCipher::DecryptString(scrambled, key), text) << "key " << key;
        }
    }
    // The key matters: a different key does not give the text back.
    EXPECT_NE(StringCipher::DecryptString(StringCipher::EncryptString("secret", "abc"), "abd"), "secret");
}

} // namespace
