#include "tools/datagen/Generators.h"

namespace Datagen {

bool GenerateFonts(Output&) {
    return true;
}

} // namespace Datagen
