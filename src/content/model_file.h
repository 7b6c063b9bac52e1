#pragma once

// The game's loaders of object files: model-list entries with their pictures and memory
// blocks, cars with their wheels, and the release of every model. A damaged file ends the
// program with a message naming the member.

#include "content/object_format.h"
#include "platform/types.h"

#include <cstddef>
#include <string>

namespace brisko {

// The game's loaders. model_load reads the model section of an extracted object file into a
// new model-list entry and returns its index; `member` names the file in messages.
i16 model_load(const char* fileName, const char* member = nullptr);
// Offset just behind the model section of the file read last by model_load.
std::size_t model_section_end();
// Loads object name + ".prc" and its wheel model from the open archive and records the
// body and wheel models in the car data.
void car_load_models(const std::string& objectName);
// Releases the pictures and memory blocks of every model and empties the model list.
void model_free_all();

} // namespace brisko
