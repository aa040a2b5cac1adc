#ifndef ORV_PACK_JSON_H_INCLUDED
#define ORV_PACK_JSON_H_INCLUDED

#include <nlohmann/json.hpp>

//! The scene description as parsed: objects keep their keys in file order, so that problems are
//! reported in the order the author wrote the entries.
typedef nlohmann::ordered_json OrvPackJson;

#endif
