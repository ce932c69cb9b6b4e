#pragma once
// Typed reads of JSON values shared by every reader of outside text (material documents, device
// descriptions, profiles). Each answers false for a value of the wrong type and never throws;
// a number that does not fit the target type counts as a wrong type, never as a wrapped value.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace Pellora { namespace HapticRenderer { namespace JsonRead {

using Value = nlohmann::json;

// A JSON number (fraction cut toward zero) or a boolean (true 1, false 0), as a 32-bit int.
bool ReadInt(const Value& value, std::int32_t& out);

// An enumeration code: a JSON number only (fraction cut toward zero), as a 32-bit int.
bool ReadCode(const Value& value, std::int32_t& out);

// A JSON number or boolean as an 8-bit unsigned int; an integer keeps its low 8 bits, as the
// integer conversion does.
bool ReadUInt8(const Value& value, std::uint8_t& out);

// A JSON number (integer or floating point) as a double; booleans are not numbers.
bool ReadDouble(const Value& value, double& out);

// A JSON boolean only.
bool ReadBool(const Value& value, bool& out);

// A JSON string only.
bool ReadString(const Value& value, std::string& out);

// The member of an object, or null when the value is not an object or has no such key.
const Value* Member(const Value& object, const char* key);

// Neither null nor an empty array nor an empty object.
bool IsNonEmpty(const Value& value);

}}} // namespace Pellora::HapticRenderer::JsonRead
