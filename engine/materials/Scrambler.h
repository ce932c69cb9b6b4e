#pragma once
// A small text scrambler: Base64, a keyed substitution over letters, digits and the space, and
// the pair of them combined. Texts are 8-bit byte strings; nothing here keeps state between calls.
#include <string>

namespace Pellora { namespace HapticRenderer {

// Base64 with the standard alphabet ("+", "/") and "=" padding, no line breaks.
class Base64 {
public:
    // Every byte counts as unsigned; a final group of 1 or 2 bytes is padded with "=".
    static std::string Encode(const std::string& bytes);

    // Lenient: reads up to the first character outside the 64-character alphabet ("=", white
    // space and bytes from 0x80 up included) and drops the bits left over. Never fails.
    static std::string Decode(const std::string& text);
};

// Vigenère substitution over a 63-character alphabet: a-z, A-Z, 0-9, space (positions 0 to 62).
// Every other byte passes through unchanged and keeps its position.
class Vigenere {
public:
    Vigenere();

    // Position of the byte in the alphabet, or -1 when it is not in it.
    int IndexOf(char c) const;

    // The key repeated and cut to the message's length; empty when the key is empty (there is
    // nothing to repeat).
    static std::string ExtendKey(const std::string& message, const std::string& key);

    // Shifts each alphabet character of the message forward by its key character's position. A
    // key character outside the alphabet shifts by 0, so an empty key leaves the text as it is.
    std::string Encrypt(const std::string& message, const std::string& key) const;

    // Undoes Encrypt under the same key. A key shorter than the text is extended as Encrypt does.
    std::string Decrypt(const std::string& text, const std::string& key) const;

private:
    // Shift of one key character: its position, or 0 when it is not in the alphabet.
    int ShiftOf(char keyChar) const;

    // Shifts each alphabet character by its key character's shift times the direction (+1 or -1),
    // repeating the key as far as the text goes.
    std::string Substitute(const std::string& text, const std::string& key, int direction) const;

    std::string m_alphabet;
};

// Base64 followed by the keyed substitution, and back.
class StringCipher {
public:
    // The substitution under the key of the Base64 text of the input.
    static std::string EncryptString(const std::string& text, const std::string& key);

    // Base64-decodes the text deciphered under the key; the inverse of EncryptString.
    static std::string DecryptString(const std::string& text, const std::string& key);
};

}} // namespace Pellora::HapticRenderer
