#pragma once
// Parsing JSON text into an ordered document, fast enough for order contexts
// arriving back to back.
//
// nlohmann's own parser fills every object in place, and an ordered object
// keeps its members in a vector of pairs whose key is const, so the vector
// cannot move them when it grows: each growth deep-copies the members already
// parsed, subtrees and all. A 5 KB order context was copied several times
// over. This parser builds each object from the bottom up, once its members
// are known, and sizes it once. Results match Json::parse, duplicate keys
// included (the last one wins), and so do the errors it throws, with one
// difference: an integer that fits no 64-bit integer is kept as the text of
// its digits (a JSON string), where Json::parse rounds it through a double.
// Money decoders read such a text exactly.
#include <optional>
#include <string_view>

#include "support/libs/json_decode.h"

// Throws nlohmann::json::parse_error for text that is not JSON.
Json parseJson(std::string_view text);
// std::nullopt for text that is not JSON.
std::optional<Json> tryParseJson(std::string_view text);
