#pragma once
// The body-part ids a device description names, read the way the registry needs them.
#include <string>
#include <vector>

namespace Pellora { namespace MorvaneProvider {

// Appends the "BodypartID" of every element of the description's "Bodypart" list, in order, to
// ids. A number counts with its fraction cut off, true and false as 1 and 0. "Bodypart" is walked
// as the JSON library walks a value: a list's elements, an object's member values in key order, a
// single value once, null not at all. False (ids then undefined) when the text is not JSON, is
// neither an object nor null, or an element is not an object whose "BodypartID" is such a value
// inside the int range. A document without "Bodypart", or null, names no body part.
bool ReadBodyPartIds(const std::string& description, std::vector<int>& ids);

}} // namespace Pellora::MorvaneProvider
