/*
 * Provides three reversible text transforms: Base64 over raw bytes, a Vigenère shift over a
 * 63-character alphabet, and their composition. StringCipher applies Base64 first and then the
 * shift, and undoes them in reverse order. The Base64 characters '+', '/' and '=' lie outside the
 * Vigenère alphabet, so the shift passes them through and decoding still finds them.
 */
#include "engine/materials/Scrambler.h"

#include <array>
#include <cstdint>

namespace Pellora { namespace HapticRenderer {

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Position of each byte in the Base64 alphabet, -1 for every byte outside it.
constexpr std::array<std::int8_t, 256> MakeBase64Positions()
{
    std::array<std::int8_t, 256> positions{};
    for (auto& p : positions)
        p = -1;
    for (int i = 0; i < 64; ++i)
        positions[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<std::int8_t>(i);
    return positions;
}

constexpr std::array<std::int8_t, 256> kBase64Positions = MakeBase64Positions();

// Length of the Vigenère alphabet set in the constructor (26 + 26 + 10 + 1); the shift arithmetic
// wraps modulo it.
constexpr int kAlphabetSize = 63;

} // namespace

std::string Base64::Encode(const std::string& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    // Bytes in whole 3-byte groups, each becoming four characters; for "Ma" this is 0 and only the
    // tail below runs.
    const std::size_t whole = bytes.size() / 3 * 3;
    auto at = [&bytes](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    for (std::size_t i = 0; i < whole; i += 3) {
        const std::uint32_t group = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += kBase64Alphabet[group >> 18 & 0x3F];
        out += kBase64Alphabet[group >> 12 & 0x3F];
        out += kBase64Alphabet[group >> 6 & 0x3F];
        out += kBase64Alphabet[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - whole;
    if (rest > 0) {
        // Missing low bytes count as zero: "Ma" gives group 0x4D6100, indices 19, 22 and 4, so
        // "TWE" and one "=".
        std::uint32_t group = at(whole) << 16;
        if (rest == 2)
            group |= at(whole + 1) << 8;
        out += kBase64Alphabet[group >> 18 & 0x3F];
        out += kBase64Alphabet[group >> 12 & 0x3F];
        out += rest == 2 ? kBase64Alphabet[group >> 6 & 0x3F] : '=';
        out += '=';
    }
    return out;
}

std::string Base64::Decode(const std::string& text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    // Unsigned, so the growing accumulator wraps instead of overflowing; only its low 12 bits
    // are ever read.
    std::uint32_t accumulator = 0;
    // Bits held beyond the next output byte; -8 means a byte still needs 8 bits. Each character
    // adds 6, so the 2nd, 3rd and 4th characters of a group each complete a byte. For "TWE": W
    // emits 1238 >> 4 = 77 ('M'), and E emits 79236 >> 2 & 0xFF = 97 ('a').
    int bits = -8;
    for (const char c : text) {
        const int position = kBase64Positions[static_cast<unsigned char>(c)];
        if (position < 0)
            break;
        accumulator = accumulator << 6 | static_cast<std::uint32_t>(position);
        bits += 6;
        if (bits >= 0) {
            out += static_cast<char>(accumulator >> bits & 0xFF);
            bits -= 8;
        }
    }
    return out;
}

Vigenere::Vigenere()
    : m_alphabet("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ")
{
}

int Vigenere::IndexOf(char c) const
{
    const std::size_t pos = m_alphabet.find(c);
    return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

std::string Vigenere::ExtendKey(const std::string& message, const std::string& key)
{
    if (key.empty())
        return std::string();
    std::string extended;
    extended.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i)
        extended += key[i % key.size()];
    return extended;
}

int Vigenere::ShiftOf(char keyChar) const
{
    const int index = IndexOf(keyChar);
    return index < 0 ? 0 : index;
}

std::string Vigenere::Substitute(const std::string& text, const std::string& key, int direction) const
{
    if (key.empty())
        return text;
    std::string out = text;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The key character is chosen by byte position, so bytes that pass through still use up
        // key characters.
        const int index = IndexOf(out[i]);
        if (index < 0)
            continue;
        // Both terms lie in 0..62, so adding the size keeps the remainder positive either way.
        const int shift = direction * ShiftOf(key[i % key.size()]);
        // Example: ' ' (62) under key 'b' (1) gives (63 + 62 + 1) % 63 = 0, 'a'; decrypting gives
        // (63 + 0 - 1) % 63 = 62, ' ' again.
        const int shifted = (kAlphabetSize + index + shift) % kAlphabetSize;
        out[i] = m_alphabet[static_cast<std::size_t>(shifted)];
    }
    return out;
}

std::string Vigenere::Encrypt(const std::string& message, const std::string& key) const
{
    return Substitute(message, key, +1);
}

std::string Vigenere::Decrypt(const std::string& text, const std::string& key) const
{
    return Substitute(text, key, -1);
}

std::string StringCipher::EncryptString(const std::string& text, const std::string& key)
{
    return Vigenere().Encrypt(Base64::Encode(text), key);
}

std::string StringCipher::DecryptString(const std::string& text, const std::string& key)
{
    // Extending the key first gives the same shifts as Substitute's own repetition, since both
    // take key[i % key.size()].
    return Base64::Decode(Vigenere().Decrypt(text, Vigenere::ExtendKey(text, key)));
}

}} // namespace Pellora::HapticRenderer
