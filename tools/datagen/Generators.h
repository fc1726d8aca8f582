#pragma once

#include "tools/datagen/Output.h"

// Each part of the data tree; every one returns false after reporting a failure on stderr.
namespace Datagen {

[[nodiscard]] bool GenerateMusic(Output& out);
[[nodiscard]] bool GenerateSounds(Output& out);
[[nodiscard]] bool GenerateImages(Output& out);
[[nodiscard]] bool GenerateFonts(Output& out);

} // namespace Datagen
